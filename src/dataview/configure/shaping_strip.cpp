// The shaping strip's labels, geometry, input and animation.
#include "dataview/configure/shaping_strip.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ease.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

using dataview::FieldList;

constexpr float kPad = 8.0f;
constexpr float kChipTop = 5.0f, kChipHeight = 26.0f, kChipPad = 7.0f, kChipGap = 8.0f;
constexpr float kArrow = 18.0f, kArrowGap = 2.0f;
constexpr float kListGap = 16.0f, kListMargin = 4.0f;
// Each of the two stages takes this long, so a full opening or closing lasts about 0.36 s.
constexpr float kStageSeconds = 0.18f;

// The word order has to match the group numbers; a number above 2 is clamped to the last word
// instead of reading past the array.
std::string_view kind_word(std::uint8_t kind) {
    constexpr std::array<std::string_view, 3> kWords{"FILTER", "LIMIT", "HIDDEN"};
    return kWords[std::min<std::size_t>(kind, 2)];
}

// One filter gives "1 filter" and two give "2 filters". Hidden has no plural form, so it leaves
// the switch for the shared return.
std::string chip_text(ShapingKind kind, std::size_t n) {
    switch (kind) {
        case ShapingKind::kFilter: return fmt::format("{} {}", n, n == 1 ? "filter" : "filters");
        case ShapingKind::kLimit: return fmt::format("{} {}", n, n == 1 ? "limit" : "limits");
        case ShapingKind::kHidden: break;
    }
    return fmt::format("{} hidden", n);
}


}  // namespace

ShapingStrip::ShapingStrip() {
    for (ui_core::Pager& pager : pagers_) pager.set_count(0);
}

// Equal entries return early, which keeps the selected chip, the hover and the shaped labels. Any
// other list drops the indices held into the old one. chips_ and rows_ are rebuilt in prepare, so
// prepare has to run before the next input is handled.
void ShapingStrip::set_entries(std::vector<ShapingChip> entries) {
    if (entries == entries_) return;
    entries_ = std::move(entries);
    for (std::size_t kind = 0; kind < pagers_.size(); ++kind)
        pagers_[kind].set_count(configure_model::count_fields_of_kind(entries_, static_cast<ShapingKind>(kind)));
    selected_kind_.reset();
    // With nothing left to list the audit snaps shut without animation, and a later non-empty list
    // starts closed.
    if (entries_.empty()) {
        audit_open_ = false;
        stage_ = {0.0f, 0.0f};
    }
    pressed_chip_.reset();
    pressed_row_.reset();
    pressed_remove_.reset();
    hovered_row_.reset();
    hovered_remove_.reset();
    toggle_pressed_ = toggle_hovered_ = false;
    dirty_ = true;
}

