/*
 * Divides an area between an editor and a preview according to the current mode, and turns presses
 * into mode changes or divider drags. The area, the switch metrics, the mode and the lock and
 * hidden flags are the inputs; place_buttons() derives the button rectangles, their active marks
 * and the split's rectangle from them. Each setter that changes an input therefore ends in
 * place_buttons(), and layout() has to run before presses and pane_rects() mean anything.
 */
#include "ui/ui_frames/edit_preview.hpp"

#include <algorithm>

namespace velmar::ui_frames {

using ui_paint::Point;
using ui_paint::Rect;

EditPreview::EditPreview() {
    split.divider = 1.0f;
    split.grab_thickness = 11.0f;
    split.min_first = split.min_second = 0.0f;
    split.collapse_duration = split.progress_duration = 0.28f;
    split.scale = 1.0f;
    split.fraction = 0.5f;
}

Rect EditPreview::content_rect() const noexcept {
    const float toolbar = toolbar_shown();
    // The height stops at 0 when the area is shorter than the toolbar: 20 high under a toolbar of
    // 30 gives an empty content rectangle, not a negative one.
    return {rect_.x, rect_.y + toolbar, rect_.width, std::max(rect_.height - toolbar, 0.0f)};
}

void EditPreview::place_buttons() {
    ui_core::Button* buttons[] = {&edit_button, &split_button, &preview_button};
    for (std::size_t index = 0; index < 3; ++index)
        buttons[index]->active = static_cast<std::size_t>(mode_) == index;
    if (!switch_shown()) {
        // An empty rectangle also turns the button off for press(), which skips widths of 0.
        for (ui_core::Button* button : buttons) button->rect = {};
    } else {
        const float side = button_size_;
        const float y = rect_.y + (toolbar_height_ - side) / 2.0f;
        // Placed from the right edge inwards, hence the reversed order below. With the default
        // metrics and an area 400 wide at x 0, preview lands at 370, split at 340 and edit at 310.
        float x = rect_.x + rect_.width - button_gap_ - side;
        for (ui_core::Button* button : {&preview_button, &split_button, &edit_button}) {
            button->rect = {x, y, side, side};
            x -= side + button_gap_;
        }
    }
    // The split works on its own copy of the content area, so it has to be refreshed whenever the
    // toolbar appears, goes or changes height.
    split.rect = content_rect();
}

void EditPreview::set_switch_metrics(float toolbar, float button, float gap) {
    toolbar_height_ = toolbar;
    button_size_ = button;
    button_gap_ = gap;
    place_buttons();
}

std::pair<bool, bool> EditPreview::layout(const Rect& area) {
    rect_ = area;
    place_buttons();
    return {mode_locked_, mode_locked_ || switch_hidden_};
}

void EditPreview::hide_switch(bool hidden) {
    switch_hidden_ = hidden;
    place_buttons();
}

void EditPreview::set_mode(EditPreviewMode forced) {
    mode_ = forced;
    // Nothing in this class clears the lock again, so from here on choose_mode() refuses and the
    // switch stays away.
    mode_locked_ = true;
    place_buttons();
}

bool EditPreview::choose_mode(EditPreviewMode chosen) {
    if (mode_locked_ || chosen == mode_) return false;
    mode_ = chosen;
    place_buttons();
    return true;
}

EditPreviewPress EditPreview::press(Point at) {
    // Only the lock is tested, not the hidden flag, so buttons that a host placed with
    // place_buttons_in() still respond while the built-in switch is hidden.
    if (!mode_locked_) {
        const std::pair<ui_core::Button*, EditPreviewMode> switches[] = {{&edit_button, EditPreviewMode::Edit},
                                                                {&split_button, EditPreviewMode::Split},
                                                                {&preview_button, EditPreviewMode::Preview}};
        for (const auto& [button, mode] : switches) {
            if (!button->enabled || button->rect.width <= 0.0f || !ui_splits::within(button->rect, at)) continue;
            choose_mode(mode);
            return mode;
        }
    }
    if (mode_ == EditPreviewMode::Split && split.press(at)) return DividerPressed{};
    return Ignored{};
}

// Whatever ends in place_buttons(), including a mode change or a divider drag, overwrites these
// rectangles, so the host has to call this again afterwards.
void EditPreview::place_buttons_in(const Rect& row) {
    const float top = row.y + (row.height - button_size_) / 2.0f;
    float left = row.x + row.width - button_gap_ - button_size_;
    for (ui_core::Button* button : {&preview_button, &split_button, &edit_button}) {
        button->rect = Rect{left, top, button_size_, button_size_};
        left -= button_gap_ + button_size_;
    }
}

void EditPreview::drag_divider(Point at) {
    split.drag_to(at);
    place_buttons();
}

EditPreviewRects EditPreview::pane_rects() const {
    EditPreviewRects rects;
    const Rect content = content_rect();
    rects.content_origin = {content.x, content.y};
    rects.content_width = content.width;
    rects.toolbar = toolbar_shown();
    switch (mode_) {
        case EditPreviewMode::Edit:
            rects.editor = content;
            break;
        case EditPreviewMode::Preview:
            rects.preview = content;
            break;
        case EditPreviewMode::Split: {
            rects.editor = split.first_rect();
            rects.preview = split.second_rect();
            Rect grab = split.divider_rect();
            // Widens the thin divider evenly to the grab thickness: with 11 and 1, it gains 5 on
            // each side. A grab thinner than the divider adds nothing.
            const float widen = std::max(split.grab_thickness - split.divider, 0.0f) / 2.0f;
            grab.x -= widen;
            grab.width += 2 * widen;
            rects.divider = grab;
            break;
        }
    }
    return rects;
}

}  // namespace velmar::ui_frames
