/*
 * Turns the control host's picture of the open dashboards into lists that backend requests are
 * answered from, and carries the results back to the windows. open_rpc_dashboards appends to
 * listing, rows, ports and places together, so one position means the same dashboard in all four.
 * context() lends those lists to the answering code, and damage() and select() later take a
 * position back. A port keeps a viewer reference and a panel id, so the viewer must outlive it,
 * while a panel that has since gone yields empty answers.
 */
#include "app/velmar_client/frame/rpc_dashboards.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/control/control_host.hpp"
#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/dvtab/view_tabs.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace {

// A panel without a surface counts as absent, so callers may dereference panel->surface as soon as
// the result is not null.
dashboard_view::Panel* panel_of(RootViewer& viewer, std::uint64_t panel_id) {
    for (dashboard_view::Panel& panel : viewer.stage().panels())
        if (panel.id == panel_id && panel.surface) return &panel;
    return nullptr;
}

// One open dashboard, found again by its panel id at every call: an answer may have changed the
// viewer's panels in between.
class SurfaceDashboard final : public RpcDashboardPort {
public:
    SurfaceDashboard(std::string id, RootViewer& viewer, std::uint64_t panel_id)
        : id_(std::move(id)), viewer_(viewer), panel_id_(panel_id) {}

    std::string_view id() const override { return id_; }

    std::vector<RpcView> views() const override {
        std::vector<RpcView> views;
        dashboard_view::Panel* panel = panel_of(viewer_, panel_id_);
        if (!panel) return views;
        dashboard_view::DashSurface* surfaces[] = {panel->surface.get()};
        // The entry helper works on a list of surfaces, so this one dashboard is passed as an
        // array of one. The strings are moved out because the entries are not used again.
        for (DataViewEntry& entry : dashboard_view_entries(surfaces, 0))
            views.push_back(RpcView{std::move(entry.instance_id), std::move(entry.title), entry.fed});
        return views;
    }

    // The answer is none in three cases: the panel is gone, no component carries view_id, or the
    // component was found but its config holds no spec.
    std::optional<dataview::DataViewSpec> spec_of(std::string_view view_id) const override {
        dashboard_view::Panel* panel = panel_of(viewer_, panel_id_);
        if (!panel) return std::nullopt;
        std::optional<dataview::DataViewSpec> spec;
        for (const docking::PanelId pane_id : panel->surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(panel->surface->content_of(pane_id));
            if (!pane) continue;
            bool found = false;
            pane->visit_components([&](std::string_view instance_id, tabpane::Component& component) {
                // The visitor gets no stop signal from this lambda, so `found` turns the remaining
                // visits into no-ops and then ends the pane loop. The first component with the id
                // decides, even when it yields no spec.
                if (found || instance_id != view_id) return;
                found = true;
                // `half` is a named local because decode_config reads a view of it. A component
                // without a saved half is decoded from nullopt.
                const tabpane::SavedHalf half = component.config_half();
                const dataview_pane::DvtabConfig config =
                    dataview_pane::decode_config(half ? std::optional<std::string_view>(*half) : std::nullopt);
                // The spec is copied out here because config ends with this lambda.
                if (const dataview::DataViewSpec* own = config.spec()) spec = *own;
            });
            if (found) break;
        }
        return spec;
    }

    bool fed(std::string_view view_id) const override {
        dashboard_view::Panel* panel = panel_of(viewer_, panel_id_);
        if (!panel) return false;
        dashboard_view::DashSurface* surfaces[] = {panel->surface.get()};
        bool fed = false;
        // The search result is not needed: when no tab matches, the callback does not run and fed
        // stays false.
        find_view_tab(surfaces, view_id, [&fed](DataViewTab& tab) { read_fed_flag(fed, tab); });
        return fed;
    }

    bool adopt_spec(std::string_view view_id, const dataview::DataViewSpec& spec) override {
        dashboard_view::Panel* panel = panel_of(viewer_, panel_id_);
        if (!panel) return false;
        // A set of exactly one dashboard lets the helpers for many dashboards work on this one.
        // All three lists have one element, so surface_changed.front() is this dashboard's flag.
        OpenDashboards open{.listed = {id_}, .surfaces = {panel->surface.get()}, .surface_changed = {false}};
        const auto [found, index] =
            find_view_tab(open.surfaces, view_id, [&spec](DataViewTab& tab) { adopt_spec_in_tab(spec, tab); });
        if (found) mark_dashboard_changed(open, index);
        // The panel's dirty flag is this dashboard's changed flag: the persistence host saves it.
        if (open.surface_changed.front()) panel->dirty = true;
        // True means the tab was found, whether or not the panel was marked dirty.
        return found;
    }

