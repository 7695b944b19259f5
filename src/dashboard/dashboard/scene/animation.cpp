/*
 * Evaluates the animation records in closed form: a blend's clamped fraction or the seconds since
 * a record's start go straight into a curve, so frames can be skipped or read out of order. The
 * value functions and the running tests share the same end times, so motion stops being reported
 * when the value lands on its target. Only approach_retarget writes to a record. Poses take a
 * ready-made mix instead of a time.
 */
#include "dashboard/dashboard/scene/animation.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "base/smootherstep.hpp"

namespace velmar::dashboard {
namespace {

// Settled, empty or degenerate blends read their target as it stands.
bool blend_settled(const Blend& blend, double t) {
    // Both blend readers ask this before calling fraction, so a zero duration never reaches its
    // division.
    return blend.from == blend.to || blend.duration_ms <= 0.0 || t >= blend.start_ms + blend.duration_ms;
}

float fraction(const Blend& blend, double t) {
    // Before start_ms this holds at 0. With start 1000 and duration 200, t = 1050 gives 0.25.
    return static_cast<float>(std::clamp((t - blend.start_ms) / blend.duration_ms, 0.0, 1.0));
}


double seconds_since(double start_ms, double t) { return std::max((t - start_ms) / 1000.0, 0.0); }

// Travel of an orbit over s seconds before it settles.
double orbit_travel(const Orbit& orbit, double s) {
    if (orbit.friction <= 0.0f) return static_cast<double>(orbit.velocity) * s;
    // Integral of steady + d·e^(−friction·s). With velocity 3, steady 1 and friction 2, the
    // decaying part adds at most 2 / 2 = 1 radian to the steady turn.
    const double d = static_cast<double>(orbit.velocity) - orbit.steady;
    return d * (1.0 - std::exp(-static_cast<double>(orbit.friction) * s)) / orbit.friction +
           static_cast<double>(orbit.steady) * s;
}

}  // namespace

float scene_blend_value(const Blend& blend, double t) {
    if (blend_settled(blend, t)) return blend.to;
    // The easing shapes the value, not the progress: from 0.5 to 1 at half time, p is 0.5 and the
    // curve receives v = 0.75.
    const float p = fraction(blend, t);
    const float v = std::clamp(blend.from + (blend.to - blend.from) * p, 0.0f, 1.0f);
    switch (blend.easing) {
        case static_cast<std::uint8_t>(Easing::kSmoothstep): return smoothstep(v);
        case static_cast<std::uint8_t>(Easing::kSmootherstep): return smootherstep_and_cube(v).first;
        default: return v;
    }
}

float blend_linear(const Blend& blend, double t) {
    if (blend_settled(blend, t)) return blend.to;
    return blend.from + (blend.to - blend.from) * fraction(blend, t);
}

bool blend_running(const Blend& blend, double t) {
    return !(blend.from == blend.to) && blend.duration_ms > 0.0 && t < blend.start_ms + blend.duration_ms;
}

double approach_end_ms(const Approach& approach) {
    const float d = std::fabs(approach.from - approach.to);
    if (approach.epsilon >= d || approach.rate <= 0.0f) return approach.start_ms;
    // Solves d·e^(−rate·s) = epsilon for s. A gap of 1, epsilon 0.01 and rate 10 end after ln(100)
    // / 10 s, about 461 ms.
    return approach.start_ms + std::log(static_cast<double>(d) / approach.epsilon) / approach.rate * 1000.0;
}

float approach_value(const Approach& approach, double t) {
    // Drops the last epsilon of the gap, so the value lands exactly on `to`.
    if (t >= approach_end_ms(approach)) return approach.to;
    const double decay = std::exp(-static_cast<double>(approach.rate) * seconds_since(approach.start_ms, t));
    return static_cast<float>(approach.to + (static_cast<double>(approach.from) - approach.to) * decay);
}

bool approach_running(const Approach& approach, double t) {
    const float d = std::fabs(approach.from - approach.to);
    return approach.epsilon < d && t < approach_end_ms(approach);
}

void approach_retarget(Approach& approach, float target, double t) {
    // Must come first: approach_value still needs the old start_ms and `to`.
    approach.from = approach_value(approach, t);
    approach.start_ms = t;
    approach.to = target;
}

double orbit_settle_ms(const Orbit& orbit) {
    const float d = std::fabs(orbit.velocity - orbit.steady);
    if (orbit.epsilon >= d || orbit.friction <= 0.0f) return orbit.start_ms;
    return orbit.start_ms + std::log(static_cast<double>(d) / orbit.epsilon) / orbit.friction * 1000.0;
}

float orbit_angle(const Orbit& orbit, double t) {
    const double settle = orbit_settle_ms(orbit);
    if (settle >= t) {
        return static_cast<float>(orbit.angle + orbit_travel(orbit, seconds_since(orbit.start_ms, t)));
    }
    // Past settling, the angle reached at the settle time is kept and the rest turns at steady
    // alone, so the two branches meet without a jump.
    const double travel = orbit_travel(orbit, seconds_since(orbit.start_ms, settle));
    return static_cast<float>(orbit.angle + travel + static_cast<double>(orbit.steady) * seconds_since(settle, t));
}

bool orbit_spinning(const Orbit& orbit, double t) {
    if (orbit.steady != 0.0f) return true;  // also true for NaN
    const float d = std::fabs(orbit.velocity - orbit.steady);
    return orbit.epsilon < d && t < orbit_settle_ms(orbit);
}

Pose pose_transition_at(const PoseTransition& transition, float mix) {
    // Written as a negation so that a NaN mix also lands on `to`.
    if (transition.kind != PoseTransition::kMoving || !(mix < 1.0f)) return transition.to;
    const Quat& a = transition.from.rotation;
    Quat b = transition.to.rotation;
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0f) {  // the shorter arc
        b = Quat{-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    Quat r;
    // Nearly equal rotations make sin_theta vanish as a divisor, so they are mixed linearly and
    // brought back to unit length.
    if (std::fabs(dot) > 1.0f - 1.2e-7f) {
        r = Quat{a.x + (b.x - a.x) * mix, a.y + (b.y - a.y) * mix, a.z + (b.z - a.z) * mix, a.w + (b.w - a.w) * mix};
        const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        if (len > 0.0f) r = Quat{r.x / len, r.y / len, r.z / len, r.w / len};
    } else {
        // theta is half the turn between the rotations: for poses 90° apart it is 45°, and mix 0.5
        // weighs both by sin 22.5° / sin 45°, about 0.541.
        const float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
        const float sin_theta = std::sin(theta);
        const float wa = std::sin((1.0f - mix) * theta) / sin_theta;
        const float wb = std::sin(mix * theta) / sin_theta;
        r = Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
    const Vec3& p = transition.from.position;
    const Vec3& q = transition.to.position;
    const Vec3 position{p.x * (1.0f - mix) + q.x * mix, p.y * (1.0f - mix) + q.y * mix,
                        p.z * (1.0f - mix) + q.z * mix};
    return Pose{r, position};
}

float ramp_fifth(float x) { return std::clamp(x / 0.2f, 0.0f, 1.0f); }

// Zero up to a cosine of 0.9 and full from 0.985, then scaled by speed in either direction: a
// velocity of ±0.025 halves it.
float facing_motion_weight(float facing_cosine, float angular_velocity) {
    constexpr float kSpan = 0.985f - 0.9f;
    const float s = std::clamp((facing_cosine - 0.9f) / kSpan, 0.0f, 1.0f);
    return smoothstep(s) * std::min(std::fabs(angular_velocity) / 0.05f, 1.0f);
}

// Closes part of the gap to 1, by the larger of b and c: a = 0.4, b = 0.5, c = 0.2 gives 0.7.
float lift_toward_one(float a, float b, float c) {
    // std::fmax ignores a NaN operand, as the curve wants.
    return a + (1.0f - a) * std::clamp(std::fmax(b, c), 0.0f, 1.0f);
}

std::array<float, 4> mix_colour(const std::array<float, 4>& a, const std::array<float, 4>& b, float t) {
    // In this argument order a NaN t fails the comparison and becomes 0, which yields colour a.
    const float u = std::min(1.0f, std::max(0.0f, t));
    return {a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]), a[2] + u * (b[2] - a[2]), 1.0f};
}

}  // namespace velmar::dashboard
