#pragma once
// Component: the content of one tab (a data view, the hub, a table shown as a data view, or any
// later kind). The tab pane owns one per tab and never knows the concrete type: it forwards
// input and paints, asks for the tab's saved halves and answers its host through these calls.
// Every call has a neutral default, so a kind implements only what it does; note that a kind
// that does not track animation counts as always animating. Frame thread only.
//
// Points and rectangles are window pixels; a component keeps its rectangle's origin and
// subtracts it from every point it is given.
#include <cstdint>
#include <optional>
#include <string>

#include "ui/docking/geometry.hpp"
#include "ui/docking/panel.hpp"

namespace velmar::tabpane {

using docking::KeyEvent;
using docking::LabelList;
using docking::Records;
using docking::OverlayArgs;
using docking::Point;
using docking::Rect;
using docking::SavedHalf;
using docking::FontSystem;
using ui_paint::Painter;

// Which kind a tab is and which instance: the key its saved halves are stored under.
struct Description {
    std::string type_id;
    std::string instance_id;
    bool operator==(const Description&) const = default;
};

struct HoverAnswer {
    bool handled = false;
    std::uint64_t value = 0;
};

class Component {
public:
    virtual ~Component() = default;

    virtual void set_rect(Rect) {}
    // Labels, text runs and shape records go into the records; the window draws them after every
    // pane painted, so a kind may paint through a ui_paint::PainterSink over both. The painter's
    // opacity is its panel's while the dock fades it; records take it from the kind.
    virtual void paint(Painter&, Records&, Rect /*content*/, FontSystem&) {}
    // The pass over every pane: what floats above them, at the opacity its panel was painted with.
    virtual void overlays(const OverlayArgs&) {}
    virtual void set_scale(float) {}
    virtual void set_flag(bool) {}
    virtual void set_area(Rect) {}
    // A modal component (an in-view dialog) gets input even over the header strip.
    virtual bool is_modal() const { return false; }
    virtual bool pointer_leave() { return false; }
    virtual bool wheel(Point, float /*delta*/, bool /*modifier*/) { return false; }
    // A sideways wheel turn in lines; positive moves the view right.
    virtual bool wheel_sideways(Point, float /*lines*/) { return false; }
    virtual bool press_plain(Point) { return false; }
    virtual bool press(Point, std::uint32_t /*buttons_and_modifiers*/) { return false; }
    virtual bool release() { return false; }
    // The point (-10000, -10000) means the pointer left.
    virtual bool drag_move(Point) { return false; }
    virtual bool key(const KeyEvent&, FontSystem&) { return false; }
    // A field of the tab has the keyboard: typed text goes into it.
    virtual bool takes_text() const { return false; }
    virtual void set_hovered(bool) {}
    // The pane's keys go to this tab (its pane has the window's key focus and shows it).
    virtual void set_key_focus(bool) {}
    virtual bool escape_unhovers() { return false; }
    virtual HoverAnswer hover_move(Point) { return {}; }
    virtual std::uint8_t cursor_at(Point) { return docking::kDefaultCursor; }
    virtual bool tick(double /*dt*/) { return false; }
    virtual bool is_animating() const { return true; }
    // Seconds until the component next needs a frame of its own while it is not animating (a
    // quantised pulse, a delayed tooltip); none when nothing is timed.
    virtual std::optional<float> next_frame_in() const { return std::nullopt; }
    virtual bool has_transient() const { return false; }
    virtual bool dismiss_transient(std::uint64_t /*argument*/) { return false; }
    virtual void refit_labels(FontSystem&) {}
    virtual std::optional<Description> describe() const { return std::nullopt; }
    // The config half is shared with everybody who opens the dashboard; the personal half is how
    // this user looks at the tab. Null for none.
    virtual SavedHalf config_half() const { return nullptr; }
    virtual SavedHalf personal_half() const { return nullptr; }
    // None when the component cannot tell; the pane and the dock then answer none too.
    virtual std::optional<std::uint64_t> signature() const { return std::nullopt; }
    // Work the component has under way (requests out, builds running), for the pending-work figure.
    virtual std::uint64_t held_work() const { return 0; }
    // What the tab shows is still to come (rows asked for and not yet in): its window keeps drawing.
    virtual bool owes_content() const { return false; }
    virtual void restore_personal(SavedHalf) {}
    virtual void adopt_foreign(SavedHalf, std::uint64_t /*extra*/) {}
    // The concrete component, for hosts that must reach it (dynamic_cast from here).
    virtual Component* as_any() { return nullptr; }
};

}  // namespace velmar::tabpane
