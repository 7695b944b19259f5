// Pointer and key input: presses arm a control, releases act on it, keys edit the current tab.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "agentdata/agentdata/row_texts.hpp"
#include "agentdata/agentdata/sql_edit.hpp"
#include "agentdata/sql_pane/pane.hpp"
#include "base/utf8.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::sql_pane {
namespace {

// The filter strip's clock: how long ago a field was typed into decides where the next key goes.
std::uint64_t strip_clock_ms() {
    using namespace std::chrono;
    // The steady clock does not jump when the wall clock is set, but its epoch is arbitrary:
    // compare these values with each other, not with a time of day.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The result toolbar's ids, as result_command and the menus name its tools.
std::string_view tool_id(Control control) {
    // The strings must match both the table in result_command and the ids menu_choice tests for. A
    // control that is no result tool gives an empty id, for which result_command finds no entry
    // and returns nothing.
    switch (control) {
    case Control::kLoadMore: return "load-more";
    case Control::kDeleteRows: return "delete-rows";
    case Control::kCopy: return "copy";
    case Control::kExport: return "export";
    default: return {};
    }
}


// All four edges count as inside, so two rects that share an edge both contain it and the one
// tested first wins. A rect without width or height contains no point, which is how a hidden
// control, given as Rect{}, drops out of hit testing.
bool inside(const Rect& rect, float x, float y) {
    return rect.width > 0.0f && rect.height > 0.0f && x >= rect.x && x <= rect.x + rect.width && y >= rect.y &&
           y <= rect.y + rect.height;
}

// The break goes before each line but the first, so nothing trails: {"a", "b"} gives "a\nb", one
// line gives itself, and no lines give an empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line) text += '\n';
        text += lines[line];
    }
    return text;
}

}  // namespace

// Answers in the pane's own coordinates, the same ones control_at receives. An empty Rect means
// the control is not on screen now, and control_at depends on that to skip it.
Rect SqlPane::control_rect(Control control) const {
    switch (control) {
    case Control::kRun: return run_;
    case Control::kExplain: return explain_;
    case Control::kNewTab: return new_tab_;
    case Control::kDismiss: return dismiss_;
    case Control::kConfirm: return confirm_;
    case Control::kCancel: return cancel_;
    case Control::kLoadMore: return load_more_;
    case Control::kCopy: return copy_;
    case Control::kDeleteRows: return delete_rows_;
    case Control::kExport: return export_;
    case Control::kCloseDock: return close_dock_;
    case Control::kFilter: {
        // The strip's field the keys go to (the global query's by default), while the strip is open.
        if (!strip_->is_open() || strip_->fields().empty() || !table_shown()) return Rect{};
        // The focus index may lie past the fields there are now, so it is clamped: focus 3 with
        // two fields gives index 1. The check for no fields above has to come first, since size()
        // - 1 would wrap around on an empty list.
        const std::size_t at = std::min(strip_->focus().value_or(0), strip_->fields().size() - 1);
        const Rect field = strip_->fields()[at].field->rect;
        // The strip keeps its rects relative to the table area, so they are moved by that area's
        // corner to become pane coordinates.
        return {table_area_.x + field.x, table_area_.y + field.y, field.width, field.height};
    }
    case Control::kRelationFilter: return relation_filter_.rect;
    case Control::kRestoreRow: return restore_row_;
    case Control::kDeleteRow: return delete_row_;
    case Control::kMore: return more_;
    case Control::kEditRow: return edit_row_;
    case Control::kDockToggle: return dock_toggle_;
    case Control::kOpenInDefine: return open_in_define_;
    case Control::kTable: return table_shown() ? table_area_ : Rect{};
    case Control::kEditor: return editor() ? editor_area_ : Rect{};
    // These have several instances or a table of their own, so one rect per Control can't describe
    // them. control_at finds them through chips_, catalogue_ and dock_table_ instead.
    case Control::kNone:
    case Control::kTab:
    case Control::kTabClose:
    case Control::kDockField:
    case Control::kRelation: return {};
    }
    // Reached by a value without a case above, such as kCatalogue, whose area control_at tests
    // directly on its table.
    return {};
}

// Reads a stored flag and works nothing out. The answer is as old as the last update_enablement,
// so code that changes the selection, or another input of enabled_now, has to refresh the flags
// before they are read.
bool SqlPane::control_enabled(Control control) const {
    return enabled_[static_cast<std::size_t>(control)];
}

// The array is indexed by the numeric value of Control, so a new enumerator needs a slot in
// enabled_ before control_enabled may be asked about it.
void SqlPane::update_enablement() {
    for (std::size_t control = 0; control < enabled_.size(); ++control)
        enabled_[control] = enabled_now(static_cast<Control>(control));
}

bool SqlPane::enabled_now(Control control) const {
    // Run, Explain and the menu tools act on a tab, and their actions carry its id.
    const bool tab = current_tab_.has_value();
    switch (control) {
    case Control::kRun:
        // A write needs a level that may write and no other write of this tab on its way.
        return tab && (kind_ == agentdata::StatementKind::kRead ||
                       (kind_ == agentdata::StatementKind::kWrite && level_ != agentdata::SchemaAccess::kViewer &&
                        !write_running_));
    case Control::kExplain: return tab && kind_ != agentdata::StatementKind::kEmpty;
    // The page must say that more rows exist, and no request may be under way, so a second click
    // can't ask for the same rows again.
    case Control::kLoadMore: return raw_ && raw_->page.more && !busy_ && !preparing_;
    case Control::kCopy: return !selected_rows_.empty();
    // Delete, restore and edit are enabled by building their action and throwing it away. The
    // button therefore follows exactly the conditions its release will meet; the price is that the
    // keys of the selected rows are collected at each refresh.
    case Control::kDeleteRows: return author_delete(false).has_value();
    case Control::kExport: return raw_ && !raw_->page.rows.empty();
    case Control::kDeleteRow: return author_delete(true).has_value();
    case Control::kRestoreRow: return author_restore().has_value();
    case Control::kEditRow: return author_edit().has_value();
    // Without a row the toggle could only open an empty dock; it may still take a closed one back.
    case Control::kDockToggle: return dock_.is_open() || dock_closed_;
    // Controls without a rule of their own count as enabled. Those that need something more, such
    // as Confirm with its pending_, check it again on release.
    default: return true;
    }
}

// The first match wins, so the order is the stacking order: buttons and fields first, then the
// tables, tabs and catalogue lines, and the large table and editor areas last. kFilter must come
// before kTable because the strip lies within the table's area.
Control SqlPane::control_at(float x, float y) const {
    for (const Control control : {Control::kRun, Control::kExplain, Control::kNewTab, Control::kDismiss, Control::kConfirm,
                                  Control::kCancel, Control::kLoadMore, Control::kCopy, Control::kDeleteRows, Control::kExport,
                                  Control::kCloseDock, Control::kFilter, Control::kRelationFilter, Control::kRestoreRow,
                                  Control::kDeleteRow, Control::kMore, Control::kEditRow, Control::kDockToggle,
                                  Control::kOpenInDefine})
        if (inside(control_rect(control), x, y)) return control;
    // Without a schema the dock has no fields to pick, and the point falls through to the tests
    // below.
    if (inside(dock_table_.rect, x, y) && dock_.schema) return Control::kDockField;
    for (const TabChip& chip : chips_) {
        // The close mark is tested before the chip's own rect: where the two overlap, the other
        // order would report the tab and the mark could not be hit.
        if (inside(chip.close, x, y)) return Control::kTabClose;
        if (inside(chip.rect, x, y)) return Control::kTab;
    }
    // A line without a relation, such as a schema's, is passed over here and ends up as kCatalogue
    // below, so a press on it reaches the catalogue table without browsing anything.
    for (const CatalogueLine& line : catalogue_)
        if (line.relation && inside(line.rect, x, y)) return Control::kRelation;
    if (inside(catalogue_table_.rect, x, y)) return Control::kCatalogue;
    if (inside(control_rect(Control::kTable), x, y)) return Control::kTable;
    if (inside(control_rect(Control::kEditor), x, y)) return Control::kEditor;
    return Control::kNone;
}

// The width follows the widest label: a widest label of 100 gives 100 + (menu_icon + 2) + space_m
// + space_l. Hover, press and release all measure the menu through here, so they agree on where
// its items lie.
ui_core::MenuMetrics SqlPane::menu_metrics() {
    float widest = 0.0f;
    const SqlPaneLook& l = look_;
    for (const ui_core::MenuItem& item : menu_.items) widest = std::max(widest, text(item.label, l.small_size).first_line_width());
    return {l.header_height, l.space_m, l.space_s, widest + (l.menu_icon + 2.0f) + l.space_m + l.space_l};
}

