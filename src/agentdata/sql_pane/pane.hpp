#pragma once
// The SQL workspace pane of the Data section: the catalogue of schemas and relations on the left;
// then the query column, under a header with the relation's name and the "Open in Define", dock
// and "More…" buttons: a query card (the tabs with Explain and Run at their right, the current
// tab's SQL editor, a status line that also asks to confirm a write) above a results card (the
// result table with its filter strip over the header, and a toolbar with the row count, "Load more", "Delete row",
// "Copy" and "Export CSV"); the row dock at the right; the notices along the foot; and the
// "More…" and context menus. It mirrors the workspace model once a frame and turns input into
// SqlPaneAction records; it never changes the model. Frame thread only.
//
//   SqlPane pane(fonts);
//   on a new text size:  pane.set_look(SqlPaneLook::for_size(size));
//   each frame:  pane.sync(workspace);  pane.layout(rect);  pane.build(theme, scale);
//                pane.paint_body(sink, theme);                   // pane coordinates
//                pane.paint_table(table_sink);                 // a sink moved to table_rect()
//                pane.paint_overlay(overlay_sink, theme);      // the open menu and tooltip, over everything
//   input:       if (auto a = pane.pointer_press(x, y, ms)) host.apply(*a);
//                for (SqlPaneAction& a : pane.pointer_release(x, y)) host.apply(a);
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/agentdata/statement.hpp"
#include "agentdata/sql_pane/actions.hpp"
#include "agentdata/sql_pane/catalogue_tree.hpp"
#include "agentdata/sql_pane/look.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/highlight/highlighter.hpp"
#include "ui/table/filter/filter_strip.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/tabpane/strip/secondary_strip.hpp"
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

enum class PaneFocus : std::uint8_t { kNone = 0, kEditor = 1, kResultFilter = 2, kResultTable = 3, kRelationFilter = 4 };

enum class Key : std::uint8_t {
    kEnter, kBackspace, kDelete, kLeft, kRight, kUp, kDown, kHome, kEnd, kTab, kSelectAll, kCopy, kEscape,
    kOutdent, kCut, kUndo, kRedo, kRun, kExplain
};
struct KeyPress {
    Key key = Key::kEnter;
    bool ctrl = false;   // the platform's command modifier
    bool shift = false;
};

// One key event as the host hands it to the pane. Motions move the caret (by word, or to the
// text's ends, with `by_word`), extending the selection with `extend`; Indent and Outdent are Tab
// and Shift+Tab; Run and Explain are the shortcuts of the two buttons.
namespace input {
struct Text { std::string text; };
struct Enter {};
struct Escape {};
struct Backspace {};
struct Delete {};
enum class Direction : std::uint8_t { kLeft, kRight, kUp, kDown, kHome, kEnd };
struct Motion {
    Direction direction = Direction::kLeft;
    bool extend = false;
    bool by_word = false;
};
struct Indent {};
struct Outdent {};
struct SelectAll {};
struct Copy {};
struct Cut {};
struct Redo {};
struct Undo {};
struct Run {};
struct Explain {};
}  // namespace input
using SqlPaneInput = std::variant<input::Text, input::Enter, input::Escape, input::Backspace, input::Delete,
                                  input::Motion, input::Indent, input::Outdent, input::SelectAll, input::Copy,
                                  input::Cut, input::Redo, input::Undo, input::Run, input::Explain>;

// The key record of a press, as the pane's key events name it; none for a key they lack.
std::optional<SqlPaneInput> input_of(KeyPress press);

// Held with a press: Shift extends the result selection from its anchor, Ctrl adds or takes out a row.
struct PressMods {
    bool shift = false;
    bool ctrl = false;
};