// The costly labels are shaped again only when dirty_ is set, the toggle and the caption only when
// their text changes. Pager placing and the scroll clamp run on each call because they depend on
// the caption and the current number of entries.
void ShapingStrip::prepare(FontSystem& fonts) {
    if (dirty_) {
        dirty_ = false;
        header_ = fitted_label("Shaping", 11.0f, 14.0f, 600, 200.0f, fonts);
        header_width_ = header_->shown_width();
        all_clear_ = fitted_label("\u2713 No filters, limits or hidden fields \u2014 the view shows everything", 11.0f,
                                  14.0f, 600, 2000.0f, fonts);
        back_arrow_ = fitted_label("\u2039", 13.0f, 18.0f, 400, 20.0f, fonts);
        next_arrow_ = fitted_label("\u203a", 13.0f, 18.0f, 400, 20.0f, fonts);
        // Of the embedded faces only the code face has the multiplication x; named, so that a
        // code face chosen in the settings that lacks it cannot take its place.
        remove_mark_.emplace("\u2715", 11.0f, kRowHeight, fonts);
        remove_mark_->family = "JetBrains Mono";
        remove_mark_->touch();
        remove_mark_->max_width = 20.0f;
        remove_mark_->fit(fonts);
        // The width is measured with one arrow and kept for both, so the toggle does not change
        // size when the audit opens.
        toggle_width_ = fitted_label("audit \u25be", 11.0f, 18.0f, 600, 2000.0f, fonts).shown_width();
        chips_.clear();
        for (std::size_t kind = 0; kind < pagers_.size(); ++kind) {
            const std::size_t n = configure_model::count_fields_of_kind(entries_, static_cast<ShapingKind>(kind));
            // A kind without fields gets no chip, so a chip's index is not its kind. With no
            // filters and two limits, chip 0 is the limit chip and its pager is pagers_[1].
            if (n == 0) continue;
            Label label = fitted_label(chip_text(static_cast<ShapingKind>(kind), n), 11.0f, 18.0f, 600, 180.0f, fonts);
            const float width = std::min(label.shown_width(), 180.0f);
            chips_.push_back({std::move(label), width, static_cast<ShapingKind>(kind)});
        }
        rows_.clear();
        for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
            const ShapingChip& e = entries_[entry];
            rows_.push_back({{fitted_label(kind_word(e.group), 10.0f, kRowHeight, 600, 80.0f, fonts),
                              fitted_label(e.label, 11.0f, kRowHeight, 500, 400.0f, fonts),
                              fitted_label("\u2014 " + e.text, 11.0f, kRowHeight, 400, 800.0f, fonts),
                              fitted_label(dataview::section_title(e.list), 10.0f, kRowHeight, 400, 200.0f, fonts)},
                             entry});
        }
        // Emptying the remembered text makes the comparison below shape a non-empty caption again,
        // even if its words are the same.
        caption_text_.clear();
        caption_label_.reset();
    }
    const std::string toggle = audit_open_ ? "audit \u25b4" : "audit \u25be";
    if (toggle != toggle_text_ || !toggle_label_) {
        toggle_text_ = toggle;
        toggle_label_ = fitted_label(toggle, 11.0f, 18.0f, 600, 200.0f, fonts);
    }
    std::string caption;
    if (selected_kind_) {
        const ui_core::Pager& pager = pagers_[static_cast<std::size_t>(*selected_kind_)];
        const auto fields = configure_model::distinct_fields_of_kind(entries_, *selected_kind_);
        if (pager.current && *pager.current < fields.size()) {
            const auto [list, index] = fields[*pager.current];
            // The result is dereferenced without a check, which relies on the field pair having
            // been taken from these same entries.
            const auto entry = std::ranges::find_if(
                entries_, [&](const ShapingChip& e) { return e.list == list && e.index == index; });
            // The position is counted from one: current 1 of 3 reads "2/3".
            caption = fmt::format("{}/{} \u00b7 {}", *pager.current + 1, pager.count, entry->label);
        }
    }
    if (caption != caption_text_) {
        caption_text_ = caption;
        caption_label_.reset();
        caption_width_ = 0.0f;
        if (!caption.empty()) {
            caption_label_ = fitted_label(caption, 11.0f, 18.0f, 400, 400.0f, fonts);
            caption_width_ = std::min(caption_label_->shown_width(), 400.0f);
        }
    }
    // This has to follow the caption, whose width widens the selected chip and pushes the later
    // chips and their arrows to the right.
    place_pagers();
    // A shorter list can leave the old offset past its end; the clamp brings it back, and to 0
    // when all rows fit.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(content_height() - view_height(), 0.0f));
}

void ShapingStrip::place_pagers() {
    // Clearing all the rects first keeps a kind that lost its chip from holding on to its old
    // arrow positions.
    for (ui_core::Pager& pager : pagers_) pager.prev.rect = pager.next.rect = Rect{};
    for (std::size_t chip = 0; chip < chips_.size(); ++chip) {
        const Rect r = chip_rect(chip);
        ui_core::Pager& pager = pagers_[static_cast<std::size_t>(chips_[chip].kind)];
        // The arrows follow the label, before any caption. For a chip at x 100 with a 50 px label,
        // prev starts at 163 and next at 183; 4 px above and below centre the 18 px arrow in the
        // 26 px chip.
        pager.prev.rect = {r.x + kChipPad + chips_[chip].width + 6.0f, r.y + 4.0f, kArrow, kArrow};
        pager.next.rect = {pager.prev.rect.x + kArrow + kArrowGap, r.y + 4.0f, kArrow, kArrow};
    }
}