    // The panel is not looked up first, unlike in the other calls: its id goes to the viewer,
    // whose result is returned as it is.
    std::optional<std::string> open_view(std::string_view title, const NewViewSource& source) override {
        dataview_pane::DvtabConfig config;
        if (const auto* spec = std::get_if<dataview::DataViewSpec>(&source)) config.source = *spec;
        else config.source = dataview_pane::FeedSource{std::get<dataview::FeedAddress>(source), {}};
        return viewer_.apply_dataview_to_panel(panel_id_, title, config, false);
    }

private:
    std::string id_;
    RootViewer& viewer_;
    std::uint64_t panel_id_;
};

}  // namespace

RpcDashboards open_rpc_dashboards(App& app) {
    RpcDashboards open;
    const ControlContext control = control_context(app);
    const std::vector<OpenEntry> entries = ControlHost::open_entries(control);
    const std::vector<ListingRow> rows = ControlHost::listing_rows(control);
    // The snapshot the answers come from: each dashboard's label and selection, keyed by its row.
    const std::vector<DashboardEntry> listed = ControlHost::list_open_dashboards(control);
    // The three lists are matched by index and the walk ends at the shortest: with 3 entries, 3
    // rows and 2 listed, only positions 0 and 1 are read.
    for (std::size_t at = 0; at < entries.size() && at < rows.size() && at < listed.size(); ++at) {
        const OpenEntry& entry = entries[at];
        auto* viewer = entry.window < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[entry.window].viewer.get())
                                                         : nullptr;
        // A window index out of range, an empty viewer and a viewer of another type all end here.
        // A skipped entry leaves no gap: if entry 1 of 0, 1, 2 is skipped, position 1 stands for
        // entry 2, which is why places records the window and panel id.
        if (!viewer) continue;
        open.listing.push_back(RpcListingEntry{rows[at].key, listed[at].label, listed[at].selected});
        open.rows.push_back(rows[at]);
        open.ports.push_back(std::make_unique<SurfaceDashboard>(rows[at].key, *viewer, entry.panel_id));
        open.places.push_back(RpcDashboardPlace{entry.window, entry.panel, entry.panel_id});
    }
    if (wire_of(app))
        for (auto& [channel, name] : wire_of(app)->rows()) open.channels.emplace_back(channel, name);
    return open;
}

// The context receives raw pointers to ports owned by this object, so it must not be used after
// this RpcDashboards is gone. The listing and channels are copied.
RpcContext RpcDashboards::context() {
    RpcContext context;
    context.listing = listing;
    for (const std::unique_ptr<RpcDashboardPort>& port : ports) context.dashboards.push_back(port.get());
    context.channels = channels;
    // Exact key first, then ignoring case by the Unicode rules; two matches answer nothing.
    context.find_dashboard = [rows = rows](std::string_view id) -> std::optional<std::size_t> {
        // The lookup uses its own copy of the rows. An index found there is also a position in
        // ports and places, because they were filled in step.
        const auto found = ControlHost::find_listed(rows, id);
        if (!found) return std::nullopt;
        return *found;
    };
    return context;
}

void RpcDashboards::damage(App& app, std::size_t position) const {
    if (position >= places.size() || places[position].window >= windows_of(app).size()) return;
    windows_of(app)[places[position].window].redraw.emplace_back("damage");
}

// Only window 0 holds the root deck, so a dashboard in another window is just repainted. When the
// root has no viewer or the panel has gone, the method returns before the deck is turned.
void RpcDashboards::select(App& app, std::size_t position) const {
    if (position >= places.size() || windows_of(app).empty()) return;
    const RpcDashboardPlace& place = places[position];
    if (place.window != 0) return damage(app, position);
    DashboardWindow& root = windows_of(app).front();
    if (!root.viewer) return;
    // The panel's position may have moved since the listing: it is found again by its id.
    const std::vector<ViewerPanel> panels = root.viewer->panels();
    const auto found = std::find_if(panels.begin(), panels.end(),
                                    [&](const ViewerPanel& panel) { return panel.id == place.panel_id; });
    if (found == panels.end()) return;
    const auto index = static_cast<std::size_t>(found - panels.begin());
    // Docked flat, the new panel takes the flat view over; otherwise the ring turns to it.
    if (auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get())) viewer->transfer_or_select(index);
    else root.viewer->select_panel(index);
    // Section 0 is the dashboards; the deck turns there only once the panel has been selected.
    go_to_section(app, false, 0, "damage");
}

// Only the first window is examined. A panel without a surface cannot hold a gesture and is passed
// over.
bool RpcDashboards::root_gesture_live(const App& app) {
    if (windows_of(app).empty()) return false;
    auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
    if (!viewer) return false;
    return std::ranges::any_of(viewer->stage().panels(), [](const dashboard_view::Panel& panel) {
        return panel.surface && (panel.surface->wants_events() || panel.surface->is_carrying());
    });
}

}  // namespace velmar::velmar_client
