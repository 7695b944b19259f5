#pragma once
// A data-view tab served by the offline data service through the hub, as a dashboard's panel
// serves it: the tab's commands go to the service, its answers come back through the hub, and
// the tab lands its builds. Shared by the tab's tests and its golden.
#include <memory>
#include <optional>
#include <string>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "dataview/dataview_feed/hub.hpp"
#include "dataview/velmar_dataview/mock/fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client::testing_dvtab {

inline std::shared_ptr<const ui_paint::IconSource> tab_icons() {
    static const std::shared_ptr<const ui_icons::IconSet> set =
        std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build());
    return set;
}

// The offline service's first position view.
inline dataview::DataViewSpec positions_view() {
    return velmar_dataview::fixtures::default_views("Position", "PM").front();
}

// That view stored the way a dashboard stores a tab's own view.
inline std::string positions_config() { return *dataview_pane::DvtabConfig{positions_view()}.to_json_text(); }

inline DvTabServices served_services() {
    return DvTabServices{.theme = [] { return ui_paint::Theme::light(); },
                         .icons = tab_icons(),
                         .feed_names = {},
                         .clock_ms = [] { return std::int64_t{1'700'000'000'000}; },
                         .look = {},
                         .build = {}};
}

struct ServedTab {
    explicit ServedTab(std::optional<std::string> config, std::string instance = "t-1",
                       DvTabServices services = served_services())
        : tab(DvTab::open(std::move(instance), std::string(DvTab::kDataViewType), std::move(config),
                          std::move(services), ui_paint::testing_fonts::fonts())) {}

    // One frame of the panel's pump; true when the tab took something.
    bool step() {
        hub.drain_commands(service, tab->adapter());
        service.pump();
        hub.route_replies(service);
        bool changed = tab->pump_feed(hub);
        changed |= tab->land_jobs();
        return changed;
    }
    // Steps until the service answered; a bounded number of frames.
    void serve(int frames = 8) {
        for (int frame = 0; frame < frames && tab->adapter().has_pending(); ++frame) step();
        step();
    }

    velmar_dataview::MockService service{"20260913"};
    dataview_feed::DataViewHub hub;
    std::unique_ptr<DvTab> tab;
};

}  // namespace velmar::velmar_client::testing_dvtab
