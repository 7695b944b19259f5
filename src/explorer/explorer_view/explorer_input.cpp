// The explorer's input routing: which pane gets a press, release, move, wheel or key, when a
// gesture counts as a click, and the actions the explorer takes on what the panes report.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.hpp"
#include "explorer/explorer_view/explorer.hpp"
#include "explorer/explorer_view/view_helpers.hpp"

namespace velmar::explorer_view {

namespace {

}  // namespace

ui_core::MenuMetrics Explorer::menu_metrics() const { return menu_geometry_; }

// The old labels go first because paint_overlay() draws a menu only when it has as many labels as
// items. The new menu stays undrawn until its own labels are shaped. The context records what the
// items will act on and is read back by choose_menu_item().
void Explorer::open_menu(std::vector<ui_core::MenuItem> items, Point at, MenuContext context) {
    menu_labels_.clear();
    menu_.open_at(std::move(items), at);
    menu_context_ = std::move(context);
}

// The context is moved out before anything else, so one opened menu can act at most once. With no
// context left, the item id is dropped.
void Explorer::choose_menu_item(const std::string& item) {
    std::optional<MenuContext> context = std::exchange(menu_context_, std::nullopt);
    if (!context) return;
    if (const auto* row = std::get_if<AssetRowMenu>(&*context)) {
        // Editing is offered only where the inspector offers it: a writable node of an editable kind.
        if (item == "edit") {
            // The node is looked up afresh by id, so an id the model no longer holds, or a node
            // that is no longer writable, ends here without a request.
            const auto index = model_.find_node(row->id);
            const explorer::ExplorerNode* node = index ? model_.node_at(*index) : nullptr;
            if (!node || !node->writable || !config_.kind_spec(node->kind).editable) return;
        }
        requests_.push_back(LeafAction{row->id, item});
    } else if (const auto* folder = std::get_if<FolderRowMenu>(&*context)) {
        // What remains is the versions menu, whose item ids carry the version number, as in "v:7"
        // built by pointer_up(). An id that does not parse, or an empty selection, makes no
        // request.
        requests_.push_back(FolderAction{folder->path, item});
    } else if (const std::optional<std::uint64_t> version = parse_version_item(item); version && selection_) {
        viewed_version_ = *version;
        requests_.push_back(VersionChosen{*selection_, *version});
        request_preview(*selection_, *version);
    }
}

// An action is either a node id to focus or a NavRelease value, of which only the spine toggle has
// an effect. The navigator keeps its own copy of the flag for painting, so both are set together
// before refocus() runs.
void Explorer::run_navigator_action(NavAction action) {
    if (const std::string* id = std::get_if<std::string>(&action)) {
        focus(*id);
        return;
    }
    if (std::get<NavRelease>(action) != NavRelease::kSpineToggled) return;
    spine_only_ = !spine_only_;
    navigator_.spine_checked = spine_only_;
    refocus();
}

// The first taker wins: an open menu, then the split dividers, then the Issues header and divider,
// then the pane under the pointer. A divider therefore keeps its press from the pane it borders.
// dirty_ is raised for gestures that need a repaint on each move, and pointer_up() or
// pointer_cancel() lowers it.
void Explorer::pointer_down(float x, float y, ui_paint::FontSystem& fonts) {
    // A drag left over from an earlier gesture (its release never came) ends here.
    issues_pane_.end_drag();
    inspector_.end_drag();
    outer_split_.drag.reset();
    inner_split_.drag.reset();
    // An open menu swallows the press whether or not it hits an item. If the press closes the
    // menu, the context goes too, so the release that follows has nothing to act on.
    if (menu_.open) {
        if (menu_.press({x, y}, menu_metrics(), bounds_) == ui_core::MenuPress::kClosed) menu_context_.reset();
        return;
    }
    if (outer_split_.press({x, y}) || inner_split_.press({x, y})) {
        dirty_ = true;
        return;
    }
    if (issues_pane_.press({x, y}, 0.0)) {
        dirty_ = true;
        return;
    }
    if (inside(navigator_.bounds(), x, y)) {
        if (std::optional<std::string> id = navigator_.press(x, y, fonts)) run_navigator_action(std::move(*id));
    } else if (inside(header_rect_, x, y)) {
        // The flag is recomputed for each button, which arms the one under the pointer and disarms
        // the rest. A disabled button is never armed.
        for (HeaderButton& button : header_buttons_)
            button.view.pressed = button.view.enabled && inside(button.view.rect, x, y);
    } else if (in_canvas(x, y)) {
        // Remembers that the press began on a ready graph. pointer_up() asks for this flag as well
        // as a ready graph, so a graph that becomes ready between press and release gets no click.
        // The canvas works in coordinates measured from the corner of canvas_area_.
        canvas_press_ = std::holds_alternative<GraphReady>(graph_);
        if (canvas_press_) canvas_.press(x - canvas_area_.x, y - canvas_area_.y);
    } else if (inside(issues_rect_, x, y)) {
        issue_list_.press(x, y);
    } else if (inside(inner_split_.second_rect(), x, y)) {
        inspector_.press(x, y, metrics_);
        if (inspector_.dragging()) dirty_ = true;
    }
}

// The release is offered to the panes in turn wherever the pointer is, because each must drop its
// pressed state even when the gesture ends elsewhere. The early returns cover a menu and a held
// Issues header, which own the whole gesture.
void Explorer::pointer_up(float x, float y, explorer_canvas::GraphCanvas::Clock::time_point now) {
    // closed_by_press covers the release of the very press that closed the menu. Without it that
    // release would go on to the panes underneath.
    if (menu_.open || menu_.closed_by_press) {
        if (std::optional<std::string> id = menu_.click({x, y}, menu_metrics(), bounds_)) choose_menu_item(*id);
        return;
    }
    dirty_ = false;
    outer_split_.drag.reset();
    // Read before click() is called, since click() may end the press and the answer would be lost.
    inner_split_.drag.reset();
    // A release that ends a press on the Issues header or its divider clicks nothing else.
    const bool issues_held = issues_pane_.press_state() != ui_splits::SplitPane::Press::None;
    if (issues_pane_.click({x, y}).kind == ui_splits::SplitPaneEvent::Kind::CollapseToggled) set_bounds(bounds_);
    if (issues_held) {
        set_bounds(bounds_);
        return;
    }
    run_navigator_action(navigator_.release(x, y));

    // The index selects the action, so the order of header_buttons_ has to match the constants in
    // the switch. A button fires only if it was armed by the press and the release is still inside
    // it; sliding off and letting go just disarms it.
    for (std::size_t at = 0; at < header_buttons_.size(); ++at) {
        ui_paint::ButtonView& button = header_buttons_[at].view;
        const bool fires = button.pressed && button.enabled && inside(button.rect, x, y);
        button.pressed = false;
        if (!fires) continue;
        switch (at) {
            case kCaretRight: canvas_.set_horizontal(true); break;
            case kCaretDown: canvas_.set_horizontal(false); break;
            case kArrowLeft: back(); break;
            case kArrowRight: forward(); break;
        }
    }

    // The exchange clears the flag even when the graph is no longer ready. A single click selects
    // and inspects a node, and does nothing on the node already selected; a double click focuses
    // it. The viewed version is reset because it belonged to the previous selection.
    if (std::exchange(canvas_press_, false) && std::holds_alternative<GraphReady>(graph_)) {
        const explorer_canvas::CanvasClick click = canvas_.release(x - canvas_area_.x, y - canvas_area_.y, now);
        if (click.kind == explorer_canvas::ClickKind::kClick && selection_ != click.id) {
            selection_ = click.id;
            viewed_version_.reset();
            inspect_selection();
        } else if (click.kind == explorer_canvas::ClickKind::kDoubleClick) {
            focus(click.id);
        }
    }
    if (std::optional<std::string> id = issue_list_.release(x, y)) focus(*id);

    const std::optional<InspectorClick> click = inspector_.release(x, y, metrics_);
    if (!click) return;
    if (const auto* open = std::get_if<OpenVersionsClick>(&*click)) {
        if (inspector_.versions().empty()) return;
        std::vector<ui_core::MenuItem> items;
        // The version number travels inside the item id, so choose_menu_item() can recover it
        // without keeping the rows.
        for (const VersionRow& row : inspector_.versions())
            items.push_back(ui_core::MenuItem{"v:" + std::to_string(row.version), row.label, {}, true});
        open_menu(std::move(items), Point{open->x, open->y}, VersionsMenu{});
    } else if (std::holds_alternative<EditClick>(*click) || std::holds_alternative<ViewClick>(*click)) {
        if (selection_) requests_.push_back(LeafAction{*selection_, std::holds_alternative<EditClick>(*click) ? "edit" : "view"});
    } else if (const auto* select = std::get_if<SelectClick>(&*click)) {
        focus(select->id);
    }
}

// Opens the context menu for the navigator row under the pointer, after closing any menu still
// open. The row is either a folder, whose text is its path, or a node, whose text is its id.
void Explorer::double_click(float x, float y) {
    if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_.scroll = 0;
        menu_context_.reset();
    }
    if (!inside(navigator_.bounds(), x, y)) return;
    const std::optional<NavTarget> target = navigator_.double_click(x, y);
    if (!target) return;
    explorer::MenuTarget menu_target{target->folder, std::nullopt, target->text};
    if (!target->folder) {
        const auto index = model_.find_node(target->text);
        const explorer::ExplorerNode* node = index ? model_.node_at(*index) : nullptr;
        // An id the model does not know leaves the target with no kind and an empty path, and the
        // configured actions decide what to offer for it.
        menu_target.kind = node ? std::optional<explorer::KindId>(node->kind) : std::nullopt;
        menu_target.path = node ? std::string_view(node->folder) : std::string_view();
    }
    std::vector<ui_core::MenuItem> items;
    for (const explorer::MenuAction& action : config_.menu) {
        const std::optional<explorer::MenuItem> item = action.menu_item(menu_target);
        // An action that gives no item for this target is left out, while a disabled item is still
        // listed.
        if (!item) continue;
        bool enabled = item->enabled;
        // The edit item must pass the same test that choose_menu_item() repeats when it is chosen.
        // Keep the two in agreement.
        if (item->id == "edit" && !target->folder) {
            const auto index = model_.find_node(target->text);
            const explorer::ExplorerNode* node = index ? model_.node_at(*index) : nullptr;
            enabled = enabled && node && node->writable && config_.kind_spec(node->kind).editable;
        }
        items.push_back(ui_core::MenuItem{item->id, item->label, action.icon, enabled});
    }
    if (items.empty()) return;
    MenuContext context = target->folder ? MenuContext{FolderRowMenu{target->text}} : MenuContext{AssetRowMenu{target->text}};
    open_menu(std::move(items), Point{x, y}, std::move(context));
}

