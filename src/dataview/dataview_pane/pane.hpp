#pragma once
// One data view in a host: a toolbar (title, source chip, mode switch), the table and the chart
// in table, split or chart mode with an animated switch, and a footer with the row count, the
// zoom, the footer text and the status icon with its as-of time. The host hands it finished
// builds and the feed snapshot; the pane adopts a build only while it still matches the
// snapshot and the filter, so a late build of an older specification never shows. Frame thread
// only.
//
//   DataViewPane pane(fonts);
//   each tick:   if (pane.tick(dt)) repaint = true;
//   each frame:  pane.rect = {0, 0, w, h};  pane.set_feed_status(status);
//                pane.frame(fonts, palette, theme, scale);  pane.paint_chrome(sink, theme);
//                if (pane.table_visible()) pane.draw_table(table_sink, theme);   // clipped to table_rect()
//                if (pane.chart_visible()) pane.draw_chart(chart_sink, theme);   // clipped to chart_rect()
//   on a build or a snapshot: retire(pane.compose_status(build, snapshot, names));
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/spec/view_state.hpp"
#include "dataview/dataview_pane/motion.hpp"
#include "dataview/dataview_pane/pane_actions.hpp"
#include "dataview/dataview_pane/pane_style.hpp"
#include "dataview/dataview_pane/status.hpp"
#include "dataview/dataview_pane/table_options.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/chart/chart.hpp"
#include "ui/table/filter/filter_strip.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_lists/scroll.hpp"
#include "ui/ui_splits/segmented.hpp"
#include "ui/ui_splits/split.hpp"
#include "ui/ui_splits/split_pane.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::dataview_pane {

using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Rgba;
using ui_paint::Theme;

enum class PaneMode : std::uint8_t { kTable = 0, kSplit = 1, kChart = 2 };
enum class ActiveTable : std::uint8_t { kNone = 0, kTree = 1, kPivot = 2 };
enum class MessageKind : std::uint8_t { kInfo = 0, kWarning = 1, kError = 2 };

// The feed's display texts, written by the tab host each frame.
struct FeedStatus {
    std::optional<std::string> display_name;
    std::optional<std::string> catalogue_detail;
    std::optional<std::string> last_push;  // local "%H:%M:%S"
    std::optional<std::string> banner;
    friend bool operator==(const FeedStatus&, const FeedStatus&) = default;
};

// Payloads the pane let go of; the host drops them on a pool's retirement thread.
struct RetireList {
    std::vector<std::shared_ptr<const dataview::BuiltView>> builds;
    std::vector<chart::ChartInput> chart_inputs;
    std::vector<dataview::SharedViewData> answers;
    std::vector<std::shared_ptr<const table::TreeArena>> rows;  // rows a table adoption replaced
    bool empty() const noexcept { return builds.empty() && chart_inputs.empty() && answers.empty() && rows.empty(); }
    void append(RetireList other);
};

// The source as the pane keeps it; compared to decide whether labels change.
struct PaneSource {
    std::string channel;
    std::string topic;
    SourceKind kind = SourceKind::kWaiting;
    std::optional<std::string> reason;
    friend bool operator==(const PaneSource&, const PaneSource&) = default;
};

// The pane's colour roles, taken from the theme and the table palette once a frame.
struct PaneColours {
    Rgba strong, body, muted, accent, caution, error, live, on_accent;
    Rgba info_fill, chip_fill, hover_fill, banner_fill, panel_fill;
    Rgba frame, focus, pulse;
    static PaneColours from(const Theme& theme, const table::TablePalette& palette);
    Rgba role(ColourRole role) const;
};

// The zoom a pointer at `x` sets on the zoom popover's slider: 0.50 to 2.00 in steps of 0.05
// along the track, which leaves 48 px at either end of the popover.
float slider_zoom(float x, float popover_x, float popover_width);

// The look a host picks its overlay ink from: the overlay's base colour and two candidate inks.
struct InkLook {
    ui_paint::Linear base{};
    Rgba first{}, second{};
};
// The ink the hosts hand to the overlay painting: the first candidate when the base is lighter
// than it (Rec. 709 luminance in linear light), else the second.
Rgba palette_from_theme(const InkLook& look);
// The look of the pane's overlays in a theme: their panel fill, a dark and a light ink.
InkLook overlay_look(const Theme& theme);