// Chips are laid out by adding up the widths before them. A 50 px label makes a chip of 7 + 50 + 6
// + 18 + 2 + 18 + 7 = 108 px, and a 60 px caption on the selected one makes it 174. An index past
// the end gives an empty rect.
Rect ShapingStrip::chip_rect(std::size_t chip) const {
    float x = rect.x + kPad + header_width_ + kPad;
    for (std::size_t index = 0; index <= chip && index < chips_.size(); ++index) {
        float width = kChipPad + chips_[index].width + 6.0f + kArrow + kArrowGap + kArrow + kChipPad;
        if (selected_kind_ == chips_[index].kind && !caption_text_.empty()) width += caption_width_ + 6.0f;
        if (index == chip) return {x, rect.y + kChipTop, width, kChipHeight};
        x += width + kChipGap;
    }
    return {};
}

Rect ShapingStrip::toggle_rect() const {
    const float width = kChipPad + toggle_width_ + kChipPad;
    return {rect.x + rect.width - 6.0f - width, rect.y + kChipTop, width, kChipHeight};
}

float ShapingStrip::eased_stage(std::size_t stage) const { return smoothstep(stage_[stage]); }

float ShapingStrip::view_height() const {
    return kRowHeight * static_cast<float>(std::min(entries_.size(), kRowsShown));
}

float ShapingStrip::height() const {
    if (entries_.empty()) return kBarHeight;
    return kBarHeight + eased_stage(0) * (view_height() + kListGap + kListMargin);
}

// This is the strip's height less the bar, the gap and the margin; the 20 is kListGap +
// kListMargin. It is negative until the opening has uncovered those: with a 100 px view, an eased
// stage of 0.1 gives -8, 0.5 gives 40 and 1 gives 100. Callers therefore clamp it or test it
// against 0.
float ShapingStrip::list_height() const { return eased_stage(0) * (view_height() + 20.0f) - 20.0f; }

Rect ShapingStrip::list_area() const {
    return {rect.x, rect.y + kBarHeight + kListGap, rect.width, std::max(list_height(), 0.0f)};
}

// Scrolling is already subtracted, so a row's rect may lie outside the visible list; hit tests
// need list_area as well.
Rect ShapingStrip::row_rect(std::size_t row) const {
    return {rect.x, rect.y + kBarHeight + kListGap + 2.0f + kRowHeight * static_cast<float>(row) - scroll_, rect.width,
            kRowHeight};
}

// The button ends 12 px before the right edge, which leaves the 10 px beside it to the scroll
// bar's track.
Rect ShapingStrip::remove_rect(std::size_t row) const {
    const Rect r = row_rect(row);
    return {rect.x + rect.width - 36.0f, r.y, 24.0f, kRowHeight};
}

Rect ShapingStrip::track_rect() const {
    return {rect.x + rect.width - 10.0f, rect.y + kBarHeight + kListGap + 2.0f, 9.0f, std::max(list_height() - 4.0f, 0.0f)};
}

bool ShapingStrip::contains(Point at) const {
    return at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + height();
}

std::optional<std::size_t> ShapingStrip::row_at(Point at) const {
    // A scrolled-out row can still have a rect under the bar or below the list, so the point must
    // lie in the visible area first.
    if (list_height() <= 0.0f || !within(list_area(), at)) return std::nullopt;
    std::optional<std::size_t> hit;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (within(row_rect(row), at)) hit = row;  // the last row holding the point wins
    return hit;
}

StripEvent ShapingStrip::focus(ShapingKind kind, std::size_t index) const {
    const auto fields = configure_model::distinct_fields_of_kind(entries_, kind);
    if (index >= fields.size()) return {};
    return {StripEvent::FocusField{fields[index].first, fields[index].second}};
}

