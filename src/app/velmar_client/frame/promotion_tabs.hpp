#pragma once
// Re-pointing a promoted card: the data-view tab the card was published from stops computing its
// own view and follows the subscription it was published as.
#include <string_view>

namespace velmar::dashboard_view {
class DashSurface;
}
namespace velmar::dataview {
struct FeedAddress;
}

namespace velmar::velmar_client {

// True when a data-view tab titled exactly `card_title` stands on the surface and now follows the
// feed (every such tab does); a tab of another kind under that title is left alone.
bool follow_feed_in_tab(dashboard_view::DashSurface& surface, std::string_view card_title,
                        const dataview::FeedAddress& address);

}  // namespace velmar::velmar_client
