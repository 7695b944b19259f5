#include "app/velmar_client/frame/promotion_tabs.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

bool follow_feed_in_titled_tabs(dashboard_view::DashSurface& surface, std::string_view card,
                                const dataview::FeedAddress& address) {
    bool found = false;
    for (const docking::PanelId id : surface.pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(surface.content_of(id));
        if (!pane) continue;
        // Titles live in the strip's records, components behind their instance ids.
        std::vector<std::string> titled;
        for (const docking::TabRecord& record : pane->tabs_info().tabs)
            if (record.title == card && record.instance_id) titled.push_back(*record.instance_id);
        if (titled.empty()) continue;
        pane->visit_components([&](std::string_view instance_id, tabpane::Component& component) {
            if (std::ranges::find(titled, instance_id) == titled.end()) return;
            auto* tab = dynamic_cast<DvTab*>(component.as_any());
            if (!tab) return;
            tab->apply_config(dataview_pane::DvtabConfig{dataview_pane::FeedSource{address, {}}});
            found = true;
        });
    }
    return found;
}

}  // namespace velmar::velmar_client