// Presses on chips, the toggle and rows only record a target, and release acts if the pointer is
// still on it. A press on the scroll bar moves the list at once.
bool ShapingStrip::press(Point at) {
    // The arrows lie inside the chips, so they are asked first; otherwise an arrow press would
    // also arm the chip under it.
    for (ui_core::Pager& pager : pagers_)
        if (pager.press(at)) return true;
    bool taken = false;
    for (std::size_t chip = 0; chip < chips_.size(); ++chip) {
        if (within(chip_rect(chip), at)) {
            pressed_chip_ = chip;
            taken = true;
        }
    }
    if (!entries_.empty() && within(toggle_rect(), at)) {
        toggle_pressed_ = true;
        taken = true;
    }
    if (fully_open()) {
        const Rect track = track_rect();
        const float content = content_height(), view = view_height();
        if (content > view && within(track, at)) {
            const float thumb = std::max(view / content * track.height, 18.0f);
            const float top = track.y + scroll_ / (content - view) * (track.height - thumb);
            const bool on_thumb = at.y >= top && at.y <= top + thumb;
            // The grab is the pointer's offset within the thumb, and a press beside the thumb
            // centres it on the pointer. With a 96 px track, 200 px of content and a 100 px view
            // the thumb is 48; a press 60 px down the track at scroll 0 gives a grab of 24 and a
            // scroll of 100 * (60 - 24) / 48 = 75.
            thumb_grab_ = on_thumb ? at.y - top : thumb / 2.0f;
            if (!on_thumb && track.height > thumb)
                scroll_ = (content - view) * std::clamp((at.y - *thumb_grab_ - track.y) / (track.height - thumb), 0.0f, 1.0f);
            return true;
        }
        if (const auto row = row_at(at)) {
            const Rect remove = remove_rect(*row);
            if (at.x >= remove.x && at.x <= remove.x + remove.width) {
                pressed_remove_ = row;
            } else {
                pressed_row_ = row;
            }
            taken = true;
        }
    }
    return taken;
}

// Returns an empty event when nothing was hit or only the audit was toggled. Targets are taken
// with std::exchange, so a release elsewhere cancels the press.
StripEvent ShapingStrip::release(Point at) {
    thumb_grab_.reset();
    for (std::size_t kind = 0; kind < pagers_.size(); ++kind) {
        if (const auto step = pagers_[kind].release(at)) {
            selected_kind_ = static_cast<ShapingKind>(kind);
            pressed_chip_.reset();
            return focus(*selected_kind_, step->index);
        }
    }
    const auto chip = std::exchange(pressed_chip_, std::nullopt);
    if (chip && *chip < chips_.size() && within(chip_rect(*chip), at)) {
        const ShapingKind kind = chips_[*chip].kind;
        ui_core::Pager& pager = pagers_[static_cast<std::size_t>(kind)];
        if (pager.count > 0) {
            // The first click on a chip goes to its first field and later ones step on and wrap:
            // with three fields 0, 1, 2, 0.
            pager.current = pager.current ? (*pager.current + 1) % pager.count : 0;
            selected_kind_ = kind;
            return focus(kind, *pager.current);
        }
    }
    if (std::exchange(toggle_pressed_, false) && !entries_.empty() && within(toggle_rect(), at)) {
        // Only the wish changes here; tick moves the stages towards it.
        audit_open_ = !audit_open_;
        return {};
    }
    const auto remove = std::exchange(pressed_remove_, std::nullopt);
    if (remove && *remove < rows_.size() && within(remove_rect(*remove), at)) {
        const ShapingChip& entry = entries_[rows_[*remove].entry];
        // The entry stays in the strip: the caller gets the field and kind to remove, and
        // set_entries brings the new list.
        return {StripEvent::RemoveShaping{entry.field_id, entry.kind}};
    }
    const auto row = std::exchange(pressed_row_, std::nullopt);
    if (row && *row < rows_.size() && at.x >= rect.x && at.x <= rect.x + rect.width && within(row_rect(*row), at)) {
        const ShapingChip& entry = entries_[rows_[*row].entry];
        return {StripEvent::FocusField{entry.list, entry.index}};
    }
    return {};
}

