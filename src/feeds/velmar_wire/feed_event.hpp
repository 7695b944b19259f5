#pragma once
// What the host of a followed feed takes from the wire feed: a publication, the feed's end, or
// the failure of its history page.
//
//   for (FeedEvent& event : feed.take_fires())
//       if (auto* fire = std::get_if<FeedEvent::Fire>(&event.value)) host.show(fire->fire);
#include <string>
#include <variant>

#include "feeds/feed_service/feed_fire.hpp"

namespace velmar::velmar_wire {

using dataview::FeedAddress;
using feed_service::FeedFire;

// Why a feed publishes no more; the hosts show it to the user.
struct FeedEndReason {
    struct ScheduleCancelled {
        friend bool operator==(const ScheduleCancelled&, const ScheduleCancelled&) = default;
    };
    struct RunFailed {
        std::string info;  // the failing schedule's info text
        friend bool operator==(const RunFailed&, const RunFailed&) = default;
    };
    struct AccessLost {
        friend bool operator==(const AccessLost&, const AccessLost&) = default;
    };
    std::variant<ScheduleCancelled, RunFailed, AccessLost> value;
    friend bool operator==(const FeedEndReason&, const FeedEndReason&) = default;
};

struct FeedEvent {
    struct Fire {
        FeedFire fire;
        FeedAddress address;
    };
    struct Ended {
        FeedEndReason reason;
        FeedAddress address;
    };
    struct HistoryFailed {
        FeedAddress address;
        std::string text;
    };
    std::variant<Fire, Ended, HistoryFailed> value;

    const FeedAddress& address() const;
};

// Followed feeds in the order the machine keeps them: channel, then topic, bytewise.
bool address_less(const FeedAddress& a, const FeedAddress& b) noexcept;
// The form log lines print: FeedAddress { channel: "…", topic: "…" }.
std::string debug_text(const FeedAddress& address);

}  // namespace velmar::velmar_wire
