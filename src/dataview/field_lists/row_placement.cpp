/*
 * Computes where each row is drawn from its slot, the scroll and offsets that decay to zero.
 * Rectangles are worked out on each request from the current state, so a changed geometry or gap
 * shows at once. place_row turns a drop point into offsets from the row's slot, so keys, geometry
 * and gap must be current before it is called. After that tick shrinks the offsets and raises the
 * fades until nothing is left to move.
 */
#include "dataview/field_lists/row_placement.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::configure {

namespace {

// Fast at first, slowing as it lands: |v| -> min(|v| e^(-9.75 dt), max(cbrt|v| - 14 dt, 0)^3).
float decayed(float value, float dt) {
    const float size = std::abs(value);
    const float root = std::max(std::cbrt(size) - 14.0f * dt, 0.0f);
    // The smaller term wins. For 1000 and dt 0.016 they are about 856 and 934, so the exponential
    // leads; for 26 about 22.2 and 20.5, so the cube does. The cube term also reaches exactly
    // zero, which the exponential alone would only approach.
    const float next = std::min(size * std::exp(-9.75f * dt), root * root * root);
    return std::copysign(next, value);
}

}  // namespace

void RowPlacement::set_keys(std::vector<std::string> keys) {
    std::unordered_map<std::string, std::size_t> index;
    // With a duplicate key the first row keeps the index, because emplace does not overwrite.
    for (std::size_t row = 0; row < keys.size(); ++row) index.emplace(keys[row], row);
    if (has_keys_) {
        // index_ still holds the previous keys here; it is replaced only at the end, so this finds
        // the new arrivals.
        for (const std::string& key : keys)
            if (!index_.contains(key)) fade_in_[key] = 0.0f;
    }
    const auto gone = [&](const auto& entry) { return !index.contains(entry.first); };
    std::erase_if(offsets_, gone);
    std::erase_if(opacity_, gone);
    std::erase_if(fade_in_, gone);
    if (pending_ && !index.contains(pending_->first)) pending_.reset();
    keys_ = std::move(keys);
    index_ = std::move(index);
    has_keys_ = true;
}

void RowPlacement::set_geometry(ui_paint::Rect body, float header_height, float row_height, float scroll) {
    body_ = body;
    header_height_ = std::max(header_height, 0.0f);
    row_height_ = row_height;
    scroll_ = scroll;
}

void RowPlacement::set_gap(std::optional<std::size_t> index, bool dragging) {
    // Under a drag the rows the gap passes glide from where they were drawn into their new
    // slots; rows far outside the window keep still.
    if (dragging && index != gap_) {
        const float h = row_height_, s = scroll_, v = rows_area().height;
        for (std::size_t row = 0; row < keys_.size(); ++row) {
            // Compares each row's slot under the old gap with its slot under the new one; a row at
            // or after a gap sits one slot lower.
            const std::size_t was = gap_ && row >= *gap_ ? row + 1 : row;
            const std::size_t now = index && row >= *index ? row + 1 : row;
            const float y = static_cast<float>(now) * h;
            if (was == now || y < s - v - h || y > s + 2.0f * v) continue;
            // Opening a gap at 2 moves row 3 from slot 3 to 4, so with a height of 26 it gets -26
            // and is first drawn where it was. Adding to the offset keeps a glide already running
            // continuous.
            offsets_[keys_[row]] += (static_cast<float>(was) - static_cast<float>(now)) * h;
        }
    }
    gap_ = index;
    dragging_ = dragging;
}

