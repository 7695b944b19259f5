#pragma once
// The table widget's record on the frame thread: its view (rows and columns), the column header
// tree with its layout, the live table state, the scroll states and the per-view caches. The
// host pane sets the rectangle and settings, hands over views with set_view and drives the
// geometry-dependent steps, each of which runs layout() first.
//
//   Table table;
//   table.rect = {0, 0, 800, 600};
//   table.set_view(TableView{rows, columns});
//   for (const LeafSpan& span : table.leaf_spans()) ...
//
// Columns are keyed by path key, never by header node index: widths, orders and filters are
// stored by key in the table state and outlive header rebuilds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "paint/render_core/geometry.hpp"
#include "paint/ui_paint/colour.hpp"
#include "ui/table/sweeps.hpp"
#include "ui/table/fit_request.hpp"
#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/table_columns.hpp"
#include "ui/table/table_event.hpp"
#include "ui/table/paint/paint_state.hpp"
#include "ui/table/paint/visible_window.hpp"
#include "ui/table/window_plan.hpp"
#include "ui/table/reprojection.hpp"
#include "ui/table_model/rows_layout.hpp"
#include "ui/table_model/table_state.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::table {

using render_core::RectF;

// How rows may be dragged; the codes are those hosts persist.
enum class RowDragMode : std::uint8_t { kSiblings = 0, kReparent = 1, kOff = 2 };
// How opening and closing groups move: no sweeps, sweeps that settle by decay, or timed sweeps.
enum class ExpandAnimation : std::uint8_t { kOff = 0, kSettle = 1, kTimed = 2 };

struct TableSettings {
    bool horizontal_scroll = false;  // off: columns share the width; on: they keep it and scroll
    bool stretch_columns = false;    // with horizontal_scroll: widen all to fill a wider table
    std::uint32_t pinned_columns = 0;
    bool reserve_scrollbar = false;  // the vertical scrollbar's width is not the columns'
    float pixel_scale = 1.0f;        // device pixels per unit; column edges snap to them
    float row_height = 26.0f;
    float header_row_height = 28.0f;
    float filter_row_height = 0.0f;
    float scrollbar_width = 10.0f;
    float scrollbar_inset = 2.0f;
    float tree_column_width = 220.0f;  // when the table state stores none
    std::optional<float> tree_header_inset;  // the tree column's header label inset; unset: 8
    std::uint32_t fit_extra_rows = 200;
    float text_size = 13.0f;
    float line_height = 18.0f;
    std::uint16_t strong_weight = 600;
    std::uint16_t header_weight = 600;
    std::uint16_t second_weight = 500;
    bool fit_tree_column = false;  // refit the tree column when the rows change
    bool fits_off = false;         // leave queued fit asks alone
    bool cell_selection = false;   // cells are selected as a range instead of whole rows
    bool zebra = false;            // stripes on odd rows
    bool row_lines = false;
    bool column_lines = false;
    bool header_background = false;  // fill the header band
    bool header_rule = true;         // a rule under the header band
    float scrollbar_thumb_width = 4.0f;
    float selection_inset = 0.0f;  // narrows the selection pill on both sides
    // Gestures. Without header_gestures header cells only take clicks; with it handles resize
    // (when resizable_columns) and labels drag to reorder when the flag it holds is set.
    std::optional<bool> header_gestures;
    bool resizable_columns = false;
    RowDragMode row_drag_mode = RowDragMode::kOff;
    bool drop_into_groups = false;  // a carried row may be let go onto a group row
    bool drag_leaves_only = false;  // only leaf rows can be picked up
    ExpandAnimation expand_animation = ExpandAnimation::kTimed;
    // While the host rebuilds shared rows off the frame thread, group toggles may wait for the
    // rebuild: the rows on screen stay as they are and only the carets show the new state.
    bool defer_toggles = false;
};

