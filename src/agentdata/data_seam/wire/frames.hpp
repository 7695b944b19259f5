#pragma once
// The data channels' inbound socket frames: change notices on "data/<schema>" channels and the
// answers to their subscriptions. Readers never fail; a frame they cannot use gives nothing and
// the caller offers it to its other readers.
#include <optional>
#include <string>

#include "net/session/frames.hpp"

namespace velmar::data_seam::wire {

inline constexpr std::string_view kDataChannelPrefix = "data/";

struct ChannelChange {
    std::string schema;                // never empty
    std::optional<std::string> table;  // never empty when present
    bool dropped = false;
    bool operator==(const ChannelChange&) const = default;
};

struct SubscribeAnswer {
    std::string channel;               // with its "data/" prefix
    std::optional<std::string> refusal;  // none: accepted
    bool operator==(const SubscribeAnswer&) const = default;
};

std::optional<ChannelChange> read_data_changed(const session::ServerFrame& frame);
// A data-channel event, whether or not it carried a usable change (the machine warns about those).
bool is_data_event(const session::ServerFrame& frame);
std::optional<SubscribeAnswer> read_subscribe_answer(const session::ServerFrame& frame);

}  // namespace velmar::data_seam::wire