// For viewers outside a pane (the inspector window): the build of `spec` over `data` as a pane
// resolves it, with change marks against `base` when `show_changes` is set, the chart stage when
// `with_chart` is, under the table filter; `generation` tags the result. `keep`: the viewer's
// tables keep state across builds, so the row-path index they resolve it with is built here
// rather than on the frame thread. Runs on the caller's thread.
std::shared_ptr<const dataview::BuiltView> resolve_view(dataview::SharedViewData data, dataview::DataViewSpec spec,
                                                        dataview::SharedViewData base, bool with_chart,
                                                        bool show_changes, table::FilterSpec filter,
                                                        std::uint64_t generation = 0, bool keep = true);

// The messages drawer's title, read on its header strip while it is open.
inline constexpr std::string_view kDrawerTitle = "Messages";

// How the user left the view, captured from the live pane: only what differs from a fresh pane
// is present. The tables' states are the live ones as of the capture (their collapsed sets are
// shared, not copied).
struct PaneViewState {
    std::optional<std::uint64_t> frozen_columns;  // absent when none are frozen
    table::TableState tree = table::TableState::empty();
    table::TableState pivot = table::TableState::empty();
    std::optional<float> split_fraction;  // absent at 0.5 or outside (0, 1)
    std::optional<float> drawer_height;   // px; absent at the default height
    std::optional<float> scale;           // absent at a zoom of 1
    // Each true when the tree table's option is on, absent when off.
    std::optional<bool> zebra;
    std::optional<bool> row_lines;
    std::optional<bool> column_lines;
    std::optional<bool> fit_tree_column;
    std::optional<PaneMode> mode;  // only when the user chose it or a record restored one
};

class DataViewPane {
public:
    explicit DataViewPane(FontSystem& fonts);

    ui_paint::Rect rect{0.0f, 0.0f, 100.0f, 100.0f};
    bool passive = false;       // shown without motion: no refresh pulse, chart not interactive
    bool toolbar_shown = true;
    bool pane_active = false;   // the pane has the keyboard
    std::optional<std::uint64_t> host_clock_ms;  // the host's frame clock, when it gives one

    // --- Host steps ------------------------------------------------------------------------
    void apply_metrics(const PaneStyle& style);
    // The chart's transitions; on from the start.
    void set_chart_animated(bool on) { chart_.set_animated(on); }
    void set_feed_status(FeedStatus status);
    // Adopts `build` when it still matches the snapshot and the filter, then composes every
    // status text. Returns what the pane let go of.
    RetireList compose_status(std::shared_ptr<const dataview::BuiltView> build, const FeedSnapshot& snapshot,
                              std::vector<std::string> view_names);
    RetireList adopt_build(std::shared_ptr<const dataview::BuiltView> build);
    // The projection a pooled build made of its tree rows, for the next compose_status to hand
    // to the tree table with that build; dropped there if the build is not adopted.
    void offer_projection(std::optional<table::ReprojectionResult> projection) { offered_ = std::move(projection); }
    // A new specification built inline on this thread (a tab opening); compose_status follows.
    RetireList adopt_spec(const FeedSnapshot& snapshot, std::vector<std::string> view_names);
    // adopt_spec for a host without a retirement thread: what the pane lets go of is dropped here.
    void adopt_spec_inline(const FeedSnapshot& snapshot, std::vector<std::string> view_names) {
        adopt_spec(snapshot, std::move(view_names));
    }
    // The table widget both tables are: horizontal scrolling, header gestures and resizable columns.
    static table::Table new_table();
    // One label a menu entry (the actions menu's rows), shaped at the given metrics.
    static std::vector<Label> menu_entry_labels(std::span<const ui_core::MenuItem> entries, float size,
                                                float line_height, FontSystem& fonts);
    // One label a text, fitted to 110 px (elided past it): the configure dialog's tab labels.
    static std::vector<Label> labels_fitted(std::span<const std::string_view> texts, float size, float line_height,
                                            FontSystem& fonts);
    // The chart is shown but was built from older data: rebuild the current view inline.
    void refresh_chart();
    // The build the status waited for will not land (it failed): a requesting or refreshing
    // status goes back to what it was before.
    void end_building();
    // The host holds a newer data generation than the one shown; the next status says so.
    void set_newer_data_pending() { newer_data_pending_ = true; }
    // The host gave the view a new specification and waits for its first build: until it clears
    // the flag the rows shown are the old ones, so no empty-result notice, no row count and no
    // generation change speak for them.
    void set_awaiting_new_spec(bool awaiting);
    bool awaiting_new_spec() const { return awaiting_new_spec_; }
    // The filter query the builds must match; a change bumps the filter revision.
    void set_filter(table::FilterSpec filter);

