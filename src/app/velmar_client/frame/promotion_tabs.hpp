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

// True when the data-view tab with instance id `tab_id` stands on the surface and now follows the
// feed; a tab of another kind under that id is left alone.
bool follow_feed_in_tab(dashboard_view::DashSurface& surface, std::string_view tab_id,
                        const dataview::FeedAddress& address);

}  // namespace velmar::velmar_client
