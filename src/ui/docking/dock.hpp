#pragma once
// Dock: the docked surface of one open dashboard. Panels live in a split tree (tree.hpp), are laid
// out into the host's viewport (layout.hpp) and can be inserted, placed back where they were,
// removed, parked, closed, maximized and spotlit. The dock never reports errors: a panel that
// cannot be placed is given back to the caller. Input, drag and drop, and the animated painting
// drive the same state from the frame loop. Frame thread only.
//
//   Dock dock(factory);
//   dock.set_viewport({0, 0, 1280, 800});
//   auto first = dock.insert(make_panel(), 0, std::nullopt);           // the root
//   auto second = dock.insert(make_panel(), *first, Side::kRight);      // beside it, half and half
//   if (!second) keep_or_drop(std::move(second.error()));               // never placed
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/docking/geometry.hpp"
#include "ui/docking/layout.hpp"
#include "ui/docking/panel.hpp"
#include "ui/docking/style.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::docking {

// Makes a new panel from the host's 64-bit argument and the style.
using PanelFactory = std::function<std::unique_ptr<DockPanel>(std::uint64_t argument, const DockStyle& style)>;

// A saved arrangement to restore: splits and owned panels (the viewer builds it from a document).
struct DockLayout {
    enum class Kind : std::uint8_t { kSplit = 0, kPanel = 1 };
    Kind kind = Kind::kPanel;
    Axis axis = Axis::kHorizontal;
    float fraction = 0.5f;
    std::unique_ptr<DockLayout> a;
    std::unique_ptr<DockLayout> b;
    std::unique_ptr<DockPanel> panel;

    static DockLayout split(Axis axis, float fraction, DockLayout a, DockLayout b);
    static DockLayout of(std::unique_ptr<DockPanel> panel);
};

struct Placement {
    enum class Kind : std::uint8_t { kRoot, kBeside };
    Kind kind = Kind::kRoot;
    PanelId target = 0;
    std::uint64_t level = 0;
    float share = 0.5f;  // of the new pane
    Side side = Side::kLeft;
};

// Where a panel sits, so it can be put back with Dock::place.
struct PanelSlot {
    enum class Kind : std::uint8_t { kAtRoot = 0, kBeside = 1, kNone = 2, kSpawned = 3 };
    Kind kind = Kind::kNone;
    Side side = Side::kLeft;  // where the panel lay relative to its sibling
    PanelId anchor = 0;       // the sibling subtree's first leaf
    std::uint64_t depth = 0;  // that leaf's depth inside the sibling
    float share = 1.0f;       // the panel's share of its parent split
    bool operator==(const PanelSlot&) const = default;

    Placement placement() const;  // Beside slots: put back where it was; others: the root
};

enum class HideReason : std::uint8_t { kPark = 0, kParked = 1, kClose = 2 };

// Where a drag would drop: beside a pane at a level, on one side; or the root of an empty dock.
struct DropTarget {
    enum class Kind : std::uint8_t { kEdge, kRoot };
    Kind kind = Kind::kRoot;
    PanelId pane = 0;
    std::uint64_t level = 0;
    Side side = Side::kLeft;
    bool operator==(const DropTarget&) const = default;
};

// A drop indicator as the painter shows it: eased growth 0..1.
struct DropIndicator {
    DropTarget target;
    float eased = 0.0f;
};

// A panel travelling with the pointer taken off a dock, with where it came from.
struct TakenCarry {
    PanelSlot slot;
    std::unique_ptr<DockPanel> panel;
};

// The panel given back when it could not be placed.
using PlaceResult = std::expected<PanelId, std::unique_ptr<DockPanel>>;

class Dock {
public:
    explicit Dock(PanelFactory factory);
    ~Dock();
    Dock(const Dock&) = delete;
    Dock& operator=(const Dock&) = delete;