    bool tick(float dt);
    void frame(FontSystem& fonts, const table::TablePalette& palette, const Theme& theme, float pixel_scale);
    void paint_chrome(ui_paint::PaintSink& sink, const Theme& theme) const;
    // The sink is clipped to table_rect() and its origin moved there; table coordinates.
    void draw_table(ui_paint::PaintSink& sink, const Theme& theme) const;
    // The sink is clipped to chart_rect(); pane coordinates.
    void draw_chart(ui_paint::PaintSink& sink, const Theme& theme) const;

    void set_mode(PaneMode mode);
    // Sets the zoom (0.5 to 3.0) and counts it as a view change; a value that is not finite
    // changes nothing.
    void set_zoom(float zoom);
    // One wheel notch with the zoom modifier is one step of 10%; steps may be fractional.
    // True when the zoom changed.
    bool zoom_by(float steps);
    // Replaces one kind's messages; lines not seen while another kind is shown count as unread.
    void set_messages(MessageKind kind, std::vector<std::string> messages);
    // Opens the drawer on a kind that has messages; marks them read.
    void show_messages(MessageKind kind);
    void close_messages();
    // After the user dragged the drawer open or shut: the shown kind follows, and a new height
    // counts as a view change.
    void settle_drawer();
    // The tree table's groups open down to `levels` and closed below.
    void expand_to(std::uint32_t levels);
    // The host's text metrics changed: every label is shaped again.
    void refit_text(FontSystem& fonts);

    // How the user left the view: only what differs from a fresh pane.
    PaneViewState view_state() const;
    // The same capture in the stored record's form, for the host to save.
    dataview::DataViewViewState encode_view_state() const;
    // A saved state, applied without counting as a view change and without motion.
    void apply_view_state(const dataview::DataViewViewState& state);

    // Whether the host shows the pane; a hidden tree table drops its pending re-projection.
    void set_shown(bool shown);

    // --- Off-thread table work --------------------------------------------------------------
    // With a host pool, the tables leave column fits and the re-projection of toggled groups to
    // the host's jobs; without, they do both on the frame thread.
    void set_off_thread(bool off_thread);
    bool off_thread() const { return off_thread_; }
    // The tree table's re-projection request, once per collapse revision; none while it waits
    // for nothing or is not the table shown.
    std::optional<table::ReprojectionRequest> pending_reprojection();
    // A finished re-projection; false when the tree table refused it as stale.
    bool apply_feed_update(table::ReprojectionResult result);
    bool apply_reprojection(table::ReprojectionResult result) { return apply_feed_update(std::move(result)); }
    // The job for `request` ended without a result: when the tree table still waits for exactly
    // it, it resolves on the frame thread instead.
    void release_if_current(const table::RowChanges& request);
    // A fit the host measures: which table (0 tree, 1 pivot) and what to measure; tree first.
    struct PaneFit {
        std::uint8_t table = 0;
        table::FitRequest request;
    };
    std::optional<PaneFit> pending_fit();
    // A measured fit for a table; false when that table refused it as stale.
    bool apply_fit(std::uint8_t table, const table::FitResult& result);
    // Every group of the tree table closed, so that only the top-level rows show.
    void collapse_all();
    // Table options the configure dialog edits; a change counts as a view change.
    void set_table_options(const TableOptions& options);
    const TableOptions& table_options() const { return options_; }
    // Column keys renamed inside the saved table states (widths whole, pivot keys by segment).
    void rename_keys(const std::vector<std::pair<std::string, std::string>>& pairs);

