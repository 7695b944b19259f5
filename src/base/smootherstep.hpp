#pragma once
// The gentler ease of the widget kit's motion and the viewer's re-pose and presence blends.

#include <utility>

namespace velmar {

// ((6t − 15)t + 10)t³ of a progress clamped to [0, 1], with t³ beside it: flat in its second
// derivative at both ends too, so a blend that starts or stops on it shows no jolt. The widget
// kit's scroll module and the viewer's core share this one definition. A NaN stays NaN.
constexpr std::pair<float, float> smootherstep_and_cube(float t) noexcept {
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return {((6.0f * t - 15.0f) * t + 10.0f) * t * t * t, t * t * t};
}

}  // namespace velmar
