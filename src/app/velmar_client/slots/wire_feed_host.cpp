#include "app/velmar_client/slots/wire_feed_host.hpp"

#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

void WireMockFeedHost::follow(const dataview::FeedAddress& address) { mock_.follow(address); }

void WireMockFeedHost::unfollow(const dataview::FeedAddress& address) { mock_.unfollow(address); }

std::vector<dataview_feed::FeedUpdate> WireMockFeedHost::take_updates() { return mock_.take_fires(); }

}  // namespace velmar::velmar_client