// The controls a press can begin on; a release acts only on the control that was pressed.
enum class Control : std::uint8_t {
    kNone, kRun, kExplain, kNewTab, kTab, kTabClose, kRelation, kDismiss, kConfirm, kCancel,
    kLoadMore, kCopy, kExport, kTable, kEditor, kCloseDock, kFilter, kRelationFilter, kRestoreRow, kDeleteRow, kMore, kEditRow, kDockField,
    kDockToggle, kOpenInDefine, kCatalogue, kDeleteRows
};

// A query tab as the pane holds it: its editor (the source of the tab's text), the relation the
// tab was opened to browse, and the model's id of the tab.
struct QueryTabView {
    std::unique_ptr<text::TextEditor> editor;
    std::optional<sql_workspace::RelationRef> relation;
    TabId id = 0;
    // The editor's text classifies as a write.
    bool is_write() const;
};

// The tab strip's metrics and colours. The metrics come from one of three presets by the look's
// density (a larger index takes the largest); the hover and press tints are light over a dark
// accent (relative luminance below 0.5) and dark over a light one.
struct TabStripStyle {
    // Left and right of a title, the close mark's reserve, the gap after the close mark.
    std::array<float, 4> paddings{};
    float corner_radius = 6.0f;
    Rgba text{}, current_text{}, hover_tint{}, press_tint{};
};
TabStripStyle tab_strip_style(const SqlPaneLook& look, const ui_paint::Theme& theme, const ui_paint::Linear& accent);

constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::kDeleteRows) + 1;

struct TabChip {
    TabId id = 0;
    std::string title;
    std::optional<sql_workspace::RelationRef> link;  // the relation the tab browses
    Rect rect{};
    Rect close{};
};

// What a header of the tab strip carries: the model's tab and the relation it browses. The
// strip's tabs hold components; a query tab's does nothing of its own, since the pane paints
// the query itself.
struct TabHeaderItem {
    TabId id = 0;
    std::optional<sql_workspace::RelationRef> link;
};
struct QueryTabComponent final : tabpane::Component {
    explicit QueryTabComponent(TabHeaderItem header) : item(std::move(header)) {}
    TabHeaderItem item;
};
// The query tabs' headers: a lighter strip that marks the current tab with a sliding underline,
// shows the close mark on the current tab under the pointer, and the "+" and, when tabs do not
// fit, the caret of the hidden ones after the last header.
using TabStrip = tabpane::SecondaryStrip;

