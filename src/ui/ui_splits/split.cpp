/*
 * Derives two sides and a divider from one rectangle, and shares a length among a row of items.
 * The rects and the divider hit test start from the first side's size, which comes from the pin if
 * there is one, otherwise from the fraction blended toward the collapse size. A drag uses the
 * offset stored at the press and writes only the fraction, while the tick moves the collapse
 * progress. The sharing functions hold no state between calls.
 */
#include "ui/ui_splits/split.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"

namespace velmar::ui_splits {

using ui_paint::Point;
using ui_paint::Rect;

float Split::available() const noexcept { return std::max(extent() - divider, 0.0f); }

// The first minimum beats the second, and the available length beats both. With 100 available and
// minimums of 60 and 70, the upper bound is max(30, 60) = 60, so the first side gets 60 and the
// second 40.
float Split::clamp_first(float size) const noexcept {
    const float available_length = available();
    return std::min(std::min(std::max(size, min_first), std::max(available_length - min_second, min_first)),
                    available_length);
}

float Split::first_size() const noexcept {
    const float available_length = available();
    const float proportional = clamp_first(fraction * available_length);
    float size;
    // A pin bypasses the minimums, the fraction and the collapse progress; only zero and the
    // available length bound it.
    if (pinned) {
        size = std::min(available_length, std::max(*pinned, 0.0f));
    } else {
        const float target = collapse_size ? *collapse_size : collapse_size_fn(extent(), divider);
        const float collapsed_size = std::min(available_length, std::max(target, 0.0f));
        size = smoothstep(collapse_progress) * (collapsed_size - proportional) + proportional;
    }
    // Snaps to the pixel grid: at scale 2, 100.3 becomes 201 / 2 = 100.5. The divider and the
    // second side start from this same value, so their edges agree.
    return scale > 0.0f ? std::round(size * scale) / scale : size;
}

Rect Split::first_rect() const noexcept {
    const float first = first_size();
    return vertical ? Rect{rect.x, rect.y, rect.width, first} : Rect{rect.x, rect.y, first, rect.height};
}

Rect Split::second_rect() const noexcept {
    const float first = first_size();
    if (vertical)
        return {rect.x, rect.y + first + divider, rect.width, std::max(rect.height - first - divider, 0.0f)};
    return {rect.x + first + divider, rect.y, std::max(rect.width - first - divider, 0.0f), rect.height};
}

Rect Split::divider_rect() const noexcept {
    const float first = first_size();
    return vertical ? Rect{rect.x, rect.y + first, rect.width, divider} : Rect{rect.x + first, rect.y, divider, rect.height};
}

bool Split::hit_divider(Point at) const noexcept {
    const Rect bar = divider_rect();
    // A divider of 4 with a grab thickness of 8 gains 2 on either side; a thicker divider gains
    // nothing.
    const float widen = std::max(grab_thickness - divider, 0.0f) / 2.0f;
    if (vertical)
        return at.x >= bar.x && at.x <= bar.x + bar.width && at.y >= bar.y - widen && at.y <= bar.y + bar.height + widen;
    return at.y >= bar.y && at.y <= bar.y + bar.height && at.x >= bar.x - widen && at.x <= bar.x + bar.width + widen;
}

// The result tells that the divider was hit, not that a drag began: a locked or collapsed divider
// answers true without setting drag.
bool Split::press(Point at) noexcept {
    if (!hit_divider(at)) return false;
    // A divider that is collapsed or still moving has no stable place to grab.
    if (!locked && !collapsed && collapse_progress == 0.0f) {
        const float along = vertical ? at.y - rect.y : at.x - rect.x;
        drag = along - first_size();
    }
    return true;
}

void Split::drag_to(Point at) noexcept {
    if (!drag) return;
    const float along = vertical ? at.y - rect.y : at.x - rect.x;
    const float size = clamp_first(along - *drag);
    const float available_length = available();
    fraction = available_length > 0.0f ? size / available_length : 0.5f;
}

void Split::set_collapsed_now(bool value) noexcept {
    collapsed = value;
    collapse_progress = value ? 1.0f : 0.0f;
    progress_duration = collapse_duration;
}

bool Split::tick(float dt) noexcept {
    const float step = progress_duration > 0.0f ? dt / progress_duration : 1.0f;
    return step_toward(collapse_progress, collapsed ? 1.0f : 0.0f, step);
}

// Each pass scales the free items by one factor and freezes those that would fall under their
// floor, which leaves less room for the rest. Total 100, wanted 20 and 180, minimum 30: the floors
// are 20 and 30, the factor 0.5 would give the first item 10, so it freezes at 20 and the other
// gets 80. Wanted sizes that fit are kept, and spare room stays unused.
void proportional_sizes_into(std::vector<std::pair<float, float>>& placed, float total, std::span<const float> wanted,
                             float minimum, float scale) {
    // Until the last pass places them, each pair holds an item's floor (first) and whether it is
    // frozen at that floor (second, 1) or still shares the room (0).
    const std::size_t count = wanted.size();
    placed.resize(count);
    float wanted_sum = 0.0f;
    for (std::size_t item = 0; item < count; ++item) {
        placed[item] = {std::min(minimum, wanted[item]), 0.0f};
        wanted_sum += wanted[item];
    }
    const bool shrink = total < wanted_sum;
    bool all_floors = false;
    float factor = 0.0f;
    const auto frozen = [&](std::size_t item) { return placed[item].second != 0.0f; };
    if (shrink) {
        for (;;) {
            float floor_sum = 0.0f, free_wanted = 0.0f;
            for (std::size_t item = 0; item < count; ++item) {
                if (frozen(item)) floor_sum += placed[item].first;
                else free_wanted += wanted[item];
            }
            // When the floors use up the total, items take their floors even if the sum then
            // exceeds it.
            if (total - floor_sum <= 0.0f || free_wanted <= 0.0f) {
                all_floors = true;
                break;
            }
            factor = (total - floor_sum) / free_wanted;
            bool froze = false;
            for (std::size_t item = 0; item < count; ++item) {
                if (!frozen(item) && placed[item].first > factor * wanted[item]) {
                    placed[item].second = 1.0f;
                    froze = true;
                }
            }
            if (!froze) break;
        }
    }
    const float snap_scale = scale > 0.0f ? scale : 1.0f;
    double running = 0.0;
    for (std::size_t item = 0; item < count; ++item) {
        const float size = !shrink ? wanted[item] : all_floors || frozen(item) ? placed[item].first : factor * wanted[item];
        // Both edges are rounded from the running sum, not from the size, so an item ends exactly
        // where the next begins and rounding errors do not pile up.
        const float offset = std::round(snap_scale * static_cast<float>(running)) / snap_scale;
        running += size;
        const float end = std::round(snap_scale * static_cast<float>(running)) / snap_scale;
        placed[item] = {offset, end - offset};
    }
}

std::vector<std::pair<float, float>> proportional_sizes(float total, std::span<const float> wanted, float minimum,
                                                        float scale) {
    std::vector<std::pair<float, float>> placed;
    proportional_sizes_into(placed, total, wanted, minimum, scale);
    return placed;
}

}  // namespace velmar::ui_splits
