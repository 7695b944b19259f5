#pragma once
// A two-way division of a rectangle along one axis with a draggable divider. The first side
// follows `fraction` of the available length within the minimum sizes; it can be pinned to a
// fixed size or collapsed (animated by `collapse_progress`) toward a collapse size.
//   Split split;  split.rect = area;  split.divider = 4;
//   if (split.press(at)) ...;  split.drag_to(at);  ...;  split.drag.reset();   // on release
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::ui_splits {

struct Split {
    std::optional<float> drag;  // pointer offset from the divider's start, taken at the press
    std::optional<float> collapse_size;
    std::optional<float> pinned;
    std::function<float(float extent, float divider)> collapse_size_fn = [](float, float) { return 0.0f; };
    float divider = 4.0f;
    float grab_thickness = 8.0f;
    float min_first = 0.0f, min_second = 0.0f;
    float collapse_duration = 0.2f;
    bool locked = false;
    ui_paint::Rect rect{};
    float collapse_progress = 0.0f;  // 0 open, 1 collapsed
    float progress_duration = 0.2f;
    float scale = 1.0f;
    float fraction = 0.5f;
    bool vertical = false;
    bool collapsed = false;

    float extent() const noexcept { return vertical ? rect.height : rect.width; }
    float available() const noexcept;
    float first_size() const noexcept;
    ui_paint::Rect first_rect() const noexcept;
    ui_paint::Rect second_rect() const noexcept;
    ui_paint::Rect divider_rect() const noexcept;
    bool hit_divider(ui_paint::Point at) const noexcept;
    bool press(ui_paint::Point at) noexcept;  // true when the point is on the (widened) divider
    void drag_to(ui_paint::Point at) noexcept;
    void set_collapsed_now(bool value) noexcept;
    float clamp_first(float size) const noexcept;
    // One frame of the collapse animation; true while it still runs.
    bool tick(float dt) noexcept;
};

// Shares `total` among items in proportion to their wanted sizes, none below min(minimum,
// wanted), snapped so the items tile without gaps. One (offset, size) pair an item.
std::vector<std::pair<float, float>> proportional_sizes(float total, std::span<const float> wanted, float minimum,
                                                        float scale);
// The same into `placed`, which keeps its storage: no allocation once it has held as many items.
void proportional_sizes_into(std::vector<std::pair<float, float>>& placed, float total, std::span<const float> wanted,
                             float minimum, float scale);

}  // namespace velmar::ui_splits