bool ShapingStrip::pointer_move(Point at) {
    bool changed = false;
    // The non-short-circuit |= lets each pager see the move, so the one being left can drop its
    // hover too.
    for (ui_core::Pager& pager : pagers_) changed |= pager.hover(at);
    const bool over_toggle = !entries_.empty() && within(toggle_rect(), at);
    changed |= over_toggle != toggle_hovered_;
    toggle_hovered_ = over_toggle;
    std::optional<std::size_t> row, remove;
    if (fully_open()) {
        // A drag goes on by the pointer's y alone, even off the track, and leaves row hover
        // unchanged meanwhile.
        if (thumb_grab_) {
            const Rect track = track_rect();
            const float content = content_height(), view = view_height();
            const float thumb = std::max(view / content * track.height, 18.0f);
            if (track.height > thumb)
                scroll_ = (content - view) * std::clamp((at.y - *thumb_grab_ - track.y) / (track.height - thumb), 0.0f, 1.0f);
            return true;
        }
        scrollbar_shown_ = within(list_area(), at);
        row = row_at(at);
        // The 24 is the width of remove_rect. The row stays hovered along with its remove button.
        if (row && at.x >= remove_rect(*row).x && at.x <= remove_rect(*row).x + 24.0f) remove = row;
    }
    changed |= row != hovered_row_ || remove != hovered_remove_;
    hovered_row_ = row;
    hovered_remove_ = remove;
    return changed;
}

bool ShapingStrip::wheel(Point at, float delta) {
    if (!fully_open() || !within(list_area(), at)) return false;
    const float before = scroll_;
    scroll_ = std::clamp(scroll_ + delta, 0.0f, std::max(content_height() - view_height(), 0.0f));
    // A wheel turn against either end is clamped away and reports false.
    return std::fabs(scroll_ - before) > 1.1920929e-7f;
}

bool ShapingStrip::pointer_left() {
    const bool changed = hovered_row_ || hovered_remove_ || toggle_hovered_;
    hovered_row_.reset();
    hovered_remove_.reset();
    toggle_hovered_ = false;
    bool pagers = false;
    // A point far outside any rect clears the arrows' hover through the same path as a real move.
    for (ui_core::Pager& pager : pagers_) pagers |= pager.hover({-1'000'000.0f, -1'000'000.0f});
    scrollbar_shown_ = false;
    return changed || pagers;
}

bool ShapingStrip::tick(float dt) {
    const float target = scrollbar_shown_ ? 1.0f : 0.0f;
    const float before = scrollbar_fade_;
    scrollbar_fade_ = scrollbar_shown_ ? std::min(scrollbar_fade_ + dt / 0.24f, target)
                                       : std::max(scrollbar_fade_ - dt / 0.6f, target);
    // Comparing with the value before the step keeps this true on the tick that reaches the
    // target, so that last change is reported too.
    bool moving = scrollbar_fade_ != before || scrollbar_fade_ != target;
    const float step = dt / kStageSeconds;
    if (audit_open_ && !entries_.empty()) {
        // Opening fills stage 0, which drives the height, before stage 1 starts. With dt at 0.045
        // s the step is 0.25, so each stage takes four ticks.
        if (stage_[0] < 1.0f) {
            stage_[0] = std::min(stage_[0] + step, 1.0f);
        } else {
            stage_[1] = std::min(stage_[1] + step, 1.0f);
        }
        moving |= stage_[1] < 1.0f;
    } else {
        // Closing runs the stages in reverse. A toggle halfway continues from the present values,
        // so the height does not jump.
        if (stage_[1] > 0.0f) {
            stage_[1] = std::max(stage_[1] - step, 0.0f);
        } else {
            stage_[0] = std::max(stage_[0] - step, 0.0f);
        }
        moving |= stage_[0] > 0.0f;
    }
    return moving;
}

}  // namespace velmar::configure
