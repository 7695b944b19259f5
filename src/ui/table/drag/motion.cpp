// The table's frame step: slides of rows and columns settle, appearing rows fade in, the header
// dividers and the scrollbars fade with the pointer, and a carried row held near the body's
// edge scrolls the rows under it.
#include <algorithm>
#include <cmath>

#include "ui/table/motion_laws.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr float kAutoscrollSpeed = 360.0f;  // px a second
constexpr float kAutoscrollZone = 28.0f;    // px inside the body's top and bottom edges
constexpr float kHoverIn = 0.24f, kHoverOut = 0.6f;

template <class Key>
void settle_all(std::unordered_map<Key, float>& offsets, float dt) {
    // settle_step works on magnitudes, so the sign is taken off and put back. An offset above or
    // below its slot shrinks to zero without crossing it.
    for (auto& [key, offset] : offsets) offset = std::copysign(settle_step(std::fabs(offset), dt), offset);
    std::erase_if(offsets, [](const auto& entry) { return std::fabs(entry.second) <= kSettled; });
}

// Moves value towards target by step, landing on it; true while it has not arrived.
bool ease_towards(float& value, float target, float step) {
    if (value < target) value = std::min(value + step, target);
    if (value > target) value = std::max(value - step, target);
    return value != target;
}

}  // namespace

float sweep_duration(float height) {
    // Heights up to 144 take 0.17 s and each doubling adds 0.045 s: 288 gives 0.215 s. The cap of
    // 0.34 s is reached a little under 2000.
    return std::min(0.17f + 0.045f * std::log2(std::max(height / 144.0f, 1.0f)), 0.34f);
}

// Takes the smaller of two decays. For 1000 and dt 0.016 the exponential wins (about 856 against
// 934); for 1 the cube law wins (about 0.47 against 0.86). The cube law reaches exactly zero in
// finite time, which the exponential alone does not.
float settle_step(float magnitude, float dt) {
    const float decayed = magnitude * std::exp(-9.75f * dt);
    const float root = std::max(std::cbrt(magnitude) - 14.0f * dt, 0.0f);
    const float cubed = root * root * root;
    return cubed < decayed ? cubed : decayed;  // a NaN comparison keeps the exponential
}

// Advances the motions by dt and returns true while another frame is needed.
bool Table::animate(float dt) {
    layout();
    settle_all(row_offsets_, dt);
    settle_all(column_offsets_, dt);
    // Runs after the row offsets have settled, so what an ended sweep adds to row_offsets_ is
    // drawn in full this frame and starts to decay on the next.
    advance_sweeps(dt);
    for (Ghost& ghost : ghosts_) {
        ghost.offset = std::copysign(settle_step(std::fabs(ghost.offset), dt), ghost.offset);
        // A settled ghost is only zeroed. Anchored ghosts go when their sweep ends in
        // advance_sweeps, the others when their opacity runs out below.
        if (std::fabs(ghost.offset) <= kSettled) ghost.offset = 0.0f;
    }
    list_offset_ = std::copysign(settle_step(std::fabs(list_offset_), dt), list_offset_);
    if (std::fabs(list_offset_) <= kSettled) list_offset_ = 0.0f;
    if (!followed_row_) {
        list_offset_ = 0.0f;
    } else if (!row_offsets_.contains(*followed_row_) && list_offset_ == 0.0f) {
        // Following ends only when both the row's own offset and the list's have settled.
        followed_row_.reset();
    }
    if (pending_node_) {
        pending_x_ = std::copysign(settle_step(std::fabs(pending_x_), dt), pending_x_);
        if (std::fabs(pending_x_) <= kSettled) {
            pending_node_.reset();
            pending_x_ = 0.0f;
        }
    }

    bool moving = false;
    if (dt > 0.0f) {
        const float step = dt / kFadeSeconds;
        for (auto& [node, fade] : row_fades_) fade = std::min(fade + step, 1.0f);
        // row_alpha reads a missing entry as 1, so dropping a finished fade does not change the
        // row's look.
        std::erase_if(row_fades_, [](const auto& entry) { return entry.second >= 1.0f; });
        for (Ghost& ghost : ghosts_)
            if (!ghost.anchored) ghost.opacity -= step;
        std::erase_if(ghosts_, [](const Ghost& ghost) { return !ghost.anchored && ghost.opacity <= 0.0f; });
        const bool header_target = reorder_ || resize_ || over_header();
        // The |= does not short-circuit, so both fades advance even when moving is already true.
        moving |= ease_towards(header_emphasis, header_target ? 1.0f : 0.0f, step);
        const float fade_time = (hovered_ ? kHoverIn : kHoverOut) * pointer_inside_fade_scale;
        moving |= ease_towards(pointer_inside_fade, hovered_ ? 1.0f : 0.0f, dt / fade_time);
    } else {
        // Without elapsed time nothing eases, but a value away from its target still asks for a
        // frame.
        moving |= header_emphasis != ((reorder_ || resize_ || over_header()) ? 1.0f : 0.0f);
        moving |= pointer_inside_fade != (hovered_ ? 1.0f : 0.0f);
    }

    if (drag_row_ && row_drag_active_) {
        const float header = header_height();
        const float top = rect.y + header;
        const auto held = static_cast<float>(drag_row_->y);
        float speed = 0.0f;
        // The top zone is tested first, so it wins where the zones overlap in a short body.
        // Neither test has an outer limit: a row held beyond the body keeps scrolling.
        if (held < top + kAutoscrollZone) {
            speed = -kAutoscrollSpeed;
        } else if (held > top + std::max(rect.height - header, 0.0f) - kAutoscrollZone) {
            speed = kAutoscrollSpeed;
        }
        if (speed != 0.0f) {
            moving = true;
            if (dt > 0.0f) {
                vertical.scroll_by(speed * dt);
                // The rows move under a still pointer, so the drop slot is worked out again after
                // each scroll.
                update_drop_slot();
            }
        }
    }
    return moving || pending_node_.has_value() || !row_offsets_.empty() || list_offset_ != 0.0f || !column_offsets_.empty() || !row_fades_.empty() || !sweeps_.empty() ||
           !ghosts_.empty();
}

}  // namespace velmar::table