std::optional<std::size_t> RowPlacement::index_of(std::string_view key) const {
    const auto found = index_.find(std::string(key));
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

ui_paint::Rect RowPlacement::rows_area() const {
    return {body_.x, body_.y + header_height_, body_.width, std::max(body_.height - header_height_, 0.0f)};
}

void RowPlacement::place_row(std::string_view key, float x, float y) {
    const std::optional<std::size_t> row = index_of(key);
    if (!row) return;
    const std::string name(key);
    // The new offset is measured from the slot itself, so what is left of an earlier glide must
    // not be added to it.
    offsets_.erase(name);
    if (pending_ && pending_->first == name) pending_.reset();
    const std::size_t slot = gap_ && *row >= *gap_ ? *row + 1 : *row;
    // Inverts row_rect. With the rows area at y 100, scroll 10, height 26 and slot 3, a drop at y
    // 140 gives 40 + 10 - 78 = -28, and row_rect then returns 140 again.
    const float dy = (y - rows_area().y) + scroll_ - static_cast<float>(slot) * row_height_;
    const float dx = x - body_.x;
    if (std::abs(dx) > 0.1f || std::abs(dy) > 0.1f) {
        if (std::abs(dy) > 0.1f) offsets_[name] = dy;
        if (std::abs(dx) > 0.1f) pending_ = std::pair{name, dx};
    }
    fade_in_.erase(name);
}

void RowPlacement::set_row_opacity(const std::vector<std::pair<std::string, float>>& pairs) {
    // Each call replaces the whole set, so rows missing from the pairs return to full opacity.
    opacity_.clear();
    for (const auto& [key, factor] : pairs)
        if (index_.contains(key)) opacity_[key] = std::max(0.0f, std::min(factor, 1.0f));
}

float RowPlacement::row_alpha(std::string_view key) const {
    const std::string name(key);
    if (!index_.contains(name)) return 1.0f;
    const auto opacity = opacity_.find(name);
    return (opacity == opacity_.end() ? 1.0f : opacity->second) * fade_in(key);
}

float RowPlacement::fade_in(std::string_view key) const {
    const auto found = fade_in_.find(std::string(key));
    return found == fade_in_.end() ? 1.0f : found->second;
}

float RowPlacement::vertical_offset(std::string_view key) const {
    const auto found = offsets_.find(std::string(key));
    return found == offsets_.end() ? 0.0f : found->second;
}

std::optional<ui_paint::Rect> RowPlacement::row_rect(std::string_view key) const {
    const std::optional<std::size_t> row = index_of(key);
    if (!row) return std::nullopt;
    const std::size_t slot = gap_ && *row >= *gap_ ? *row + 1 : *row;
    const float x = body_.x + (pending_ && pending_->first == key ? pending_->second : 0.0f);
    const float y = rows_area().y + static_cast<float>(slot) * row_height_ - scroll_ + vertical_offset(key);
    return ui_paint::Rect{x, y, body_.width, row_height_};
}

std::optional<ui_paint::Rect> RowPlacement::row_slot_rect(std::string_view key) const {
    const std::optional<ui_paint::Rect> rect = row_rect(key);
    if (!rect) return std::nullopt;
    const ui_paint::Rect area = rows_area();
    // Strict comparisons leave out a row that only touches the area's edge. A partly visible row
    // is returned whole, so clipping is left to the caller.
    if (rect->y < area.y + area.height && rect->y + rect->height > area.y) return rect;
    return std::nullopt;
}

bool RowPlacement::tick(float dt) {
    // Read before the decay, so the step in which the last row lands still reports movement and
    // the caller can draw the final position.
    const bool moved = moving();
    for (auto& [key, offset] : offsets_) offset = decayed(offset, dt);
    std::erase_if(offsets_, [](const auto& entry) { return std::abs(entry.second) <= 0.1f; });
    if (pending_) {
        pending_->second = decayed(pending_->second, dt);
        if (std::abs(pending_->second) <= 0.1f) pending_.reset();
    }
    // A fade spans 0.18 in the unit of dt: a step of 0.045 adds 0.25.
    for (auto& [key, value] : fade_in_) value = std::min(value + dt / 0.18f, 1.0f);
    std::erase_if(fade_in_, [](const auto& entry) { return entry.second >= 1.0f; });
    return moved;
}

}  // namespace velmar::configure
