#pragma once
// Re-pointing a promoted card: every data-view tab titled as the card on a dashboard's surface
// stops computing its own view and follows the subscription it was published as.
#include <string_view>

namespace velmar::dashboard_view {
class DashSurface;
}
namespace velmar::dataview {
struct FeedAddress;
}

namespace velmar::velmar_client {

// True when a tab titled exactly `card` was found and pointed at the feed.
bool follow_feed_in_titled_tabs(dashboard_view::DashSurface& surface, std::string_view card,
                                const dataview::FeedAddress& address);

}  // namespace velmar::velmar_client
