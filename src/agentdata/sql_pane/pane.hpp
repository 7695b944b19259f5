#pragma once
// The SQL workspace pane of the Data section: the catalogue of schemas and relations on the left;
// then the query column, under a header with the relation's name and the "Open in Define", dock
// and "More…" buttons: a query card (the tabs with Explain and Run at their right, the current
// tab's SQL editor, a status line that also asks to confirm a write) above a results card (the
// result table, and a toolbar with the row count, "Load more", the rows' filter, "Delete row",
// "Copy" and "Export CSV"); the row dock at the right; the notices along the foot; and the
// "More…" and context menus. It mirrors the workspace model once a frame and turns input into
// SqlPaneAction records; it never changes the model. Frame thread only.
//
//   SqlPane pane(fonts);
//   on a new text size:  pane.set_look(SqlPaneLook::for_size(size));
//   each frame:  pane.sync(workspace);  pane.layout(rect);  pane.frame(theme, scale);
//                pane.paint(sink, theme);                     // pane coordinates
//                pane.paint_table(table_sink);                 // a sink moved to table_rect()
//                pane.paint_overlay(overlay_sink, theme);      // the open menu and tooltip, over everything
//   input:       for (SqlPaneAction& a : pane.pointer_release(x, y)) host.apply(a);
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/statement.hpp"
#include "agentdata/sql_pane/actions.hpp"
#include "agentdata/sql_pane/catalogue_tree.hpp"
#include "agentdata/sql_pane/look.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/highlight/highlighter.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/text/editor.hpp"
#include "ui/ui_core/tooltip.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/editor_panes/editor_paint.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_edit.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::sql_pane {

using ui_paint::Rect;
using ui_paint::Rgba;
using FontSystem = platform::FontSystem;

enum class PaneFocus : std::uint8_t { kNone = 0, kEditor = 1, kResultTable = 2, kResultFilter = 3, kRelationFilter = 4 };

enum class Key : std::uint8_t {
    kEnter, kBackspace, kDelete, kLeft, kRight, kUp, kDown, kHome, kEnd, kTab, kSelectAll, kCopy, kEscape,
    kOutdent, kCut, kUndo, kRedo, kRun, kExplain
};
struct KeyPress {
    Key key = Key::kEnter;
    bool ctrl = false;   // the platform's command modifier
    bool shift = false;
};

// Held with a press: Shift extends the result selection from its anchor, Ctrl adds or takes out a row.
struct PressMods {
    bool shift = false;
    bool ctrl = false;
};

// The controls a press can begin on; a release acts only on the control that was pressed.
enum class Control : std::uint8_t {
    kNone, kRun, kExplain, kNewTab, kTab, kTabClose, kRelation, kDismiss, kConfirm, kCancel,
    kLoadMore, kCopy, kExport, kRefresh, kTable, kEditor, kCloseDock, kFilter, kRelationFilter, kRestoreRow, kDeleteRow, kMore, kEditRow, kDockField,
    kDockToggle, kOpenInDefine, kCatalogue, kDeleteRows
};

struct TabChip {
    TabId id = 0;
    std::string title;
    std::optional<sql_workspace::RelationRef> link;  // the relation the tab browses
    Rect rect{};
    Rect close{};
};

// An entry the hosting window adds to the "More…" menu; choosing it hands the id back.
struct HostEntry {
    std::string id;
    std::string label;
    bool operator==(const HostEntry&) const = default;
};

class SqlPane {
public:
    explicit SqlPane(FontSystem& fonts);

    // --- Frame steps -----------------------------------------------------------------------
    // Adopts `look` when it differs from the pane's: every label is shaped again and the pane
    // laid out again in its rectangle.
    void set_look(const SqlPaneLook& look);
    const SqlPaneLook& look() const noexcept { return look_; }
    // The host's own "More…" entries, listed after the pane's, in this order.
    void set_host_entries(std::vector<HostEntry> entries) { host_entries_ = std::move(entries); }
    // Mirrors the model; returns at once when its generation has not moved.
    void sync(const sql_workspace::SqlWorkspace& workspace);
    // The model's generation the pane last mirrored (0 before the first sync).
    std::uint64_t synced_generation() const noexcept { return seen_generation_.value_or(0); }
    void layout(Rect rect);
    void frame(const ui_paint::Theme& theme, float pixel_scale);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    // The sink's origin sits at table_rect()'s corner and it clips there.
    void paint_table(ui_paint::PaintSink& sink) const;
    Rect table_rect() const { return table_area_; }
    bool table_shown() const { return raw_ && !plan_shown(); }