// Turns a menu item's id into actions, with an empty list when the id is unknown or its condition
// no longer holds. Ids made by the pane from the host's entries carry a prefix that is cut off
// again: "host:abc" becomes HostMenuEntry "abc".
std::vector<SqlPaneAction> SqlPane::menu_choice(const std::string& id) const {
    std::vector<SqlPaneAction> actions;
    if (id == "refresh") actions.push_back(action::RefreshCatalogue{});
    else if (id == "export" || id == "copy" || id == "delete-rows") {
        // The menu may have been open for a while, so the tool goes through result_command, which
        // checks the current tab and the enablement flag again rather than relying on the state at
        // opening.
        if (auto tool = result_command(id)) actions.push_back(std::move(*tool));
    }
    else if (id == "share" && selected_relation_) actions.push_back(action::ShareSchema{selected_relation_->schema});
    else if (id == "drop" && selected_relation_) actions.push_back(action::DropSchema{selected_relation_->schema});
    else if (id.size() >= 5 && id.starts_with("host:")) actions.push_back(action::HostMenuEntry{id.substr(5)});
    else if (id.starts_with("tab:")) {
        // A hidden tab picked from the caret's list.
        TabId tab = 0;
        // Skips the four characters of "tab:".
        const char* digits = id.data() + 4;
        // The whole rest must be one number. "tab:12" focuses tab 12, while "tab:12x" stops before
        // the end, "tab:" has no digits and a number too large for TabId is out of range; these
        // three give no action.
        if (const auto [end, error] = std::from_chars(digits, id.data() + id.size(), tab); error == std::errc{} && end == id.data() + id.size())
            actions.push_back(action::FocusTab{tab});
    }
    return actions;
}

// This method returns nothing, so an action it causes waits in pending_actions_ until a later
// call, such as pointer_release, hands the queue out. Outside the shown table it just closes the
// open menu and the tooltip.
void SqlPane::context_click(float x, float y) {
    dirty_ = true;
    pointer_ = {x, y};
    menu_.open = false;
    tooltip_.clear();
    if (!table_shown() || !inside(table_area_, x, y)) return;
    // Select the row under the point the way a click does, unless it is already among the
    // selected rows, then offer what acts on the selection.
    bool keep = false;
    if (const auto row = table_.body_row_at(x - table_area_.x, y - table_area_.y); row && raw_) {
        // The table counts rows as shown, while selected_rows_ holds indices into the unfiltered
        // page, so the row has to be translated before it is looked up.
        const std::size_t shown = static_cast<std::size_t>(*row);
        const std::size_t count = view_ ? view_->order.size() : raw_->page.rows.size();
        // The bound is checked before source_at, which would otherwise answer an index past the
        // end with that same index and could match a selected row by accident.
        keep = shown < count && std::ranges::find(selected_rows_, source_at(shown)) != selected_rows_.end();
    }
    if (!keep) {
        // Modifiers left from an earlier press would turn this pick into a toggle or a range in
        // take_table_selection.
        press_mods_ = {};
        // A press and release in one go move the table's own selection, which row_selected then
        // reads. The event that release returns is dropped, so a context click on a header sends
        // no sort.
        table_.press(x - table_area_.x, y - table_area_.y, 0, false);
        table_.release();
        std::vector<SqlPaneAction> dock = row_selected();
        for (SqlPaneAction& open : dock) pending_actions_.push_back(std::move(open));
    }
    const bool any = !selected_rows_.empty();
    // Asked after the selection has settled. The flags and the label are fixed when the menu
    // opens, so working them out earlier would describe the rows selected before the click.
    const bool may_delete = author_delete(false).has_value();
    const std::string remove = delete_rows_label(selected_rows_.size());
    menu_.open_at({{"copy", "Copy", "", any}, {"delete-rows", remove, "trash", may_delete}}, {x, y});
}

// Carries a change of the table's selection over to the dock. The list is empty when the selection
// stayed the same, there is no current tab, or the same row was already asked for.
std::vector<SqlPaneAction> SqlPane::row_selected() {
    std::vector<SqlPaneAction> actions;
    // take_table_selection stands first because it must run for its effect: selected_rows_ is
    // brought up to date even when there is no current tab.
    if (take_table_selection() && current_tab_) {
        // The dock shows the row just picked, or the newest one left in the selection.
        dock_row_ = selected_rows_.empty() ? std::nullopt : std::optional(dock_source());
        // A row index means something within one result alone, so the generation it was taken from
        // is stored beside it.
        dock_row_result_ = result_generation_;
        queue_row_dock(actions);
    }
    return actions;
}

// Asks for the dock's row once per change. With tab 3 and row 5 already asked, a second call adds
// nothing; tab 3 without a row is a different pair and is sent, which is how the dock hears that
// the selection is empty.
void SqlPane::queue_row_dock(std::vector<SqlPaneAction>& into) {
    if (!current_tab_) return;
    const std::pair<TabId, std::optional<std::size_t>> asked{*current_tab_, dock_row_};
    if (last_dock_request_ == asked) return;
    last_dock_request_ = asked;
    into.push_back(action::OpenRowDock{asked.first, asked.second});
}

// Needs a selection with at least one row, since back() on an empty vector is undefined;
// row_selected checks this first. With rows 4 and 7 selected, a Ctrl click on 7 removes it but
// leaves it as the anchor, so the anchor is not found and row 4 is docked.
std::size_t SqlPane::dock_source() const {
    if (selection_anchor_ && std::ranges::find(selected_rows_, *selection_anchor_) != selected_rows_.end())
        return *selection_anchor_;
    return selected_rows_.back();
}

// The pointer goes to one owner at a time: an open menu, then a dragged divider, then a dragged
// tab header. Hover is worked out when none of them has claimed the move, so nothing lights up
// beneath a menu or during a drag.
void SqlPane::pointer_move(float x, float y) {
    pointer_ = {x, y};
    if (menu_.open) {
        if (menu_.hover({x, y}, menu_metrics(), rect_)) dirty_ = true;
        return;
    }
    for (ui_splits::Split* split : {&catalogue_split_, &editor_split_, &dock_split_}) {
        if (!split->drag) continue;
        split->drag_to({x, y});
        // The divider's move changes the areas on both sides, so everything is laid out again
        // within the same outer rect before the next hit test or paint.
        layout(rect_);
        dirty_ = true;
        return;
    }
    // A pressed header follows the pointer once it has moved a few pixels, trading places live.
    if (pressed_ == Control::kTab && tab_strip_.holds_press()) {
        tab_strip_.drag_to({x, y});
        // Until the strip counts the press as a drag, the move goes on to the ordinary hover code
        // below.
        if (tab_strip_.dragging()) {
            place_tabs();
            dirty_ = true;
            return;
        }
    }
    Control hovered = control_at(x, y);
    // For tabs and relations, hovered_index_ tells which one is under the pointer. For any other
    // control it stays 0, so it can't cause a repaint by itself.
    std::size_t index = 0;
    if (hovered == Control::kTab || hovered == Control::kTabClose) {
        for (; index < chips_.size(); ++index)
            if (inside(chips_[index].rect, x, y)) break;
    } else if (hovered == Control::kRelation) {
        for (; index < catalogue_.size(); ++index)
            if (inside(catalogue_[index].rect, x, y)) break;
    }
    // The dock table has a pointer while a field is hovered and none otherwise, so its row mark
    // goes out when the pointer leaves.
    dock_table_.pointer = hovered == Control::kDockField ? std::optional(ui_paint::Point{x, y}) : std::nullopt;
    if (dock_table_.pointer_move(x, y)) dirty_ = true;
    // The index is compared as well: going from one tab to its neighbour leaves the control at
    // kTab, yet the mark has to move.
    if (hovered != hovered_ || index != hovered_index_) dirty_ = true;
    hovered_ = hovered;
    hovered_index_ = index;
    // Has to follow the two assignments above, as it reads hovered_.
    update_tooltip();
    if (raw_) {
        const Rect area = table_area_;
        // The result table works in coordinates relative to its area, while the catalogue and dock
        // tables below and above take pane coordinates.
        if (table_.pointer_move(x - area.x, y - area.y)) dirty_ = true;
        // Over the open strip the hovered field is the one typing goes to; a held press drags its selection.
        const bool over = inside(area, x, y);
        // Outside the table area the strip is given a point far away, so that it stops marking a
        // field but still hears of each move.
        if (strip_->pointer_move(over ? x - area.x : -10000.0f, over ? y - area.y : -10000.0f, strip_clock_ms())) dirty_ = true;
    }
    catalogue_table_.pointer = inside(catalogue_table_.rect, x, y) ? std::optional(ui_paint::Point{x, y}) : std::nullopt;
    if (catalogue_table_.pointer_move(x, y)) dirty_ = true;
    // Tests what was pressed, not what is hovered, so a text selection goes on growing when the
    // pointer is dragged out of the editor.
    if (pressed_ == Control::kEditor) {
        if (text::TextEditor* edit = editor()) {
            edit->drag_to(x - editor_area_.x, y - editor_area_.y, fonts_);
            dirty_ = true;
        }
    }
}

