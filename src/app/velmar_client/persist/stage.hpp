#pragma once
// What the persistence host sees of the dashboard viewer: the panels of each window, each with
// a docked surface it can probe and snapshot, and the one door through which it puts content on
// stage. The viewer implements these; tests use a fake.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/persist/docked_browser.hpp"
#include "dashboard/dashboard_persist/reconcile.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::velmar_client {

// One panel of a viewer: a dashboard on stage and its docked surface.
struct LiveCache;

class StagePanel {
public:
    virtual ~StagePanel() = default;
    virtual std::uint64_t id() const = 0;
    virtual std::string caption() const = 0;
    // Changes whenever the layout or any tab's content changes; none when some tab cannot say.
    virtual std::optional<std::uint64_t> revision() const = 0;
    // A popup, a captured tab or a drag in progress.
    virtual bool in_gesture() const = 0;
    virtual void end_gesture() = 0;
    // The layout as shown; none for a surface without a layout. With `cache`, each tab's config is
    // parsed once per text object under `owner_key`, and a personal half passed on under it before
    // is left out (unchanged).
    virtual std::optional<dashboard_persist::LiveView> live_view(std::uint64_t owner_key = 0,
                                                                 LiveCache* cache = nullptr) const = 0;
    // Data-view tabs rebuild their personal half when their pane moved since they last did.
    virtual void refresh_personal() = 0;
};

// A window frame in physical pixels.
struct WindowFrame {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The panels of one window in order; borrowed for one call.
struct StageWindow {
    std::vector<StagePanel*> panels;
    bool grid = false;                       // the main window's arrangement
    std::optional<std::size_t> docked;       // the main window's docked panel
    WindowFrame frame;                       // a satellite's
};

struct Stage {
    StageWindow main;
    std::vector<StageWindow> satellites;
};

// What a dashboard's panel is built from.
struct DashboardBuild {
    std::string caption;
    dashboard_persist::DefinitionDoc doc;
    dashboard_persist::DashboardViewState view;
    // Personal values another client kept with the stored version, by instance id; the user's
    // own personal half wins over them.
    dashboard_persist::JsonMap foreign;
};

// Where a built panel goes: the host's reply pass lists these and its caller places them.
struct PanelPlacement {
    std::uint64_t panel = 0;
    dashboard_persist::DashboardDocId dashboard;  // empty for a panel that shows no stored dashboard
    dashboard_persist::VersionRef pin;
    bool select = false;
    std::optional<WindowFrame> satellite;  // its own window with this frame; none: the main ring
    // A panel on the main window's ring this one stands before; none: after the last.
    std::optional<std::uint64_t> before;
};

// The panel a restored dashboard got, and the configuration each restored tab encodes, by
// instance id (what the components made of the stored configs).
struct PlacedDashboard {
    std::uint64_t panel = 0;
    dashboard_persist::JsonMap configs;
};

// A panel of text only: the "could not load" tile, the docked browser.
struct TextPlacement {
    std::string caption;
    std::string tab_title;
    std::string body;  // in the theme's text colour, a row a line
    float text_size = 13, line_height = 18;
    std::vector<DockedLine> lines;  // each with its own size and colour, shown instead of the body
    std::optional<WindowFrame> satellite;
};

// The door onto the stage: each build makes a docked panel with a fresh id, held off stage until
// `place` puts it where its placement says.
class StageBuilder {
public:
    virtual ~StageBuilder() = default;
    // Restores the document with the personal view; refused content leaves the panel empty.
    virtual PlacedDashboard build_dashboard(const DashboardBuild& build) = 0;
    // The panel id, and whether the surface took the content.
    virtual std::pair<std::uint64_t, bool> build_text(const TextPlacement& placement) = 0;
    // A placement naming no built panel is ignored.
    virtual void place(const PanelPlacement& placement) = 0;
    // Whether a tab of this component type with this configuration holds content worth keeping.
    virtual bool worth_keeping(std::string_view type_id, std::string_view config) const = 0;
    // The theme's text colour (0xAARRGGBB), for text placed in panels.
    virtual std::uint32_t text_colour() const { return 0xFFE6E8EBu; }

    // Build and place at once, at the end of the main ring or in a window of its own.
    PlacedDashboard place_dashboard(const DashboardBuild& build, std::optional<WindowFrame> satellite = std::nullopt) {
        PlacedDashboard placed = build_dashboard(build);
        place(PanelPlacement{.panel = placed.panel, .satellite = satellite});
        return placed;
    }
    std::pair<std::uint64_t, bool> place_text(const TextPlacement& placement) {
        const auto built = build_text(placement);
        place(PanelPlacement{.panel = built.first, .satellite = placement.satellite});
        return built;
    }
};

}  // namespace velmar::velmar_client
