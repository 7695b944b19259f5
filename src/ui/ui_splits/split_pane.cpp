/*
 * Runs a vertical split in which one side is a pane with a header, kept at a remembered height.
 * Layout turns that height into the split's fraction and then places the buttons, which depend on
 * the resulting pane rect. A press records where the gesture began, moves past the threshold pin
 * the split to the pointer, and the release either commits the new height, settles a collapsed
 * pane onto its header or counts as a click. The pin overrides fraction and collapse progress, so
 * the paths that end a gesture or a settle must clear it.
 */
#include "ui/ui_splits/split_pane.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"

namespace velmar::ui_splits {

using ui_paint::Point;
using ui_paint::Rect;

SplitPane::SplitPane(const SplitPaneStyle& style, std::string title)
    : header_on_second(style.header_on_second),
      click_toggles(style.click_toggles),
      double_press_toggles(style.double_press_toggles),
      headerless(style.headerless),
      title_(std::move(title)),
      pane_size_(style.pane_size) {
    split.vertical = true;
    split.collapse_size_fn = style.collapse_size_fn;
    split.divider = style.divider;
    split.grab_thickness = style.grab_thickness;
    split.min_first = style.min_first;
    split.min_second = style.min_second;
    split.collapse_duration = style.collapse_duration;
    split.progress_duration = style.collapse_duration;
    split.locked = style.locked;
    size_duration_ = style.collapse_duration;
    if (style.collapsible) {
        collapse_button.emplace();
        relabel();
    }
}

// The collapse button comes first, so it wins a press where buttons overlap.
template <typename F> void SplitPane::for_each_button(F&& visit) {
    if (collapse_button) visit(*collapse_button);
    for (HeaderButton& entry : left_buttons) visit(entry.button);
    for (HeaderButton& entry : right_buttons) visit(entry.button);
}

void SplitPane::set_title(std::string title) {
    title_ = std::move(title);
    title_dirty_ = true;
}

void SplitPane::layout(const Rect& rect, float scale, const SplitHeaderMetrics& metrics) {
    // Only the title's font metrics make the label stale; update_title rebuilds it later, since
    // layout has no font system.
    if (metrics.title_size != metrics_.title_size || metrics.title_line_height != metrics_.title_line_height ||
        metrics.title_weight != metrics_.title_weight)
        title_dirty_ = true;
    metrics_ = metrics;
    split.rect = rect;
    split.scale = scale;
    // The split needs the new rect and metrics before this step, and the buttons need its result.
    resize_split();
    place_buttons();
}

void SplitPane::update_title(ui_paint::FontSystem& fonts) {
    if (headerless) return;
    if (title_dirty_ || !title_label_) {
        title_label_.emplace(title_, metrics_.title_size, metrics_.title_line_height, fonts);
        title_label_->set_weight(metrics_.title_weight, fonts);
        title_dirty_ = false;
    }
    title_label_->max_width = std::max(title_rect().width, 10.0f);
    title_label_->fit(fonts);
}

// Converts a pane height into the first side's size that the pin expects; the two differ when the
// header is on the second side.
float SplitPane::pane_first_size(float pane) const noexcept {
    return header_on_second ? std::max(split.available() - pane, 0.0f) : pane;
}

// Recomputes the fraction from the remembered height, so a new rect does not scale the pane. With
// 400 available, a pane of 100 on the second side and a header of 28, the fraction is 0.75 and the
// collapse size 372. With nothing available the old fraction stays.
void SplitPane::resize_split() {
    const float header = metrics_.header_height;
    const float available = split.available();
    if (header_on_second) {
        split.collapse_size = std::max(available - header, 0.0f);
        if (available > 0.0f) split.fraction = std::clamp(std::max(available - pane_size_, 0.0f) / available, 0.0f, 1.0f);
    } else {
        split.collapse_size = header;
        if (available > 0.0f) split.fraction = std::clamp(pane_size_ / available, 0.0f, 1.0f);
    }
}

void SplitPane::place_buttons() {
    const Rect pane = pane_rect();
    const float header = std::min(metrics_.header_height, pane.height);
    const float side = header > 1.0f ? metrics_.icon_button : 0.0f;
    const float row_y = pane.y + (header - side) / 2.0f;
    const float advance = side + metrics_.gap;
    auto place = [&](ui_core::Button& button, float x) {
        button.rect = {x, row_y, side, side};
        button.inset[0] = metrics_.icon_size;
    };
    // Placement runs inward from the right edge. For a pane at 0 and 300 wide, inset 10, side 20
    // and gap 5, the collapse button lands at 270 and the last right button at 245; the reverse
    // loop keeps the vector's order from left to right.
    float x = pane.x + pane.width - metrics_.inset - side;
    if (collapse_button) {
        place(*collapse_button, x);
        x -= advance;
    }
    for (auto entry = right_buttons.rbegin(); entry != right_buttons.rend(); ++entry) {
        place(entry->button, x);
        x -= advance;
    }
    x = pane.x + metrics_.inset;
    for (HeaderButton& entry : left_buttons) {
        place(entry.button, x);
        x += advance;
    }
}

Rect SplitPane::header_rect() const noexcept {
    const Rect pane = pane_rect();
    return {pane.x, pane.y, pane.width, std::min(metrics_.header_height, pane.height)};
}

Rect SplitPane::body_rect() const noexcept {
    const Rect pane = pane_rect();
    const float header = std::min(metrics_.header_height, pane.height);
    return {pane.x, pane.y + header, pane.width, std::max(pane.height - header, 0.0f)};
}

Rect SplitPane::title_rect() const noexcept {
    const Rect pane = pane_rect();
    const float header = std::min(metrics_.header_height, pane.height);
    const float advance = (header > 1.0f ? metrics_.icon_button : 0.0f) + metrics_.gap;
    const float left = static_cast<float>(left_buttons.size()) * advance;
    const float right = static_cast<float>(right_buttons.size()) * advance;
    // This must use the same advance as place_buttons, or the title would run under the buttons.
    // In a pane 300 wide with one button on either side and a collapse button, 300 - 20 - 3 * 25
    // leaves 205.
    const float width = pane.width - 2.0f * metrics_.inset - left - right - (collapse_button ? advance : 0.0f);
    return {pane.x + metrics_.inset + left, pane.y + (header - metrics_.title_line_height) / 2.0f,
            std::max(width, 10.0f), metrics_.title_line_height};
}

void SplitPane::set_pane_size(float size) {
    pane_size_ = std::max(size, metrics_.header_height);
    resize_split();
    place_buttons();
}

void SplitPane::relabel() {
    if (collapse_button) collapse_button->label = collapse_icon();
}

// Leaves the pin alone, because a running drag calls this while the pin holds the pane under the
// pointer.
void SplitPane::set_collapsed_jump(bool value) {
    collapsed_ = value;
    split.collapsed = value;
    split.collapse_progress = value ? 1.0f : 0.0f;
    relabel();
}

void SplitPane::set_collapsed(bool value) {
    if (size_animating_) {
        size_animating_ = false;
        split.pinned.reset();
    }
    set_collapsed_jump(value);
}

void SplitPane::set_collapsed_animated(bool value) {
    if (value != collapsed_) toggle_animated();
}

// Flips only the target; tick then moves the progress from wherever it stands, so a toggle in
// mid-animation reverses smoothly. A settle is dropped first, as its pin would hide the movement.
void SplitPane::toggle_animated() {
    if (size_animating_) {
        size_animating_ = false;
        split.pinned.reset();
    }
    collapsed_ = !collapsed_;
    split.collapsed = collapsed_;
    split.progress_duration = split.collapse_duration;
    relabel();
}

bool SplitPane::hover(Point at) {
    bool changed = false;
    for_each_button([&](ui_core::Button& button) {
        const bool over = button.enabled && within(button.rect, at);
        // The compound assignment does not short-circuit, and each button gets its new state even
        // after a change was found.
        changed |= over != button.hovered;
        button.hovered = over;
    });
    return changed;
}

bool SplitPane::clear_hover() {
    bool any = false;
    for_each_button([&](ui_core::Button& button) {
        any |= button.hovered;
        button.hovered = false;
    });
    return any;
}

// Buttons take precedence over the header, and the header over the divider's widened grab zone.
// True means the press was consumed, even if the split is locked and no drag can follow.
bool SplitPane::press(Point at, double time_ms) {
    bool on_button = false;
    for_each_button([&](ui_core::Button& button) {
        if (on_button || !button.enabled || !within(button.rect, at)) return;
        button.pressed = true;
        on_button = true;
    });
    if (on_button) return true;

    const bool on_header = within(header_rect(), at);
    const bool on_divider = !on_header && split.hit_divider(at);
    if (!on_header && !on_divider) return false;

    // With click_toggles on, a header press already toggles at its release, so only divider
    // presses count toward a double press.
    if (double_press_toggles && (on_divider || !click_toggles)) {
        // After a press at 1000 ms, one at 1399 toggles and one at 1400 does not. The time is
        // cleared so that a third press starts a new pair.
        if (last_press_ && *last_press_ < time_ms && time_ms - *last_press_ < kDoublePressMs) {
            last_press_.reset();
            toggle_animated();
            return true;
        }
        last_press_ = time_ms;
    }
    if (split.locked) return true;
    if (size_animating_) size_animating_ = false;  // the pin stays where the settle stood
    press_ = Press::Pressed;
    press_point_ = at;
    // The distance from the divider's start to the pointer, negative above it. With the header on
    // the first side, a divider at 200 and a press at 10, the offset is -190; moving to 40 gives a
    // size of 230 without a jump.
    press_offset_ = (at.y - split.rect.y) - split.first_size();
    size_before_drag_ = pane_size_;
    drag_started_ = false;
    collapsed_at_press_ = collapsed_;
    return true;
}

bool SplitPane::pointer_move(Point at) {
    if (press_ == Press::None) return false;
    if (!drag_started_) {
        // The larger axis counts, so a move of 2 by 2 is still a click.
        const float travel = std::max(std::abs(at.x - press_point_.x), std::abs(at.y - press_point_.y));
        if (travel < kDragThreshold) return false;
        drag_started_ = true;
        last_press_.reset();  // a drag never counts toward a double press
    }
    const float header = metrics_.header_height;
    const float available = split.available();
    // Raising the maximum to at least the header height keeps the clamp's bounds in order when the
    // area is small.
    const float max_size = std::max(available - (header_on_second ? split.min_first : split.min_second), header);
    float size = at.y - split.rect.y - press_offset_;
    if (header_on_second) size = std::max(available - size, 0.0f);
    size = std::clamp(size, header, max_size);
    const bool changed = press_ != Press::Dragging || size != drag_size_;
    press_ = Press::Dragging;
    drag_size_ = size;
    // The pin ignores the minimums, which lets the pane follow the pointer below them, down to its
    // header.
    split.pinned = pane_first_size(size);
    const float minimum = header_on_second ? split.min_second : split.min_first;
    // With a minimum of 80 and a header of 28, a size of 60 collapses the pane, and dragging back
    // to 80 reopens it within the same gesture. A minimum no larger than the header rules this
    // out.
    const bool collapsed_now = size < minimum && header < minimum;
    if (collapsed_now != collapsed_) set_collapsed_jump(collapsed_now);
    return changed;
}

void SplitPane::finish_press(bool allow_click_toggle, Point at, SplitPaneEvent& event) {
    press_ = Press::None;
    if (!drag_started_) {
        // The press may have stopped a settle and left its pin behind.
        split.pinned.reset();
        if (allow_click_toggle && click_toggles && within(header_rect(), at)) {
            toggle_animated();
            event.kind = SplitPaneEvent::Kind::CollapseToggled;
        }
        return;
    }
    const float header = metrics_.header_height;
    if (collapsed_) {
        // Remember the size to reopen to, and settle from the release point onto the header.
        pane_size_ = size_before_drag_;
        // The drag has already set the collapse progress to 1, so when the settle's pin goes away
        // the split rests at the header size.
        resize_split();
        size_animating_ = true;
        size_progress_ = 0.0f;
        size_duration_ = split.collapse_duration;
        size_from_ = drag_size_;
    } else {
        pane_size_ = std::max(drag_size_, header);
        split.pinned.reset();
        split.collapse_progress = 0.0f;
        resize_split();
    }
    place_buttons();
}

// A button fires only if it was pressed and the release is over it too, so the pressed flags are
// cleared after the matching. An event found here keeps finish_press from toggling a second time.
SplitPaneEvent SplitPane::click(Point at) {
    SplitPaneEvent event;
    if (collapse_button && collapse_button->pressed && within(collapse_button->rect, at)) {
        event.kind = SplitPaneEvent::Kind::CollapseToggled;
        toggle_animated();
    } else {
        for (auto* buttons : {&left_buttons, &right_buttons}) {
            for (HeaderButton& entry : *buttons) {
                if (event.kind != SplitPaneEvent::Kind::None) break;
                if (entry.button.pressed && entry.button.enabled && within(entry.button.rect, at))
                    event = {SplitPaneEvent::Kind::HeaderButton, entry.id};
            }
        }
    }
    for_each_button([](ui_core::Button& button) { button.pressed = false; });
    if (press_ == Press::None) return event;
    if (event.kind == SplitPaneEvent::Kind::None) {
        finish_press(true, at, event);
        return event;
    }
    // A button answered the release: the press under way ends without resizing.
    press_ = Press::None;
    // The drag has not touched pane_size_ or the fraction, so dropping the pin and restoring the
    // collapse state undoes it.
    split.pinned.reset();
    if (drag_started_) set_collapsed_jump(collapsed_at_press_);
    return event;
}

void SplitPane::clear_press() {
    for_each_button([](ui_core::Button& button) { button.pressed = false; });
    if (press_ != Press::Pressed) return;
    SplitPaneEvent ignored;
    finish_press(false, {}, ignored);
}

void SplitPane::end_drag() {
    for_each_button([](ui_core::Button& button) { button.pressed = false; });
    if (press_ == Press::None) return;
    SplitPaneEvent ignored;
    // The empty point is never read, because the false flag ends the click test first.
    finish_press(false, {}, ignored);
}

bool SplitPane::tick(float dt) {
    bool moving = split.tick(dt);
    if (size_animating_) {
        const float step = size_duration_ > 0.0f ? dt / size_duration_ : 1.0f;
        step_toward(size_progress_, 1.0f, step);
        if (size_progress_ < 1.0f) {
            const float header = metrics_.header_height;
            // From a release at 60 to a header of 28, an eased value of 0.5 puts the pane at 44.
            split.pinned = pane_first_size(smoothstep(size_progress_) * (header - size_from_) + size_from_);
            moving = true;
        } else {
            size_animating_ = false;
            split.pinned.reset();
        }
    }
    place_buttons();  // the header rides on the moving pane
    return moving;
}

}  // namespace velmar::ui_splits