    // ---- configuration
    void set_viewport(Rect viewport);
    Rect viewport() const { return viewport_; }
    Rect inner_area() const { return inner_; }
    void set_style(const DockStyle& style);
    const DockStyle& style() const { return style_; }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }

    // ---- panels
    // Without a side only into an empty dock, as its root; with a side only beside a leaf, half
    // and half. A panel that cannot be placed is given back.
    PlaceResult insert(std::unique_ptr<DockPanel> panel, PanelId target, std::optional<Side> side);
    // As insert, but the factory is asked for the panel only when it can be placed.
    std::optional<PanelId> insert_new(std::uint64_t argument, PanelId target, std::optional<Side> side);
    PlaceResult place(std::unique_ptr<DockPanel> panel, const Placement& placement);
    // Takes a leaf out of the dock (its gesture cancelled); the caller decides its fate.
    std::unique_ptr<DockPanel> remove(PanelId id);
    DockPanel* panel(PanelId id);
    const DockPanel* panel(PanelId id) const;
    std::vector<PanelId> leaf_ids() const { return tree_.leaf_ids(); }
    std::optional<DockNode> tree_snapshot() const { return tree_.snapshot(); }
    bool is_empty() const { return tree_.empty(); }
    std::uint64_t generation() const { return tree_.generation(); }
    std::optional<std::uint64_t> layout_signature() const;
    PanelSlot slot_of(PanelId id) const;
    // Replaces every panel with the layout's (or none); ids go on from the counter.
    std::vector<PanelId> restore(std::optional<DockLayout> layout);

    // ---- visibility
    bool hide(PanelId id, HideReason reason);
    std::optional<PanelId> take_parked();
    std::size_t unpark_all();
    void toggle_maximize(PanelId id);
    bool maximize_animating() const;
    std::optional<PanelId> maximized() const { return maximize_.id; }
    void set_spotlight(std::optional<PanelId> id);
    std::optional<PanelId> spotlight() const { return spotlight_; }
    bool is_hidden(PanelId id) const;
    // Forgets hidden entries whose panels are gone.
    void prune_hidden();
    float opacity_of(PanelId id) const;  // current panel opacity, 0 for an unknown id
    std::optional<PanelId> pending_reveal() const { return pending_reveal_; }
    std::optional<PanelId> hovered() const { return hovered_; }
    void clear_hover();

    // ---- forwarding
    // Hands a payload to a panel's take_payload; given back when the panel is gone.
    std::expected<void, std::unique_ptr<DockPanel>> forward_to_panel(PanelId id, std::unique_ptr<DockPanel> payload,
                                                                     FontSystem& fonts);
    void broadcast_component_flag(bool value);
    // Whether some panel's content is animating. Unlike needs_frame every panel is asked, in list
    // order, even after one said yes.
    bool settle() const;
    // Lays the tree out and hands every pane's panel its rectangle, the inner area and, with
    // `with_scale`, the dock's scale: what a press does for the pressed pane, for all of them.
    void prepare_panes(bool with_scale);
    void refit_labels(FontSystem& fonts);
    bool any_transient() const;
    std::optional<float> next_frame_in() const;
    bool owes_content() const;
    OverlayCollector overlays(std::uint64_t argument, ui_paint::Painter* painter = nullptr,
                              Records* records = nullptr) const;
    // Carried panels left without a home, oldest first; the host takes them one by one.
    std::unique_ptr<DockPanel> take_unhomed_cargo();
    std::size_t unhomed_count() const { return unhomed_.size(); }

    // ---- pointer and keys (points in the dock's logical pixels; the fonts are the host data
    // passed through to the panels)
    bool press(float x, float y, std::uint32_t modifiers, FontSystem& fonts);
    bool press_plain(float x, float y, FontSystem& fonts) { return press(x, y, 0, fonts); }
    bool hover_move(float x, float y, FontSystem& fonts);
    bool drag_move(float x, float y, FontSystem& fonts);
    // The answer of the panel that got the release, if one did.
    std::optional<bool> release(std::uint64_t argument, FontSystem& fonts);
    void cancel_gesture(std::uint64_t argument, FontSystem& fonts);
    bool pointer_left(FontSystem& fonts);
    // The hovered pane drops its pointer state (a press or drag inside its content ends without
    // acting) and the hover goes; true when something changed.
    bool cancel_pointer(FontSystem& fonts);
    std::optional<bool> wheel(float x, float y, float delta, bool modifier);
    // The pane under the pointer (or the modal one) scrolls sideways; none there gives nothing.
    std::optional<bool> wheel_sideways(float x, float y, float lines);
    bool key(const KeyEvent& event, FontSystem& fonts);
    // A key for the spotlit pane (none while it is hidden); an Escape it leaves, with no gesture
    // under way, lets the spotlight go when the panel says so. True when taken.
    bool route_to_focus(const KeyEvent& event, FontSystem& fonts);
    std::uint8_t handle_cursor(float x, float y) const;
    std::uint8_t panel_cursor(float x, float y);

    // ---- dragging panels
    void begin_spawn(float x, float y);
    std::expected<void, std::unique_ptr<DockPanel>> begin_carry(float x, float y, std::unique_ptr<DockPanel> panel);
    std::optional<TakenCarry> take_carry(std::uint64_t argument);
    // Completes a drag that has moved where it stands: dropped on the target under its current
    // point, or ended without one. Nothing for no drag or one that has not moved.
    void finish_drag(std::uint64_t argument, FontSystem& fonts);
    // Ends the active gesture: a divider drag stops, the capturing panel is told its gesture
    // ended, a moved drag drops at its current target; a drag with no target there, or one that
    // has not moved, is cancelled (its pane goes back, its carry home or to the cargo).
    void end_gesture(std::uint64_t argument, FontSystem& fonts);
    void add_level_steps(std::int32_t steps);
    // (selected level, highest level) of the region under a moving drag.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> drop_level() const;
    std::vector<DropIndicator> drop_indicators() const;
    std::optional<DropTarget> drop_target() const { return indicator_target_; }
    bool is_dragging() const { return drag_ && drag_->moved; }
    bool gesture_active() const { return drag_ || capture_ || split_drag_; }

    // ---- animation and painting
    bool tick(float dt);
    bool needs_frame() const;
    // Pane cards, placeholders, the closing ghost and the drop indicators into the painter; the
    // panels paint themselves between, their texts and shape records going into `records` for
    // the window to draw after.
    void paint(ui_paint::Painter& painter, Records& records, FontSystem& fonts);
    std::vector<std::pair<Rect, float>> dim_rects() const;
    std::vector<OverlayRecord> overlay_records() const;
    const std::vector<PaneRect>& last_painted() const { return last_painted_; }

    // ---- layout over the dock's current state
    Rect effective_area() const;
    std::vector<PaneRect> panel_rects() const;
    std::vector<PaneLevels> level_rects() const;
    std::vector<SplitHandle> split_handles() const;
    std::vector<DropRegion> drop_regions() const;
    MinSizeTable min_size_table() const;

