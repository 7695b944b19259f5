/*
 * Visits the components of each tab pane on a surface to point one data-view tab at a feed.
 */
#include "app/velmar_client/frame/promotion_tabs.hpp"

#include <string>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

bool follow_feed_in_tab(dashboard_view::DashSurface& surface, std::string_view tab_id,
                        const dataview::FeedAddress& address) {
    bool done = false;
    for (const docking::PanelId id : surface.pane_ids())
        if (auto* pane = dynamic_cast<tabpane::TabPane*>(surface.content_of(id)))
            pane->visit_components(repoint_tab_visitor(std::string(tab_id), address, done));
    return done;
}

}  // namespace velmar::velmar_client
