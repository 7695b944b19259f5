#pragma once
// The wire feed's requests as the feeds pane's exchange drives them, the same on either arm.
// Each request returns its number at once; the answer arrives later as a FeedUpdate carrying it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "feeds/velmar_wire/feed_update.hpp"

namespace velmar::velmar_wire {

class WireFeedOps {
public:
    virtual ~WireFeedOps() = default;
    virtual std::uint64_t refresh() = 0;
    virtual std::uint64_t cancel_schedule(std::string_view id) = 0;
    virtual std::uint64_t publish_now(std::string_view id) = 0;
    virtual std::uint64_t create_signal(const feed_service::NewSignal& form) = 0;
    virtual std::uint64_t create_subscription(const feed_service::NewSubscription& form) = 0;
    // One step of the feed; answers when it next wants a pump, when it knows.
    virtual std::optional<std::int64_t> pump(std::int64_t now_ms) = 0;
    virtual std::vector<FeedUpdate> take_updates() = 0;
    // A request not yet answered, or an answer not yet taken.
    virtual bool has_work() const = 0;
};

}  // namespace velmar::velmar_wire
