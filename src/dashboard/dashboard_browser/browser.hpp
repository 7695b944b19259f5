#pragma once
// The dashboard browser: the "Dashboards" sheet that lists every dashboard the user can open,
// grouped under "Yours" and "Shared with you", with a search field, a "just show mine" box, a
// preview panel for the selected dashboard, a collapsible "Versions" pane and a bar of actions.
// It never talks to a service: its host feeds it rows, version histories and the visit flag and
// drains the commands it queues. Frame thread only.
//
//   Browser browser(BrowserStyle{}, fonts);
//   browser.set_rows(std::move(rows));  browser.set_open(true);
//   browser.press(host, x, y);  browser.release(host, x, y);  browser.tick(dt);
//   browser.paint(sink, theme, host, scale);  browser.paint_tables(sink, theme, host, scale);
//   while (auto command = browser.take_command()) host.run(*command);
//
// Model and commands are browser.cpp, geometry browser_layout.cpp, painting browser_paint.cpp,
// input and animation browser_input.cpp.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dashboard/dashboard_browser/browser_row.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "dashboard/dashboard_view/browser/versions.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table_event.hpp"
#include "ui/table/table.hpp"
#include "ui/ui_core/toggle.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_splits/split.hpp"
#include "ui/ui_splits/split_pane.hpp"

namespace velmar::ui_paint {
class PaintSink;
class PainterSink;
}  // namespace velmar::ui_paint

namespace velmar::dashboard_browser {

using ui_paint::Point;
using ui_paint::Rect;

// The application's look as the browser reads it: spacing steps s0..s5 and two text sizes.
struct BrowserStyle {
    std::array<float, 6> spacing{2.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f};
    float body_size = 13.0f, body_line = 18.0f;
    float small_size = 12.0f, small_line = 17.0f;
};

struct BrowserMetrics {
    std::array<float, 6> s{};
    float body_size = 13.0f, body_line = 18.0f, small_size = 12.0f, small_line = 17.0f;
    float bar_height = 34.0f;      // the sheet's title bar
    float field_height = 30.0f;    // the search row
    float header_height = 30.0f;   // table headers and the versions pane header
    float row_height = 42.0f;      // two-line list rows
    float actions_height = 46.0f;  // the bottom action bar
    float version_row = 26.0f;
    float pad = 12.0f, gap = 8.0f;
    float button_height() const { return body_line + 12.0f; }
    float button_min_width() const { return 5.5f * body_size; }
    static BrowserMetrics from(const BrowserStyle& style);
};

inline constexpr float kSplitMin = 900.0f;   // narrower sheets show no preview column
inline constexpr float kDividerWidth = 11.0f;
inline constexpr float kListMin = 320.0f, kPreviewMin = 240.0f;
inline constexpr float kCheckSide = 14.0f;
inline constexpr float kBlinkPeriod = 1.06f, kBlinkOn = 0.53f;
inline constexpr float kSearchInset = 6.0f;  // the search text starts this far inside its field

// The colours the browser paints with beyond the widget kit's: the secondary-text and hairline
// picks (each with its fallback for looks where the first would not read on the sheet's face),
// and the named fills of the check box, the preview and the layout schematic.
struct BrowserInks {
    ui_paint::Rgba secondary{}, title{}, success{};
    ui_paint::Linear hairline{}, hairline_alt{}, panel{}, panel_alt{}, well{}, stage{}, border{};
    ui_paint::Linear sheet{};  // the face of a right-hand sheet on a dark stage
    ui_paint::Linear control_fill{}, control_hover{};  // the checked box, layout tiles; a hovered box
    std::uint32_t clock = 0;  // the clock colour: the close button's icon on dark sheets
    std::uint32_t secondary_word = 0;  // the secondary pick packed, for the curves that read it so
    std::uint32_t text = 0;            // typed text
    static BrowserInks from(const ui_paint::Theme& theme);
};

enum class SortColumn : std::uint8_t { kName, kOwner, kModified, kSharing };
enum class RowAction : std::uint8_t { kOpen, kMakeCopy, kRename, kDescribe, kShare, kDelete };
inline constexpr std::array<std::string_view, 6> kActionLabels = {
    "Open", "Make my copy\u2026", "Rename", "Describe", "Share\u2026", "Delete"};

// Everything the sheet shows, for one host rectangle; computed on demand, never stored.
struct BrowserLayout {
    Rect frame, close, content;
    Rect search, check_row, check_box;
    Rect list;                      // the list column: the dashboard list above the versions pane
    std::optional<Rect> divider;    // the 11-wide grab area; its hairline is at its left edge
    std::optional<Rect> preview;    // the preview panel
    Rect actions;                   // the action bar
    float rule_y = 0.0f;            // the hairline under the search row
    float top = 0.0f;               // where the content starts
};

struct BrowserPart {
    enum class Kind : std::uint8_t { kTitle = 0, kDetail = 1, kLoadData = 2, kArea = 3, kVersions = 4, kRestore = 5 };
    Kind kind = Kind::kTitle;
    Rect rect;
};

// A window-system gesture a press asked for while the browser fills its own window.
struct NativeDrag {
    enum class Kind : std::uint8_t { kMove, kResize };
    Kind kind = Kind::kMove;
    int horizontal = 0;  // -1 left, +1 right
    int vertical = 0;    // -1 top, +1 bottom
    friend bool operator==(const NativeDrag&, const NativeDrag&) = default;
};

enum class BrowserKey : std::uint8_t {
    kEnter, kSpace, kDown, kUp, kLeft, kRight, kHome, kEnd, kBackspace, kDelete, kEscape, kA,
};

class Browser {
public:
    Browser(const BrowserStyle& style, ui_paint::FontSystem& fonts);

