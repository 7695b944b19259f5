#pragma once
// DashSurface: everything the viewer does to one open dashboard's docked layout goes through this
// interface, so the frame driver, the recording and the tests never reach into the dock. The one
// implementation, `DockSurface`, forwards to the docking surface; a few small operations read its
// own state (rectangles, look, scale, flashes). Frame thread only; the surface lives boxed in its
// viewer panel.
//
//   surface->set_scale(scale, 0);
//   surface->set_rect({0, 0, w, h});
//   surface->paint(painter, scratch, fonts);     // content into a painter and scratch records
#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard_view/surface/surface_style.hpp"
#include "paint/ui_paint/painter.hpp"
#include "ui/docking/dock.hpp"
#include "ui/docking/motion/minimap.hpp"

namespace velmar::dashboard_view {

using docking::PanelId;
using SurfaceRect = docking::Rect;

// The surface's colours and sizes, copied whole by apply_look. Its first and second sizes are the
// dock style's drop-indicator and transition durations: a change of the first resets the drop
// indicators, a change of the second the drag preview's transition and the maximise blend, whose
// span becomes 1.3 x the second (`Dock::set_style`).
struct SurfaceLook {
    float border_width = 1.0f;
    float flash_strength = 0.35f;
    std::array<float, 3> flash_colour{0.27f, 0.52f, 1.0f};
    float flash_radius = 10.0f;
    std::array<float, 3> background{0.955f, 0.962f, 0.973f};  // linear r, g, b of the flat page
    docking::DockStyle dock;
};

// One highlight over the content: rectangle, colour r g b a, four radii and an alpha. The
// colour's own a is not what the renderer uses; the alpha is.
struct Highlight {
    SurfaceRect rect;
    std::array<float, 4> colour{};
    std::array<float, 4> radii{};
    float alpha = 0.0f;
};

// A flashed pane's lit rectangle (inside its border) and how strongly it shows now.
struct FlashRect {
    SurfaceRect rect;
    float strength = 0.0f;
};

// A running flash: the pane's rectangle, the pane and its eased progress (1 when it starts, 0 when
// it is over).
struct FlashEntry {
    SurfaceRect rect;
    PanelId pane = 0;
    float progress = 0.0f;
};

// Where a pane sat in its dashboard's split tree, so that it can go back there.
using PaneHome = docking::PanelSlot;

// The layout thumbnail shown while a pane is dragged over the docked dashboard.
struct MinimapView {
    SurfaceRect area;
    std::vector<docking::PaneRect> panes;
    std::vector<docking::MinimapTarget> targets;
};

class DashSurface {
public:
    virtual ~DashSurface() = default;

    // Stores the outer rectangle; the content rectangle is it inset by the border (never below
    // zero). Returns the content size.
    virtual docking::Size set_rect(SurfaceRect rect) = 0;
    virtual const SurfaceLook& look() const = 0;
    // The part of the look the chrome reads: the dock style's unit, its gap and its text colour.
    SurfaceStyle style() const {
        const docking::DockStyle& dock = look().dock;
        return SurfaceStyle{dock.pad, dock.metrics[2], dock.packed_colour};
    }
    virtual void apply_look(const SurfaceLook& look) = 0;
    virtual void set_scale(float scale, std::int32_t step) = 0;
    virtual bool is_empty() const = 0;
    virtual void update(float dt) = 0;
    virtual bool needs_frame() const = 0;
    // Whether the last `update` moved anything the surface shows; a surface that keeps asking for
    // frames without a change need not be recorded again.
    virtual bool changed() const { return true; }
    virtual std::uint64_t layout_hash() const = 0;
    // Handed on each frame before `update` to every tab of every pane: a background surface (not
    // the dashboard the user works in, or any surface under reduced motion) has its contents draw
    // without their transitions.
    virtual void set_background(bool background) { (void)background; }
    // The fonts or the text size changed: every pane re-measures its titles and its contents' labels.
    virtual void broadcast_word(ui_paint::FontSystem& fonts) { (void)fonts; }
    // Seconds until a pane next wants a frame for a timed change of its own, the soonest of all
    // panes; none while no pane keeps such a time.
    virtual std::optional<float> next_frame_in() const { return std::nullopt; }
    // A tab of some pane, in order, still owes its content.
    virtual bool owes_content() const { return false; }
    // Some pane's content is still busy getting what it shows (the panes asked in order).
    virtual bool any_busy() const { return false; }
    // Whether some pane's tabs are animating; every pane is asked, also after one said yes.
    virtual bool settle() { return false; }
    // Lays the panes out and hands every content its rectangle (and, with `with_scale`, the scale)
    // ahead of what reads them this frame: a hit, a layout of the content's own.
    virtual void prepare(bool with_scale = true) { (void)with_scale; }
    void prepare_frame() { prepare(); }

