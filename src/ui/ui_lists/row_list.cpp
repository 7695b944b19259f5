/*
 * Turns a scroll offset and a fixed row height into visible rows, row rectangles and hit tests, so
 * no per-row geometry is stored. Layout and new ids both recompute the content height and clamp
 * the offset, on which the geometry methods then rely. A click takes a press and a release on the
 * same row, and keyboard selection scrolls its row into view. The selection is a position in the
 * current ids, not an id.
 */
#include "ui/ui_lists/row_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::ui_lists {
namespace {

// Saturating float to index: negative or NaN gives 0.
template <typename Float>
std::size_t to_index(Float value) noexcept {
    if (!(value > 0)) return 0;
    // Converting a float outside the range of size_t is undefined behaviour, so large values are
    // caught before the cast.
    if (value >= static_cast<Float>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(value);
}

}  // namespace

void RowList::refresh_content() noexcept {
    scroll_.content = static_cast<float>(rows_.size()) * row_height_;
    scroll_.clamp();
}

void RowList::layout(const render_core::RectF& rect, const render_core::RectF& track, float row_height) noexcept {
    rect_ = rect;
    track_ = track;
    row_height_ = row_height;
    // The view height must be set before refresh_content, because the clamp there derives the
    // largest offset from both view and content.
    scroll_.view = rect.height;
    refresh_content();
}

void RowList::set_rows(std::vector<std::uint64_t> ids) noexcept {
    rows_ = std::move(ids);
    // The position is kept, not the id: after a cut from 10 rows to 4, selection 7 becomes 3.
    selected_ = rows_.empty() ? 0 : std::min(selected_, rows_.size() - 1);
    refresh_content();
}

RowRange RowList::visible_range() const noexcept {
    if (!(row_height_ > 0.0f)) return {};
    // Rows partly in view count: with height 24, offset 30 and a view of 100, floor(1.25) and
    // ceil(5.42) give rows 1 to 5, as the half-open range 1 to 6.
    const std::size_t first = to_index(std::floor(scroll_.offset / row_height_));
    const std::size_t last = std::min(to_index(std::ceil((scroll_.offset + rect_.height) / row_height_)), rows_.size());
    return {first, std::max(first, last)};
}

render_core::RectF RowList::row_rect(std::size_t row) const noexcept {
    return {rect_.x, rect_.y + static_cast<float>(row) * row_height_ - scroll_.offset, rect_.width, row_height_};
}

std::optional<std::size_t> RowList::row_at(float x, float y) const noexcept {
    if (x < rect_.x || x > rect_.x + rect_.width || y < rect_.y || y > rect_.y + rect_.height) return std::nullopt;
    // Points from the track's left edge rightwards belong to the scrollbar, so they hit no row.
    if (!(x < track_.x)) return std::nullopt;
    if (!(row_height_ > 0.0f)) return std::nullopt;
    const double row = std::floor((static_cast<double>(y) - rect_.y + scroll_.offset) / static_cast<double>(row_height_));
    const std::size_t index = to_index(row);
    if (index >= rows_.size()) return std::nullopt;
    return index;
}

bool RowList::hover(float x, float y) noexcept {
    const auto row = row_at(x, y);
    const bool changed = row != hovered_;
    hovered_ = row;
    return changed;
}

bool RowList::press(float x, float y) noexcept {
    hovered_ = pressed_ = row_at(x, y);
    return pressed_.has_value();
}

RowClick RowList::release(float x, float y) noexcept {
    const auto pressed = pressed_;
    // Cleared before the test, so one press yields at most one click, even when the pointer was
    // released elsewhere.
    pressed_.reset();
    if (pressed && row_at(x, y) == pressed) return {true, *pressed};
    return {};
}

bool RowList::press_scrollbar(float x, float y) noexcept { return scrollbar_.press(scroll_, track_, x, y); }

void RowList::drag_scrollbar(float position) noexcept { scrollbar_.drag_to(scroll_, track_, position); }

float RowList::scroll_by(float delta) noexcept { return scroll_.scroll_by(delta); }

void RowList::reveal_selection() noexcept {
    const float top = static_cast<float>(selected_) * row_height_;
    // Moves by the least amount: row 9 of height 24 spans 216 to 240, so a view of 100 at offset 0
    // scrolls to 140.
    if (scroll_.offset > top) scroll_.offset = top;
    else if (top + row_height_ > scroll_.offset + scroll_.view) scroll_.offset = top + row_height_ - scroll_.view;
    scroll_.clamp();
}

void RowList::select_id(std::uint64_t id) noexcept {
    const auto found = std::find(rows_.begin(), rows_.end(), id);
    // An id that is not in the list selects the first row, and the list scrolls there.
    selected_ = found == rows_.end() ? 0 : static_cast<std::size_t>(found - rows_.begin());
    reveal_selection();
}

void RowList::move_selection(std::int32_t step) noexcept {
    if (rows_.empty()) return;
    const auto last = static_cast<std::int64_t>(std::min<std::size_t>(rows_.size() - 1, std::numeric_limits<std::int32_t>::max()));
    // The sum is made in 64 bits so that a large step cannot overflow; a step of -5 from row 2
    // stops at 0.
    selected_ = static_cast<std::size_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(selected_) + step, 0, last));
    reveal_selection();
}

std::optional<std::uint64_t> RowList::selected_id() const noexcept {
    // With no rows selected_ is 0, which this test turns into no id.
    if (selected_ >= rows_.size()) return std::nullopt;
    return rows_[selected_];
}

bool RowList::tick(float dt) noexcept {
    const float target = scrollbar_.fade_target ? 1.0f : 0.0f;
    const float duration = target > scrollbar_.fade ? 0.24f : 0.6f;
    // A full fade in takes 0.24 s and a fade out 0.6 s, each times fade_time_scale; at scale 1, a
    // dt of 0.06 raises the fade by 0.25.
    const float step = dt / duration / scrollbar_.fade_time_scale;
    const float moved = target > scrollbar_.fade ? scrollbar_.fade + step : scrollbar_.fade - step;
    if (std::isnan(moved)) scrollbar_.fade = moved;
    else scrollbar_.fade = target > scrollbar_.fade ? std::min(moved, target) : std::max(moved, target);
    return scrollbar_.fade != target;
}

void RowList::reset_position() noexcept {
    selected_ = 0;
    scroll_.offset = 0.0f;
    hovered_.reset();
}

}  // namespace velmar::ui_lists