// Controls without a hint leave it empty, which also takes down a hint still showing from the
// control hovered before.
void SqlPane::update_tooltip() {
    std::string_view hint;
    switch (hovered_) {
        case Control::kMore: hint = "More…"; break;
        case Control::kDockToggle: hint = "Row dock"; break;
        case Control::kOpenInDefine: hint = define_note_ ? std::string_view(*define_note_) : "Open in Define"; break;
        case Control::kConfirm: hint = "Confirm the write"; break;
        case Control::kCancel: hint = "Cancel"; break;
        case Control::kCloseDock: hint = "Close the row dock"; break;
        case Control::kDismiss: hint = "Dismiss"; break;
        case Control::kNewTab: hint = "New query tab"; break;
        case Control::kTabClose:
            // With a single tab no hint for closing is shown.
            if (chips_.size() > 1) hint = "Close tab";
            break;
        default: break;
    }
    if (hint.empty()) {
        // clear() tells whether there was something to take down, so moving over plain areas
        // causes no repaint.
        if (tooltip_.clear()) dirty_ = true;
        return;
    }
    tooltip_.set(hint, control_rect(hovered_));
}

// Ends a press without carrying out what it armed: it queues no actions, and the events of the
// released tables are dropped. The result tells whether something that showed the pointer has
// changed.
bool SqlPane::clear_pointer_state() {
    // Presses end: the menu's (an open menu stays open), the controls', a header drag, the
    // dividers' and the tables'.
    menu_pressed_ = false;
    // Taken out and cleared at once, so a release that still arrives finds kNone and triggers no
    // button.
    const Control pressed = std::exchange(pressed_, Control::kNone);
    if (tab_strip_.holds_press()) {
        // A drag the pointer took away ends where it began: the headers go back to the model's order.
        const bool moved = tab_strip_.dragging();
        tab_strip_.release();
        if (moved) {
            // tab_ids_ is first set to the order the strip shows after the drag, and then
            // sync_tab_strip runs on a list that matches the headers really there.
            tab_ids_.clear();
            for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index) tab_ids_.push_back(header_tab(index).item.id);
            sync_tab_strip();
        }
        select_current_header();
        place_tabs();
        dirty_ = true;
    }
    // At most one divider should be held, but clearing all three needs no knowledge of which.
    for (ui_splits::Split* split : {&catalogue_split_, &editor_split_, &dock_split_}) split->drag.reset();
    if (pressed == Control::kTable) (void)table_.release();
    if (pressed == Control::kRelation || pressed == Control::kCatalogue) (void)catalogue_table_.release();
    if (pressed == Control::kDockField) (void)dock_table_.release();
    // What showed the pointer: the tables' hovered rows, a hovered control or header, the menu's item.
    bool changed = hovered_ != Control::kNone;
    hovered_ = Control::kNone;
    for (table::Table* grid : {&catalogue_table_, &dock_table_}) {
        if (!grid->pointer) continue;
        grid->pointer.reset();
        changed = true;
    }
    // The `|=` here and below evaluates its right side each time. With `||`, a first change would
    // keep the table or the strip from hearing that the pointer has left.
    changed |= table_.pointer_move(-10000.0, -10000.0);
    strip_->end_press();
    changed |= strip_->pointer_move(-10000.0f, -10000.0f, strip_clock_ms());
    if (menu_.open && menu_.hovered) {
        menu_.hovered.reset();
        changed = true;
    }
    // The resting point is moved far outside too. takes_text and text_input look at it, and an old
    // point over the rows would let typed text open their filter.
    pointer_ = {-10000.0f, -10000.0f};
    changed |= tooltip_.clear();
    // dirty_ may already be set, by the tab strip's branch above for one, and must not be cleared
    // by a call that changed no hover.
    dirty_ = dirty_ || changed;
    return changed;
}

// True means that a press leaves focus_ where it is, so clicking Run or a tab does not take the
// caret out of the editor. pointer_press asks this after the cases that set a focus of their own.
bool SqlPane::keeps_focus(Control control, float x, float y) const {
    switch (control) {
    // Buttons, result tools, the tab strip, the catalogue rows and the dock's table act without
    // taking the keys from the editor or the rows.
    case Control::kRun:
    case Control::kExplain:
    case Control::kOpenInDefine:
    case Control::kDockToggle:
    case Control::kMore:
    case Control::kNewTab:
    case Control::kTab:
    case Control::kTabClose:
    case Control::kRelation:
    case Control::kCatalogue:
    case Control::kDismiss:
    case Control::kConfirm:
    case Control::kCancel:
    case Control::kLoadMore:
    case Control::kCopy:
    case Control::kDeleteRows:
    case Control::kExport:
    case Control::kCloseDock:
    case Control::kEditRow:
    case Control::kRestoreRow:
    case Control::kDeleteRow:
    case Control::kDockField: return true;
    // No control lies under the point, so its place decides: empty space in the two strips keeps
    // the focus, and empty space elsewhere drops it.
    case Control::kNone:
        // The notice strip and the tab strip keep it wherever they are pressed.
        return inside(notice_bar_, x, y) || inside(tab_strip_area_, x, y);
    // These are the places that can take the keys themselves.
    case Control::kTable:
    case Control::kEditor:
    case Control::kFilter:
    case Control::kRelationFilter: return false;
    }
    return false;
}

// True while there is a text field whose caret the host should blink. The editor counts when the
// current tab is really among the views, since a tab id can be set with no view to type into.
bool SqlPane::holds_focus() const {
    switch (focus_) {
    case PaneFocus::kEditor: return current_tab_ && std::ranges::any_of(tabs_, [&](const QueryTabView& view) { return view.id == *current_tab_; });
    case PaneFocus::kRelationFilter: return true;
    // The strip draws its own caret: the host's blink has nothing to drive there.
    case PaneFocus::kResultFilter:
    case PaneFocus::kNone:
    case PaneFocus::kResultTable: return false;
    }
    return false;
}

// Returns early on the same value so that a blink timer repeating a state causes no repaint.
void SqlPane::set_caret_visible(bool visible) {
    if (visible == caret_visible_) return;
    caret_visible_ = visible;
    dirty_ = true;
}