// The rows and the columns a table shows; the rows are shared read-only with the host.
struct TableView {
    std::shared_ptr<const TreeArena> rows;
    TableColumns columns;
    // Pivot views: a node's cell under (pivot path, measure); without it pivot cells are Empty.
    std::function<TableValue(NodeId, std::size_t, std::size_t)> pivot_cell_value;
    // Pivot views: bar ranges among the measures (source and target measure indices), each
    // range kept in the group's pivot cell of the target measure.
    std::vector<ChildExtent> pivot_extents;
    // Rows drawn emphasised (new since the previous answer, say); none without it.
    std::function<bool(NodeId)> emphasised;
};

// One laid-out header leaf; left edges already shifted by the horizontal scroll when unpinned.
struct LeafSpan {
    float x = 0.0f;
    float width = 0.0f;
    HeaderNodeId leaf = 0;
    friend bool operator==(const LeafSpan&, const LeafSpan&) = default;
};

enum class HeaderHitKind : std::uint8_t { kEdge = 0, kBody = 1, kNothing = 2 };
struct HeaderHit {
    HeaderHitKind kind = HeaderHitKind::kNothing;
    HeaderNodeId node = 0;
};

// Where a header node may be dropped among its siblings.
struct SiblingSpans {
    std::vector<std::pair<float, float>> extents;  // (left, width) of each sibling
    HeaderNodeId parent = 0;
    std::size_t position = 0;
    std::size_t first_movable = 0;
};

struct FilterRowCells {
    std::vector<std::pair<std::string, RectF>> cells;  // path key, rectangle
    std::size_t pinned = 0;
    float pinned_edge = 0.0f;
};

class Table {
public:
    Table();

    RectF rect{};
    TableSettings settings;
    ui_lists::Scroll vertical;
    ui_lists::Scroll horizontal;

    TableState& state() { return state_; }
    const TableState& state() const { return state_; }
    void set_state(TableState state);

    // --- View ------------------------------------------------------------------------------
    // Adopts new rows and columns: a new header, fresh per-view caches and the stored column
    // order; rows near the viewport that moved slide from their old places.
    void set_view(TableView view) { install_view(std::move(view), std::nullopt); }
    const TableView* view() const { return view_ ? &*view_ : nullptr; }
    const TreeArena* rows() const { return view_ ? view_->rows.get() : nullptr; }
    // Installs a header built elsewhere; the caller then runs reset_view_caches.
    void install_header(HeaderTree tree) { header_ = std::move(tree); }
    const HeaderTree& header() const { return header_; }
    // The rows changed in place: the next layout brings the row index up to date.
    void mark_rows_changed() { rows_slot_.current = false; }
    const RowIndex* row_index() const { return rows_slot_.index ? &*rows_slot_.index : nullptr; }
    std::optional<std::uint64_t> rows_generation() const { return rows_generation_; }
    void set_rows_generation(std::optional<std::uint64_t> generation) { rows_generation_ = generation; }

    // The layout pass: the row index, then the vertical and horizontal scroll extents.
    void layout();
    // Rows current at once: a pending deferred rebuild is dropped and the rows are laid out anew.
    void settle_rows();
    void scroll_by(float delta);

    // Slide offsets of rows (by tree node) and fades of rows appearing, decayed by the animation.
    std::unordered_map<NodeId, float>& row_offsets() { return row_offsets_; }
    std::unordered_map<NodeId, float>& row_fades() { return row_fades_; }
    struct SelectionAnchor {
        NodeId node = 0;
        float offset = 0.0f;
    };
    std::optional<SelectionAnchor>& selection_anchor() { return selection_anchor_; }
    // The row a drop just put down, followed while it slides to its place; an adoption of other
    // rows carries it by path.
    std::optional<NodeId> landed_row() const { return followed_row_; }
    // Slide offsets of columns after a reorder, by header leaf.
    const std::unordered_map<HeaderNodeId, float>& column_offsets() const { return column_offsets_; }

    // --- Header tree -----------------------------------------------------------------------
    void apply_column_order();
    void reset_view_caches();
    // Stored width by path key, else a measure's stored pivot width, else the declared width;
    // unclamped.
    std::vector<float> leaf_widths(std::span<const HeaderNodeId> leaves) const;
    bool is_tree_column_at(std::size_t position) const;

