// The tab pane's pointer input: the header's hit test, tab selection and closing, dragging tabs
// to reorder them and out of the header to tear them off, and routing to the selected component.
#include <algorithm>
#include <chrono>

#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::tabpane {

using ui_splits::within;

bool TabPane::over_header_strip(ui_paint::Point at) const { return within(header_, at); }

// The first hit wins, tried in the order close mark, caret, "+", actions, tabs, empty header,
// content. The close mark has to come before the tabs because it lies on one: tested later, a
// press on it would select the tab instead of closing it.
PressResult TabPane::press(docking::Point point, std::uint32_t modifiers, const DockStyle& dock_style,
                           FontSystem& fonts) {
    layout(services_.style_source(dock_style), scale_, fonts);
    record_pointer(point);
    const ui_paint::Point at{point.x, point.y};

    // The close mark counts only while it shows and only where it overlaps its tab.
    if (const std::optional<std::size_t> index = selected_index(); index && strip_.close_button_live()) {
        const ui_paint::Rect tab = strip_.item_rects()[*index];
        const ui_paint::Rect mark = title_and_close_rects(*index, fonts).second;
        // Half a pixel of rounding is allowed: for a tab ending at x 180, a mark ending at 180.4
        // counts and one ending at 181 does not.
        const bool inside_tab = mark.x + mark.width <= tab.x + tab.width + 0.5f;
        if (inside_tab && within(ui_paint::intersect(mark, tab), at)) {
            header_press_ = true;
            close_tab(*index);
            hover_activation();
            return PressResult::kCapture;
        }
    }
    if (!strip_.hidden.empty() && within(caret_rect(), at)) {
        header_press_ = true;
        // The pane only leaves a request here, which take_command() hands over and clears. The id
        // is empty when there is no selected instance.
        command_ = docking::PendingCommand{"tabpane:tabs", selected_instance().value_or("")};
        return PressResult::kCapture;
    }
    if (within(plus_rect(), at)) {
        header_press_ = true;
        if (!services_.new_tab) return PressResult::kCapture;
        const std::optional<std::uint64_t> previous = strip_.previous;
        Tab tab = services_.new_tab(fonts, style_);
        // Read before the move below, which leaves tab without its component.
        const std::optional<Description> described = tab.component->describe();
        add_tab(std::move(tab), fonts);
        start_slide(previous);
        hover_activation();
        if (described) command_ = docking::PendingCommand{"tabpane:new", described->instance_id};
        return PressResult::kCapture;
    }
    const std::vector<ui_paint::Rect> actions = action_rects();
    for (std::size_t index = 0; index < actions.size() && services_.actions; ++index) {
        if (!within(actions[index], at)) continue;
        buttons_[index].pressed = true;
        const HeaderAction& action = (*services_.actions)[index];
        switch (action.kind) {
            case HeaderAction::Kind::kClose:
            case HeaderAction::Kind::kPark:
                // Close and park return without setting header_press_, so the strip's drag and the
                // pressed marks are cleared here and not left for release().
                strip_.end_drag();
                for (ButtonState& button : buttons_) button.pressed = false;
                return action.kind == HeaderAction::Kind::kClose ? PressResult::kClose : PressResult::kPark;
            case HeaderAction::Kind::kToggleMaximize:
                header_press_ = true;
                return PressResult::kToggleMaximize;
            case HeaderAction::Kind::kCommand:
                if (const std::optional<std::string> instance = selected_instance())
                    command_ = docking::PendingCommand{action.command_id, *instance};
                header_press_ = true;
                return PressResult::kCapture;
        }
    }
    // strip_.press() can change the selection, so the old one is kept for comparison: pressing the
    // tab already selected starts no slide.
    const std::optional<std::uint64_t> before = strip_.selected;
    if (const std::optional<std::size_t> index = strip_.press(at, true)) {
        header_press_ = true;
        const std::uint64_t id = strip_.items[*index].id;
        if (strip_.selected != before) start_slide(strip_.previous);
        hover_activation();
        const auto now = services_.clock->now();
        // Presses on one tab at 0.0 s and 0.3 s make a double click. The reset then keeps a third
        // press at 0.5 s from pairing with the second; it starts a new count.
        if (last_click_ && last_click_->tab == id &&
            now - last_click_->at < std::chrono::duration<float>(kDoubleClickSeconds)) {
            if (const std::optional<Description> described = strip_.items[*index].payload->describe())
                double_click_ = described->instance_id;
            last_click_.reset();
        } else {
            last_click_ = LastClick{id, now};
        }
        return PressResult::kCapture;
    }
    // Only the gap between "+" and the action row drags the whole panel. With a header from x 0 to
    // 600, "+" ending at 240 and an action row 90 wide, that is x 240 to 510.
    const float plus_right = plus_rect().x + plus_rect().width;
    const float actions_left = header_.x + header_.width - action_row_width();
    if (at.x >= plus_right && at.x <= actions_left && at.y >= header_.y && at.y <= header_.y + header_.height)
        return PressResult::kDragPanel;

    header_press_ = true;
    Component* selected = selected_component();
    // A modal component gets the press even over the header. Its answer is kept in
    // component_press_ and decides whether later moves and the release go to it or to the strip.
    if (selected && (!over_header_strip(at) || selected->is_modal())) component_press_ = selected->press(point, modifiers);
    hover_activation();
    return PressResult::kCapture;
}