// Claims are settled in a fixed order: open menu, dividers, then controls. Selecting, moving the
// focus and the tab and relation actions happen here, while buttons are just armed in pressed_ and
// act in pointer_release if the pointer is still on them.
std::optional<SqlPaneAction> SqlPane::pointer_press(float x, float y, std::uint64_t time_ms, PressMods mods) {
    dirty_ = true;
    // Kept until the release, because take_table_selection reads Ctrl and Shift there.
    press_mods_ = mods;
    tooltip_.clear();
    // Done before the hit, so pointer_release tests flags that are no older than this press.
    update_enablement();
    // While the menu is open a press belongs to it; one outside closes it and does nothing else.
    if (menu_.open) {
        menu_.press({x, y}, menu_metrics(), rect_);
        pressed_ = Control::kNone;
        // Remembered apart from menu_.open: when the press has just closed the menu, the release
        // still belongs to it and must not reach the controls below.
        menu_pressed_ = true;
        return std::nullopt;
    }
    // The dividers' grab bands come first: they overlap the edges of what they divide.
    for (ui_splits::Split* split : {&catalogue_split_, &editor_split_, &dock_split_}) {
        if (split == &dock_split_ && !dock_shown()) continue;  // a closed dock's divider takes no pointer
        if (split->press({x, y})) {
            // With no control armed, the release that ends the drag can't trigger a button which
            // lies under the divider's band.
            pressed_ = Control::kNone;
            return std::nullopt;
        }
    }
    pointer_ = {x, y};
    pressed_ = control_at(x, y);
    pressed_index_ = 0;
    // Drops a press the strip may still hold, for instance when its release did not arrive, before
    // the new one is handed to it.
    tab_strip_.release();
    // The strip decides what a press on it hit: the current tab's close mark while it shows, the
    // caret of hidden tabs, the "+", or a header, whose press selects it and arms its drag.
    std::optional<TabId> closing;
    bool caret = false;
    // The caret for hidden tabs is no Control and shows up as kNone, so the strip's whole area is
    // passed on for it to decide.
    const bool on_strip = pressed_ == Control::kTab || pressed_ == Control::kTabClose || pressed_ == Control::kNewTab ||
                          (pressed_ == Control::kNone && inside(tab_strip_area_, x, y));
    if (on_strip) {
        // Read before the press, because a press on the close mark takes the current header out of
        // the strip and its id could not be looked up afterwards.
        const std::optional<std::size_t> before = tab_strip_.selected_index();
        const std::optional<TabId> selected = before ? std::optional(header_tab(*before).item.id) : std::nullopt;
        const tabpane::StripHit hit = tab_strip_.press({x, y}, strip_style_, fonts_);
        // From here the strip's own answer replaces that of control_at. A caret or an empty spot
        // leaves kNone, so nothing is armed for the release.
        pressed_ = Control::kNone;
        switch (hit.kind) {
        case tabpane::StripHit::Kind::kTab:
            pressed_ = Control::kTab;
            // tab_press_index_ keeps the place where a drag would start. pointer_release compares
            // it with the drop place to see whether the tab has moved.
            pressed_index_ = tab_press_index_ = hit.index;
            break;
        case tabpane::StripHit::Kind::kClose:
            pressed_ = Control::kTabClose;
            closing = selected;
            break;
        case tabpane::StripHit::Kind::kPlus: pressed_ = Control::kNewTab; break;
        case tabpane::StripHit::Kind::kCaret: caret = true; break;
        case tabpane::StripHit::Kind::kNothing: break;
        }
    } else if (pressed_ == Control::kRelation) {
        // Makes the same two tests as control_at and so stops on the line that was hit, one with a
        // relation. The BrowseRelation branch further down counts on this when it dereferences
        // line.relation.
        for (; pressed_index_ < catalogue_.size(); ++pressed_index_)
            if (catalogue_[pressed_index_].relation && inside(catalogue_[pressed_index_].rect, x, y)) break;
    } else if (pressed_ == Control::kDockField) {
        (void)dock_table_.press(x, y, time_ms, false);  // the row under the press becomes the selected field
    }
    // A schema's row opens or closes on the press, as the table's carets do.
    if (pressed_ == Control::kRelation || pressed_ == Control::kCatalogue) (void)catalogue_table_.press(x, y, time_ms, false);
    // Compared further down, so that the caret is made visible when the focus has moved and is
    // left to its blink when it has not.
    const PaneFocus focus_before = focus_;
    if (pressed_ == Control::kEditor) {
        focus_ = PaneFocus::kEditor;
        // The editor takes points relative to its own corner. A press may land here with no editor
        // for the tab, and then the focus alone changes.
        if (text::TextEditor* edit = editor()) edit->click(x - editor_area_.x, y - editor_area_.y, false, fonts_);
    } else if (pressed_ == Control::kRelationFilter) {
        focus_ = PaneFocus::kRelationFilter;
        relation_filter_.click_at_x(x - relation_filter_.rect.x, fonts_);
    } else if ((pressed_ == Control::kFilter || pressed_ == Control::kTable) && strip_->press(x - table_area_.x, y - table_area_.y)) {
        // A press on the open strip's row puts the caret in its field: the rows below get none.
        pressed_ = Control::kFilter;
        focus_ = PaneFocus::kResultFilter;
        caret_visible_ = true;
    } else if (pressed_ == Control::kTable) {
        (void)strip_->blur();
        focus_ = PaneFocus::kResultTable;
        // This just starts the press. The selection, the sort and the dock follow in
        // pointer_release, once table_.release() has run.
        table_.press(x - table_area_.x, y - table_area_.y, time_ms, false);
    } else if (!keeps_focus(pressed_, x, y)) {
        focus_ = PaneFocus::kNone;
    }
    if (focus_ != focus_before) caret_visible_ = true;  // the caret shows at once where the focus lands
    if (focus_ != PaneFocus::kResultFilter) (void)strip_->blur();  // the strip's caret goes with the keys
    // A press on a header focuses its tab, on a close mark closes it, on the "+" opens a tab on
    // the schema picked in the catalogue, on a relation's row browses it.
    std::optional<SqlPaneAction> pressed_action;
    if (pressed_ == Control::kTab && pressed_index_ < tab_strip_.tab_count()) {
        // Sent on the press, so the tab comes forward at once; a drag that follows sends the
        // FocusTab again at the drop.
        pressed_action = action::FocusTab{header_tab(pressed_index_).item.id};
        place_tabs();
    } else if (pressed_ == Control::kTabClose) {
        // The strip took the header out with the press; the model hears of it now.
        pressed_ = Control::kNone;
        place_tabs();
        if (closing) {
            // The strip has already lost this header, so its id leaves tab_ids_ as well and the
            // two lists go on describing the same tabs.
            std::erase(tab_ids_, *closing);
            pressed_action = action::CloseTab{*closing};
        }
    } else if (caret) {
        open_hidden_tabs();
    } else if (pressed_ == Control::kNewTab) {
        // Disarmed because the action is returned right here; the release then does nothing more
        // for it.
        pressed_ = Control::kNone;
        // A new tab needs a schema, and it comes from the relation picked in the catalogue.
        // Without one the press has no effect.
        if (selected_relation_) pressed_action = action::NewTab{selected_relation_->schema};
    } else if (pressed_ == Control::kRelation && pressed_index_ < catalogue_.size()) {
        const CatalogueLine& line = catalogue_[pressed_index_];
        std::optional<std::string> text = text_of_relation_tab(line.schema, *line.relation);
        pressed_action = action::BrowseRelation{line.schema, *line.relation, std::move(text)};
    }
    return pressed_action;
}

