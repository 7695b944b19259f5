#pragma once
// The motion pieces every scrolling pane and animated widget shares: clamped scrolling with
// reveal, a scrollbar mapping a pointer on its track to an offset, a clamped zoom factor, ease
// curves and a two-stage fade. Logical pixels and seconds, 32-bit floats.
#include <cstdint>
#include <optional>
#include <utility>

#include "base/smootherstep.hpp"
#include "paint/render_core/geometry.hpp"

namespace velmar::ui_lists {

struct Scroll {
    float offset = 0.0f;
    float view = 0.0f;
    float content = 0.0f;

    float max_offset() const noexcept { return content - view > 0.0f ? content - view : 0.0f; }
    float clamp() noexcept;
    float scroll_by(float delta) noexcept;
    float reveal(float a, float b) noexcept;  // makes [a, b] visible
};

struct ThumbGeometry {
    float start = 0.0f, length = 0.0f, travel = 0.0f;
};
inline constexpr float kMinThumb = 18.0f;
// Thumb of a track of start S and length T; never shorter than 18 px, even without travel.
ThumbGeometry thumb_geometry(const Scroll& scroll, float track_start, float track_length) noexcept;

struct Scrollbar {
    enum class Axis : std::uint8_t { Horizontal = 0, Vertical = 1 };
    std::uint32_t dragging = 0;  // a word, as the owners store it
    float grab = 0.0f;           // pointer distance from the thumb's start when the drag began
    Axis axis = Axis::Vertical;
    // Fade advanced by the owning list; untouched here.
    float fade = 0.0f;
    float fade_time_scale = 1.0f;
    bool fade_target = false;

    bool press(Scroll& scroll, const render_core::RectF& track, float x, float y) noexcept;
    void drag_to(Scroll& scroll, const render_core::RectF& track, float position) const noexcept;
    bool is_dragging() const noexcept { return dragging != 0; }
};

using ZoomChange = std::pair<float, float>;  // old factor, new factor
struct Zoom {
    static constexpr float kMin = 0.5f, kMax = 3.0f;
    float factor = 1.0f;
    std::optional<ZoomChange> set(float value) noexcept;
    std::optional<ZoomChange> step(float steps) noexcept;  // x 1.1 a step
};

float clamp01(float x) noexcept;
// 6t^5 - 15t^4 + 10t^3 of t limited to 0..1; also gives the limited t.
std::pair<float, float> smootherstep(float t) noexcept;
// (smootherstep, t^3) of t limited to 0..1; one definition with the viewer's blends.
using velmar::smootherstep_and_cube;

struct Fade {
    float first = 0.0f, first_duration = 0.0f;
    float second = 0.0f, second_duration = 0.0f;
    bool open = false;
    bool tick(float dt) noexcept;  // true while still moving
};

}  // namespace velmar::ui_lists
