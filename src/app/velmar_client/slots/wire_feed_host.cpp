/*
 * Passes follow, unfollow and update calls from the data-view side on to a wire feed: one host is
 * bound to a fixed mock, the other asks a callback for the current slot each time.
 */
#include "app/velmar_client/slots/wire_feed_host.hpp"

#include "app/velmar_client/slots/wire_slot.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

void WireMockFeedHost::follow(const dataview::FeedAddress& address) { mock_.follow(address); }

void WireMockFeedHost::unfollow(const dataview::FeedAddress& address) { mock_.unfollow(address); }

std::vector<dataview_feed::FeedUpdate> WireMockFeedHost::take_updates() { return mock_.take_fires(); }

void CurrentWireFeedHost::follow(const dataview::FeedAddress& address) {
    // Without a slot the request is dropped, not kept for a later one.
    if (WireSlot* slot = current_()) slot->follow_feed(address);
}

void CurrentWireFeedHost::unfollow(const dataview::FeedAddress& address) {
    if (WireSlot* slot = current_()) slot->unfollow_feed(address);
}

std::vector<dataview_feed::FeedUpdate> CurrentWireFeedHost::take_updates() {
    WireSlot* slot = current_();
    return slot ? slot->take_feed_fires() : std::vector<dataview_feed::FeedUpdate>{};
}

}  // namespace velmar::velmar_client