    // Paints the whole surface: shapes into the painter, texts and shape records into `records`.
    virtual void paint(ui_paint::Painter& painter, ui_paint::Records& records, ui_paint::FontSystem& fonts) = 0;
    // What the panes draw above the content.
    virtual void collect_records(ui_paint::Painter& painter, ui_paint::Records& records) = 0;
    virtual std::vector<Highlight> highlights() const = 0;

    virtual bool pointer_moved(float x, float y, ui_paint::FontSystem& fonts) = 0;
    // `modifiers`: the press's modifier keys, in the docking layer's bits.
    virtual bool pointer_pressed(float x, float y, ui_paint::FontSystem& fonts, std::uint32_t modifiers = 0) = 0;
    virtual std::optional<bool> release(ui_paint::FontSystem& fonts) = 0;
    virtual bool pointer_left(ui_paint::FontSystem& fonts) = 0;
    // The content under the pointer drops its pointer state and the hover goes; true when
    // something changed.
    virtual bool cancel_pointer(ui_paint::FontSystem& fonts) { return pointer_left(fonts); }
    virtual std::optional<bool> wheel(float x, float y, float delta, bool modifier) = 0;
    // A sideways wheel turn in lines; a surface without sideways scrolling takes none.
    virtual std::optional<bool> wheel_sideways(float /*x*/, float /*y*/, float /*lines*/) { return std::nullopt; }
    // A key for the pane under the pointer; an Escape it leaves may take that pane's hover away.
    // True when handled.
    virtual bool key(const docking::KeyEvent& event, ui_paint::FontSystem& fonts) {
        (void)event, (void)fonts;
        return false;
    }
    // A key for the focused pane's content (not while it is hidden). An Escape the content leaves,
    // with no gesture under way, lets the focus go when the content says so. True when taken.
    virtual bool route_to_focus(const docking::KeyEvent& event, ui_paint::FontSystem& fonts) {
        (void)event, (void)fonts;
        return false;
    }
    virtual bool wants_events() const = 0;
    // Ends whatever holds the surface's input (a splitter drag, a capture, a pane dragged or carried)
    // as if it were cancelled: a dragged pane goes back where it sat, a carried one waits in
    // take_unhomed_cargo; no content is lost. For callers that must undo the gesture.
    virtual void cancel_gesture(ui_paint::FontSystem& fonts) = 0;
    // Ends whatever gesture holds the surface: a splitter drag stops, the content holding the
    // capture is told, a moved drag drops at the target it is over (with none there, or not yet
    // moved, it is cancelled).
    virtual void end_gesture(ui_paint::FontSystem& fonts) { cancel_gesture(fonts); }
    // Starts dragging a new pane (one the factory makes) from the point; it moves only once the
    // pointer has gone past its threshold.
    virtual void begin_drag(float x, float y) { (void)x, (void)y; }
    // Where the current drag could drop, over the laid-out tree; none without a moved drag.
    virtual std::vector<docking::DropRegion> drop_slots() const { return {}; }
    // While a drag has moved, steps its drop choice by n; nothing otherwise.
    virtual void step_drag_choice(std::int32_t n) = 0;
    // A pane drag under way has moved past its threshold (the wheel then steps its drop choice).
    virtual bool is_carrying() const = 0;
    // The splitter axis under the point (2 when none) and the pointer shape the content asks for.
    virtual std::uint8_t splitter_axis_at(float x, float y) const = 0;
    virtual std::uint8_t cursor_at(float x, float y) = 0;