    // --- Input (pane coordinates) ----------------------------------------------------------
    void pointer_move(float x, float y);
    void pointer_press(float x, float y, std::uint64_t time_ms, PressMods mods = {});
    std::vector<SqlPaneAction> pointer_release(float x, float y);
    std::vector<SqlPaneAction> key(KeyPress press);
    // Whether the last key() acted; an Escape with nothing left to take back is the host's.
    bool key_used() const noexcept { return key_used_; }
    std::vector<SqlPaneAction> text_input(std::string_view text);
    // `text_input` would put text somewhere: a focused field or the editor, or the rows' filter
    // that typing over them starts.
    bool takes_text() const;
    void scroll(float x, float y, float dy);
    // The host's context gesture: over a result row it selects the row and opens Copy and Delete.
    void context_click(float x, float y);
    // The open menu and the tooltip, over everything else; pane coordinates.
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    // The pointer left the pane: hovers and the tooltip go.
    void pointer_left();
    const ui_core::Tooltip& tooltip() const { return tooltip_; }
    // The host's caret blink, while the pane holds the keyboard: a hidden caret shows in neither
    // the editor nor the relation filter.
    void set_caret_visible(bool visible);
    bool holds_focus() const { return focus_ != PaneFocus::kNone; }
    bool menu_open() const { return menu_.open; }
    const std::vector<ui_core::MenuItem>& menu_items() const { return menu_.items; }
    Rect menu_item_rect(std::size_t index) { return menu_.item_rect(index, menu_metrics(), rect_); }
    // Advances the table's slides and fades by `dt` seconds; true while something still moves.
    bool advance(float dt);
    // 0 over the catalogue's divider (side by side), 1 over the editor's (stacked), else 2.
    std::uint8_t cursor_kind_at(float x, float y) const;
    // Pages and views the pane let go of, for the host to drop off the frame thread.
    std::vector<sql_workspace::Retired> take_retired() { return std::exchange(retired_, {}); }
    // A result toolbar item by its id ("load-more", "delete-rows", "copy", "export"): its action,
    // none without a current tab or while the item is disabled.
    std::optional<SqlPaneAction> result_command(std::string_view id) const;
    // The authored DELETE of these source rows of the shown result, by their keys.
    std::optional<SqlPaneAction> author_delete_rows(std::span<const std::size_t> rows) const;
    bool dirty() const { return dirty_; }
    void clear_dirty() { dirty_ = false; }

