#pragma once
// The data-view tabs' feed side on the mock arm: what the cards follow is followed on the
// offline wire feed, and its fires come back as the cards' feed updates. The live arm's feed
// host is the live feed client.
//
//   WireMockFeedHost feed(wire_mock);
//   hub.drain_feed_commands(feed, adapter);  wire_mock.pump(now_ms);  hub.route_feed(feed);
#include <functional>
#include <vector>

#include "dataview/dataview_feed/commands.hpp"

namespace velmar::velmar_wire {
class WireMock;
}

namespace velmar::velmar_client {

class WireSlot;

class WireMockFeedHost final : public dataview_feed::FeedHost {
public:
    explicit WireMockFeedHost(velmar_wire::WireMock& mock) : mock_(mock) {}
    void follow(const dataview::FeedAddress& address) override;
    void unfollow(const dataview::FeedAddress& address) override;
    std::vector<dataview_feed::FeedUpdate> take_updates() override;

private:
    velmar_wire::WireMock& mock_;
};

// The dashboards' tabs' feed host over whichever wire slot the App holds now, offline or live:
// the slot is replaced when the client goes live, so it is looked up at every call; without one
// nothing is followed.
class CurrentWireFeedHost final : public dataview_feed::FeedHost {
public:
    explicit CurrentWireFeedHost(std::function<WireSlot*()> current) : current_(std::move(current)) {}
    void follow(const dataview::FeedAddress& address) override;
    void unfollow(const dataview::FeedAddress& address) override;
    std::vector<dataview_feed::FeedUpdate> take_updates() override;

private:
    std::function<WireSlot*()> current_;
};

}  // namespace velmar::velmar_client