    // Without `beside`, the content becomes the root of the empty tree (a non-empty tree is a
    // broken invariant); with it, the content goes beside that pane.
    virtual std::optional<PanelId> insert(std::unique_ptr<docking::DockPanel> content, std::optional<PanelId> beside,
                                          docking::Side side) = 0;
    // As insert, with content the surface's factory makes, asked only once the content can be placed.
    virtual std::optional<PanelId> insert_from_factory(std::optional<PanelId> beside, docking::Side side) {
        (void)beside, (void)side;
        return std::nullopt;
    }
    virtual std::vector<PanelId> pane_ids() const = 0;
    virtual docking::DockPanel* content_of(PanelId pane) = 0;
    // Installs a saved layout (or none); false when the surface refused it and stands empty.
    virtual bool restore(std::optional<docking::DockLayout> layout) = 0;
    virtual std::optional<docking::DockNode> layout_tree() const = 0;
    virtual std::vector<docking::PaneRect> panel_rects() const = 0;
    // The laid-out tree: every pane with the rectangles of the levels a drop can split.
    virtual std::vector<docking::PaneLevels> layout() const { return {}; }
    virtual SurfaceRect content_rect() const = 0;
    virtual std::unique_ptr<docking::DockPanel> take_unhomed_cargo() = 0;

    // A pane's brief flash, faded out over `seconds`; shows through `highlights`.
    virtual void flash(PanelId pane, float seconds) = 0;
    // The flashes still running, each with its progress eased.
    virtual std::vector<FlashEntry> flashes() const { return {}; }
    // The flashes still showing, eased, on panes with room inside their border.
    virtual std::vector<FlashRect> flash_rects() const { return {}; }
    // Zooms the pane onto the whole content, or back; a pane the surface does not hold is ignored.
    virtual void toggle_maximise(PanelId pane) { (void)pane; }
    virtual bool is_animating() const { return false; }

    // The pane in the spotlight (the others dim); `on` false clears it, and a pane the surface
    // does not hold leaves none.
    virtual std::optional<PanelId> focus() const = 0;
    virtual void set_focus(bool on, PanelId pane) = 0;
    // The focused pane's content is told it lost the keys, and no pane keeps them.
    void blur() { set_focus(false, 0); }

    // ---- panes leaving for a window of their own and coming back
    // The action the surface holds for its host, moved out: the pane whose pop-out button was
    // pressed, once.
    virtual std::optional<PanelId> take_pending() { return std::nullopt; }
    virtual std::optional<PanelId> take_pop_out() = 0;
    // Forgets hidden panes that are no longer there.
    virtual void prune_hidden() {}
    // Puts a dropped content beside `target.target` (its share kept within 0.05..0.95), or as the
    // root of an empty surface; gives it back when it cannot be placed.
    virtual std::unique_ptr<docking::DockPanel> accept_drop(std::unique_ptr<docking::DockPanel> content,
                                                            const docking::Placement& target) {
        (void)target;
        return content;
    }
    // Hands a value (a content it takes in) to the content of pane `pane`; given back when the pane
    // is gone.
    virtual std::unique_ptr<docking::DockPanel> deliver(PanelId pane, std::unique_ptr<docking::DockPanel> value,
                                                        ui_paint::FontSystem& fonts) {
        (void)pane, (void)fonts;
        return value;
    }
    // The split that holds the pane (its side and share), so that it can go back there.
    virtual PaneHome split_of(PanelId pane) const = 0;
    // The title of the pane's active tab.
    virtual std::optional<std::string> pane_title(PanelId pane) const = 0;
    // Takes the pane out of the split tree; none without such a pane.
    virtual std::unique_ptr<docking::DockPanel> remove_pane(PanelId pane) = 0;
    // Puts a pane back where it sat (an empty surface takes it as its root); gives it back when
    // it cannot be placed.
    virtual std::unique_ptr<docking::DockPanel> rehome_pane(std::unique_ptr<docking::DockPanel> pane,
                                                           const PaneHome& home) = 0;
    // Completes a moved drag by taking out what it drags, with where it came from: a new pane from
    // the factory, the carried content, or the dragged pane itself. None without a moved drag.
    virtual std::optional<docking::TakenCarry> finish_drag() = 0;
    // A torn-off tab's way home: the payload joins pane `pane` as its tabs; given back when the
    // pane is gone.
    virtual std::unique_ptr<docking::DockPanel> offer_tab_content(PanelId pane, std::unique_ptr<docking::DockPanel> payload,
                                                               ui_paint::FontSystem& fonts) {
        (void)pane, (void)fonts;
        return payload;
    }
    // A pane carried in from another window, entering at the point; given back when refused.
    virtual std::unique_ptr<docking::DockPanel> begin_carry(float x, float y,
                                                            std::unique_ptr<docking::DockPanel> pane) = 0;
    // A secondary-button press on the content; true when a pane took it.
    virtual bool secondary_press(float x, float y) = 0;
    // The layout thumbnail while a pane is dragged over the surface; none otherwise.
    virtual std::optional<MinimapView> minimap() const = 0;
    // Whether `minimap` has a view to give, without building it (asked every frame).
    virtual bool minimap_shown() const { return minimap().has_value(); }
};

// The docking surface behind a dashboard panel.
class DockSurface final : public DashSurface {
public:
    explicit DockSurface(docking::PanelFactory factory, SurfaceLook look = {});

