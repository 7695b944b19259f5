#pragma once
// The four moving quantities of the viewer and the renderer. Each record holds start times and
// parameters only and is evaluated as a pure function of a process-clock time, so the frame
// thread and the render thread read the same record at their own times and agree.
// Times and durations are f64 ms; rates are per second; angles are radians.
#include <array>
#include <cstdint>

namespace velmar::dashboard {

enum class Easing : std::uint8_t { kSmoothstep = 0, kSmootherstep = 1, kLinear = 2 };
// An optional blend is stored with this easing byte as its "absent" tag.
inline constexpr std::uint8_t kNoBlend = 255;

// A value moving linearly from `from` to `to` over `duration_ms`, read through an easing curve.
struct Blend {
    double start_ms = 0.0;
    double duration_ms = 0.0;
    float from = 0.0f;
    float to = 0.0f;
    std::uint8_t easing = static_cast<std::uint8_t>(Easing::kSmoothstep);  // kNoBlend: absent

    bool present() const { return easing != kNoBlend; }
    static Blend absent() { return Blend{.easing = kNoBlend}; }
    static Blend at_rest(float value) { return Blend{.from = value, .to = value}; }
    bool operator==(const Blend&) const = default;
};

// A value decaying exponentially toward `to` until it is within `epsilon`.
struct Approach {
    double start_ms = 0.0;
    float from = 0.0f;
    float to = 0.0f;
    float rate = 0.0f;
    float epsilon = 0.0f;
    bool operator==(const Approach&) const = default;
};

// An angle whose velocity decays from `velocity` toward `steady`; pitch and distance ride along.
struct Orbit {
    double start_ms = 0.0;
    float velocity = 0.0f;
    float steady = 0.0f;
    float friction = 0.0f;
    float epsilon = 0.0f;
    float angle = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
    bool operator==(const Orbit&) const = default;
};

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    bool operator==(const Quat&) const = default;
};
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

struct Pose {
    Quat rotation;
    Vec3 position;
    bool operator==(const Pose&) const = default;
};

struct PoseTransition {
    static constexpr std::uint32_t kAtRest = 0, kMoving = 1, kAbsent = 2;
    std::uint32_t kind = kAtRest;
    Pose from;
    Pose to;
    bool present() const { return kind != kAbsent; }
    bool operator==(const PoseTransition&) const = default;
};

float scene_blend_value(const Blend& blend, double t);
float blend_linear(const Blend& blend, double t);
bool blend_running(const Blend& blend, double t);

float approach_value(const Approach& approach, double t);
double approach_end_ms(const Approach& approach);
bool approach_running(const Approach& approach, double t);
// Restarts from the current value toward a new target, so the motion has no jump.
void approach_retarget(Approach& approach, float target, double t);

float orbit_angle(const Orbit& orbit, double t);
double orbit_settle_ms(const Orbit& orbit);
bool orbit_spinning(const Orbit& orbit, double t);

Pose pose_transition_at(const PoseTransition& transition, float mix);

// Shaping curves the renderer applies to blend and approach values.
float ramp_fifth(float x);
float facing_motion_weight(float facing_cosine, float angular_velocity);
float lift_toward_one(float a, float b, float c);

// A linear mix of two colours, t clamped to 0..1; the alpha is always 1.
std::array<float, 4> mix_colour(const std::array<float, 4>& a, const std::array<float, 4>& b, float t);

}  // namespace velmar::dashboard