    // --- Header layout ---------------------------------------------------------------------
    float available_width() const;
    float header_height() const;
    std::vector<LeafSpan> leaf_spans() const;
    // Scrolled columns never reach into the pinned block; with clip_to_view also not past the
    // table's edges.
    std::vector<LeafSpan> clip_spans(std::vector<LeafSpan> spans, bool clip_to_view) const;
    // The column under x (its position and path key); none over the tree column or no column.
    std::optional<std::pair<std::size_t, std::string>> header_leaf_at(float x) const;
    static HeaderHit header_hit(const HeaderTree& tree, std::span<const LeafSpan> spans, float header_top,
                                float header_row_height, float x, float y);
    std::optional<std::pair<float, float>> node_extent(HeaderNodeId node, std::span<const LeafSpan> spans) const;
    std::optional<SiblingSpans> sibling_spans(HeaderNodeId node, std::span<const LeafSpan> spans) const;
    // (collapse one level, expand one level) in the tree column's header cell.
    std::optional<std::pair<RectF, RectF>> level_buttons(std::span<const LeafSpan> spans) const;
    RectF hscrollbar_rect() const;
    FilterRowCells filter_row_cells() const;
    static std::pair<std::vector<HeaderNodeId>, std::vector<float>> leaf_width_snapshot(
        std::span<const HeaderNodeId> leaves, std::span<const LeafSpan> spans);

    // --- Widths ----------------------------------------------------------------------------
    // A measure's width is stored once for every pivot path; other columns by path key.
    void store_column_width(HeaderNodeId node, float width);

    // --- Fitting ---------------------------------------------------------------------------
    void ask_fit(FitAsk ask) { fit_asks_.push_back(std::move(ask)); }
    bool fit_asked() const { return !fit_asks_.empty(); }
    std::optional<FitRequest> take_fit_request();
    std::uint64_t fit_ticket() const { return fit_ticket_; }
    // A fit measured elsewhere (with fits_off set the paint step leaves asks to the host): true
    // when its widths were stored. A fit for older rows asks again for its columns.
    bool apply_fit(const FitResult& result);
    // The path key of the column the rows are sorted by; its header label needs the caret's room.
    void set_sort_column(std::optional<std::string> path_key) { sort_column_ = std::move(path_key); }

    // The rows near the viewport and where they stand, taken before an animated change. Lays
    // the table out and leaves the toggle log empty and armed, so that it then holds exactly
    // the toggles made since this plan.
    WindowPlan window_plan();

    // --- Paint -----------------------------------------------------------------------------
    // The frame's prepare step: lays out, applies fits, walks the rows in view and records the
    // body, header and scrollbars as operations that paint_overlay draws. Draws nothing itself.
    void paint(ui_paint::FontSystem& fonts, const TablePalette& palette, float scale);
    void paint_overlay(ui_paint::PaintSink& sink) const;
    const std::vector<TableOp>& ops() const { return paint_.ops; }
    std::size_t label_cache_size() const { return paint_.labels.size(); }
    // Shaped cell and header texts are dropped, so the next paint shapes them with new fonts.
    void clear_text_cache();
    void set_cell_renderer(std::uint16_t cell_kind, std::shared_ptr<const CellRenderer> renderer) {
        paint_.renderers[cell_kind] = std::move(renderer);
    }
    void set_sort_descending(bool descending) { sort_descending_ = descending; }
    // The pointer in table coordinates, when known; the hovered row follows it.
    std::optional<ui_paint::Point> pointer;
    float pointer_inside_fade = 0.0f;        // scrollbar thumbs' visibility, 0..1
    float pointer_inside_fade_scale = 1.0f;  // stretches the fade's times; 1 by default
    float header_emphasis = 0.0f;  // header dividers' visibility, 0..1

    // --- Column reorder --------------------------------------------------------------------
    // Arms a reorder of a header node pressed at (x, y); false for the tree column or a node
    // without laid-out columns.
    bool begin_reorder(HeaderNodeId node, double x, double y);
    bool reorder_motion(double x, double y);  // true: repaint
    // Ends a header gesture. A reorder that changed the node's position reports ColumnMoved,
    // even when cancelled: the new order stays stored, so the host must hear of it.
    std::optional<TableEvent> finish_header_drag(bool cancel);