// Returns whether a repaint is owed. A menu or a gesture in progress takes the move before any
// pane can hover.
bool Explorer::pointer_move(float x, float y, ui_paint::FontSystem& fonts) {
    if (menu_.open) return menu_.hover({x, y}, menu_metrics(), bounds_);
    if (issues_pane_.press_state() != ui_splits::SplitPane::Press::None) {
        // The divider follows only once the pointer has travelled 3 pixels from the press.
        issues_pane_.pointer_move({x, y});
        if (issues_pane_.press_state() != ui_splits::SplitPane::Press::Dragging) return dirty_;
        set_bounds(bounds_);
        return true;
    }
    if (outer_split_.drag || inner_split_.drag) {
        if (outer_split_.drag) outer_split_.drag_to({x, y});
        if (inner_split_.drag) inner_split_.drag_to({x, y});
        // Setting the same bounds again lays the panes out around the moved divider.
        set_bounds(bounds_);
        return true;
    }
    // While the filter field has the keys, the move is the field's (a held press extends its
    // selection) and the rows keep their hover; the field's caret and selection owe a repaint.
    if (navigator_.filter_focused()) {
        navigator_.drag_filter(x, y, fonts);
        hover_panes(x, y);
        return true;
    }
    return hover(x, y);
}

bool Explorer::hover(float x, float y) {
    if (menu_.open) return menu_.hover({x, y}, menu_metrics(), bounds_);
    // Both hovers have to run, so this result is stored first and hover_panes() stands on the left
    // of the "or". The other way round, a change here would skip it.
    const bool changed = navigator_.hover(x, y);
    return hover_panes(x, y) || changed;
}