    // --- host side (browser.cpp) ---------------------------------------------------------------
    void set_open(bool open);
    bool is_open() const { return open_; }
    // Replaces the rows; the selection stays only while its id is listed.
    void set_rows(std::vector<BrowserRow> rows);
    // A history for the selected, listed dashboard; any other is dropped.
    void deliver_versions(std::string_view id, std::span<const dashboard_persist::VersionInfo> versions);
    // The history as its rows: the authors already named and their avatars keyed.
    void deliver_versions(std::string_view id, std::vector<dashboard_view::VersionRow> rows);
    std::optional<BrowserCommand> take_command();
    // True when the value changed (the owner cells stop or start answering).
    bool set_visit_active(bool active);
    void select_id(std::string_view id);
    void set_versions_open(bool open);
    bool collapse_versions();
    void open_selected();
    // What the dashboard list reports: selections, group toggles, cell actions, header clicks.
    void on_table_event(const table::TableEvent& event);
    void move_selection(int delta);
    void insert_text(std::string_view text);
    void apply_style(const BrowserStyle& style);
    void invalidate_text();
    // The preview the host should load: the selected id and, while the versions pane shows a
    // picked version of it, that version (none: the latest).
    std::pair<std::optional<std::string>, std::optional<std::uint32_t>> wanted_preview() const;

    // --- geometry (browser_layout.cpp) ---------------------------------------------------------
    BrowserLayout layout(const Rect& host) const;
    std::vector<BrowserPart> preview_parts(const BrowserRow& row, const Rect& panel) const;
    std::vector<BrowserPart> versions_parts() const;
    std::vector<std::pair<RowAction, Rect>> action_buttons(const BrowserLayout& layout) const;
    // As the last refresh placed them: the versions pane's collapse toggle, the listed versions'
    // rows in view (newest first, under the list's header and its scroll) and "Restore" (empty
    // while the pane is collapsed).
    Rect versions_toggle() const;
    std::vector<std::pair<std::uint32_t, Rect>> version_rows() const;
    const Rect& restore_rect() const { return restore_button_.rect; }
    // The preview width the divider leaves, within what the list and the preview must keep.
    float clamped_preview_width(float sheet_width) const;
    // The list/preview divider as the last refresh placed it: a side-by-side split of the band
    // between the search row and the action bar, the list left of it and the preview right.
    const ui_splits::Split& divider() const { return divider_; }
    // A drag of the browser's own is under way: its divider, its versions pane or its sheet.
    bool dragging() const {
        return divider_.drag.has_value() || versions_pane_.dragging() ||
               sheet_.drag.kind != ui_frames::DragState::Kind::None;
    }
    const ui_splits::SplitPane& versions_pane() const { return versions_pane_; }

    // --- painting (browser_paint.cpp) ----------------------------------------------------------
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale);
    void paint_tables(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale);
    // The browser as an in-scene layer: faded with its sheet, with the selected dashboard's
    // preview raster (the ghost panel's image keyed by its preview key) in the preview area.
    // The tables record through a sink of their own whose fills land on whole device pixels.
    void record_layer(ui_paint::PainterSink& sink, const ui_paint::Theme& theme, const Rect& host, float scale);
    bool visible() const { return sheet_.target > 0.0f || sheet_.progress > 0.0f; }
    bool animating() const { return sheet_.animating(); }