// Has three modes: without a captured press the move is plain hover, with component_press_ it
// belongs to the component, and otherwise it drags a tab in the strip.
DragMoveOutcome TabPane::drag_move(docking::Point point, const DockStyle& dock_style, FontSystem& fonts) {
    record_pointer(point);
    const ui_paint::Point at{point.x, point.y};
    using Kind = DragMoveOutcome::Kind;
    if (!header_press_) {
        layout(services_.style_source(dock_style), scale_, fonts);
        const bool was = header_hover_;
        header_hover_ = over_header_strip(at);
        Component* selected = selected_component();
        const bool taken = selected && selected->drag_move(point);
        // Leaving the header also counts as handled, since the strip's hover has to be redrawn
        // once more.
        return {taken || was || header_hover_ ? Kind::kHandled : Kind::kIgnored, nullptr};
    }
    if (component_press_) {
        if (Component* selected = selected_component()) selected->drag_move(point);
        return {Kind::kHandled, nullptr};
    }
    strip_.drag_to(at);
    // A pane's only tab is never torn off.
    if (!strip_.dragging() || strip_.items.size() < 2) return {Kind::kHandled, nullptr};
    const std::uint64_t dragged = strip_.drag->id;
    const float top = header_.y, bottom = header_.y + header_.height;
    // Only vertical distance tears a tab off; sideways movement keeps reordering. The band beyond
    // both header edges keeps a slightly unsteady drag inside the strip.
    if (!(at.y < top - ui_splits::detail::kDropOutBand || at.y > bottom + ui_splits::detail::kDropOutBand))
        return {Kind::kHandled, nullptr};

    // The leaving component is told that hover and key focus are over while this pane still holds
    // it; after drag_out() the strip no longer has it.
    if (last_told_ == dragged) {
        if (auto index = strip_.index_of(dragged)) strip_.items[*index].payload->set_hovered(false);
        last_told_.reset();
    }
    if (focus_told_ == dragged) {
        if (auto index = strip_.index_of(dragged)) strip_.items[*index].payload->set_key_focus(false);
        focus_told_.reset();
    }
    if (given_ && given_->tab == dragged) given_.reset();
    std::optional<Strip::Item> torn = strip_.drag_out(at);
    hover_activation();
    header_press_ = false;
    if (!torn) return {Kind::kHandled, nullptr};
    // Starts with zero tabs so that the new pane holds just the torn one, under the same services
    // and caret setting.
    auto pane = std::make_unique<TabPane>(0, services_, caret_, dock_style, fonts);
    pane->add_tab(Tab{torn->label.text(), std::move(torn->payload)}, fonts);
    return {Kind::kPayload, std::move(pane)};
}

// A press the component took ends with the component's own answer. Otherwise the result says
// whether a tab was being dragged, so a plain click returns false.
bool TabPane::release() {
    header_press_ = false;
    if (component_press_) {
        component_press_ = false;
        Component* selected = selected_component();
        return selected && selected->release();
    }
    const bool dragged = strip_.dragging();
    strip_.end_drag();
    for (ButtonState& button : buttons_) button.pressed = false;
    return dragged;
}

bool TabPane::hover_move(docking::Point point, const DockStyle& dock_style, FontSystem& fonts) {
    layout(services_.style_source(dock_style), scale_, fonts);
    record_pointer(point);
    // The strip paints its hover from the pointer: a move over it, or off it, is a change to draw.
    const bool was = header_hover_;
    header_hover_ = over_header_strip({point.x, point.y});
    Component* selected = selected_component();
    if (!selected) return was || header_hover_;
    // A modal component receives moves over the header as well; without one, the header keeps them
    // from the component.
    if (selected->is_modal()) return selected->hover_move(point).handled;
    if (header_hover_) return true;
    return selected->hover_move(point).handled || was;
}

std::uint8_t TabPane::cursor_at(docking::Point point) {
    Component* selected = selected_component();
    if (!selected) return docking::kDefaultCursor;
    // A running press outranks the pointer's place: the component keeps its cursor even over the
    // header, and any other captured press shows the default one even over content.
    if (component_press_) return selected->cursor_at(point);
    if (header_press_) return docking::kDefaultCursor;
    if (selected->is_modal()) return selected->cursor_at(point);
    if (over_header_strip({point.x, point.y})) return docking::kDefaultCursor;
    return selected->cursor_at(point);
}

}  // namespace velmar::tabpane