// Hands out whatever was queued since the last time, followed by the result of the armed control.
// Every path returns this same list, so queued actions are not lost on an early return.
std::vector<SqlPaneAction> SqlPane::pointer_release(float x, float y) {
    dirty_ = true;
    // The exchange leaves the queue empty, so an action goes out once.
    std::vector<SqlPaneAction> actions = std::exchange(pending_actions_, {});
    strip_->end_press();
    if (std::exchange(menu_pressed_, false)) {
        // The press was outside the menu and closed it; the release has nothing left to do.
        if (!menu_.open) return actions;
        // No id means that no item was chosen: the menu stays open and waits for the next press.
        if (auto id = menu_.click({x, y}, menu_metrics(), rect_)) {
            menu_.open = false;
            for (SqlPaneAction& chosen : menu_choice(*id)) actions.push_back(std::move(chosen));
        }
        return actions;
    }
    catalogue_split_.drag.reset();
    editor_split_.drag.reset();
    dock_split_.drag.reset();
    // Cleared before anything is carried out, so that one press can act once at most.
    const Control pressed = std::exchange(pressed_, Control::kNone);
    if (pressed == Control::kRelation || pressed == Control::kCatalogue) (void)catalogue_table_.release();
    if (pressed == Control::kDockField) {
        (void)dock_table_.release();  // its event is dropped: the selection is what the dock reads
        // The press may have selected another field, and whether Edit is possible depends on that
        // field.
        update_enablement();
        return actions;
    }
    if (pressed == Control::kTab && tab_strip_.dragging()) {
        // The drop: the header stays where the drag left it, and the model's tab moves there.
        const std::uint64_t dragged = tab_strip_.strip().drag->id;
        // The dragged id is read before this call, because the release ends the drag that holds
        // it.
        tab_strip_.release();
        // The header is looked up again by id, since the drag may have moved it to another index
        // than the one pressed.
        const std::optional<std::size_t> target = tab_strip_.strip().index_of(dragged);
        if (!target) return actions;
        const TabId moved = header_tab(*target).item.id;
        // The strip's order after the drop becomes the pane's record of the headers.
        tab_ids_.clear();
        for (std::size_t index = 0; index < tab_strip_.tab_count(); ++index) tab_ids_.push_back(header_tab(index).item.id);
        place_tabs();
        // A header pressed at index 1 and dropped at 3 sends MoveTab with target 3. Brought back
        // to 1 it sends no move, and the drop merely focuses the tab.
        if (*target != tab_press_index_) actions.push_back(action::MoveTab{moved, *target});
        actions.push_back(action::FocusTab{moved});
        return actions;
    }
    tab_strip_.release();
    // A press selects its header at once; a release that does not focus the tab gives the mark back.
    select_current_header();
    if (pressed == Control::kTable) {
        // A release need not yield an event, hence the test before its type is looked at.
        const auto event = table_.release();
        if (const auto* header = event ? std::get_if<table::HeaderClicked>(&*event) : nullptr) {
            // Ascending, then descending, then the result's own order again.
            std::optional<sql_workspace::ResultSort> sort;
            // Clicks on one column step through three states: no sort gives ascending, ascending
            // gives descending, and after descending neither branch applies, so sort stays empty.
            // A click on a different column starts again at ascending.
            if (!sort_ || sort_->column != header->column) sort = sql_workspace::ResultSort{header->column, false};
            else if (!sort_->descending) sort = sql_workspace::ResultSort{header->column, true};
            // The view is sent as a whole, so the current filter goes along; leaving it out would
            // lose it when the sort changes. sort_ itself is not changed here.
            if (current_tab_) actions.push_back(action::SetTabView{sort, filter_, *current_tab_});
        }
        // Runs after table_.release() and before the modifiers are cleared below, because it needs
        // both the table's new selection and the Ctrl and Shift of the press.
        for (SqlPaneAction& open : row_selected()) actions.push_back(std::move(open));
        press_mods_ = {};
        if (!selected_rows_.empty()) dock_closed_ = false;  // picking a row shows it
        return actions;
    }
    // These did their work on the press or have nothing to do, so the button logic below is
    // skipped.
    if (pressed == Control::kEditor || pressed == Control::kNone || pressed == Control::kFilter ||
        pressed == Control::kRelationFilter)
        return actions;
    // Sliding off a button before letting go cancels it, and a release over a different control
    // does not trigger that one either.
    const bool same = control_at(x, y) == pressed;
    if (!same || !control_enabled(pressed)) return actions;
    // The 0 is a mere filler: the two cases that use tab check current_tab_ first.
    const TabId tab = current_tab_.value_or(0);
    switch (pressed) {
    case Control::kRun:
        if (current_tab_) actions.push_back(action::Run{editor_text(), tab});
        break;
    case Control::kExplain:
        if (current_tab_) actions.push_back(action::Explain{editor_text(), tab});
        break;
    case Control::kMore: {
        // Sharing and dropping act on the selected relation's schema, for its Owners only.
        const bool owner = selected_relation_ && catalog_ &&
                           catalog_->may_write(selected_relation_->schema) == agentdata::SchemaAccess::kOwner;
        // With no relation selected, owner is false too, so both entries show the "Owners only"
        // label and are disabled.
        const bool chosen = selected_relation_.has_value();
        std::vector<ui_core::MenuItem> items{
            {"refresh", "Refresh catalogue", "arrow-clockwise", true},
            {"export", "Export CSV", "arrow-square-out", raw_ != nullptr},
            {"share", owner ? "Share…" : "Share… (Owners only)", "user", chosen && owner},
            {"drop", owner ? "Drop schema…" : "Drop schema… (Owners only)", "trash", chosen && owner}};
        // The prefix keeps the host's ids apart from the pane's own: a host entry "refresh"
        // becomes "host:refresh" and can't set off the catalogue refresh in menu_choice.
        for (const HostEntry& entry : host_entries_) items.push_back({"host:" + entry.id, entry.label, "", true});
        // Opens at the button's lower left corner.
        menu_.open_at(std::move(items), {more_.x, more_.y + more_.height});
        break;
    }
    case Control::kDockToggle: dock_closed_ = !dock_closed_; break;
    case Control::kOpenInDefine:
        if (selected_relation_) actions.push_back(action::OpenInDefine{selected_relation_->schema});
        break;
    case Control::kCloseDock:
        // Shut, not forgotten: the toggle brings the same row back.
        dock_closed_ = true;
        break;
    case Control::kDeleteRow:
        // The action is built afresh from the state at the release. If its conditions no longer
        // hold, the result is empty and nothing is sent.
        if (auto authored = author_delete(true)) actions.push_back(std::move(*authored));
        break;
    case Control::kEditRow:
        if (auto authored = author_edit()) actions.push_back(std::move(*authored));
        break;
    case Control::kRestoreRow:
        if (auto authored = author_restore()) actions.push_back(std::move(*authored));
        break;
    case Control::kDismiss:
        // Dismisses the last notice of the list: with three notices, index 2. The check for an
        // empty list keeps the subtraction from wrapping.
        if (!notices_.empty()) actions.push_back(action::DismissNotice{notices_.size() - 1});
        break;
    case Control::kConfirm:
        // The tab is taken from the pending write, not from the current tab, so the answer goes to
        // the tab that asked.
        if (pending_) actions.push_back(action::ConfirmWrite{pending_->tab});
        break;
    case Control::kCancel:
        if (pending_) actions.push_back(action::CancelConfirm{pending_->tab});
        break;
    case Control::kLoadMore:
    case Control::kCopy:
    case Control::kDeleteRows:
    case Control::kExport:
        // The toolbar and the menus meet in result_command, so a tool behaves the same from
        // either.
        if (auto tool = result_command(tool_id(pressed))) actions.push_back(std::move(*tool));
        break;
    default: break;
    }
    return actions;
}

// Finds where a row of the page stands among the shown rows, or nothing if it is not shown. With a
// view order of {4, 0, 2}, row 2 stands at place 2, row 4 at place 0, and row 1 is hidden. Without
// a view the places are the row indices themselves. The lookup walks the order, so its cost grows
// with the rows shown.
std::optional<std::size_t> SqlPane::shown_index(std::size_t source) const {
    if (!view_) return raw_ && source < raw_->page.rows.size() ? std::optional(source) : std::nullopt;
    const auto found = std::ranges::find(view_->order, static_cast<std::uint32_t>(source));
    if (found == view_->order.end()) return std::nullopt;
    return static_cast<std::size_t>(found - view_->order.begin());
}

// The opposite direction of shown_index. When there is no such row the given index comes back
// unchanged, so callers have to check the range themselves if it matters.
std::size_t SqlPane::source_at(std::size_t shown) const {
    const std::optional<std::size_t> source = view_ ? view_->source_row(shown) : raw_ ? raw_->source_row(shown) : std::nullopt;
    return source.value_or(shown);
}

// Translates the row the table itself has marked, which it knows by id, to an index into the page.
// The result is empty when nothing is marked or no result is there.
std::optional<std::size_t> SqlPane::marked_source_row() const {
    const auto& selected = table_.state().selected();
    if (!selected || !raw_) return std::nullopt;
    // By the rows' own index of their ids: no walk over the rows.
    return view_ ? view_->source_of(*selected) : raw_->source_of(*selected);
}

// Applies the press's modifiers to the row the table has marked and tells whether selected_rows_
// changed. The table marks a single row; the set of several rows lives here, as page indices that
// stay valid when the view is sorted or filtered.
bool SqlPane::take_table_selection() {
    const std::optional<std::size_t> picked = marked_source_row();
    std::vector<std::size_t> now;
    // Ctrl toggles the picked row. From {2, 5}, picking 5 leaves {2}, and picking 9 gives {2, 5,
    // 9}. With nothing selected yet, Ctrl alone acts like a plain pick.
    if (picked && press_mods_.ctrl && !selected_rows_.empty()) {
        now = selected_rows_;
        if (const auto held = std::ranges::find(now, *picked); held != now.end()) now.erase(held);
        else now.push_back(*picked);
        // The anchor moves even to a row just taken out, which is why dock_source checks that the
        // anchor is still selected.
        selection_anchor_ = picked;
    } else if (picked && press_mods_.shift && selection_anchor_) {
        // The shown rows from the anchor to the picked one, in the order they are shown.
        const auto from = shown_index(*selection_anchor_), to = shown_index(*picked);
        if (from && to) {
            // The range may run upwards: with the anchor shown at place 6 and the pick at place 3,
            // places 3 to 6 are taken, both ends included. The anchor stays, so a further Shift
            // pick stretches from the same row.
            for (std::size_t shown = std::min(*from, *to); shown <= std::max(*from, *to); ++shown)
                now.push_back(source_at(shown));
        } else {
            // The anchor is hidden by the current view, so no range can be drawn and the picked
            // row stands alone.
            now.push_back(*picked);
        }
    } else if (picked) {
        now.push_back(*picked);
        selection_anchor_ = picked;
    } else {
        // Nothing is marked: now stays empty, which clears the selection, and a later Shift pick
        // has no anchor to start from.
        selection_anchor_.reset();
    }
    // The comparison includes the order, so the same rows picked in another order count as a
    // change.
    if (now == selected_rows_) return false;
    selected_rows_ = std::move(now);
    update_enablement();
    return true;
}