    // --- Pointer and gestures --------------------------------------------------------------
    // Input in window pixels, in this order: press on pointer down, pointer_move on every move,
    // release on pointer up. A host that loses the pointer moves it to (-10000, -10000) and
    // releases. Gestures start after 3 px of travel; a press first cancels whatever is open.
    std::optional<TableEvent> press(double x, double y, std::uint64_t time_ms, bool fit_all);
    bool pointer_move(double x, double y);  // true: repaint
    // Ends the drags and performs what the press asked for: a row toggle, a level of the tree,
    // a header click, a row drop.
    std::optional<TableEvent> release();
    // Ends a row drag: a drop that moves the row reports RowMoved; a cancel or a refused drop
    // slides the row back and reports nothing.
    std::optional<TableEvent> finish_row_drag(bool cancel);
    bool over_header() const;
    // The visible row under a point of the body, on the undisplaced row grid.
    std::optional<std::uint64_t> body_row_at(double x, double y) const;
    // The row under a point as its path, and whether it is a data row (not a group).
    std::optional<std::pair<std::string, bool>> row_at(double x, double y);
    // 0 on the collapse-level button, 1 on the expand-level button, else 2.
    std::uint8_t level_button_at() const;
    bool can_drag_row(NodeId node) const;
    // The host's own rows: a row drag may move their nodes. A view without them is never changed.
    void set_owned_rows(std::shared_ptr<TreeArena> rows);

    // Group toggles and levels, straight into the table state; the rows follow at the next layout.
    bool apply_toggle(std::string_view path);  // true when the path is now expanded
    void expand_level();
    void collapse_level();
    // A level opened or closed with the bands of every group it toggled moving, as a toggle's.
    void toggle_level(bool expand);
    // Groups toggled while deferred, with the state the user gave them (true: expanded).
    const std::unordered_map<NodeId, bool>& deferred_states() const { return deferred_states_; }

    // --- Shared rows and their off-thread re-projection -------------------------------------
    // With defer_toggles set, toggles on shared rows of a keyed row set wait for a re-projection
    // computed off the frame thread: the rows on screen stay as they are and only the carets
    // show the new state. A collapse while nothing waits is still done at once.
    // The key of the row set shown (a build's shape); none until the first adoption.
    void set_source_key(std::optional<std::uint64_t> key) { source_key_ = key; }
    std::optional<std::uint64_t> source_key() const { return source_key_; }
    // Install a finished build's rows and give back the rows they replace, for the host to drop
    // off the frame thread. Rows of another source drop a pending re-projection (its answer
    // would name rows that are gone); the same source keeps it, and its answer still lands.
    // `offered`: the new rows' projection made by the build; rows of another source take it
    // instead of a layout on this thread while it fits the current collapse revision.
    std::shared_ptr<const TreeArena> adopt_tree_rows(TableView view, std::uint64_t source_key,
                                                     std::optional<ReprojectionResult> offered = std::nullopt);
    std::shared_ptr<const TreeArena> adopt_pivot_rows(TableView view, std::uint64_t source_key);
    bool toggles_deferred() const { return deferred_.has_value(); }
    // A column resize is under way: its host keeps the resize cursor wherever the pointer goes.
    bool resizing_column() const { return resize_.has_value(); }
    // Whether the pointer (table coordinates) rests on a header cell's resize grip, or a column
    // resize is under way; header cells that take only clicks show no grip.
    bool hand_cursor_at(double x, double y) const;
    // Every group collapsed, so that only the top-level rows show; each change is recorded in
    // the state as a toggle's is. Nothing without rows.
    void collapse_all();
    // The keys of the leading top-level columns, up to the first one nested under a group or
    // holding a pivot column.
    std::vector<std::string> leading_column_keys() const;
    // The pending re-projection brought up to date, handed out once per collapse revision.
    std::optional<RowChanges> take_row_changes();
    // take_row_changes with what the job reads: the shared rows and the collapsed set.
    std::optional<ReprojectionRequest> take_reprojection_request();
    // Accepts the job's index only while it matches the source key and the collapse revision,
    // with no row drag under way; true when taken. Another key or a drag discards the pending
    // re-projection; an older revision leaves it waiting for the current one.
    bool apply_reprojection(RowIndex projection, std::uint64_t revision, std::uint64_t source_key);
    // The job failed or the table was hidden: the next layout projects on the frame thread.
    void drop_reprojection();
    // The request handed out that the table waits for; none when nothing is handed out.
    std::optional<RowChanges> awaited_reprojection() const;
    // Opens the groups above the path and scrolls its row into view; its row, when visible.
    std::optional<std::uint64_t> reveal_path(std::string_view path);