// One value of the row dock's record: a row of the dock table, keyed by its column's name.
struct DockField {
    std::string column;
    agentdata::Value value;
};
using DockRows = table::TreeRows<DockField>;
// The dock table's rows over a record's values, in column order: the columns "column" (the
// column's name, which is also the row's key) and "value" (its display text).
std::shared_ptr<DockRows> dock_rows(const agentdata::ImagePairs& values);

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
    // The fonts or the display scale changed: every shaped text is made again (the editors, the
    // tab headers, the tables' cells, the two fields and the pane's own labels).
    void reshape_text();
    const SqlPaneLook& look() const noexcept { return look_; }
    // The host's own "More…" entries, listed after the pane's, in this order.
    void set_host_entries(std::vector<HostEntry> entries) { host_entries_ = std::move(entries); }
    // Mirrors the model; returns at once when its generation has not moved.
    void sync(const sql_workspace::SqlWorkspace& workspace);
    // The model's generation the pane last mirrored (0 before the first sync).
    std::uint64_t synced_generation() const noexcept { return synced_generation_.value_or(0); }
    void layout(Rect rect);
    void build(const ui_paint::Theme& theme, float pixel_scale);
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    // The sink's origin sits at table_rect()'s corner and it clips there.
    void paint_table(ui_paint::PaintSink& sink) const;
    Rect table_rect() const { return table_area_; }
    bool table_shown() const { return raw_ && !plan_shown(); }

    // --- Input (pane coordinates) ----------------------------------------------------------
    void pointer_move(float x, float y);
    // A press acts at once on a tab header (FocusTab), a header's close mark (CloseTab), the "+"
    // (NewTab on the schema picked in the catalogue; nothing without one) and a relation's row
    // (BrowseRelation); every other control waits for the release over it.
    std::optional<SqlPaneAction> pointer_press(float x, float y, std::uint64_t time_ms, PressMods mods = {});
    std::vector<SqlPaneAction> pointer_release(float x, float y);
    std::vector<SqlPaneAction> key(KeyPress press);
    // Whether the last key() acted; an Escape with nothing left to take back is the host's.
    bool key_used() const noexcept { return key_used_; }
    std::vector<SqlPaneAction> text_input(std::string_view text);
    // One key event: whether the pane used it. What it asks of the model waits in take_actions()
    // for the host to apply at once. An Escape with nothing left to take back is not used.
    bool handle_key(const SqlPaneInput& event);
    // The rows' filter strip's share of key handling (text, deletes, caret motions, select all,
    // Tab between its fields); whether the strip took the event.
    bool result_filter_key(const SqlPaneInput& event);
    // `text_input` would put text somewhere: a focused field or the editor, or the rows' filter
    // that typing over them starts.
    bool takes_text() const;
    // One wheel movement of `delta` lines (positive toward the top of the content): three rows a
    // line over the catalogue, the result or the dock table, three editor lines over the editor.
    // Whether the pane took it (the editor takes it even without a tab).
    bool scroll(float x, float y, float delta);
    // The host's context gesture: over a result row it selects the row and opens Copy and Delete.
    void context_click(float x, float y);
    // The open menu and the tooltip, over everything else; pane coordinates.
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    // The pointer left the pane or the section lost it: presses, drags (a header drag puts the
    // headers back in the model's order), hovers and the tooltip go, and the pointer is far away.
    // Whether anything shown changed.
    bool clear_pointer_state();
    const ui_core::Tooltip& tooltip() const { return tooltip_; }
    // The host's caret blink, while the pane holds the keyboard: a hidden caret shows in neither
    // the editor nor the relation filter.
    void set_caret_visible(bool visible);
    // Whether the pane takes keyboard text: the editor while its tab is open, or one of the two
    // filter fields; the result table and no focus do not.
    bool holds_focus() const;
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
    // The SQL of the first tab opened to browse that relation, as its editor holds it.
    std::optional<std::string> text_of_relation_tab(std::string_view schema, std::string_view relation) const;
    // The authored DELETE of these source rows of the shown result, by their keys.
    std::optional<SqlPaneAction> author_delete_rows(std::span<const std::size_t> rows) const;
    bool dirty() const { return dirty_; }
    void clear_dirty() { dirty_ = false; }
    // What the pane asked of the model on its own (the sync's requests after a tab switch, a
    // context click's row), for the host to apply after the frame's build; releases and keys
    // hand these out with their own.
    std::vector<SqlPaneAction> take_actions() { return std::exchange(pending_actions_, {}); }
    // The source row the row dock was last asked to show, and the (tab, row) last asked of the
    // model: the dock is asked again only when that pair changes.
    std::optional<std::size_t> dock_row() const { return dock_row_; }
    std::optional<std::pair<TabId, std::optional<std::size_t>>> last_dock_request() const { return last_dock_request_; }

    // --- What hosts and tests read ---------------------------------------------------------
    PaneFocus focus() const { return focus_; }
    bool caret_visible() const { return caret_visible_; }
    std::optional<TabId> current_tab() const { return current_tab_; }
    std::string editor_text() const;
    const std::vector<TabChip>& tab_chips() const { return chips_; }
    bool dragging_tab() const { return tab_strip_.dragging(); }
    const TabStrip& tab_strip() const { return tab_strip_; }
    // The current tab's close mark takes a press: it shows once the pointer has rested on the tab.
    bool tab_close_live() const { return tab_strip_.strip().close_button_live(); }
    // The catalogue's lines; a line's rect is where its row shows (empty under a closed schema).
    const std::vector<CatalogueLine>& catalogue_lines() const { return catalogue_; }
    const table::Table& catalogue_table() const { return catalogue_table_; }
    Rect control_rect(Control control) const;
    bool control_enabled(Control control) const;
    const std::string& status_text() const { return status_; }
    // The rows' global query as the filter strip holds it (its field over the "#" column).
    std::string result_filter_text() const;
    const table::FilterStrip& result_filter() const { return *strip_; }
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
    // The row dock's values as a table, one row a column of the shown row; its selected row
    // names the field "Edit row…" acts on.
    const table::Table& dock_table() const { return dock_table_; }
    std::optional<std::string> dock_field() const { return dock_table_.state().selected(); }
    Rect dock_rect() const { return dock_area_; }
    // The row dock is shut by the user while the model still holds its row; the toggle reopens it.
    bool dock_closed() const { return dock_closed_; }
    // The host's word on "Open in Define" (why it cannot, say); none: the button's own name.
    void set_define_note(std::optional<std::string> note) { define_note_ = std::move(note); }