// Fits the selection and the docked row to the rows now shown. Rows the view hides are dropped,
// and if that leaves none, the table's own marked row takes their place. It merely sets dock_row_;
// sending the request is left to queue_row_dock.
bool SqlPane::sync_row_selection() {
    std::vector<std::size_t> kept;
    for (const std::size_t row : selected_rows_)
        if (shown_index(row)) kept.push_back(row);
    const std::optional<std::size_t> marked = marked_source_row();  // the table's selected row, where the rows now show it
    if (kept.empty() && marked) kept.push_back(*marked);
    std::optional<std::size_t> dock = dock_row_ && shown_index(*dock_row_) ? dock_row_ : std::nullopt;
    // A lost dock row is replaced just when the choice is plain. With rows 1, 4 and 8 selected and
    // 4 docked, hiding 4 leaves two rows, so the dock gets none; were 1 the one row left, and
    // marked by the table, it would be docked.
    if (!dock && kept.size() == 1 && kept.front() == marked) dock = marked;
    if (kept == selected_rows_ && dock == dock_row_) return false;
    selected_rows_ = std::move(kept);
    dock_row_ = dock;
    // The kept index now belongs to the present result, so its stamp is renewed along with it.
    dock_row_result_ = result_generation_;
    dirty_ = true;
    update_enablement();
    return true;
}

// Guards the methods that author a statement: once it is true, target_, raw_ and the key columns
// may be dereferenced. The rows must come from a table with a known key, and the level must be
// above viewer.
bool SqlPane::result_may_write() const {
    if (!target_ || !raw_ || raw_->key_positions.empty() || !raw_->key_columns) return false;
    return result_kind_ == agentdata::SqlRelationKind::kTable && level_ != agentdata::SchemaAccess::kViewer;
}

// The docked row is named by the key the dock holds, not by the selection, so deleting it works on
// the row the dock shows even when others are selected.
std::optional<SqlPaneAction> SqlPane::author_delete(bool docked_row) const {
    if (!docked_row) return author_delete_rows(selected_rows_);
    if (!result_may_write() || !dock_.schema) return std::nullopt;
    return authored_delete({agentdata::RowKey{dock_.key}});
}

std::optional<SqlPaneAction> SqlPane::author_delete_rows(std::span<const std::size_t> rows) const {
    if (!result_may_write()) return std::nullopt;
    std::vector<agentdata::RowKey> keys;
    // A row whose key can't be read is left out. The count in the tab's title is therefore the
    // number of keys, not of rows selected.
    for (const std::size_t row : rows)
        if (auto key = raw_->key_of_row(row)) keys.push_back(std::move(*key));
    return authored_delete(std::move(keys));
}

// Callers must have passed result_may_write, as target_ and the key columns are dereferenced
// unchecked. The statement is put into a tab of its own and is not run here. One key gives the
// title "Delete 1 row", three give "Delete 3 rows".
std::optional<SqlPaneAction> SqlPane::authored_delete(std::vector<agentdata::RowKey> keys) const {
    if (keys.empty()) return std::nullopt;
    return action::OpenAuthoredTab{
        target_->schema, fmt::format("Delete {} row{}", keys.size(), keys.size() == 1 ? "" : "s"),
        agentdata::sql_edit::delete_rows(target_->schema, target_->relation, *raw_->key_columns, keys)};
}

std::optional<SqlPaneAction> SqlPane::author_restore() const {
    // While the dock is loading its history may not be there yet, so no restore is offered.
    if (!result_may_write() || !dock_.schema || dock_.loading) return std::nullopt;
    // Takes the first entry, in the history's own order, that recorded a state before the change.
    // Entries without one hold nothing to go back to.
    const auto earlier = std::ranges::find_if(dock_.history, [](const agentdata::AuditRow& entry) { return entry.before.has_value(); });
    if (earlier == dock_.history.end()) return std::nullopt;
    return action::OpenAuthoredTab{target_->schema, "Restore row",
                                   agentdata::sql_edit::restore_row(target_->schema, target_->relation, *raw_->key_columns,
                                                                    agentdata::RowKey{dock_.key}, *earlier->before)};
}

// The edit of the chosen field of the docked row, holding its current value for the user to change.
std::optional<SqlPaneAction> SqlPane::author_edit() const {
    const std::optional<std::string> chosen = dock_field();
    if (!result_may_write() || !dock_.schema || !chosen) return std::nullopt;
    // The projection compares just the name in each pair. The chosen field may be absent from the
    // docked row's values, which the next line answers with no action.
    const auto field = std::ranges::find(dock_.values, *chosen, &std::pair<std::string, agentdata::Value>::first);
    if (field == dock_.values.end()) return std::nullopt;
    return action::OpenAuthoredTab{target_->schema, "Edit " + field->first,
                                   agentdata::sql_edit::edit_cell(target_->schema, target_->relation, *raw_->key_columns,
                                                                  agentdata::RowKey{dock_.key}, field->first, field->second)};
}

// The one way to the result tools for buttons and menus alike. It returns nothing without a
// current tab, for an unknown id, or for a tool whose button is off.
std::optional<SqlPaneAction> SqlPane::result_command(std::string_view id) const {
    static constexpr std::pair<std::string_view, Control> kTools[] = {
        {"load-more", Control::kLoadMore}, {"delete-rows", Control::kDeleteRows}, {"copy", Control::kCopy}, {"export", Control::kExport}};
    const auto tool = std::ranges::find(kTools, id, &std::pair<std::string_view, Control>::first);
    // The order of the tests matters: the end of the table must be ruled out before tool->second
    // is read.
    if (!current_tab_ || tool == std::end(kTools) || !control_enabled(tool->second)) return std::nullopt;
    switch (tool->second) {
    case Control::kLoadMore: return action::LoadMore{*current_tab_};
    case Control::kDeleteRows: return author_delete_rows(selected_rows_);
    case Control::kCopy: return copy_rows();
    // Hands over the result itself, not view_, so the current sort and filter are not part of what
    // this action carries.
    case Control::kExport: return action::ExportCsv{raw_};
    default: return std::nullopt;
    }
}

std::optional<SqlPaneAction> SqlPane::copy_rows() const {
    if (!raw_ || selected_rows_.empty()) return std::nullopt;
    // selected_rows_ holds page indices, so they are paired with the page's rows and not with the
    // view's order.
    return action::CopyText{joined(agentdata::copied_row_lines(raw_->page.rows, selected_rows_))};
}

// Tells the model of the current tab's text when it differs from what was last sent for that tab.
// Callers can therefore run it after any key, and a caret movement produces nothing.
std::optional<SqlPaneAction> SqlPane::edited() {
    refresh_kind();
    if (!current_tab_) return std::nullopt;
    std::string now = editor_text();
    // A tab seen for the first time gets an empty entry here, so its first call sends nothing if
    // the editor is empty too.
    std::string& sent = sent_texts_[*current_tab_];
    if (now == sent) return std::nullopt;
    // Has to be stored before the next line moves the text away.
    sent = now;
    return action::SetTabText{std::move(now), *current_tab_};
}

void SqlPane::take_filter_events() {
    // Drains the whole queue, so several changes between two calls are handled in order. Events of
    // another type are dropped.
    while (std::optional<table::FilterEvent> event = strip_->pop_event()) {
        auto* changed = std::get_if<table::FilterChanged>(&*event);
        if (!changed) continue;
        // The strip's global query and column conditions, under the tab's own row depth.
        changed->spec.level = filter_.level;
        // With the level copied over, this comparison sees just the strip's own parts, and an
        // event that changes none of them sends nothing.
        if (changed->spec == filter_) continue;
        filter_ = std::move(changed->spec);
        // The filter is kept even without a tab, but a tab is needed to send it. The sort goes
        // along because the action carries the whole view.
        if (current_tab_) pending_actions_.push_back(action::SetTabView{sort_, filter_, *current_tab_});
    }
}

// The text comes from the first field marked tree_column, and is empty if the strip has none.
std::string SqlPane::result_filter_text() const {
    for (const table::FilterField& field : strip_->fields())
        if (field.tree_column) return field.field->text();
    return {};
}