    // --- What hosts and tests read ---------------------------------------------------------
    PaneFocus focus() const { return focus_; }
    std::optional<TabId> current_tab() const { return current_tab_; }
    std::string editor_text() const;
    const std::vector<TabChip>& tab_chips() const { return chips_; }
    bool dragging_tab() const { return tab_drag_x_.has_value(); }
    // The catalogue's lines; a line's rect is where its row shows (empty under a closed schema).
    const std::vector<CatalogueLine>& catalogue_lines() const { return catalogue_; }
    const table::Table& catalogue_table() const { return catalogue_table_; }
    Rect control_rect(Control control) const;
    bool control_enabled(Control control) const;
    const std::string& status_text() const { return status_; }
    std::string result_filter_text() const { return filter_field_.text(); }
    bool status_warning() const { return status_warning_; }
    const std::vector<Rect>& cramped_areas() const { return cramped_; }
    // Where the pointer last moved, pane coordinates; typing over the result starts its filter.
    ui_paint::Point pointer() const { return pointer_; }
    const std::vector<std::size_t>& selected_rows() const { return selected_rows_; }
    const table::Table& result_table() const { return table_; }
    table::Table& result_table() { return table_; }
    std::size_t shown_row_count() const;
    const sql_workspace::RowDock& row_dock() const { return dock_; }
    const std::vector<Rect>& dock_field_rects() const { return dock_fields_; }
    Rect dock_rect() const { return dock_area_; }
    // The row dock is shut by the user while the model still holds its row; the toggle reopens it.
    bool dock_closed() const { return dock_closed_; }
    // The host's word on "Open in Define" (why it cannot, say); none: the button's own name.
    void set_define_note(std::optional<std::string> note) { define_note_ = std::move(note); }

private:
    struct Labels;
    const ui_paint::TextBuffer& text(std::string_view value, float size, std::uint16_t weight = 400,
                                     bool mono = false);
    text::TextEditor* editor();
    const text::TextEditor* editor() const;
    Control control_at(float x, float y) const;
    // The latest explain of the tab shows over its rows until the next read clears it.
    bool plan_shown() const { return plan_.has_value(); }
    void adopt_result(const sql_workspace::TabRun* run);
    void rebuild_status();
    // "{} of {} rows" or "{} row{}" of the shown result, for the results toolbar's left end.
    std::string row_count_label() const;
    void refresh_kind();
    // The dock stands beside the results until the user shuts it; without a row it says how to fill it.
    bool dock_shown() const { return !dock_closed_; }
    // Escape takes back one thing at a time: a waiting write, the menu, the filter, the selected
    // row, the dock, then the focus.
    std::vector<SqlPaneAction> escape();
    std::vector<SqlPaneAction> editor_key(KeyPress press);
    // Where a source row of the page stands among the shown rows, and the reverse.
    std::optional<std::size_t> shown_index(std::size_t source) const;
    std::size_t dock_source() const;  // needs a selected row
    std::size_t source_at(std::size_t shown) const;
    // Reads the table's selected row; true when the selection changed. With the press's
    // modifiers the row extends or edits the selection instead of replacing it.
    bool take_table_selection();
    std::optional<SqlPaneAction> edited();
    std::optional<SqlPaneAction> filter_edited();
    void rebuild_catalogue();
    // The catalogue table's look, selection and rows' places for this frame.
    void frame_catalogue(const ui_paint::Theme& theme);
    void install_catalogue_cells();
    // The result's rows may be rewritten: read from a table (not a view) whose key the result
    // holds, on a schema where the user's level writes.
    bool result_may_write() const;
    // The delete of the docked row, or of the rows selected in the result.
    std::optional<SqlPaneAction> author_delete(bool docked_row) const;
    std::optional<SqlPaneAction> authored_delete(std::vector<agentdata::RowKey> keys) const;
    std::optional<SqlPaneAction> author_restore() const;
    std::optional<SqlPaneAction> author_edit() const;
    std::optional<SqlPaneAction> copy_rows() const;
    ui_core::MenuMetrics menu_metrics();
    std::vector<SqlPaneAction> menu_choice(const std::string& id) const;
    std::vector<SqlPaneAction> row_selected();