private:
    struct Labels;
    // Shapes the fixed labels: the buttons', the tools' and the headings'.
    void relabel();
    // Shapes what this frame's paint will draw that changes with the state (status, counts,
    // prompts, notices, history, version lines, the menu and the tooltip), so that the paint
    // finds every text shaped.
    void shape_shown_texts();
    const ui_paint::TextBuffer& text(std::string_view value, float size, std::uint16_t weight = 400,
                                     bool mono = false);
    text::TextEditor* editor();
    const text::TextEditor* editor() const;
    Control control_at(float x, float y) const;
    // Stores each control's enabled flag from the mirror as it now is; the sync, the frame's
    // build, a press and a new row selection call it, and control_enabled reads what it stored.
    void update_enablement();
    bool enabled_now(Control control) const;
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
    // The rows of the same page are shown anew (another sort or filter): the selected rows no
    // longer shown leave the selection, and the dock's row with them; the table's own selected
    // row comes back when nothing else is selected. Whether the selection changed.
    bool sync_row_selection();
    std::optional<SqlPaneAction> edited();
    // Every filter the strip queued, oldest first: one that differs from the tab's filter becomes
    // it and goes to the model for the current tab; one equal to it is dropped.
    void take_filter_events();
    void rebuild_catalogue_rows();
    // The catalogue table's look, selection and rows' places for this frame.
    void frame_catalogue(const ui_paint::Theme& theme);
    void install_catalogue_cells();
    // The result's rows may be rewritten: read from a table (not a view) whose key the result
    // holds, on a schema where the user's level writes.
    bool result_may_write() const;
    // A press on this control (or, on none, at this point) leaves the keys where they are.
    bool keeps_focus(Control control, float x, float y) const;
    // The page row of the result table's selected id, through the shown rows' index.
    std::optional<std::size_t> marked_source_row() const;
    // The delete of the docked row, or of the rows selected in the result.
    std::optional<SqlPaneAction> author_delete(bool docked_row) const;
    std::optional<SqlPaneAction> authored_delete(std::vector<agentdata::RowKey> keys) const;
    std::optional<SqlPaneAction> author_restore() const;
    std::optional<SqlPaneAction> author_edit() const;
    std::optional<SqlPaneAction> copy_rows() const;
    ui_core::MenuMetrics menu_metrics();
    std::vector<SqlPaneAction> menu_choice(const std::string& id) const;
    std::vector<SqlPaneAction> row_selected();
    // Queues OpenRowDock {current tab, dock_row_} unless that pair was the last one asked.
    void queue_row_dock(std::vector<SqlPaneAction>& into);
    // A change of the current tab from `left`: the selection, the dock's row and the rows'
    // filter go, for the tab left and the tab entered alike.
    void tab_switched(const sql_workspace::SqlWorkspace& workspace, std::optional<TabId> left);

    ui_paint::ButtonView button_view(Control control) const;
    // The hint of the control under the pointer, if it has one.
    void update_tooltip();
    void paint_catalogue(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_versions(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_tabs(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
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
    float catalogue_header() const { return look_.header_height; }
    float dock_header() const { return look_.header_height; }

    void apply_table_look();

    FontSystem& fonts_;
    SqlPaneLook look_;
    bool labels_stale_ = false;  // a new look: the shaped texts are let go of at the next build()
    Rect rect_{};
    float pixel_scale_ = 1.0f;
    std::optional<std::uint64_t> synced_generation_;  // the model's generation at the last sync
    std::optional<sql_workspace::AreaGenerations> synced_areas_;  // and its area counters then

    // Mirror of the model.
    std::optional<TabId> current_tab_;
    // The tab strip's headers as they now stand (strip order, the dragged one where it is drawn),
    // with the current tab's close mark; remade whenever the strip moves.
    std::vector<TabChip> chips_;
    // The model's tabs as the last sync saw them, in the model's order.
    std::vector<TabChip> model_tabs_;
    // Keeps the strip's headers in step with model_tabs_: titles of the same tabs are set in
    // place; otherwise headers of closed tabs go, and when what is left is not the model's
    // first tabs in order every header goes, before the missing ones are appended.
    void sync_tab_strip();
    // Selects the current tab's header unless it already is.
    void select_current_header();
    // The headers' places, labels and close marks from the strip as it now lies.
    void place_tabs();
    // Each tab's editor keeps its caret, selection and undo history for as long as the tab is open.
    std::vector<QueryTabView> tabs_;  // in the model's order
    QueryTabView* tab_view(TabId id);
    std::map<TabId, std::string> sent_texts_;  // the text last reported to the model, per tab
    std::optional<agentdata::Catalog> catalog_;
    std::vector<CatalogueLine> catalogue_;
    std::string catalogue_filter_;  // the filter text the lines were built for
    std::optional<sql_workspace::RelationRef> selected_relation_;
    agentdata::SchemaAccess level_ = agentdata::SchemaAccess::kViewer;
    // The (schema, summary) pairs the schema rows last showed.
    std::vector<std::pair<std::string, std::string>> schema_summaries_;
    Rgba catalogue_dim_{};  // the catalogue painter's dim ink, from the theme of the last paint
    std::vector<std::string> notices_;
    std::optional<sql_workspace::PendingConfirm> pending_;
    sql_workspace::RowDock dock_;
    std::optional<sql_workspace::RelationRef> target_;  // what the current result was read from
    // That relation's kind in the catalogue; a view while either is unknown. Writes need a table.
    agentdata::SqlRelationKind result_kind_ = agentdata::SqlRelationKind::kTable;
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
    std::optional<std::string> advisory_;  // the model's advice on the current tab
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
    // The result table's filter strip: the global query over the "#" column, a condition per column.
    std::unique_ptr<table::FilterStrip> strip_;
    ui_paint::Theme strip_theme_{};  // the frame's theme, for the strip painted with the table
    ui_edit::TextField relation_filter_;
    ui_edit::EditPaint relation_paint_;
    table::TablePalette palette_{};
    Rect catalogue_area_{}, work_area_{}, tab_strip_area_{}, toolbar_{}, editor_area_{}, notice_bar_{};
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
    std::vector<Rect> dock_fields_;  // one a docked value, in column order, where its row shows; empty when scrolled out
    table::Table dock_table_;        // the docked values, a row a column
    std::shared_ptr<DockRows> dock_rows_;
    // The dock table's rows from the model's record; its selection and scroll start afresh.
    void rebuild_dock_table();
    // The dock table's rectangle, look and rows' places for this frame.
    void frame_dock_table(const ui_paint::Theme& theme);
    ui_core::Menu menu_;
    // The strip's style; its close reserve and gap are those of the preset while two tabs or
    // more are open, and zero (no close marks) for a single tab. The strip's own style is made
    // from it and the look.
    TabStripStyle tab_style_{};
    tabpane::SecondaryStripStyle strip_style_{};
    std::vector<TabId> tab_ids_;  // the ids of the strip's headers, in strip order
    TabStrip tab_strip_{strip_style_};  // the query tabs' headers
    void restyle_tabs(const ui_paint::Theme& theme);
    // The tab the strip's header at `index` stands for.
    QueryTabComponent& header_tab(std::size_t index) const {
        return static_cast<QueryTabComponent&>(tab_strip_.component(index));
    }
    // The caret's list: the headers that did not fit, as menu entries that focus their tab.
    void open_hidden_tabs();
    Rect open_in_define_{}, dock_toggle_{};
    // Where the pressed header stood in the strip when the press began: a drag that ends
    // elsewhere moves the tab there.
    std::size_t tab_press_index_ = 0;
    bool dock_closed_ = false;
    std::optional<std::string> define_note_;
    Rect run_{}, more_{}, explain_{}, new_tab_{}, dismiss_{}, confirm_{}, cancel_{}, load_more_{}, copy_{}, export_{};
    Rect delete_rows_{};  // the result tool that deletes the selected rows
    std::vector<std::size_t> selected_rows_;  // source rows of the result page
    std::optional<std::size_t> dock_row_;
    std::optional<std::pair<TabId, std::optional<std::size_t>>> last_dock_request_;
    // Counts the pages the result table has shown; dock_row_result_ is the count the dock's row
    // was taken at, so that a row of rows since replaced is never asked for.
    std::uint64_t result_generation_ = 0;
    std::uint64_t dock_row_result_ = 0;
    std::optional<std::size_t> selection_anchor_;  // where a Shift range starts
    PressMods press_mods_{};
    Rgba multi_select_wash_{};  // from the frame's theme
    std::vector<sql_workspace::Retired> retired_;

    // Input.
    PaneFocus focus_ = PaneFocus::kNone;
    Control pressed_ = Control::kNone;
    std::array<bool, kControlCount> enabled_ = [] {
        std::array<bool, kControlCount> all{};
        all.fill(true);  // until the first update
        return all;
    }();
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
// The status line's form of a failed run's message: its first line, one trailing carriage
// return removed, nothing else trimmed.
std::string error_status_line(std::string_view message);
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
// How the pane's icon buttons look: the tint's corner radius (at most 0.3 of the button's
// height), the ink of a lit button and the icon's ink at rest (on a dark ground).
struct PaneIconStyle {
    float button_radius = 6.0f;
    Rgba accent_ink{};
    Rgba icon_ink{};
};
PaneIconStyle pane_icon_style(const ui_paint::Theme& theme);
// One icon button over `accent` (the pane's ground): a tint for a toggled (`active`) or hovered
// button, light over a dark ground and dark over a light one; a pressed button keeps the toggled
// tint only while the pointer is over it. The icon fills the button less a fifth of its width at
// each side, in the accent ink when lit; a disabled button draws no tint and its icon at 0.4.
void paint_pane_icon_button(ui_paint::PaintSink& sink, const ui_paint::ButtonView& button, std::string_view icon,
                            const PaneIconStyle& style, const ui_paint::Linear& accent);
// Contrast picks of the pane's paint: the theme's `line` where it stands out from `over` by a
// ratio of at least 1.15, else `line_strong`; the catalogue column's secondary ink, `muted_ink`
// where it reads on `column_fill` at a ratio of at least 4.5, else `strong_ink`.
float ink_luminance(std::uint32_t word);  // of a colour word, its bytes decoded from sRGB exactly
float contrast_ratio(float luminance_a, float luminance_b);
ui_paint::Linear divider_ink(const ui_paint::Theme& theme, const ui_paint::Linear& over);
std::uint32_t secondary_ink(const ui_paint::Theme& theme);
// "Delete row" for at most one selected row, else "Delete {} rows".
std::string delete_rows_label(std::size_t selected);

}  // namespace velmar::sql_pane