    // --- Input (pane-local points; a press arms, the release decides) -----------------------
    // The active table's outcome when the press reached it.
    std::optional<table::TableEvent> on_press(float x, float y, bool modifier = false);
    struct Release {
        std::optional<PaneAction> action;
        std::optional<table::TableEvent> table;
    };
    Release on_release(float x, float y);
    bool pointer_move(float x, float y);  // true: repaint
    // The pointer left the pane or the gesture was lost: every armed thing is let go.
    void cancel_gesture();
    // `delta` in px, positive toward the end; true when something moved.
    bool on_wheel(float delta, bool horizontal);
    // Closes the zoom popover, else the actions menu, else the filter strip; true when one was open.
    bool on_escape();
    // The clock typing, keys and the pointer share, in milliseconds: the host's when it gives
    // one, else the time since the pane was made. The filter strip weighs typing against hover on it.
    std::uint64_t input_clock_ms() const;
    // Typing into the table opens its filter strip; keys edit the field typing goes to. True when
    // the strip took them. A changed filter bumps the filter revision, and the host rebuilds.
    bool filter_text(std::string_view text, std::uint64_t now_ms);
    // Typing would go into the filter: the table holds the focus and takes input.
    bool filter_key(table::FilterKey key, std::uint64_t now_ms);
    // Takes the filter strip's queued queries into the pane's filter; the frame step calls it
    // after preparing the strip, the key paths after the strip took a key.
    void drain_filter_events();
    bool filter_open() const { return strip_->is_open(); }
    const table::FilterStrip& filter_strip() const { return *strip_; }
    const table::FilterSpec& filter() const { return filter_; }
    std::uint64_t filter_revision() const { return filter_revision_; }
    bool wants_keyboard() const;
    // The host shows the pointing hand over these points.
    bool pointer_over_clickable(float x, float y) const;
    // 1 where the host shows the resize cursor (the drawer's divider), else 0.
    int hover_cursor(float x, float y) const;
    // The host shows the column-resize cursor: over the table/chart divider of the split, or while
    // a table column is being resized.
    bool resize_hover(float x, float y) const;
    ui_paint::Point to_table_point(float x, float y) const;

    // --- Overlays ---------------------------------------------------------------------------
    // A right-click at a pane point; closes the zoom popover. True when the menu opened.
    // `paste_ready`: the host found a configuration on the clipboard (the pane cannot look).
    bool open_actions_menu(float x, float y, bool paste_ready = false);
    bool dismiss_overlays();  // true when the menu or the popover was open
    const ui_core::Menu& actions_menu() const { return menu_; }
    // An open menu's entry as laid out by the last frame.
    ui_paint::Rect menu_entry_rect(std::size_t index) const { return menu_.item_rect(index, menu_metrics(), overlay_host()); }
    bool zoom_popover_open() const { return zoom_open_; }
    ui_paint::Rect zoom_popover_rect() const;
    void set_zoom_from_slider(float x);
    // Where overlays may go; the pane's rectangle when the host gives none.
    std::optional<ui_paint::Rect> overlay_bounds;

    // --- Queries ---------------------------------------------------------------------------
    DataSplit split_rects() const;
    ui_paint::Rect table_rect() const;
    ui_paint::Rect chart_rect() const;
    bool table_visible() const { return table_rect().width > 2.0f; }
    bool chart_visible() const { return chart_rect().width > 2.0f; }
    // The chart counts as shown in split mode even while the split still opens.
    bool chart_shown() const { return mode_ == PaneMode::kSplit || chart_visible(); }
    bool chart_needs_prepare() const;
    Rgba frame_colour(bool for_table, const Theme& theme) const;
    // The pointer over the footer: resting on the status area shows the status text after
    // half a second. True when a shown tooltip went away.
    bool hover_status(ui_paint::Point at);
    bool tooltip_shown() const { return tooltip_ == TooltipState::kShown; }
    ui_paint::Rect tooltip_rect() const { return tooltip_ == TooltipState::kShown ? tooltip_box_ : kParked; }
    // The status tooltip, the zoom popover and the actions menu, over everything else.
    // `ink` colours the status tooltip's text (the host's palette_from_theme). A host that draws
    // the menu in a later pass of its own (over its neighbours) leaves it out here.
    void paint_overlays(ui_paint::PaintSink& sink, const Theme& theme, Rgba ink, bool with_menu = true) const;
    // The open actions menu alone, in pane coordinates; nothing while it is closed.
    void paint_actions_menu(ui_paint::PaintSink& sink, const Theme& theme) const;
    // Seconds the host may sleep before the pane needs another frame; none while idle.
    std::optional<double> next_wake() const;
    std::uint64_t view_state_signature() const;
    std::shared_ptr<const dataview::BuiltView> current_build() const { return current_; }
    // Its tables hold a build whose state (open groups, widths, selection by row path) the next
    // build of the same view carries over.
    bool keeps_builds() const { return current_ != nullptr; }
    // The keys of the active table's leading columns that sit directly under the header's root.
    std::vector<std::string> leading_column_keys() const;

