#pragma once
// Exact rectangle comparison and printing for these tests' expectations.
#include <ostream>

#include "paint/render_core/geometry.hpp"

namespace velmar::render_core {
inline bool operator==(const RectF& a, const RectF& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline void PrintTo(const RectF& rect, std::ostream* out) {
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << "}";
}
}  // namespace velmar::render_core
namespace velmar::ui_paint {
inline void PrintTo(const Point& at, std::ostream* out) { *out << "(" << at.x << ", " << at.y << ")"; }
}  // namespace velmar::ui_paint
