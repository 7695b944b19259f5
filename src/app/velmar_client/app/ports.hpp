#pragma once
// What the App calls in the neighbours that show dashboards and tool windows and keep the
// workspace: the viewer, the deck, the hosted dashboard pane, a tool window and the persistence
// host. Each lands with its own component and is reached only through these; tests use fakes.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/frame/market_clocks.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"

namespace velmar::platform {
class FontSystem;
}

namespace velmar::velmar_client {

using Fonts = std::shared_ptr<platform::FontSystem>;
struct LookCell;
using TextScale = std::array<float, 24>;

// One dashboard open in a viewer: its panel's id (unique in the process) and caption.
struct ViewerPanel {
    std::uint64_t id = 0;
    std::string caption;
};
// A leaf of a dashboard's layout tree and its route from the root ("a" first child, "b" second).
struct LeafPath {
    std::uint64_t leaf = 0;
    std::string path;
};
struct PaneTab {
    std::string title;
    std::optional<std::string> type_id, instance_id;
};
// The tabs of the tab pane at a leaf, in order, and the position of the front one.
struct PaneTabs {
    std::vector<PaneTab> tabs;
    std::optional<std::size_t> active;
};
// A lit spotlight: the panel and the leaf it stands on.
struct Spotlight {
    std::uint64_t panel = 0, leaf = 0;
    bool operator==(const Spotlight&) const = default;
};

// A dashboard window's viewer.
class ViewerPort {
public:
    virtual ~ViewerPort() = default;
    virtual void set_metrics(const ViewerMetrics& metrics) = 0;
    virtual void set_text_scale(const TextScale& scale) = 0;
    virtual void relayout_text(const Fonts& fonts) = 0;
    // Keeps the index within 0..2 and answers the theme it now shows.
    virtual std::uint64_t set_theme(std::uint64_t index) = 0;
    virtual bool grid() const = 0;
    virtual void set_grid_layout() = 0;
    // Each true when what the viewer shows changed.
    virtual bool set_clocks(std::span<const ClockRow> rows) = 0;
    virtual bool set_connection_status(std::string_view text, std::string_view icon, std::uint8_t tone) = 0;

    // What the control host reads and drives. Panels in panel order.
    virtual std::vector<ViewerPanel> panels() const = 0;
    // The selected index while the viewer is both selected and raised (Escape lowers it).
    virtual std::optional<std::size_t> selected_index() const = 0;
    // The panel's leaves depth first, a split's first child before its second; none without a tree.
    virtual std::vector<LeafPath> leaf_paths(std::size_t panel) const = 0;
    virtual std::optional<PaneTabs> tabs_at(std::size_t panel, std::uint64_t leaf) const = 0;
    // Puts out every panel's spotlight.
    virtual void dismiss_all() = 0;
    virtual bool select_panel_by_id(std::uint64_t panel) = 0;
    // Lights the leaf on the first panel carrying the id and puts out the other panels'.
    virtual bool light_spotlight(std::uint64_t panel, std::uint64_t leaf) = 0;
    // Moves the selected panel's spotlight `step` places along its order; true when it now
    // stands on the chosen leaf.
    virtual bool cycle_focus(std::int32_t step) = 0;
    // The first panel, in panel order, whose spotlight is lit.
    virtual std::optional<Spotlight> first_escape_target() const = 0;
    virtual void set_path_overlay(bool shown) = 0;
};

// The root window's stack of cards.
class DeckPort {
public:
    virtual ~DeckPort() = default;
    // Drops the glyph layouts, hands the fonts to every card, lays the cards out again and
    // marks the deck for repaint.
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    // After any change of size, font or motion, with the look as it now stands.
    virtual void apply_look(const LookCell& look) = 0;
};

// A window's hosted dashboard pane with its size, font, motion and theme selectors.
class HostedPanePort {
public:
    virtual ~HostedPanePort() = default;
    virtual void select_look(std::uint64_t size, std::uint64_t font, bool reduced_motion) = 0;
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    virtual void select_theme(std::uint64_t index) = 0;
};

// A satellite's tool pane (browser scene, assistant, inspector, editor, teams).
class ToolPanePort {
public:
    virtual ~ToolPanePort() = default;
    virtual void relayout_fonts(const Fonts& fonts) = 0;
};

// The workspace record's look, each field as stored.
struct WorkspaceLook {
    bool grid = false;
    std::optional<std::string> theme, size, font, motion;
};

// The persistence host as far as start-up and the look use it.
class PersistHostPort {
public:
    virtual ~PersistHostPort() = default;
    virtual WorkspaceLook workspace_look() const = 0;
    virtual void record_look(std::string_view size_word, std::string_view font_name, std::string_view motion_word) = 0;
    virtual void record_theme(std::string_view theme_name) = 0;
    // The identity labels of its dashboard service slot: (caption, text).
    virtual std::pair<std::string, std::string> principal() const = 0;
    // Its own next deadline for the frame loop's fold.
    virtual std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                               std::chrono::nanoseconds period) const = 0;
    // The pending action becomes Quit: the quit flow runs from the next pump.
    virtual void request_quit() = 0;
    // The stored document id of each open dashboard that has one, by panel id.
    virtual std::map<std::uint64_t, std::string> open_doc_ids() const = 0;
    // Every stored dashboard's id in listing order, then those of open ones the listing lacks.
    virtual std::vector<std::string> known_ids() const = 0;
};

}  // namespace velmar::velmar_client
