#pragma once
// Plain geometry shared by the dock, its panels and the components the panels host. Window
// (logical) pixels as 32-bit floats; y grows downward.
#include <algorithm>
#include <array>

namespace velmar::docking {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Size&) const = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Rect&) const = default;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Edges included: a point on the border between two panes belongs to both.
    bool contains(Point point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    // Shrunk by `by` on every side, never below zero size.
    Rect inset(float by) const {
        return Rect{x + by, y + by, std::max(width - 2.0f * by, 0.0f), std::max(height - 2.0f * by, 0.0f)};
    }
};

using Colour = std::array<float, 4>;  // linear red, green, blue, alpha
using Radii = std::array<float, 4>;   // top-left, top-right, bottom-right, bottom-left

}  // namespace velmar::docking
