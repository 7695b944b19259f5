/*
 * Compares feed addresses by channel, with the topic deciding only between equal channels, and
 * formats them for log lines.
 */
#include "feeds/velmar_wire/feed_event.hpp"

#include <fmt/format.h>

namespace velmar::velmar_wire {

bool address_less(const FeedAddress& a, const FeedAddress& b) noexcept {
    if (a.channel != b.channel) return a.channel < b.channel;
    return a.topic < b.topic;
}

std::string debug_text(const FeedAddress& address) {
    return fmt::format("FeedAddress {{ channel: \"{}\", topic: \"{}\" }}", address.channel, address.topic);
}

}  // namespace velmar::velmar_wire