private:
    struct PanelEntry {
        PanelId id = 0;
        bool painted = false;  // by the last paint, with the content rect and opacity used
        Rect painted_rect;
        float painted_opacity = 0.0f;
        std::unique_ptr<DockPanel> panel;
        float opacity = 1.0f;
        float fade_duration = 0.25f;
        float target_opacity = 1.0f;
    };
    struct Hidden {
        PanelId id = 0;
        HideReason reason = HideReason::kPark;
    };
    struct Maximize {
        std::optional<PanelId> id;
        bool target = false;
        bool told = false;
        float progress = 0.0f;
        float duration = 0.44f * kMaximizeDurationFactor;
    };
    struct Transition {
        std::vector<PaneRect> starts;
        float t = 0.0f;
        float duration = 0.44f;
        float configured = 0.44f;
        bool active = false;
    };
    struct Ghost {
        bool active = false;
        Rect rect;
        float progress = 0.0f;
        float duration = 0.44f;
    };
    struct Capture {
        PanelId id = 0;
        Point press;
    };
    struct Dim {
        PanelId id = 0;
        float progress = 0.0f;
        float duration = 0.25f;
    };
    enum class Phase : std::uint8_t { kSpawn = 0, kTornOff = 1, kExisting = 2, kForeign = 3 };
    struct Drag {
        Phase phase = Phase::kSpawn;
        PanelId panel = 0;  // the dragged panel, or the one a torn-off carry came from
        Point press;
        Point current;
        std::uint32_t level = 0;
        bool moved = false;
        float threshold = 4.0f;
    };
    struct SplitDrag {
        std::vector<std::uint8_t> path;
        Axis axis = Axis::kHorizontal;
        float grab = 0.0f;  // pointer less the handle's centre along the axis, at the press
    };
    struct IndicatorEntry {
        DropTarget target;
        float progress = 0.0f;
        float duration = 0.4f;
    };

    PanelEntry* entry(PanelId id);
    const PanelEntry* entry(PanelId id) const;
    PanelId append(std::unique_ptr<DockPanel> panel, float opacity);
    std::unique_ptr<DockPanel> take_entry(PanelId id);
    void unmaximize() {
        if (maximize_.id) maximize_.target = false;
    }
    void unhide(PanelId id);
    void fade_in(PanelId id);
    void start_transition(std::vector<PaneRect> starts);
    std::vector<PaneRect> painted_without(PanelId id) const;
    void reset_maximize();
    void keep_unhomed(std::unique_ptr<DockPanel> panel, const char* line);

    // input (input/dock_input.cpp)
    struct Routed {
        enum class Kind : std::uint8_t { kHandle, kNothing, kHidden, kPane };
        Kind kind = Kind::kNothing;
        std::optional<SplitHandle> handle;
        PaneRect pane;
    };
    Routed route(Point at);
    std::optional<PaneRect> pane_at(Point at) const;
    DockPanel* modal_panel();
    void leave_all_but(std::optional<PanelId> keep);
    void become_hovered(PanelId id);
    void prepare(DockPanel& panel, Rect pane, bool with_scale);
    std::optional<DropTarget> target_at(Point at) const;
    void update_indicator();
    void set_indicator_target(std::optional<DropTarget> target);
    void lift_check();
    // A pane lifted out of the tree by a drag that was cancelled goes back to `origin`.
    void put_back(PanelId id, const PanelSlot& origin);
    void finish_without_target(const Drag& drag, bool cancelled, FontSystem& fonts);
    void drop(const Drag& drag, const DropTarget& target, std::uint64_t argument);
    std::optional<bool> leave_hovered(FontSystem& fonts);

    // painting (motion/dock_paint.cpp)
    std::vector<PaneRect> painted_rects() const;

    DockTree tree_;
    std::vector<PanelEntry> panels_;
    PanelId next_id_ = 1;
    PanelFactory factory_;
    Rect viewport_{};
    Rect inner_{};
    float scale_ = 1.0f;
    DockStyle style_;

    std::optional<Capture> capture_;
    std::optional<PanelId> hovered_;
    Maximize maximize_;
    std::optional<PanelId> pending_reveal_;
    std::optional<PanelId> parked_event_;
    std::optional<PanelId> spotlight_;
    std::vector<Hidden> hidden_;
    std::vector<Dim> dims_;

    // Gestures: a panel travelling with the pointer without a leaf (carry), and a carried panel
    // left without a home for the host to claim (cargo).
    std::unique_ptr<DockPanel> carry_;
    std::deque<std::unique_ptr<DockPanel>> unhomed_;
    PanelSlot origin_slot_{};
    std::int32_t level_steps_ = 0;
    float indicator_duration_ = 0.4f;
    Point pointer_{-3.4028235e38f, -3.4028235e38f};
    std::optional<Drag> drag_;
    std::optional<SplitDrag> split_drag_;
    std::optional<DropTarget> indicator_target_;
    std::vector<IndicatorEntry> indicators_;
    bool animating_ = false;

    Transition transition_;
    std::vector<PaneRect> last_painted_;
    Ghost ghost_;
};

}  // namespace velmar::docking
