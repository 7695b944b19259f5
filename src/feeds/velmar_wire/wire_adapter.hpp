#pragma once
// The one place where the feeds pane's model meets the wire feed: sends the queued requests,
// pumps the feed and turns its answers into list changes and notices with fixed texts.
//
//   changed |= WireAdapter::exchange(model, feed, now_ms);  // after each landing of feed work
#include <cstdint>
#include <string>

#include "feeds/velmar_wire/wire_feed.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::velmar_wire {

// The notice text of a failed request; the pane shows the same words.
std::string feed_error_text(const FeedError& error);

struct WireAdapter {
    // True when the model's `changed` counter moved.
    static bool exchange(wire::WireModel& model, WireFeedOps& feed, std::int64_t now_ms);
};

}  // namespace velmar::velmar_wire