    // --- Rows a host places, dims and previews ---------------------------------------------
    // Rows are named by their paths. A row made to appear with its top-left at (x, y) glides
    // from there into its slot, opaque at once; nothing for a row not shown.
    void place_row(std::string_view path, float x, float y);
    // Per-row opacity factors (clamped to 0..1) for painting; rows not listed are opaque.
    void set_row_opacity(const std::vector<std::pair<std::string, float>>& pairs);
    // The row's opacity factor times its fade-in; 1 for a path with no row.
    float row_alpha(std::string_view path) const;
    // Where the row is drawn (its slot moved by its running glide) while any of it shows in the
    // rows area; none otherwise.
    std::optional<RectF> row_slot_rect(std::string_view path);
    // The preview of a drag that did not start in the table: a row held `grab_y` below its top
    // at (x, y) would land in the gap this opens among the rows, the rows it passes gliding.
    // A point outside the table closes the preview. True when the gap moved.
    bool drag_over(float x, float y, float grab_y, std::optional<std::string_view> dragged);
    // Where the open preview would put the row: the parent row's path (empty at the top level)
    // and the index among its children; none without a preview. It closes the preview.
    std::optional<std::pair<std::string, std::uint64_t>> take_drop_target();
    // Ends a pending row press, a row drag and an outside preview.
    void end_interaction();
    // The chip under the point on a group row, as the row's path and the chip's code, as the
    // renderer of the group row's cell answers its hit test with kChipHitCode.
    std::optional<std::pair<std::string, std::uint32_t>> chip_at(float x, float y);
    // What the cell renderer under the point would claim a press there with (the unclaimed code
    // when it claims nothing or its kind has no renderer of its own), for cursors over links.
    CellHitCode cell_hit_at(float x, float y);
    // Scrolls vertically, or horizontally where horizontal scrolling is on; the offset is
    // clamped to the content. True when it moved.
    bool scroll(float delta, bool horizontal_axis);
    // The row whose horizontal glide runs, and that glide's offset.
    std::optional<std::pair<NodeId, float>> pending_glide() const {
        return pending_node_ ? std::optional(std::pair{*pending_node_, pending_x_}) : std::nullopt;
    }