    docking::Size set_rect(SurfaceRect rect) override;
    const SurfaceLook& look() const override { return look_; }
    void apply_look(const SurfaceLook& look) override;
    void set_scale(float scale, std::int32_t step) override;
    bool is_empty() const override { return dock_.is_empty(); }
    void update(float dt) override;
    bool needs_frame() const override;
    bool changed() const override { return changed_; }
    std::uint64_t layout_hash() const override;
    void set_background(bool background) override { dock_.broadcast_component_flag(background); }
    void broadcast_word(ui_paint::FontSystem& fonts) override { dock_.refit_labels(fonts); }
    std::optional<float> next_frame_in() const override { return dock_.next_frame_in(); }
    bool owes_content() const override { return any_busy(); }
    bool any_busy() const override { return dock_.owes_content(); }
    bool settle() override { return dock_.settle(); }
    void prepare(bool with_scale = true) override { dock_.prepare_panes(with_scale); }

    void paint(ui_paint::Painter& painter, ui_paint::Records& records, ui_paint::FontSystem& fonts) override;
    void collect_records(ui_paint::Painter& painter, ui_paint::Records& records) override;
    std::vector<Highlight> highlights() const override;

    bool pointer_moved(float x, float y, ui_paint::FontSystem& fonts) override;
    bool pointer_pressed(float x, float y, ui_paint::FontSystem& fonts, std::uint32_t modifiers = 0) override;
    std::optional<bool> release(ui_paint::FontSystem& fonts) override;
    bool pointer_left(ui_paint::FontSystem& fonts) override { return dock_.pointer_left(fonts); }
    bool cancel_pointer(ui_paint::FontSystem& fonts) override { return dock_.cancel_pointer(fonts); }
    std::optional<bool> wheel(float x, float y, float delta, bool modifier) override {
        return dock_.wheel(x, y, delta, modifier);
    }
    std::optional<bool> wheel_sideways(float x, float y, float lines) override { return dock_.wheel_sideways(x, y, lines); }
    bool key(const docking::KeyEvent& event, ui_paint::FontSystem& fonts) override { return dock_.key(event, fonts); }
    bool route_to_focus(const docking::KeyEvent& event, ui_paint::FontSystem& fonts) override {
        return dock_.route_to_focus(event, fonts);
    }
    bool wants_events() const override { return dock_.gesture_active(); }
    void cancel_gesture(ui_paint::FontSystem& fonts) override { dock_.cancel_gesture(0, fonts); }
    void end_gesture(ui_paint::FontSystem& fonts) override { dock_.end_gesture(0, fonts); }
    void begin_drag(float x, float y) override { dock_.begin_spawn(x, y); }
    std::vector<docking::DropRegion> drop_slots() const override;
    void step_drag_choice(std::int32_t n) override {
        if (n != 0 && dock_.is_dragging()) dock_.add_level_steps(n);
    }
    bool is_carrying() const override { return dock_.is_dragging(); }
    std::uint8_t splitter_axis_at(float x, float y) const override { return dock_.handle_cursor(x, y); }
    std::uint8_t cursor_at(float x, float y) override { return dock_.panel_cursor(x, y); }