// Keys with one meaning everywhere, Escape, Run, Explain and Copy, are settled first, and the rest
// goes to whatever has the focus. Besides the actions, key_used_ reports whether the pane took the
// key; it starts true and is cleared where the host may have it.
std::vector<SqlPaneAction> SqlPane::key(KeyPress press) {
    std::vector<SqlPaneAction> actions;
    dirty_ = true;
    // Run and Explain read stored flags below, and the statement or the level may have changed
    // since they were last set.
    update_enablement();
    key_used_ = true;
    if (press.key == Key::kEscape) return escape();
    // Run and Explain are taken even when their buttons are off.
    if (press.key == Key::kRun || (press.key == Key::kEnter && press.ctrl && !press.shift)) {
        if (current_tab_ && control_enabled(Control::kRun)) actions.push_back(action::Run{editor_text(), *current_tab_});
        return actions;
    }
    // Ctrl+Shift+Enter gets here because the test for Run above asks for Enter without Shift.
    if (press.key == Key::kExplain || (press.key == Key::kEnter && press.ctrl && press.shift)) {
        if (current_tab_ && control_enabled(Control::kExplain)) actions.push_back(action::Explain{editor_text(), *current_tab_});
        return actions;
    }
    if (press.key == Key::kCopy) {
        if (focus_ == PaneFocus::kResultTable) {
            if (auto copied = copy_rows()) actions.push_back(std::move(*copied));
        } else if (const text::TextEditor* edit = editor(); edit && focus_ == PaneFocus::kEditor) {
            if (auto selection = edit->copy()) actions.push_back(action::CopyText{std::move(*selection)});
        } else {
            key_used_ = false;  // nothing here copies: the host may
        }
        return actions;
    }
    if (focus_ == PaneFocus::kEditor) return editor_key(press);
    if (focus_ == PaneFocus::kResultFilter) {
        // The strip speaks in input records, so the key is turned into one. A key with no record
        // counts as not used.
        const std::optional<SqlPaneInput> event = input_of(press);
        key_used_ = event && result_filter_key(*event);  // Enter, Up and Down are not the strip's
        // Anything waiting in the queue goes out with this key.
        for (SqlPaneAction& queued : std::exchange(pending_actions_, {})) actions.push_back(std::move(queued));
        return actions;
    }
    const bool filtering = focus_ == PaneFocus::kRelationFilter;
    if (!filtering) {
        key_used_ = false;  // neither the rows nor no focus take keys: the host's
        return actions;
    }
    ui_edit::TextEdit* edit = &relation_filter_.edit;
    using ui_edit::Motion;
    switch (press.key) {
    case Key::kBackspace: edit->backspace(fonts_); break;
    case Key::kDelete: edit->delete_forward(fonts_); break;
    case Key::kCut:
        // Cut text leaves as a CopyText action. With no selection nothing is cut and no action is
        // sent, but the key still counts as used.
        if (auto cut = edit->cut_selection(fonts_)) actions.push_back(action::CopyText{std::move(*cut)});
        break;
    case Key::kSelectAll: edit->select_all(fonts_); break;
    case Key::kLeft: edit->motion(press.ctrl ? Motion::PreviousWord : Motion::Left, press.shift, fonts_); break;
    case Key::kRight: edit->motion(press.ctrl ? Motion::NextWord : Motion::Right, press.shift, fonts_); break;
    case Key::kHome: edit->motion(press.ctrl ? Motion::BufferStart : Motion::Home, press.shift, fonts_); break;
    case Key::kEnd: edit->motion(press.ctrl ? Motion::BufferEnd : Motion::End, press.shift, fonts_); break;
    default:
        key_used_ = false;  // one line: nothing to break, indent, undo or move up and down
        return actions;
    }
    return actions;  // the lines follow at the next frame
}

// The current tab's editor takes the key; each edit is one step of its own undo history.
std::vector<SqlPaneAction> SqlPane::editor_key(KeyPress press) {
    std::vector<SqlPaneAction> actions;
    text::TextEditor* edit = editor();
    if (!edit) {
        key_used_ = false;  // no tab to type into: the host may use the key
        return actions;
    }
    using text::Motion;
    switch (press.key) {
    case Key::kEnter: edit->newline(); break;
    case Key::kBackspace: edit->backspace(); break;
    case Key::kDelete: edit->delete_forward(); break;
    // Tab indents in the editor, so it does not move the focus from there.
    case Key::kTab: edit->indent(); break;
    case Key::kOutdent: edit->unindent(); break;
    case Key::kCut:
        if (auto cut = edit->cut()) actions.push_back(action::CopyText{std::move(*cut)});
        break;
    case Key::kUndo: (void)edit->undo(); break;
    case Key::kRedo: (void)edit->redo(); break;
    case Key::kSelectAll: edit->select_all(); break;
    case Key::kLeft: edit->move_cursor(press.ctrl ? Motion::kPreviousWord : Motion::kLeft, press.shift, fonts_); break;
    case Key::kRight: edit->move_cursor(press.ctrl ? Motion::kNextWord : Motion::kRight, press.shift, fonts_); break;
    case Key::kUp: edit->move_cursor(Motion::kUp, press.shift, fonts_); break;
    case Key::kDown: edit->move_cursor(Motion::kDown, press.shift, fonts_); break;
    case Key::kHome: edit->move_cursor(press.ctrl ? Motion::kDocumentStart : Motion::kLineStart, press.shift, fonts_); break;
    case Key::kEnd: edit->move_cursor(press.ctrl ? Motion::kDocumentEnd : Motion::kLineEnd, press.shift, fonts_); break;
    // key() deals with these before it calls this method; they are listed so that the switch names
    // each key it does not act on.
    case Key::kCopy:
    case Key::kEscape:
    case Key::kRun:
    case Key::kExplain: break;
    }
    // Runs after every key, also after Cut, Undo and Redo. edited() compares texts, so keys that
    // just move the caret send no SetTabText.
    if (auto change = edited()) actions.push_back(std::move(*change));
    return actions;
}

// Takes back one thing for each press, the most pressing first: a pending confirmation, the menu,
// the result filter, the row selection, the dock, and last the focus. With a row selected and the
// dock open, the first Escape clears the selection and a later one can shut the dock.
std::vector<SqlPaneAction> SqlPane::escape() {
    std::vector<SqlPaneAction> actions;
    // A confirmation that waits on another tab is not cancelled from this one.
    if (pending_ && current_tab_ && pending_->tab == *current_tab_) {
        actions.push_back(action::CancelConfirm{*current_tab_});
    } else if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
    } else if (focus_ == PaneFocus::kResultFilter) {
        // Escape empties the strip and closes it: the next build tells the model, and the tab's
        // rows show whole again.
        (void)strip_->close(fonts_);
        focus_ = PaneFocus::kNone;
        caret_visible_ = true;
    } else if (table_.state().selected()) {
        table_.state().set_selection(std::nullopt);
        // With nothing marked, take_table_selection empties selected_rows_, and the dock is asked
        // for with no row.
        actions = row_selected();
    } else if (dock_shown() && dock_.is_open()) {
        dock_closed_ = true;
    } else if (focus_ != PaneFocus::kNone) {
        focus_ = PaneFocus::kNone;
        caret_visible_ = true;
    } else {
        key_used_ = false;  // nothing left to take back: the host may close what holds the pane
    }
    return actions;
}

namespace {

// The pane's key records and the host's key events are the same keys under two names.
std::optional<KeyPress> press_of(const SqlPaneInput& event) {
    return std::visit(
        [](const auto& e) -> std::optional<KeyPress> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, input::Text>) return std::nullopt;
            else if constexpr (std::is_same_v<E, input::Enter>) return KeyPress{Key::kEnter};
            else if constexpr (std::is_same_v<E, input::Escape>) return KeyPress{Key::kEscape};
            else if constexpr (std::is_same_v<E, input::Backspace>) return KeyPress{Key::kBackspace};
            else if constexpr (std::is_same_v<E, input::Delete>) return KeyPress{Key::kDelete};
            else if constexpr (std::is_same_v<E, input::Motion>) {
                // Indexed by the numeric value of Direction, so the keys must stand in the order
                // of its enumerators; a direction added or moved there has to be followed here.
                static constexpr Key kKeys[] = {Key::kLeft, Key::kRight, Key::kUp, Key::kDown, Key::kHome, Key::kEnd};
                // The order of the fields differs between the two types: by_word becomes ctrl and
                // extend becomes shift, while input_of passes shift first when it builds a Motion.
                return KeyPress{kKeys[static_cast<std::size_t>(e.direction)], e.by_word, e.extend};
            } else if constexpr (std::is_same_v<E, input::Indent>) return KeyPress{Key::kTab};
            else if constexpr (std::is_same_v<E, input::Outdent>) return KeyPress{Key::kOutdent, false, true};
            else if constexpr (std::is_same_v<E, input::SelectAll>) return KeyPress{Key::kSelectAll, true};
            else if constexpr (std::is_same_v<E, input::Copy>) return KeyPress{Key::kCopy, true};
            else if constexpr (std::is_same_v<E, input::Cut>) return KeyPress{Key::kCut, true};
            else if constexpr (std::is_same_v<E, input::Redo>) return KeyPress{Key::kRedo, true};
            else if constexpr (std::is_same_v<E, input::Undo>) return KeyPress{Key::kUndo, true};
            else if constexpr (std::is_same_v<E, input::Run>) return KeyPress{Key::kRun, true};
            else return KeyPress{Key::kExplain, true, true};
        },
        event);
}

}  // namespace