    // --- Motion ----------------------------------------------------------------------------
    // Advances the slides, fades and the carried row's autoscroll by dt seconds; true while
    // anything still moves, so the host keeps asking for frames.
    bool animate(float dt);
    // Fades of rows appearing, by tree node (0..1); an entry leaves at 1.
    const std::unordered_map<NodeId, float>& fades() const { return row_fades_; }
    // A visible row's slot while a row is carried: one lower at and after the gap.
    std::optional<std::uint64_t> drop_gap() const;
    // The bands opening and closing under toggled groups, and the rows a collapse is hiding.
    const std::vector<Sweep>& sweeps() const { return sweeps_; }
    const std::vector<Ghost>& ghosts() const { return ghosts_; }
    // Where each sweep stands in the current rows; sweeps whose parent is hidden have none.
    std::vector<SweepGeometry> sweep_geometries() const;

private:
    class HeaderBand;
    class FramePaint;
    struct HeaderClick {
        bool armed = false;
        HeaderNodeId node = 0;
        double x = 0.0, y = 0.0;
    };
    struct LevelPress {
        std::uint8_t button = 0;  // 0 collapse one level, 1 expand one level
        double x = 0.0, y = 0.0;
    };
    struct Resize {
        std::vector<float> start_widths;
        std::vector<HeaderNodeId> leaves;
        HeaderNodeId node = 0;
        double start_x = 0.0;
    };
    struct DoubleClick {
        bool armed = false;
        HeaderNodeId node = 0;
        std::uint64_t time = 0;
    };
    enum class DropKind : std::uint8_t { kBetween, kOnto };
    struct RowDrag {
        DropKind target = DropKind::kBetween;
        NodeId target_node = kRootNode;
        std::string path;
        NodeId node = kRootNode;
        double press_x = 0.0, press_y = 0.0;
        double x = 0.0, y = 0.0;
        std::uint64_t slot = 0;
    };
    struct DropPlace {
        NodeId parent = kRootNode;
        std::uint64_t index = 0;
        std::uint16_t depth = 1;
    };
    struct Reorder {
        HeaderNodeId node = 0;
        std::size_t start_index = 0;
        double press_x = 0.0, press_y = 0.0;
        double x = 0.0, y = 0.0;
        float grab = 0.0f;
        bool moved = false;
    };

    std::size_t pinned_count(std::span<const HeaderNodeId> leaves) const;
    float pinned_edge(std::span<const LeafSpan> spans, std::size_t pinned) const;
    std::optional<float> stored_or_declared(HeaderNodeId leaf) const;
    // With the leaf's path key already made (`HeaderTree::path_key`).
    std::optional<float> stored_or_declared(HeaderNodeId leaf, std::string_view key) const;
    float clamped_left(const SiblingSpans& siblings, double x, float grab) const;
    float body_top() const { return rect.y + header_height(); }
    float header_band() const;
    RectF vertical_track() const;
    std::optional<TableEvent> finish_resize(bool cancel);
    void resize_motion(double x);
    void lift_dragged_row();
    void update_drop_slot();
    void shift_row_offsets(std::uint64_t from, std::uint64_t to, float distance, std::uint64_t gap);
    std::optional<DropPlace> row_drop_target() const;
    std::uint64_t visible_descendants(NodeId node) const;
    // Drops the ghosts of `nodes` and of rows the current index shows; the rest keep their order.
    void prune_ghosts(std::vector<Ghost>& ghosts, const std::unordered_set<NodeId>& nodes) const;
    // An animated change to the rows: the plan of the rows on screen, the change, the row index
    // patched or marked out of date, the layout, then the reseed against the plan.
    void relayout_animated(const std::function<void()>& change);
    // Seeds the motions of a change already applied, against the plan taken before it: rows near
    // the viewport glide from where they were drawn, the groups the toggle log flipped open or
    // close in bands, rows gone stay a moment as ghosts, rows come from nowhere fade in.
    // `old_index` is the row index from before the change; no_sweeps: a drop that moved its row.
    void reseed(const WindowPlan& before, bool no_sweeps, const std::optional<RowIndex>& old_index,
                const std::optional<std::vector<ToggleEntry>>& toggles);
    // Where a ghost is drawn in content coordinates: an anchored one moves with its parent's band.
    static float ghost_y(const Ghost& ghost, const std::vector<SweepGeometry>& geometries);
    // The groups one level step changes: the shallowest collapsed ones, or the deepest expanded.
    std::vector<NodeId> level_groups(bool expand) const;
    void advance_sweeps(float dt);
    // Columns that share the table's width: the fitted one takes its width from its neighbours.
    void share_fitted_width(std::string_view key, float width);
    FitEntry header_fit_entry(HeaderNodeId leaf, std::size_t position, const LeafSpan& span,
                              const std::optional<std::pair<RectF, RectF>>& buttons) const;
    // What one cell's renderer paints from, and that renderer (its kind's, else the text
    // renderer; none when neither is registered). Painting and fit sampling share it.
    struct CellContent {
        CellPaint paint;
        const CellRenderer* renderer = nullptr;
        bool own_kind = false;  // the renderer is the one registered for the cell's kind
    };
    struct CellAt {
        NodeId node = kRootNode;
        std::uint64_t row = 0;
        std::uint16_t depth = 0;
        bool has_children = false;
        bool expanded = true;
        bool emphasised = false;
        bool selected = false;
        bool hovered = false;
    };
    CellContent cell_content(const TablePalette& palette, const CellAt& at, HeaderNodeId leaf,
                             std::size_t position) const;
    // Whether the cell at a visible row and laid-out column lies inside the state's cell range.
    bool in_cell_range(std::uint64_t row, std::size_t position, const std::vector<LeafSpan>& spans) const;

