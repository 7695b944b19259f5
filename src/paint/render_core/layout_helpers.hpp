#pragma once
// Small placement helpers that panes share: whole device pixels for a size, a pixel-snapped
// square in a rect (avatars, icons, pictures), avatar stacks, chip rows and initials.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/render_core/geometry.hpp"

namespace velmar::render_core {

// round(size x scale), saturated to 0..4294967295 (NaN gives 0), then at least 1.
std::uint32_t scale_px(float size, float scale) noexcept;
// The largest whole-device-pixel square centred in the rect, its corner on the device grid.
RectF snap_square(RectF rect, float scale) noexcept;

struct StackItem {
    enum class Kind : std::uint8_t { Person, More } kind = Kind::Person;
    std::uint64_t more = 0;  // people left out, for More
    RectF rect;
};
std::vector<StackItem> avatar_stack(std::uint64_t count, std::uint64_t max_shown, float size);
float avatar_stack_width(std::uint64_t count, std::uint64_t max_shown, float size) noexcept;

struct FlowStyle {
    float item_height = 0;
    float gap = 0;
    float inset = 0;
};
struct FlowResult {
    std::vector<RectF> rects;
    float height = 0;
    float widest = 0;
};
// Chips of the given widths in rows that wrap at the max width.
FlowResult flow_layout(float x, float y, float max_width, std::span<const float> widths, FlowStyle style);

// The first letters, upper-cased, of the first and last words; "?" for a blank name.
std::string initials(std::string_view name);

}  // namespace velmar::render_core
