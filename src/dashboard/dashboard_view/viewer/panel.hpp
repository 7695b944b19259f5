#pragma once
// One dashboard on the stage: its caption, a process-wide unique id, its dirty flag and its
// docked content behind the DashSurface interface. `Panel::restore` fills an empty panel from a
// stored dashboard; it never fails: what it cannot use is reported and left out, and at worst the
// dashboard opens empty, keeping its panel and its reference.
//
//   Panel panel = Panel::docked("Sales", pane_factory);
//   panel.dashboard = "dash-7";
//   auto configs = Panel::restore(panel, doc, view, foreign, registry, tab_services, fonts);
#include <array>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "dashboard/dashboard_view/browser/labels.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"

namespace velmar::tabpane {
class ComponentRegistry;
struct TabServices;
}  // namespace velmar::tabpane

namespace velmar::dashboard_view {

struct Panel {
    std::string caption;
    std::optional<PanelStatus> status;
    std::unique_ptr<DashSurface> surface;
    std::uint64_t id = 0;
    // The flags below and the rest are read by every pass over the ring that asks which panels
    // may move (a few passes a frame over thousands of panels), so they stand together.
    bool dirty = true;
    bool animating = false;
    // Placed on the ring with its data-view tabs held: they ask the data service nothing and build
    // nothing until the stage finds the panel near view and clears this (a panel drawn too small to
    // show a row waits), or the panel leaves the stage. Its tabs keep the stored configuration and
    // the user's view all along, so what is saved of it is what the store holds.
    bool held = false;

    // How the stage's advance last left the panel. One that stood still at its last tick, owes no
    // timed frame yet and was neither marked dirty nor recorded since is not ticked: it rests, and
    // its next tick makes up the time it missed.
    struct Rest {
        bool resting = false;
        bool wake = true;                // the next advance ticks it whatever else holds
        bool dirty_seen = false;         // the panel was dirty when the last advance left it
        bool owes_content = false;       // a tab still waited for its content at its last tick
        float owed_s = 0.0f;             // the time since its last tick
        std::optional<float> wake_in_s;  // the timed frame its surface asked for at that tick
        std::optional<bool> background;  // the flag last handed to its surface
        // What the scene reads of its surface's look (its style's bytes and its page's ground),
        // as at its last tick: a new look comes with a mark that wakes the panel.
        std::array<std::uint8_t, 12> look{};
        std::array<float, 3> ground{};
    };
    Rest rest;
    std::optional<std::string> dashboard;  // the stored dashboard this panel stands for
    // Marked dirty since the last advance: whoever marked it may have set its surface moving.
    bool dirtied() const { return dirty && !rest.dirty_seen; }
    // Resting, and nothing has woken it since: its surface stands as its last tick left it.
    bool asleep() const { return rest.resting && !rest.wake && !dirtied(); }

    // An empty docked surface with the viewer's look and a fresh id.
    static Panel docked(std::string caption, docking::PanelFactory factory, SurfaceLook look = {});
    // Restores the definition with the user's view into the panel's surface: each pane is a new
    // tab pane over `services`, each tab's component made by `registry` from its type id and
    // stored configuration. Returns the restored components' config halves by instance id; its
    // diagnostic lines go to `lines`.
    static std::map<std::string, json::Value, std::less<>> restore(
        Panel& panel, const dashboard_persist::DefinitionDoc& doc, const dashboard_persist::DashboardViewState& view,
        const dashboard_persist::JsonMap& foreign, const tabpane::ComponentRegistry& registry,
        const tabpane::TabServices& services, docking::FontSystem& fonts, std::ostream& lines = std::cerr);
};

// Ids come from one process-wide counter starting at 1; never reused within a run.
std::uint64_t next_panel_id();

}  // namespace velmar::dashboard_view