    std::optional<TableView> view_;
    HeaderTree header_;
    TableState state_;
    RowIndexSlot rows_slot_;
    RowDragView row_drag_;
    std::optional<std::uint64_t> rows_generation_;
    std::unordered_map<NodeId, float> row_offsets_;
    std::unordered_map<NodeId, float> row_fades_;
    std::optional<SelectionAnchor> selection_anchor_;
    std::unordered_map<HeaderNodeId, float> column_offsets_;
    std::optional<Reorder> reorder_;
    std::vector<FitAsk> fit_asks_;
    std::uint64_t fit_ticket_ = 0;
    std::optional<std::string> sort_column_;
    bool sort_descending_ = false;
    std::uint64_t fit_applied_ = 0;
    std::optional<std::pair<std::optional<std::uint64_t>, const TreeArena*>> fit_tree_seen_;
    // The pending re-projection.
    struct Deferred {
        std::vector<ToggleEntry> toggles;         // the change log since the projection shown
        std::uint64_t projection_revision = 0;    // the collapse revision of the projection shown
        std::uint64_t revision = 0;               // the collapse revision the log was taken at
        std::uint64_t token = 0;                  // the source key when it was opened
        bool handed_out = false;
    };
    // set_view, with the new rows' projection made elsewhere at the current collapse revision.
    void install_view(TableView view, std::optional<RowIndex> projection);
    bool may_defer() const;
    void defer(const std::function<void()>& change);
    void catch_up_change_log();
    std::optional<Deferred> deferred_;
    std::unordered_map<NodeId, bool> deferred_states_;
    std::optional<std::uint64_t> source_key_;
    std::vector<Sweep> sweeps_;
    std::vector<Ghost> ghosts_;
    HeaderClick header_click_;
    std::optional<LevelPress> level_button_;
    std::optional<std::string> pending_toggle_;
    std::optional<bool> level_request_;  // true: open one level
    std::optional<Resize> resize_;
    DoubleClick double_click_;
    std::optional<RowDrag> drag_row_;
    float row_drag_grab_ = 0.0f;
    bool row_drag_active_ = false;
    std::shared_ptr<TreeArena> owned_rows_;  // the same tree as the view's rows, when the host gave it
    std::optional<NodeId> followed_row_;     // the row just dropped, followed while it slides
    float list_offset_ = 0.0f;               // the whole list's offset after a drop; decays
    std::optional<NodeId> pending_node_;     // a placed row still gliding sideways, by pending_x_
    float pending_x_ = 0.0f;
    std::unordered_map<NodeId, float> row_opacity_;  // the host's per-row factors
    std::optional<std::uint64_t> outside_gap_;       // an outside drag's open slot
    // The preview's gap moved from one slot to another (none: closed); the rows it passes glide.
    void move_outside_gap(std::optional<std::uint64_t> next);
    bool cell_drag_select_ = false;
    bool hovered_ = false;
    ui_lists::Scrollbar vertical_thumb_{};
    ui_lists::Scrollbar horizontal_thumb_{0, 0.0f, ui_lists::Scrollbar::Axis::Horizontal};
    TablePaintState paint_;
    // The leaves and their widths of the last layout (its scratch, kept to spare an allocation a frame).
    std::vector<HeaderNodeId> layout_leaves_;
    std::vector<float> layout_widths_;
    std::string layout_key_;
};

}  // namespace velmar::table
