#pragma once
// DockPanel: what the dock requires of every panel it hosts (in this client, the tab panes), and
// the small value types that travel across that interface. Every operation has a neutral default
// so a panel overrides only what it does; the dock never learns the concrete type (hosts reach it
// with dynamic_cast through Dock::panel). Frame thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/docking/geometry.hpp"
#include "ui/docking/style.hpp"

namespace velmar::docking {

// Panels and components measure and shape with the window's font system (the "host data" the
// dock passes through); labels, text runs and shape records go into the kit's records, drawn by
// the window after all panes painted, and shapes into the kit's painter (its `mesh` takes
// triangles).
using ui_paint::FontSystem;
using LabelList = std::vector<ui_paint::LabelRef>;
using ui_paint::Records;

// A shape the host draws over the panes (spotlight dims, a tab switch's veil).
struct OverlayRecord {
    Rect rect;
    Colour colour{};
    Radii radii{};
    float opacity = 0.0f;
};

// What panels' overlays draw into: shapes over the panes and their texts.
struct OverlayCollector {
    std::vector<OverlayRecord> shapes;
    LabelList labels;
    std::vector<Point> triangles;
};

struct OverlayArgs {
    std::uint64_t argument = 0;  // the host's opaque value
    OverlayCollector* collector = nullptr;
    Rect inner_area;
    float opacity = 1.0f;  // what the panel was painted with
    const DockStyle* style = nullptr;
    // The layer over every pane, for what a panel floats above the others (menus, pop-ups) and
    // must not cut to its own rectangle; none when the host collects shapes only.
    ui_paint::Painter* painter = nullptr;
    Records* records = nullptr;
};

struct KeyEvent {
    std::uint32_t key = 0;  // the platform's key code; kKeyEscape for Escape
    std::string text;       // typed text, empty for a key
    std::uint32_t modifiers = 0;
};
constexpr std::uint32_t kKeyEscape = 27;

// A saved half of a tab's state: immutable shared bytes, normally UTF-8 JSON. Null means none.
using SavedHalf = std::shared_ptr<const std::string>;

// One tab as a host saves it.
struct TabRecord {
    std::string title;
    std::optional<std::string> type_id;  // both absent when the component does not describe itself
    std::optional<std::string> instance_id;
    SavedHalf config;
    SavedHalf personal;
};
struct TabsInfo {
    std::optional<std::size_t> selected;
    std::vector<TabRecord> tabs;
};

struct PendingCommand {
    std::string command_id;
    std::string instance_id;
    bool operator==(const PendingCommand&) const = default;
};

// A panel's answer to a press.
enum class PressResult : std::uint8_t {
    kCapture = 0,
    kDragPanel = 1,
    kDragPanelToo = 2,
    kClose = 3,
    kToggleMaximize = 4,
    kPark = 5,
};

constexpr std::uint8_t kDefaultCursor = 2;
// The pointing hand, over something a press acts on (a table's column grip, a divider).
constexpr std::uint8_t kPointerCursor = 3;

class DockPanel;

// A button-held move: ignored, handled, or a new panel the panel gave up (a tab torn out).
struct DragMoveOutcome {
    enum class Kind : std::uint8_t { kIgnored, kHandled, kPayload };
    Kind kind = Kind::kIgnored;
    std::unique_ptr<DockPanel> payload;
};

class DockPanel {
public:
    virtual ~DockPanel() = default;

    virtual void set_rect(Rect) {}
    virtual PressResult press_plain(Point at, const DockStyle& style, FontSystem& fonts) { return press(at, 0, style, fonts); }
    virtual PressResult press(Point, std::uint32_t /*modifiers*/, const DockStyle&, FontSystem&) { return PressResult::kCapture; }
    virtual DragMoveOutcome drag_move(Point, const DockStyle&, FontSystem&) { return {}; }
    virtual bool release() { return false; }
    virtual bool wheel(Point, float /*delta*/, bool /*modifier*/) { return false; }
    // A sideways wheel turn (a tilted wheel, a touchpad, Shift with the wheel), in lines; positive
    // moves the content's view right.
    virtual bool wheel_sideways(Point, float /*lines*/) { return false; }
    virtual bool key(const KeyEvent&, FontSystem&) { return false; }
    virtual void set_hovered(bool) {}
    // The window sends its keys to this pane (the dock's spotlight) or stopped doing so.
    virtual void set_key_focus(bool) {}
    // Whether an Escape this panel left may take the hover away, or the keyboard focus when the
    // panel holds it.
    virtual bool escape_unhovers() { return false; }
    virtual bool hover_move(Point, const DockStyle&, FontSystem&) { return false; }
    virtual std::uint8_t cursor_at(Point) { return kDefaultCursor; }
    virtual void cancel_gesture() {}
    virtual void set_area(Rect) {}
    virtual bool is_modal() const { return false; }
    virtual bool pointer_leave() { return false; }
    // A payload this panel gave up earlier comes back (a cancelled tear-off).
    virtual void take_payload(std::unique_ptr<DockPanel>, const DockStyle&, FontSystem&) {}
    // Minimum content size; 0 or less on an axis for none.
    virtual Size min_size(const DockStyle&) const { return {}; }
    virtual void set_scale(float) {}
    virtual void broadcast_component_flag(bool) {}
    virtual void set_maximized(bool) {}
    virtual std::optional<std::string> selected_title() const { return std::nullopt; }
    virtual void refit_labels(FontSystem&) {}
    virtual TabsInfo tabs_info() const { return {}; }
    virtual std::optional<std::string> selected_instance() const { return std::nullopt; }
    virtual std::optional<std::uint64_t> signature() const { return std::nullopt; }
    virtual bool restore_personal(std::string_view /*instance_id*/, SavedHalf) { return false; }
    virtual bool adopt_foreign(std::string_view /*instance_id*/, SavedHalf, std::uint64_t /*extra*/) { return false; }
    virtual bool select_instance(std::string_view) { return false; }
    virtual std::optional<std::string> take_double_click() { return std::nullopt; }
    virtual std::optional<PendingCommand> take_command() { return std::nullopt; }
    virtual bool set_title(std::string_view /*instance_id*/, std::string_view /*title*/, FontSystem&) { return false; }
    virtual bool tick(double /*dt*/, Point /*pointer*/, const DockStyle&) { return false; }
    virtual bool is_animating() const { return false; }
    virtual bool has_transient() const { return false; }
    virtual bool dismiss_transient(std::uint64_t /*argument*/) { return false; }
    // Seconds until the panel next needs a frame of its own, if it knows.
    virtual std::optional<float> next_frame_in() const { return std::nullopt; }
    // One of the panel's tabs still waits for what it shows.
    virtual bool owes_content() const { return false; }
    virtual void paint(ui_paint::Painter&, Records&, Rect, float /*opacity*/, const DockStyle&, FontSystem&) {}
    virtual void overlays(const OverlayArgs&) {}
    virtual std::optional<OverlayRecord> dim_records() const { return std::nullopt; }
    // Marks the content shows over its pane for a host that draws them apart from the paint (a
    // search hit, a drop spot); appended to `out`.
    virtual void highlights(std::vector<OverlayRecord>& /*out*/) const {}
};

}  // namespace velmar::docking
