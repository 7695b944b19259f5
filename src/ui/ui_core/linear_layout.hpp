#pragma once
// The kit's one linear layout: fixed and weighted items along a row or a column, in the manner of
// a one-line flexible box. Strips build a style and items each frame and get one rectangle an
// item; nothing is kept.
//   auto rects = layout_items(strip, style, items);
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_core {

using ui_paint::Point;
using ui_paint::Rect;

enum class CrossAlign : std::uint8_t { kStart = 0, kCentre = 1, kEnd = 2, kStretch = 3 };
enum class Justify : std::uint8_t { kStart = 0, kCentre = 1, kEnd = 2 };

struct LinearStyle {
    std::array<float, 4> padding{0, 0, 0, 0};  // top, right, bottom, left
    float gap = 0.0f;
    float scale = 0.0f;  // above 0: every edge snapped to the device pixel grid
    CrossAlign cross = CrossAlign::kStart;
    Justify justify = Justify::kStart;  // used only when no item is flexible
    bool vertical = false;              // false: a row (main axis x)
};

struct LinearItem {
    enum class Kind : std::uint32_t { kFixed = 0, kFlexible = 1 };
    Kind kind = Kind::kFixed;
    float size = 0.0f;  // main size when fixed, weight when flexible
    bool limited = false;
    float limit = 0.0f;  // largest cross size when limited
    std::array<float, 4> margin{0, 0, 0, 0};  // top, right, bottom, left

    static LinearItem fixed(float size) { return {Kind::kFixed, size}; }
};

// One rectangle an item, in input order.
std::vector<Rect> layout_items(const Rect& container, const LinearStyle& style, std::span<const LinearItem> items);

}  // namespace velmar::ui_core