// Each pane's call is written before "|| changed" so that it runs even when a change is already
// known. A skipped pane would keep a hover the pointer has left.
bool Explorer::hover_panes(float x, float y) {
    bool changed = false;
    for (HeaderButton& button : header_buttons_) {
        const bool now = button.view.enabled && inside(button.view.rect, x, y);
        changed = changed || now != button.view.hovered;
        button.view.hovered = now;
    }
    changed = issues_pane_.hover({x, y}) || changed;
    if (in_canvas(x, y) && std::holds_alternative<GraphReady>(graph_))
        changed = canvas_.pointer_move(x - canvas_area_.x, y - canvas_area_.y) || changed;
    // This call also moves the inspector's own divider while it is being dragged, so it is made
    // wherever the pointer is.
    changed = inspector_.hover(x, y, metrics_) || changed;
    changed = issue_list_.hover(x, y) || changed;
    return changed || dirty_;
}

void Explorer::scroll(float x, float y, float dy) {
    if (menu_.open) return;
    if (in_canvas(x, y)) {
        // The two factors are reciprocals, so one step in and one step out restore the zoom. Only
        // the sign of dy counts, not its size.
        if (std::holds_alternative<GraphReady>(graph_))
            canvas_.zoom_at(x - canvas_area_.x, y - canvas_area_.y, dy < 0 ? 1.1f : 0.9090909f);
    } else if (inside(navigator_.bounds(), x, y)) {
        navigator_.scroll(dy);
    } else if (inside(inner_split_.second_rect(), x, y)) {
        inspector_.scroll(x, y, dy, metrics_);
    } else if (inside(issues_rect_, x, y) && !issues_pane_.collapsed()) {
        const ExplorerMetrics& m = metrics_;
        // The content height sets the scroll limit. With padding 12, rows of 24 and small lines of
        // 16, groups of 3 rows and 1 row give 6 + 96 + 48 = 150. In a pane 120 high with a header
        // of 28, 92 are visible and the scroll stops at 58.
        float content = m.padding / 2;
        for (const explorer::IssueGroup& group : issue_list_.groups())
            content += static_cast<float>(group.rows.size()) * m.row_height + m.small_line_height + 2 + m.padding / 2;
        // The min keeps the visible height from going negative when the pane is shorter than its
        // header.
        const float visible = issues_rect_.height - std::min(m.header_height, issues_rect_.height);
        issue_list_.set_scroll(std::clamp(issue_list_.scroll() + dy, 0.0f, std::max(content - visible, 0.0f)));
    }
}