    PaneMode mode() const { return mode_; }
    bool mode_chosen() const { return mode_chosen_; }
    const ShareMotion& mode_motion() const { return motion_; }
    StatusKind status_kind() const { return status_kind_; }
    const std::string& status_text() const { return status_text_; }
    const std::string& as_of() const { return as_of_; }
    const std::string& footer_text() const { return footer_; }
    const std::optional<std::string>& notice() const { return notice_; }
    const std::vector<std::string>& notice_lines() const { return notice_lines_; }
    const std::optional<std::string>& failure_detail() const { return failure_detail_; }
    const std::optional<PaneSource>& source() const { return source_; }
    std::uint64_t row_count() const { return row_count_; }
    bool empty_result() const { return empty_; }
    ActiveTable active_table() const { return active_; }
    std::uint64_t view_change_count() const { return view_changes_; }
    float zoom() const { return zoom_.factor; }
    bool needs_repaint() const { return needs_repaint_; }
    const PaneStyle& style() const { return style_; }
    // The footer's labels as last built (absent ones are empty), for hosts and tests.
    std::string rows_label() const;
    std::string zoom_label() const;
    std::string badge_label(MessageKind kind) const;
    std::uint64_t unread(MessageKind kind) const { return unread_[static_cast<int>(kind)]; }
    std::optional<MessageKind> messages_shown() const { return shown_kind_; }
    ui_paint::Rect drawer_rect() const { return drawer_body_; }
    // Where the toolbar's and footer's buttons were laid out (parked when hidden).
    ui_paint::Rect more_button_rect() const { return more_.rect; }
    ui_paint::Rect zoom_button_rect() const { return zoom_button_.rect; }
    ui_paint::Rect badge_rect(MessageKind kind) const { return badges_[static_cast<int>(kind)].rect; }
    ui_paint::Rect drawer_close_rect() const { return drawer_close_.rect; }
    ui_paint::Rect mode_control_rect() const { return mode_control_.rect; }
    std::uint8_t focused_area() const { return focused_; }  // 0 none, 1 table, 2 chart
    // The keyboard came to the pane: with no area chosen the table takes it. True when it moved.
    bool focus_table_if_none() {
        if (focused_ != 0) return false;
        focused_ = 1;
        dirty_ = true;
        return true;
    }
    // Something of the pane still moves: the mode switch, or what the last tick moved (a table's
    // rows, columns and fades, the chart, the filter strip).
    bool animating() const;
    bool chart_data_present() const { return chart_present_; }
    const table::Table& tree_table() const { return tree_table_; }
    const table::Table& pivot_table() const { return pivot_table_; }
    const table::Table* shown_table() const;

    // What the last frame's fits kept of the toolbar and the footer.
    struct Fit {
        bool chip = false, detail = false;
        bool rows = false, zoom = false, footer_text = false, as_of = false;
        std::array<bool, 3> badges{};
        ui_paint::Rect first_footer_item{};  // the changes toggle, else the rows label's box
    };
    Fit fit() const;

private:
    struct ChartSource {
        dataview::DataViewSpec spec;
        dataview::SharedViewData rows;
        dataview::SharedViewData previous;
        std::uint64_t generation = 0;
    };
    enum class TooltipState : std::uint8_t { kArmed = 0, kShown = 1, kNone = 2 };
    static constexpr float kDrawerHeight = 132.0f;
    static constexpr float kTooltipDelay = 0.5f;

