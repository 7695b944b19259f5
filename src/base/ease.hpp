#pragma once
// The one easing curve of the client's fades, slides and reveals.

namespace velmar {

// 3t² − 2t³ of a progress clamped to [0, 1]: starts and stops gently, passes 0.5 at 0.5. A NaN
// stays NaN.
constexpr float smoothstep(float t) noexcept {
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace velmar