    ui_paint::ButtonView button_view(Control control) const;
    // The hint of the control under the pointer, if it has one.
    void update_tooltip();
    void paint_catalogue(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_versions(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_tabs(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_chip(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, std::size_t index, float shift);
    void paint_toolbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_editor(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    // The editor's token colours on the theme's surface, by highlight::SpanKind.
    static highlight::SyntaxPalette syntax_palette(const ui_paint::Theme& theme);
    void paint_bars(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_status(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_dock(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);

    // Rectangles that follow the look.
    float tab_strip_height() const { return look_.header_height + look_.space_s; }
    float toolbar_height() const { return look_.header_height + 2.0f * look_.space_s; }
    float bar_height() const { return look_.header_height + look_.space_xs; }
    float catalogue_header() const { return look_.header_height + look_.space_s; }
    float dock_header() const { return look_.header_height; }
    float dock_line() const { return look_.table_row_height; }  // one docked value a row, as the tables' rows

    void apply_table_look();

    FontSystem& fonts_;
    SqlPaneLook look_;
    bool labels_stale_ = false;  // a new look: the shaped texts are let go of at the next frame()
    Rect rect_{};
    float pixel_scale_ = 1.0f;
    std::optional<std::uint64_t> seen_generation_;
    std::optional<std::uint64_t> seen_catalogue_;  // the catalogue's counter the lines were built at
    std::optional<std::uint64_t> seen_dock_;

    // Mirror of the model.
    std::optional<TabId> current_tab_;
    std::vector<TabChip> chips_;
    // Each tab's editor keeps its caret, selection and undo history for as long as the tab is open.
    std::map<TabId, std::unique_ptr<text::TextEditor>> editors_;
    std::map<TabId, std::string> sent_texts_;  // the text last reported to the model, per tab
    std::string current_schema_;
    std::optional<agentdata::Catalog> catalog_;
    std::vector<CatalogueLine> catalogue_;
    std::string catalogue_filter_;  // the filter text the lines were built for
    std::optional<sql_workspace::RelationRef> selected_relation_;
    agentdata::SchemaAccess level_ = agentdata::SchemaAccess::kViewer;
    std::vector<std::string> notices_;
    std::optional<sql_workspace::PendingConfirm> pending_;
    sql_workspace::RowDock dock_;
    std::optional<sql_workspace::RelationRef> target_;  // what the current result was read from
    std::uint8_t link_state_ = sql_workspace::SqlWorkspace::kLinkUnknown;
    sql_workspace::SharedPage raw_;
    sql_workspace::SharedView view_;
    std::optional<sql_workspace::TabError> error_;
    std::optional<std::string> plan_;
    std::optional<std::uint64_t> affected_;
    std::optional<sql_workspace::ResultSort> sort_;
    table::FilterSpec filter_;
    std::uint64_t elapsed_ms_ = 0;
    std::string executed_as_;
    bool busy_ = false;
    bool preparing_ = false;
    // What the current tab's result is doing; kNoTabPhase without a current tab.
    std::uint8_t tab_phase_ = sql_workspace::kNoTabPhase;
    bool phase_is(sql_workspace::TabPhase phase) const { return tab_phase_ == static_cast<std::uint8_t>(phase); }
    bool status_warning_ = false;   // the status is the connection-lost message
    std::optional<std::string> applied_;  // the tab's last applied write
    bool write_running_ = false;
    agentdata::StatementKind kind_ = agentdata::StatementKind::kEmpty;
    std::string status_;

    // Widgets and layout.
    ui_splits::Split catalogue_split_;  // catalogue beside the work area
    ui_splits::Split editor_split_;     // editor above the results
    ui_splits::Split dock_split_;       // results beside the row dock; collapsed while dock_closed_
    table::Table table_;
    table::Table catalogue_table_;
    std::shared_ptr<CatalogueRows> catalogue_rows_;
    ui_edit::TextField filter_field_;
    ui_edit::TextField relation_filter_;
    ui_edit::EditPaint filter_paint_;    // one a field: each keeps its own shaped hint and rows
    ui_edit::EditPaint relation_paint_;
    table::TablePalette palette_{};
    Rect catalogue_area_{}, work_area_{}, tab_strip_{}, toolbar_{}, editor_area_{}, notice_bar_{};
    Rect versions_box_{};  // the catalogue column's foot: the identity lines, then the version lines
    std::vector<agentdata::SchemaVersion> versions_;  // what version_lines_ were made from
    std::vector<std::string> version_lines_;
    std::array<std::string, 2> identity_lines_;
    // Rows of buttons that did not fit: each shows "Enlarge pane for actions" instead.
    std::vector<Rect> cramped_;
    Rect query_header_{}, query_card_{}, results_card_{};  // the query column's header row and its two cards
    float strip_reserve_ = 0.0f;  // what the tab strip keeps free at its right for Explain and Run
    Rect dock_body_{}, dock_actions_{};  // the row dock under its header, and its action row at the foot
    Rect status_bar_{}, table_area_{}, dock_area_{}, close_dock_{}, restore_row_{}, delete_row_{}, edit_row_{};
    std::vector<Rect> dock_fields_;           // one a docked value, in column order; empty when scrolled out
    std::size_t dock_first_ = 0;              // the first docked value shown; the wheel over the dock moves it
    std::optional<std::string> dock_field_;   // the column "Edit row…" acts on
    ui_core::Menu menu_;
    Rect open_in_define_{}, dock_toggle_{};
    // A pressed tab follows the pointer once it moved a few pixels; the release drops it.
    float tab_press_x_ = 0.0f;
    std::optional<float> tab_drag_x_;
    // Where the dragged tab would land among the others.
    std::size_t tab_drop_index() const;
    bool dock_closed_ = false;
    std::optional<std::string> define_note_;
    Rect run_{}, more_{}, explain_{}, new_tab_{}, refresh_{}, dismiss_{}, confirm_{}, cancel_{}, load_more_{}, copy_{}, export_{};
    Rect delete_rows_{};  // the result tool that deletes the selected rows
    std::vector<std::size_t> selected_rows_;  // source rows of the result page
    std::optional<std::size_t> selection_anchor_;  // where a Shift range starts
    PressMods press_mods_{};
    Rgba multi_select_wash_{};  // from the frame's theme
    std::vector<sql_workspace::Retired> retired_;

    // Input.
    PaneFocus focus_ = PaneFocus::kNone;
    Control pressed_ = Control::kNone;
    bool menu_pressed_ = false;  // the press went to the open menu
    std::vector<HostEntry> host_entries_;
    std::vector<SqlPaneAction> pending_actions_;  // from a context click, handed out with the next release
    std::size_t pressed_index_ = 0;  // which tab or catalogue line
    Control hovered_ = Control::kNone;
    ui_paint::Point pointer_{-10000.0f, -10000.0f};
    std::size_t hovered_index_ = 0;
    ui_core::Tooltip tooltip_;
    bool caret_visible_ = true;
    bool dirty_ = true;
    bool key_used_ = true;

    // Shaped texts by (size, weight, family, text). Map nodes stay put, so the references that
    // painting hands to the sink hold until the frame is drawn.
    std::map<std::string, ui_paint::TextBuffer> labels_;
    editor_panes::EditorPaint editor_paint_;  // the current editor's shaped runs
};

// "{} row{} · {} ms · as {}"; "s" unless exactly one row.
std::string result_status_line(std::uint64_t rows, std::uint64_t elapsed_ms, std::string_view executed_as);
// A server's text as the pane shows it: trimmed, at most 200 characters and "…".
std::string shown_server_text(std::string_view text);
// Same versions in the same order (status with its message, number, time, note, author, script):
// the versions box keeps its lines while this holds.
bool versions_equal(std::span<const agentdata::SchemaVersion> a, std::span<const agentdata::SchemaVersion> b);
// The versions box's lines of a schema: "Versions", then drafts before applied versions, newest
// first, at most four, and "… and {} earlier" for the rest; nothing without versions.
std::vector<std::string> schema_version_lines(std::vector<agentdata::SchemaVersion> versions);
// "{} v{} · schema {}" and "You are {}" for the selected schema, or the catalogue's first while
// none is selected; two empty lines when the catalogue does not list it.
std::array<std::string, 2> schema_identity_lines(const agentdata::Catalog* catalog, std::optional<std::string_view> schema);
// What the catalogue says of the relation a result was read from: a relation it does not list
// (or no relation) counts as a view with no row count.
struct ResultRelationFacts {
    agentdata::SqlRelationKind kind = agentdata::SqlRelationKind::kView;
    std::optional<std::uint64_t> rows;
};
ResultRelationFacts result_relation_facts(const agentdata::Catalog* catalog,
                                          const std::optional<sql_workspace::RelationRef>& relation);
// The query header's subtitle: the result's relation kind ("table", "view", "system table"),
// with "{} · {} rows" when the catalogue counts its rows; else the selected schema's name.
std::string result_header_subtitle(const agentdata::Catalog* catalog,
                                   const std::optional<sql_workspace::RelationRef>& result_relation,
                                   std::optional<std::string_view> selected_schema);
// The result toolbar's count: "{} of {} rows" while a table's page leaves rows to load and the
// catalogue counts them, else "{} row{}" of the rows shown.
std::string result_row_count(std::size_t shown, const ResultRelationFacts& facts, bool more_to_load);
// "Delete row" for at most one selected row, else "Delete {} rows".
std::string delete_rows_label(std::size_t selected);

}  // namespace velmar::sql_pane