    struct FooterLayout {
        ui_paint::Rect strip{};
        ui_paint::Rect status_area{};
        ui_paint::Rect rows{};
        ui_paint::Rect footer_text{};
        ui_paint::Rect drawer_title = kParked;  // the open drawer's "Messages", ahead of the footer text
        ui_paint::Rect status_icon = kParked;
        ui_paint::Rect as_of = kParked;
        bool rows_kept = true, zoom_kept = true, text_kept = true, as_of_kept = true;
        std::array<bool, 3> badge_kept{true, true, true};
    };
    struct ToolbarLayout {
        ui_paint::Rect title{};
        ui_paint::Rect chip = kParked;
        ui_paint::Rect chip_text = kParked;
        ui_paint::Rect detail = kParked;
        ui_paint::Rect detail_text = kParked;
        bool chip_shown = false, detail_shown = false;
    };

    void relabel(FontSystem& fonts);
    void layout_toolbar(FontSystem& fonts);
    void layout_footer(FontSystem& fonts);
    void layout_tooltip(FontSystem& fonts);
    void switch_mode(PaneMode mode);
    void zoom_changed();  // a new zoom is a view change and relabels the zoom button
    float toolbar_height() const;
    ui_paint::Rect data_area() const;
    ui_paint::Rect snapped_area(const ui_paint::Rect& area) const;
    float banner_height() const;
    bool area_replaced() const;
    table::Table& active_table_ref();
    const table::Table* active_table_ptr() const;
    double now_seconds() const;
    void paint_toolbar(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const;
    void paint_footer(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const;
    void paint_icon_button(ui_paint::PaintSink& sink, const IconButton& button, const Theme& theme, Rgba colour) const;
    void paint_drawer(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const;
    void paint_zoom_popover(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const;
    void layout_drawer(FontSystem& fonts);
    void relabel_drawer(FontSystem& fonts);
    void layout_overlays(FontSystem& fonts);
    static ui_splits::SplitPaneStyle drawer_split_style();
    bool drawer_open() const { return !drawer_.collapsed(); }
    ui_splits::SplitHeaderMetrics drawer_metrics() const;
    // The content below the toolbar, which the drawer's split divides.
    ui_paint::Rect content_rect() const;
    void place_drawer();
    // The held drawer let go: its height follows the split, then the shown kind follows.
    void release_drawer(std::optional<ui_paint::Point> at);
    ui_paint::Rect overlay_host() const { return overlay_bounds.value_or(rect); }
    ui_core::MenuMetrics menu_metrics() const;
    std::array<IconButton*, 7> buttons();
    bool table_takes_input() const;
    std::optional<PaneAction> choose_menu_entry(float x, float y);

    FontSystem* fonts_;
    PaneStyle style_;
    table::Table tree_table_ = new_table();
    table::Table pivot_table_ = new_table();
    ActiveTable active_ = ActiveTable::kNone;
    chart::Chart chart_;
    bool chart_present_ = false;
    std::optional<std::uint64_t> chart_generation_;
    std::optional<ChartSource> chart_source_;
    table::FilterSpec filter_;
    // Behind a pointer: its fields keep their addresses for the text editing they hold.
    std::unique_ptr<table::FilterStrip> strip_;
    std::uint64_t filter_revision_ = 0;

    PaneMode mode_ = PaneMode::kTable;
    bool mode_chosen_ = false;
    ui_splits::Segmented mode_control_{3};
    ui_splits::Split split_;
    ShareMotion motion_;
    std::uint64_t view_changes_ = 0;
    ui_lists::Zoom zoom_;
    float drawer_height_ = kDrawerHeight;
    std::optional<std::uint64_t> pinned_columns_;  // kept for the table's frozen columns
    TableOptions options_;
    float pixel_scale_ = 1.0f;
    table::TablePalette palette_{};

    std::array<std::vector<std::string>, 3> messages_;
    std::array<std::uint64_t, 3> unread_{};
    IconButton more_{kParked, "dots-three-vertical", 16.0f, 6.0f};
    std::array<IconButton, 3> badges_{IconButton{kParked, "info", 14.0f, 6.0f, false, false, false, false},
                                      IconButton{kParked, "warning", 14.0f, 6.0f, false, false, false, false},
                                      IconButton{kParked, "x-circle", 14.0f, 6.0f, false, false, false, false}};
    IconButton changes_{kParked, "", 16.0f, 6.0f};
    IconButton zoom_button_{kParked, "", 16.0f, 6.0f};
    IconButton reset_zoom_{kParked, "", 16.0f, 6.0f};
    IconButton drawer_close_{kParked, "x", 12.0f, 6.0f};

    std::optional<MessageKind> shown_kind_;
    // The messages drawer: the second pane of a split whose header strip is the footer bar. Its
    // pane size is the header plus the drawer height; a press on the header or the divider
    // holds it, and it drags after 3 px of travel.
    ui_splits::SplitPane drawer_{drawer_split_style(), std::string(kDrawerTitle)};
    bool drawer_held_ = false;
    std::optional<MessageKind> last_kind_;
    float committed_drawer_height_ = kDrawerHeight;
    ui_paint::Rect drawer_body_ = kParked;
    std::optional<Label> drawer_title_;
    std::vector<Label> drawer_lines_;

    ui_core::Menu menu_;
    std::vector<Label> menu_labels_;  // built when the menu opens, dropped when it closes
    float menu_width_ = 0.0f;
    bool zoom_open_ = false;
    bool press_in_popover_ = false;
    float committed_split_ = 0.5f;
    std::array<std::optional<Label>, 3> popover_labels_;  // "50%", "200%", "reset to 100%"
    bool tree_shown_ = true;
    bool off_thread_ = false;

    std::string title_;
    std::optional<PaneSource> source_;
    FeedStatus feed_status_;
    std::string as_of_;
    std::optional<std::string> notice_;
    std::vector<std::string> notice_lines_;
    std::string footer_;
    StatusKind status_kind_ = StatusKind::kIdle;
    StatusKind status_before_refresh_ = StatusKind::kRequesting;
    std::optional<std::string> failure_detail_;
    std::vector<std::string> view_names_;
    std::string status_text_;
    std::optional<std::pair<std::string, std::string>> feed_address_;

    std::uint64_t row_count_ = 0;
    bool empty_ = false;
    bool awaiting_new_spec_ = false;
    bool newer_data_pending_ = false;
    std::uint64_t generation_shown_ = 0;
    std::uint64_t generation_changes_ = 0;
    std::shared_ptr<const dataview::BuiltView> current_;
    std::shared_ptr<const dataview::BuiltView> previous_;
    std::optional<table::ReprojectionResult> offered_;  // see offer_projection
    bool show_changes_ = false;
    std::uint64_t rows_cut_ = 0;
    bool totals_missing_ = false;
    std::uint64_t last_content_revision_ = 0;

    std::chrono::steady_clock::time_point created_;
    std::optional<double> last_tick_;
    float banner_ = 0.0f;
    std::optional<double> pulse_start_;
    float pulse_phase_ = 0.0f;
    TooltipState tooltip_ = TooltipState::kNone;
    float tooltip_time_ = 0.0f;
    ui_paint::Rect tooltip_area_{};
    ui_paint::Rect tooltip_box_ = kParked;

    ui_paint::Rect data_area_{};
    bool drawn_once_ = false;
    bool relabel_ = true;
    bool dirty_ = false;
    bool needs_repaint_ = true;
    bool moving_ = false;  // the last tick moved something (a table, the chart, the strip, the mode)
    std::uint8_t focused_ = 1;  // 0 none, 1 table, 2 chart

    // Labels, rebuilt only on relabel; placed every frame.
    std::optional<Label> title_label_, chip_label_, detail_label_, banner_label_, rows_label_;
    std::optional<Label> changes_label_, zoom_label_, as_of_label_, status_label_, notice_label_, footer_label_;
    std::array<std::optional<Label>, 3> badge_labels_;
    std::vector<Label> notice_line_labels_;
    ToolbarLayout toolbar_;
    FooterLayout footer_layout_;
};

}  // namespace velmar::dataview_pane
