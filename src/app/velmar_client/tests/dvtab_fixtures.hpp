#pragma once
// A data-view tab served by the offline data service through the hub, as a dashboard's panel
// serves it: the tab's commands go to the service, its answers come back through the hub, and
// the tab lands its builds; and a dashboard panel of tab panes. Shared by the tab's tests and its
// golden.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/dataview_feed/hub.hpp"
#include "dataview/velmar_dataview/mock/fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client::testing_dvtab {

// The data-view tab `id` among the dashboards' tabs; none when no dashboard holds it.
inline const DvTab* tab_named(std::span<dashboard_view::Panel> panels, std::string_view id) {
    const DvTab* found = nullptr;
    for_each_dashboard_tab(panels, [&](dashboard_view::Panel&, std::string_view instance, DvTab& tab) {
        if (instance == id) found = &tab;
    });
    return found;
}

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
inline std::string positions_config() {
    return *dataview_pane::DvtabConfig{positions_view()}.to_json_text();
}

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

// A tab of another kind, as the hub's tab is to the data-view lists.
class ListedHubTab final : public tabpane::Component {
public:
    explicit ListedHubTab(std::string instance) : instance_(std::move(instance)) {}
    std::optional<tabpane::Description> describe() const override { return tabpane::Description{"hub.v1", instance_}; }
    tabpane::Component* as_any() override { return this; }

private:
    std::string instance_;
};

inline std::unique_ptr<tabpane::Component> listed_view(const char* instance, bool fed) {
    std::optional<std::string> config;
    if (fed)
        config = dataview_pane::DvtabConfig{dataview_pane::FeedSource{dataview::FeedAddress::make("c", "t"), {}}}
                     .to_json_text();
    return DvTab::open(
        instance, "dataview.v1", config,
        DvTabServices{.theme = {}, .icons = testing_dvtab::tab_icons(), .feed_names = {}, .clock_ms = {}},
        ui_paint::testing_fonts::fonts());
}

// A dashboard surface of tab panes, each given as its tabs (title, component).
class ListedDashboard {
public:
    using Tabs = std::vector<std::pair<std::string, std::unique_ptr<tabpane::Component>>>;

    void add_pane(Tabs tabs) {
        services_.new_tab = [](ui_paint::FontSystem&, const tabpane::TabStyle&) {
            return tabpane::Tab{"New", std::make_unique<ListedHubTab>("new")};
        };
        services_.style_source = [](const docking::DockStyle& dock) {
            return tabpane::TabStyle::derive(dock, tabpane::tab_size_preset(0, true));
        };
        services_.actions = tabpane::client_header_actions();
        services_.icons = testing_dvtab::tab_icons();
        auto pane = std::make_unique<tabpane::TabPane>(0, services_, true, style_, ui_paint::testing_fonts::fonts());
        for (auto& [title, component] : tabs)
            pane->add_tab(tabpane::Tab{title, std::move(component)}, ui_paint::testing_fonts::fonts());
        const std::vector<docking::PanelId> ids = surface.pane_ids();
        // Adds no failure of its own: a refused insert shows as a missing pane in the caller's test.
        const std::optional<docking::PanelId> beside =
            ids.empty() ? std::nullopt : std::optional<docking::PanelId>(ids.back());
        surface.insert(std::move(pane), beside, docking::Side::kRight);
    }

    dashboard_view::Panel panel = dashboard_view::Panel::docked(
        "Dashboard", [](std::uint64_t, const docking::DockStyle&) { return std::unique_ptr<docking::DockPanel>(); });
    dashboard_view::DashSurface& surface = *panel.surface;

private:
    tabpane::PaneServices services_;
    docking::DockStyle style_;
};

// The client's three kinds over served data-view tabs, the hub standing in as a listed tab.
inline std::shared_ptr<tabpane::ComponentRegistry> client_kinds() {
    auto kinds = std::make_shared<tabpane::ComponentRegistry>();
    register_pane_kinds(*kinds, DataViewKindServices{.tab = served_services(), .pool = nullptr},
                        [](ui_paint::FontSystem&, const tabpane::TabStyle&, std::string_view id, tabpane::SavedHalf) {
                            return std::make_unique<ListedHubTab>(std::string(id));
                        });
    return kinds;
}

template <class... Entries>
ListedDashboard::Tabs tabs_of(Entries&&... entries) {
    ListedDashboard::Tabs tabs;
    (tabs.push_back(std::forward<Entries>(entries)), ...);
    return tabs;
}

// One dashboard a tab id, each a single pane holding the offline position view under that id;
// with `work`, the tabs note their work on it.
inline std::vector<dashboard_view::Panel> position_dashboards(std::initializer_list<const char*> tab_ids,
                                                              std::shared_ptr<TabWork> work = nullptr) {
    std::vector<dashboard_view::Panel> panels;
    for (const char* id : tab_ids) {
        ListedDashboard dashboard;
        ListedDashboard::Tabs tabs;
        DvTabServices services = served_services();
        services.work = work;
        tabs.emplace_back("Positions", DvTab::open(id, "dataview.v1", positions_config(), std::move(services),
                                                   ui_paint::testing_fonts::fonts()));
        dashboard.add_pane(std::move(tabs));
        panels.push_back(std::move(dashboard.panel));
    }
    return panels;
}

}  // namespace velmar::velmar_client::testing_dvtab