// The way back from press_of. Ctrl and Shift survive where the record has room for them, in
// motions and in Enter; for the other keys they are dropped.
std::optional<SqlPaneInput> input_of(KeyPress press) {
    const auto motion = [&](input::Direction direction) {
        return SqlPaneInput{input::Motion{direction, press.shift, press.ctrl}};
    };
    switch (press.key) {
    case Key::kEnter:
        // Ctrl+Enter becomes Run and Ctrl+Shift+Enter becomes Explain, the same pairing key()
        // uses.
        if (press.ctrl) return press.shift ? SqlPaneInput{input::Explain{}} : SqlPaneInput{input::Run{}};
        return input::Enter{};
    case Key::kBackspace: return input::Backspace{};
    case Key::kDelete: return input::Delete{};
    case Key::kLeft: return motion(input::Direction::kLeft);
    case Key::kRight: return motion(input::Direction::kRight);
    case Key::kUp: return motion(input::Direction::kUp);
    case Key::kDown: return motion(input::Direction::kDown);
    case Key::kHome: return motion(input::Direction::kHome);
    case Key::kEnd: return motion(input::Direction::kEnd);
    case Key::kTab: return input::Indent{};
    case Key::kOutdent: return input::Outdent{};
    case Key::kSelectAll: return input::SelectAll{};
    case Key::kCopy: return input::Copy{};
    case Key::kEscape: return input::Escape{};
    case Key::kCut: return input::Cut{};
    case Key::kUndo: return input::Undo{};
    case Key::kRedo: return input::Redo{};
    case Key::kRun: return input::Run{};
    case Key::kExplain: return input::Explain{};
    }
    // Reached just by a value outside the enumerators named above.
    return std::nullopt;
}

// The host's entry for keys and text. Actions are queued in pending_actions_ for a later call to
// hand out, because the return value tells whether the pane used the event.
bool SqlPane::handle_key(const SqlPaneInput& event) {
    dirty_ = true;
    if (const auto* typed = std::get_if<input::Text>(&event)) {
        // Asked before the text goes in: text_input may move the focus to the result filter, and
        // the answer has to describe the state in which the text arrived.
        const bool taken = takes_text();
        for (SqlPaneAction& action : text_input(typed->text)) pending_actions_.push_back(std::move(action));
        return taken;
    }
    const std::optional<KeyPress> press = press_of(event);
    if (!press) return false;
    for (SqlPaneAction& action : key(*press)) pending_actions_.push_back(std::move(action));
    return key_used_;
}

bool SqlPane::result_filter_key(const SqlPaneInput& event) {
    const std::uint64_t now = strip_clock_ms();
    bool took = false;
    if (const auto* typed = std::get_if<input::Text>(&event)) {
        // The index moves on by the length of each decoded character, so "é", two bytes in UTF-8,
        // is passed on as one code point. With a broken byte between "a" and "b", both letters are
        // still typed.
        for (std::size_t at = 0; at < typed->text.size();) {
            const utf8::Decoded decoded = utf8::decode(typed->text, at);
            if (decoded.length == 0) {  // a broken byte is skipped, not typed
                ++at;
                continue;
            }
            at += decoded.length;
            // `|=` keeps inserting after the first success, where `||` would stop at one
            // character. One character taken is enough for the text to count as used.
            took |= strip_->insert_char(decoded.code_point, now, fonts_);
        }
    } else {
        std::optional<table::FilterKey> key;
        if (std::holds_alternative<input::Backspace>(event)) key = table::FilterKey::kBackspace;
        else if (std::holds_alternative<input::Delete>(event)) key = table::FilterKey::kDelete;
        else if (std::holds_alternative<input::SelectAll>(event)) key = table::FilterKey::kSelectAll;
        else if (std::holds_alternative<input::Indent>(event)) key = table::FilterKey::kTab;
        else if (std::holds_alternative<input::Outdent>(event)) key = table::FilterKey::kShiftTab;
        else if (const auto* move = std::get_if<input::Motion>(&event)) {
            switch (move->direction) {
            case input::Direction::kLeft: key = table::FilterKey::kLeft; break;
            case input::Direction::kRight: key = table::FilterKey::kRight; break;
            case input::Direction::kHome: key = table::FilterKey::kHome; break;
            case input::Direction::kEnd: key = table::FilterKey::kEnd; break;
            case input::Direction::kUp:
            case input::Direction::kDown: break;  // one line
            }
        }
        if (!key) return false;  // Enter, Escape and the rest are not the strip's
        (void)strip_->apply_key(*key, now, fonts_);
        took = true;  // the strip's key, whether or not it moved anything
    }
    dirty_ = true;  // the next build hands what the strip now filters to the model
    return took;
}

// Has to agree with the branches of text_input: it tells the host beforehand whether typed text
// would land somewhere.
bool SqlPane::takes_text() const {
    switch (focus_) {
        case PaneFocus::kRelationFilter:
        case PaneFocus::kResultFilter: return true;
        case PaneFocus::kEditor: return editor() != nullptr;
        // With no text field focused, typing still counts when the pointer rests over the shown
        // rows, since that starts their filter.
        case PaneFocus::kNone:
        case PaneFocus::kResultTable: return table_shown() && inside(table_area_, pointer_.x, pointer_.y);
    }
    return false;
}

// Sends typed text to the focused field. Text for the editor can yield a SetTabText at once, while
// the relation filter changes without any action.
std::vector<SqlPaneAction> SqlPane::text_input(std::string_view text) {
    std::vector<SqlPaneAction> actions;
    if (focus_ == PaneFocus::kRelationFilter) {
        relation_filter_.insert_text(text, fonts_);
        dirty_ = true;
        return actions;
    }
    if (focus_ == PaneFocus::kResultFilter) {
        (void)result_filter_key(input::Text{std::string(text)});
        // Returns everything queued so far, and handle_key puts it back in the queue in the same
        // order.
        return std::exchange(pending_actions_, {});
    }
    // Typing while the pointer rests over the shown rows starts their filter with what was typed.
    if ((focus_ == PaneFocus::kNone || focus_ == PaneFocus::kResultTable) && table_shown() &&
        inside(table_area_, pointer_.x, pointer_.y)) {
        // Must be set before the call below: the second pass then takes the result filter's
        // branch, so the recursion ends after one step.
        focus_ = PaneFocus::kResultFilter;
        caret_visible_ = true;
        return text_input(text);
    }
    // Without an editor, or with the focus elsewhere, the text is dropped and no action results.
    text::TextEditor* edit = focus_ == PaneFocus::kEditor ? editor() : nullptr;
    if (!edit) return actions;
    edit->insert_text(text);
    dirty_ = true;
    if (auto change = edited()) actions.push_back(std::move(*change));
    return actions;
}

// Moves all animations on by dt and tells whether another frame is needed.
bool SqlPane::advance(float dt) {
    // Set before the divider's tick in the same call, so that closing or reopening the dock starts
    // moving in this frame.
    dock_split_.collapsed = dock_closed_;
    const bool headers_moving = tab_strip_.tick(dt, pointer_, strip_style_);
    // Moving headers change where the chips lie, so these are placed again to keep hit tests on
    // what is shown.
    if (headers_moving) place_tabs();
    // The single `|` is deliberate: with `||` the first animation still moving would hold up all
    // those after it. The result table alone is guarded, by raw_.
    const bool moving = (raw_ && table_.animate(dt)) | strip_->advance(dt) | catalogue_table_.animate(dt) | dock_table_.animate(dt) | dock_split_.tick(dt) | headers_moving;
    const bool waiting = tooltip_.state == ui_core::Tooltip::State::kWaiting;
    // The wait ends in this step: the hint shows in the next paint.
    if (waiting && !tooltip_.tick(dt)) dirty_ = true;
    dirty_ = dirty_ || moving;
    // A waiting tooltip asks for frames too. Without them its delay would stop counting as soon as
    // everything else stands still.
    return moving || tooltip_.state == ui_core::Tooltip::State::kWaiting;
}

// Scrolls whatever lies under the pointer, regardless of the focus, and returns false over
// anything else.
bool SqlPane::scroll(float x, float y, float delta) {
    dirty_ = true;
    // The sign is turned round and each unit counts as three lines: a delta of 1 gives -3, which
    // at a row height of 20 scrolls by -60.
    const float step = -3.0f * delta;  // lines
    const float rows = step * look_.table_row_height;
    if (inside(catalogue_table_.rect, x, y)) {
        catalogue_table_.scroll_by(rows);
        return true;
    }
    if (table_shown() && inside(table_area_, x, y)) {
        table_.scroll_by(rows);
        return true;
    }
    if (inside(editor_area_, x, y)) {
        // Uses the editor's line height in place of the table's row height. Over the editor area
        // the wheel counts as taken even when no editor is there.
        if (text::TextEditor* edit = editor()) edit->scroll_by(step * look_.editor_line);
        return true;
    }
    if (inside(dock_table_.rect, x, y)) {
        dock_table_.scroll_by(rows);
        return true;
    }
    return false;
}

}  // namespace velmar::sql_pane