    // --- input (browser_input.cpp) -------------------------------------------------------------
    bool press(const Rect& host, float x, float y);
    void release(const Rect& host, float x, float y);
    bool pointer_move(const Rect& host, float x, float y);
    bool wheel(const Rect& host, float x, float y, float lines);
    void leave();
    void blur();
    std::optional<ui_frames::CursorKind> cursor_at(const Rect& host, float x, float y) const;
    bool over_divider(float x, float y) const;
    bool over_resizer(const Rect& host, float x, float y);
    bool over_link(const Rect& host, float x, float y);
    // True when the key asks to close the browser (Escape on a collapsed versions pane).
    bool key(BrowserKey key, bool extend, bool command);
    bool tick(float dt);
    std::optional<NativeDrag> take_native_drag() { return std::exchange(native_drag_, std::nullopt); }

    // --- what the host and tests read ----------------------------------------------------------
    const std::vector<BrowserRow>& rows() const { return rows_; }
    // The rows the filter and sort list, (mine, id) in list order, collapsed groups included.
    const std::vector<ListedRow>& listed_rows() const { return visible_; }
    const std::string& query() const { return query_; }
    const std::optional<std::string>& selected() const { return selected_; }
    SortColumn sort_column() const { return sort_column_; }
    bool ascending() const { return ascending_; }
    bool just_mine() const { return just_mine_.value; }
    bool versions_open() const { return !versions_pane_.collapsed(); }
    const dashboard_view::VersionTable& versions() const { return versions_; }
    bool versions_mine() const { return versions_mine_; }
    const std::deque<BrowserCommand>& commands() const { return commands_; }
    const BrowserMetrics& metrics() const { return metrics_; }
    float sheet_fraction() const { return sheet_.progress; }
    bool restore_enabled() const { return restore_button_.enabled; }
    const std::optional<Rect>& preview_area() const { return preview_area_; }
    const std::optional<Rect>& preview_panel() const { return preview_panel_; }
    float preview_width() const { return preview_width_; }
    float blink_phase() const { return phase_; }
    bool search_focused() const { return search_.focused; }
    // The frame loop's blink: the phase's lit or dark half, so a browser at rest blinks too.
    void show_caret(bool visible) { phase_ = visible ? 0.0f : kBlinkOn; }
    // Whom the frame loop's blink belongs to: a new owner with each query and each click into
    // the search field, either of which restarts the caret lit.
    std::uint64_t caret_owner() const;
    const table::Table& list() const { return list_; }
    table::Table& list() { return list_; }
    const table::Table& versions_list() const { return versions_list_; }
    std::string search_text() const { return search_.edit.text(); }
    const BrowserRow* selected_row() const;
    // The version picked in the versions list (pending across deliveries), when any.
    std::optional<std::uint32_t> picked_version() const { return versions_.pending(); }

    bool window_hosted = false;  // the browser fills its own window
    // Switches between its own window and a sheet of the host's; docking an open browser opens
    // the sheet again from nothing, so it arrives rather than appears.
    void set_window_hosted(bool hosted) {
        if (window_hosted && !hosted && open_) {
            sheet_.progress = 0.0f;
            sheet_.open();
        }
        window_hosted = hosted;
    }

    // Table path of a row: the group label, U+001F, the dashboard id.
    static std::string selection_key(bool mine, std::string_view id);
    static std::string_view group_label(bool mine);
    // The listed rows, in their order, whose ownership group is expanded in `state`.
    static std::vector<const ListedRow*> visible_rows(std::span<const ListedRow> rows, const table::TableState& state);

private:
    struct PressButton {
        Rect rect{};
        bool hovered = false, pressed = false, enabled = true;
    };

    // Model.
    bool row_matches(std::size_t row, std::string_view folded_query) const;
    // Whether row `left` sorts before row `right` (indices into the rows) by the sort column,
    // names breaking ties; descending reverses the whole order.
    bool compare_rows(std::size_t left, std::size_t right) const;
    void rebuild();
    // New texts (a listing, a text size) refit "Modified" to them at the table's next paint.
    void fit_modified_column();
    void refresh_versions();
    void queue(BrowserCommand::Kind kind, std::uint32_t version = 0);
    void apply_metrics(const BrowserStyle& style);
    const BrowserRow* row_by_id(std::string_view id) const;

