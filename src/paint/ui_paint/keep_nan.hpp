#pragma once
// The larger and the smaller of two values for clipping, keeping `a` when `b` is NaN.

namespace velmar::ui_paint {

inline float max_keep(float a, float b) noexcept { return (b > a) ? b : a; }
inline float min_keep(float a, float b) noexcept { return (b < a) ? b : a; }

}  // namespace velmar::ui_paint
