#include "app/velmar_client/slots/wire_feed_host.hpp"

#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

void WireMockFeedHost::follow(const dataview::FeedAddress& address) { mock_.follow(address); }

void WireMockFeedHost::unfollow(const dataview::FeedAddress& address) { mock_.unfollow(address); }

std::vector<dataview_feed::FeedUpdate> WireMockFeedHost::take_updates() { return mock_.take_fires(); }

void CurrentOfflineFeedHost::follow(const dataview::FeedAddress& address) {
    if (velmar_wire::WireMock* mock = current_()) mock->follow(address);
}

void CurrentOfflineFeedHost::unfollow(const dataview::FeedAddress& address) {
    if (velmar_wire::WireMock* mock = current_()) mock->unfollow(address);
}

std::vector<dataview_feed::FeedUpdate> CurrentOfflineFeedHost::take_updates() {
    velmar_wire::WireMock* mock = current_();
    return mock ? mock->take_fires() : std::vector<dataview_feed::FeedUpdate>{};
}

}  // namespace velmar::velmar_client