    std::optional<PanelId> insert(std::unique_ptr<docking::DockPanel> content, std::optional<PanelId> beside,
                                  docking::Side side) override;
    std::optional<PanelId> insert_from_factory(std::optional<PanelId> beside, docking::Side side) override {
        return dock_.insert_new(0, beside.value_or(0), beside ? std::optional<docking::Side>(side) : std::nullopt);
    }
    std::vector<PanelId> pane_ids() const override { return dock_.leaf_ids(); }
    docking::DockPanel* content_of(PanelId pane) override { return dock_.panel(pane); }
    bool restore(std::optional<docking::DockLayout> layout) override;
    std::optional<docking::DockNode> layout_tree() const override { return dock_.tree_snapshot(); }
    std::vector<docking::PaneRect> panel_rects() const override { return dock_.panel_rects(); }
    std::vector<docking::PaneLevels> layout() const override { return dock_.level_rects(); }
    SurfaceRect content_rect() const override { return content_; }
    std::unique_ptr<docking::DockPanel> take_unhomed_cargo() override { return dock_.take_unhomed_cargo(); }
    void flash(PanelId pane, float seconds) override;
    std::vector<FlashEntry> flashes() const override;
    std::vector<FlashRect> flash_rects() const override;
    void toggle_maximise(PanelId pane) override { dock_.toggle_maximize(pane); }
    bool is_animating() const override { return dock_.maximize_animating(); }
    std::optional<PanelId> focus() const override { return dock_.spotlight(); }
    void set_focus(bool on, PanelId pane) override {
        dock_.set_spotlight(on ? std::optional<PanelId>(pane) : std::nullopt);
    }

    std::optional<PanelId> take_pending() override { return dock_.take_parked(); }
    std::optional<PanelId> take_pop_out() override { return take_pending(); }
    void prune_hidden() override { dock_.prune_hidden(); }
    std::unique_ptr<docking::DockPanel> accept_drop(std::unique_ptr<docking::DockPanel> content,
                                                    const docking::Placement& target) override;
    std::unique_ptr<docking::DockPanel> deliver(PanelId pane, std::unique_ptr<docking::DockPanel> value,
                                                ui_paint::FontSystem& fonts) override;
    PaneHome split_of(PanelId pane) const override { return dock_.slot_of(pane); }
    std::optional<std::string> pane_title(PanelId pane) const override;
    std::unique_ptr<docking::DockPanel> remove_pane(PanelId pane) override;
    std::unique_ptr<docking::DockPanel> rehome_pane(std::unique_ptr<docking::DockPanel> pane, const PaneHome& home) override;
    std::unique_ptr<docking::DockPanel> offer_tab_content(PanelId pane, std::unique_ptr<docking::DockPanel> payload,
                                                       ui_paint::FontSystem& fonts) override;
    std::optional<docking::TakenCarry> finish_drag() override { return dock_.take_carry(0); }
    std::unique_ptr<docking::DockPanel> begin_carry(float x, float y, std::unique_ptr<docking::DockPanel> pane) override;
    bool secondary_press(float x, float y) override;
    std::optional<MinimapView> minimap() const override;
    bool minimap_shown() const override { return dock_.is_dragging() && !dock_.is_empty(); }

    // The dock has no secondary press of its own: the host says what a pane does with one.
    using SecondaryPress = std::function<bool(docking::DockPanel& pane, float x, float y)>;
    void set_secondary_press(SecondaryPress hook) { secondary_ = std::move(hook); }

    docking::Dock& dock() { return dock_; }
    const docking::Dock& dock() const { return dock_; }

private:
    struct Flash {
        PanelId pane = 0;
        float left = 0.0f;  // seconds
        float duration = 0.0f;
    };

    docking::Dock dock_;
    SurfaceLook look_;
    SurfaceRect outer_{};
    SurfaceRect content_{};
    float scale_ = 1.0f;
    std::int32_t pending_step_ = 0;
    std::vector<Flash> flashes_;
    bool changed_ = true;  // by the last update
    SecondaryPress secondary_;
};

}  // namespace velmar::dashboard_view