    // Per-event refresh, in this order before a hit test or a paint.
    void sync_search();
    void place_sheet(const Rect& host);
    void measure_labels();
    void preview_texts(const Rect& host);
    void refresh_hit_rects(const Rect& host);
    void refresh(const Rect& host);
    // The divider for a sheet frame: its band from `top` to the action bar's top, the list's
    // fraction of it from `preview_width`.
    ui_splits::Split divider_split(const Rect& frame, float top, float bar_top) const;
    float label_width(std::size_t slot) const { return widths_[slot]; }
    void close_browser();
    void clear_presses();
    // The versions list's widget follows the version table: a fresh view after each change.
    void sync_versions_list();
    void on_versions_event(const table::TableEvent& event);

    // Painting helpers; shaped texts live until the next paint.
    const ui_paint::TextBuffer& shaped(std::string_view text, float size, float line, std::uint16_t weight);
    void hairline(ui_paint::PaintSink& sink, const Rect& rect, const BrowserInks& inks) const;
    void paint_search(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks);
    void paint_versions_caret(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                              const ui_core::Button& button);
    void paint_button(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& rect, std::string_view label,
                      ui_paint::ButtonStyle style, bool hovered, bool pressed, bool enabled);
    void paint_preview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                       const Rect& panel);
    void paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                     const BrowserLayout& placed);

    ui_paint::FontSystem& fonts_;
    BrowserStyle style_;
    BrowserMetrics metrics_;

    std::vector<BrowserRow> rows_;
    // Lower-cased name, owner and detail of each row, folded once per listing rather than per
    // keystroke.
    struct FoldedRow {
        std::string name, owner, detail;
    };
    std::vector<FoldedRow> folded_;
    std::vector<ListedRow> visible_;  // (mine, id) in display order
    std::string query_;
    // One row of text: it wraps like any input, and the field shows the row the caret is on.
    ui_edit::TextInput search_;
    Rect search_rect_{};
    ui_core::Toggle just_mine_;
    std::optional<std::string> selected_;
    SortColumn sort_column_ = SortColumn::kName;
    bool ascending_ = true;
    bool visit_active_ = false;
    std::optional<std::pair<std::string, std::uint32_t>> versions_key_;
    std::deque<BrowserCommand> commands_;
    bool open_ = false;

    table::Table list_;
    dashboard_view::VersionTable versions_;
    bool versions_mine_ = false;
    table::Table versions_list_;
    std::optional<std::uint64_t> versions_shown_;  // the version table's generation the widget shows
    ui_splits::SplitPane versions_pane_;
    ui_frames::FloatWindow sheet_;

    // Geometry and paint state.
    float scale_ = 1.0f;
    bool hairlines_as_given_ = false;  // the host gave no positive scale: nothing to snap to
    float preview_width_ = 300.0f;
    // Measured once per text size: six actions, "Restore", "Load data", "just show mine", "Versions".
    std::array<float, 10> widths_{};
    bool widths_valid_ = false;
    std::optional<Rect> preview_area_, preview_panel_;
    struct PreviewTexts {
        std::string id, title, detail;
        float width = -1.0f, body_size = 0.0f, small_size = 0.0f;
    };
    PreviewTexts preview_texts_;
    Rect list_rect_{}, versions_area_{};

    std::deque<ui_paint::TextBuffer> labels_;

    // Input state.
    bool search_drag_ = false;
    std::optional<std::size_t> action_pressed_;
    std::array<PressButton, 6> action_buttons_{};
    PressButton restore_button_, load_button_;
    ui_splits::Split divider_;  // holds the divider's drag between press and release
    std::optional<NativeDrag> native_drag_;
    bool close_pressed_ = false;
    float phase_ = 0.0f;
    std::uint32_t search_clicks_ = 0;  // presses into the search field, for the blink's owner
};

// A sheet's face as its placement draws it: a filling one a plain rectangle, a right-hand one with
// its shadow strips to the left and a border line on its left edge, a centred card with a soft
// shadow and an outline.
void paint_sheet_face(ui_paint::PaintSink& sink, ui_frames::Placement::Kind kind, const Rect& frame,
                      const BrowserInks& inks, float radius);

// A dashboard layout's tiles, one per panel with its tab marks, cut at `bottom`.
void paint_layout_schematic(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const BrowserInks& inks,
                            const PreviewNode& shape, const Rect& rect, float bottom);

}  // namespace velmar::dashboard_browser
