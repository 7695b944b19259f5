/*
 * Keeps scroll offsets, zoom and fades within their ranges, and maps between an offset and a
 * thumb's place on its track. Drawing goes from offset to thumb through thumb_geometry; press and
 * drag_to go the other way, from pointer to offset. A press records where the thumb was grabbed,
 * and later drags depend on that distance.
 */
#include "ui/ui_lists/scroll.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui_lists {
namespace {

// Unlike std::clamp this is defined for crossed bounds, where high wins; a NaN value passes
// through.
float limit(float value, float low, float high) noexcept { return std::min(std::max(value, low), high); }

// Moves toward the target by rate x dt without passing it; a zero duration jumps.
float approach(float value, float target, float duration, float dt) noexcept {
    if (!(duration > 0.0f)) return target;
    const float step = dt / duration;
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

}  // namespace

float Scroll::clamp() noexcept {
    offset = limit(offset, 0.0f, max_offset());
    return offset;
}

float Scroll::scroll_by(float delta) noexcept {
    offset = limit(offset + delta, 0.0f, max_offset());
    return offset;
}

float Scroll::reveal(float a, float b) noexcept {
    // With offset 50 and view 100, the span 180 to 200 moves the offset to 100. When the span
    // starts before the view, its start takes precedence over its end.
    if (a < offset) offset = a;
    else if (b > offset + view) offset = b - view;
    return clamp();
}

ThumbGeometry thumb_geometry(const Scroll& scroll, float track_start, float track_length) noexcept {
    const float ratio = std::min(scroll.view / scroll.content, 1.0f);
    ThumbGeometry thumb;
    // View 100, content 400 and track 100 give length 25 and travel 75, so offset 150 of 300 puts
    // the thumb 37.5 along. Travel is taken after the minimum is applied, so an enlarged thumb
    // still ends at the track's end.
    thumb.length = std::max(ratio * track_length, kMinThumb);
    thumb.travel = track_length - thumb.length;
    const float range = scroll.max_offset();
    thumb.start = track_start + (range > 0.0f ? scroll.offset / range * thumb.travel : 0.0f);
    return thumb;
}

bool Scrollbar::press(Scroll& scroll, const render_core::RectF& track, float x, float y) noexcept {
    if (scroll.view >= scroll.content) return false;
    if (x < track.x || x > track.x + track.width || y < track.y || y > track.y + track.height) return false;
    const bool vertical = axis == Axis::Vertical;
    const float start = vertical ? track.y : track.x, length = vertical ? track.height : track.width;
    const float along = vertical ? y : x;
    const ThumbGeometry thumb = thumb_geometry(scroll, start, length);
    dragging = 1;
    if (along >= thumb.start && along <= thumb.start + thumb.length) {
        // Keeping this distance stops the thumb from jumping to the pointer on the first drag.
        grab = along - thumb.start;
        return true;
    }
    // Beside the thumb: jump so that the thumb centres on the pointer, then drag from there.
    grab = thumb.length / 2.0f;
    if (thumb.travel > 0.0f) {
        // Inverts the thumb mapping: in a track of 100 from 0, with length 25 and travel 75, a
        // press at 50 gives 0.5, half the largest offset.
        const float t = clamp01((along - thumb.length / 2.0f - start) / thumb.travel);
        scroll.offset = scroll.max_offset() * t;
    }
    return true;
}

void Scrollbar::drag_to(Scroll& scroll, const render_core::RectF& track, float position) const noexcept {
    if (!is_dragging() || !(scroll.view < scroll.content)) return;
    const bool vertical = axis == Axis::Vertical;
    const float start = vertical ? track.y : track.x, length = vertical ? track.height : track.width;
    // Must match the length rule in thumb_geometry, or the drawn thumb would drift away from the
    // pointer.
    const float travel = length - std::max(std::min(scroll.view / scroll.content, 1.0f) * length, kMinThumb);
    if (!(travel > 0.0f)) return;
    scroll.offset = scroll.max_offset() * clamp01((position - grab - start) / travel);
}

std::optional<ZoomChange> Zoom::set(float value) noexcept {
    // Infinities are refused here, not limited to the nearest bound.
    if (!std::isfinite(value)) return std::nullopt;
    const float next = limit(value, kMin, kMax);
    if (next == factor) return std::nullopt;
    const ZoomChange change{factor, next};
    factor = next;
    return change;
}

std::optional<ZoomChange> Zoom::step(float steps) noexcept {
    // Steps multiply, so two from 1.0 give 1.21 and negative steps zoom out; at a bound, a further
    // step outwards reports no change.
    const float next = std::min(std::max(factor * std::pow(1.1f, steps), kMin), kMax);
    // A NaN step would leave the factor outside its range for good.
    if (std::isnan(next) || next == factor) return std::nullopt;
    const ZoomChange change{factor, next};
    factor = next;
    return change;
}

float clamp01(float x) noexcept {
    if (std::isnan(x)) return x;
    return limit(x, 0.0f, 1.0f);
}

std::pair<float, float> smootherstep(float t) noexcept {
    const float x = clamp01(t);
    // At 0.5 the bracket is 4 and the cube 0.125, giving 0.5.
    return {((6.0f * x - 15.0f) * x + 10.0f) * x * x * x, x};
}

bool Fade::tick(float dt) noexcept {
    // One stage moves per tick: the second stage starts on the tick after the first ends.
    if (open) {
        if (first != 1.0f) {
            first = approach(first, 1.0f, first_duration, dt);
            // Still true on the tick that completes this stage, so the caller keeps ticking and
            // the second stage gets its turn.
            return true;
        }
        second = approach(second, 1.0f, second_duration, dt);
        return second != 1.0f;
    }
    // Closing runs in reverse: the second stage must reach 0 before the first starts to fall.
    if (second != 0.0f) {
        second = approach(second, 0.0f, second_duration, dt);
        return true;
    }
    first = approach(first, 0.0f, first_duration, dt);
    return first != 0.0f;
}

}  // namespace velmar::ui_lists