void Explorer::text_input(std::u32string_view characters, ui_paint::FontSystem& fonts) {
    for (char32_t code : characters) {
        // Control characters such as tab, line feed and delete are dropped, so they never become
        // filter text.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) continue;
        navigator_.text_input(utf8::encode(code), fonts);
    }
}

void Explorer::backspace(ui_paint::FontSystem& fonts) { navigator_.backspace(fonts); }

// Undoes one thing per call: an open menu first, and the filter only when no menu is open.
bool Explorer::cancel(ui_paint::FontSystem& fonts) {
    if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_.scroll = 0;
        menu_context_.reset();
        return true;
    }
    return navigator_.clear_filter(fonts);
}

// Abandons the gesture without clicking anything. An open menu stays open and loses just its hover
// and press.
void Explorer::pointer_cancel() {
    menu_.hovered.reset();
    menu_.pressed.reset();
    menu_.closed_by_press = false;
    dirty_ = false;
    outer_split_.drag.reset();
    inner_split_.drag.reset();
    issues_pane_.end_drag();
    issues_pane_.clear_hover();  // a lit header button would stay lit with no pointer over it
    canvas_.cancel_press();
    canvas_press_ = false;
    // A comparison with NaN is false, so this point lies in no rectangle. The releases below still
    // clear their pressed state but find nothing to click, and their results are ignored.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    navigator_.clear_pointer_state();
    navigator_.release(nan, nan);
    for (HeaderButton& button : header_buttons_) button.view.pressed = false;
    issue_list_.release(nan, nan);
    inspector_.release(nan, nan, metrics_);
}

// Drags in progress are tested before dividers under the pointer, so the resize cursor holds even
// when the pointer runs ahead of the divider.
ExplorerCursor Explorer::cursor(float x, float y) const {
    if (menu_.open) return ExplorerCursor::kArrow;
    if (outer_split_.drag || inner_split_.drag) return ExplorerCursor::kColumns;
    if (inspector_.dragging() || issues_pane_.press_state() == ui_splits::SplitPane::Press::Dragging)
        return ExplorerCursor::kRows;
    if (!issues_pane_.collapsed() && issues_pane_.hit_divider({x, y})) return ExplorerCursor::kRows;
    if (outer_split_.hit_divider({x, y}) || inner_split_.hit_divider({x, y})) return ExplorerCursor::kColumns;
    if (inspector_.on_divider(x, y)) return ExplorerCursor::kRows;
    return ExplorerCursor::kArrow;
}

}  // namespace velmar::explorer_view
