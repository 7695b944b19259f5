/*
 * Checks the time curves a scene moves by: eased blends, exponential approaches, orbits slowed by
 * friction and pose transitions, then a few pure shaping and colour functions. Blends, approaches
 * and orbits are small records read at an absolute time in milliseconds, while a pose transition
 * takes a progress from 0 to 1, so no clock or frame loop is needed. Expected numbers come from
 * the closed formulas. Exact comparison is used where a settled motion must land on its target,
 * not merely near it.
 */
#include "dashboard/dashboard/scene/animation.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

// Not zero, so a curve that forgot to subtract its start time would give wrong values here.
constexpr double kStart = 1000.0;

Blend blend(float from, float to, double duration, Easing easing = Easing::kSmoothstep) {
    return Blend{kStart, duration, from, to, static_cast<std::uint8_t>(easing)};
}

TEST(Blend, EasesTheLinearValue) {
    const Blend b = blend(0.0f, 1.0f, 250.0);
    EXPECT_FLOAT_EQ(scene_blend_value(b, kStart + 125), 0.5f);
    // A quarter of the way, smoothstep gives 3 · 0.25² − 2 · 0.25³ = 0.15625.
    EXPECT_FLOAT_EQ(scene_blend_value(b, kStart + 62.5), 0.15625f);
    EXPECT_FLOAT_EQ(scene_blend_value(b, kStart - 100), 0.0f);  // before its start: the start value
    EXPECT_EQ(scene_blend_value(b, kStart + 250), 1.0f);
    EXPECT_TRUE(blend_running(b, kStart + 249));
    // The end is exclusive: at start + duration the blend reads its target and no longer counts as
    // running.
    EXPECT_FALSE(blend_running(b, kStart + 250));

    EXPECT_FLOAT_EQ(scene_blend_value(blend(0, 1, 100, Easing::kSmootherstep), kStart + 25), 0.103515625f);
    EXPECT_FLOAT_EQ(scene_blend_value(blend(0, 1, 100, Easing::kLinear), kStart + 25), 0.25f);
    EXPECT_FLOAT_EQ(scene_blend_value(Blend{kStart, 100, 0, 1, 7}, kStart + 25), 0.25f);  // unknown: linear
}

// Easing is applied to the interpolated value, not to the time, so a new blend must start from the
// linear value. Starting from the eased one would ease twice: at a quarter the blend shows
// 0.15625, and a blend begun from that would show about 0.066.
TEST(Blend, RetargetFromTheLinearValueDoesNotJump) {
    // Halfway through 0 → 1, re-aimed from the linear value 0.5 back to 0.
    const Blend back{kStart + 125, 125, 0.5f, 0.0f, static_cast<std::uint8_t>(Easing::kSmoothstep)};
    EXPECT_FLOAT_EQ(scene_blend_value(back, kStart + 125), 0.5f);
}

TEST(Blend, SettledBlendsReadTheirTargetUnchanged) {
    // Equal ends bypass the easing; smoothstep would otherwise turn 0.3 into 0.216.
    const Blend same = blend(0.3f, 0.3f, 500);
    for (double t : {0.0, kStart, kStart + 10, kStart + 1e6}) EXPECT_EQ(scene_blend_value(same, t), 0.3f);
    EXPECT_FALSE(blend_running(same, kStart + 10));
    // Without a duration the target holds at once, even 5 ms before the start.
    EXPECT_EQ(scene_blend_value(blend(0, 4, 0), kStart - 5), 4.0f);  // no duration: not clamped to [0, 1]
    EXPECT_FALSE(blend_running(blend(0, 1, -3), kStart));
    EXPECT_TRUE(blend_running(blend(0, std::nanf(""), 100), kStart));  // NaN never equals
}

TEST(Blend, LinearIsNeitherClampedNorEased) {
    // Halfway from 2 to 4 is 3; the eased reading clamps that to 1 before the curve, so an eased
    // blend that is under way stays within 0 to 1.
    EXPECT_FLOAT_EQ(blend_linear(blend(2, 4, 100), kStart + 50), 3.0f);
    EXPECT_FLOAT_EQ(scene_blend_value(blend(2, 4, 100), kStart + 50), 1.0f);  // the eased value is clamped
}

TEST(Approach, DecaysToItsTargetWithinEpsilon) {
    // The gap of 0.05 is already inside the epsilon of 0.1, so the approach snaps to its target at
    // its very start.
    const Approach at_target{kStart, 1.0f, 1.05f, 10.0f, 0.1f};
    EXPECT_EQ(approach_value(at_target, kStart), 1.05f);
    EXPECT_FALSE(approach_running(at_target, kStart));

    Approach a{kStart, 0.0f, 1.0f, 2.0f, 0.01f};
    // The gap shrinks as e^(−2t) and reaches the epsilon 0.01 after ln(100) / 2 ≈ 2.303 s.
    const double end = approach_end_ms(a);
    EXPECT_NEAR(end, kStart + std::log(100.0) / 2.0 * 1000.0, 1e-3);
    EXPECT_NEAR(approach_value(a, kStart + 500), 1.0 - std::exp(-1.0), 1e-6);
    EXPECT_TRUE(approach_running(a, end - 1));
    // The bare curve would still read 0.99 here; the end snaps to the exact target.
    EXPECT_EQ(approach_value(a, end), 1.0f);
    EXPECT_FALSE(approach_running(a, end));

    const float before = approach_value(a, kStart + 500);
    // Retargeting restarts the decay from the value shown at that moment, about 0.632, so nothing
    // jumps.
    approach_retarget(a, -1.0f, kStart + 500);
    EXPECT_FLOAT_EQ(approach_value(a, kStart + 500), before);
    EXPECT_EQ(a.to, -1.0f);
}

TEST(Orbit, TurnsAtSteadyVelocityForever) {
    // An orbit that starts at its steady velocity has no excess for friction to remove, so each
    // friction gives 1 + 0.1 · 10 = 2 after ten seconds, zero included.
    for (float friction : {0.0f, 1.0f, 5.0f}) {
        const Orbit o{.start_ms = kStart, .velocity = 0.1f, .steady = 0.1f, .friction = friction, .epsilon = 0.001f, .angle = 1.0f};
        EXPECT_NEAR(orbit_angle(o, kStart + 10'000), 1.0 + 0.1 * 10, 1e-5);
        EXPECT_TRUE(orbit_spinning(o, kStart + 1e9));
    }
}

TEST(Orbit, SettlesAndStandsStill) {
    const Orbit o{.start_ms = kStart, .velocity = 2.0f, .steady = 0.0f, .friction = 2.0f, .epsilon = 0.001f, .angle = 0.5f};
    const double settle = kStart + std::log(2000.0) / 2.0 * 1000.0;  // ≈ 3.8 s
    EXPECT_NEAR(orbit_settle_ms(o), settle, 1e-3);
    EXPECT_TRUE(orbit_spinning(o, settle - 1));
    EXPECT_FALSE(orbit_spinning(o, settle + 1));
    // Motion stops once the velocity has fallen to epsilon, so the angle gained is (2 − 0.001) / 2
    // = 0.9995 and not the full 1.0 of the endless decay.
    EXPECT_NEAR(orbit_angle(o, settle + 60'000), 0.5 + 0.9995, 1e-5);
    EXPECT_NEAR(orbit_angle(o, kStart + 1000), 0.5 + (1 - std::exp(-2.0)), 1e-5);
    EXPECT_FLOAT_EQ(orbit_angle(o, kStart - 500), 0.5f);
    // Without friction the orbit turns at its steady velocity from the start.
    const Orbit free{.start_ms = kStart, .velocity = 3.0f, .steady = 0.0f, .friction = 0.0f, .epsilon = 0.001f};
    EXPECT_FLOAT_EQ(orbit_angle(free, kStart + 5000), 0.0f);
}

TEST(PoseTransition, InterpolatesOnlyWhileMoving) {
    const float h = std::sin(std::numbers::pi_v<float> / 4);  // a quarter turn about y
    const Pose from{Quat{}, Vec3{0, 0, 0}};
    // Components run x, y, z, w and hold the sine and cosine of half the angle, hence π/4 for a
    // quarter turn and π/8 at its midpoint.
    const Pose to{Quat{0, h, 0, h}, Vec3{2, 4, -2}};
    // At rest the progress is ignored and the target returned.
    EXPECT_EQ(pose_transition_at({PoseTransition::kAtRest, from, to}, 0.3f), to);
    EXPECT_EQ(pose_transition_at({PoseTransition::kMoving, from, to}, 1.0f), to);

    const Pose mid = pose_transition_at({PoseTransition::kMoving, from, to}, 0.5f);
    const float eighth = std::numbers::pi_v<float> / 8;
    EXPECT_NEAR(mid.rotation.y, std::sin(eighth), 1e-6);
    EXPECT_NEAR(mid.rotation.w, std::cos(eighth), 1e-6);
    EXPECT_EQ(mid.position, (Vec3{1, 2, -1}));

    // The shorter arc: a negated target quaternion is the same rotation.
    const Pose negated{Quat{0, -h, 0, -h}, to.position};
    // Without flipping the sign, the blend would take the 270 degree way round and stand 135
    // degrees off at its midpoint.
    const Pose short_mid = pose_transition_at({PoseTransition::kMoving, from, negated}, 0.5f);
    EXPECT_NEAR(short_mid.rotation.y, std::sin(eighth), 1e-6);
    EXPECT_NEAR(short_mid.rotation.w, std::cos(eighth), 1e-6);
}

TEST(ShapingCurves, ClampAndBlend) {
    EXPECT_FLOAT_EQ(ramp_fifth(0.1f), 0.5f);
    EXPECT_FLOAT_EQ(ramp_fifth(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(facing_motion_weight(1.0f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(facing_motion_weight(0.9f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(facing_motion_weight(1.0f, -0.025f), 0.5f);
    // A NaN third argument leaves the amount 0.5 as it is: 0.2 + 0.8 · 0.5 = 0.6. The next case
    // reaches the same amount as 0.25 / 0.5.
    EXPECT_FLOAT_EQ(lift_toward_one(0.2f, 0.5f, std::nanf("")), 0.6f);
    EXPECT_FLOAT_EQ(lift_toward_one(0.2f, 0.25f, 0.5f), 0.6f);
}

TEST(ColourMix, ClampsTheMixAndMakesItOpaque) {
    const std::array<float, 4> a{0.0f, 0.2f, 0.4f, 0.1f}, b{1.0f, 0.6f, 0.0f, 0.3f};
    // A mix of 1.7 counts as 1, so no channel overshoots, and the inputs' own alphas are ignored.
    EXPECT_EQ(mix_colour(a, b, 1.7f), (std::array<float, 4>{1.0f, 0.6f, 0.0f, 1.0f}));
    EXPECT_EQ(mix_colour(a, b, -0.2f), (std::array<float, 4>{0.0f, 0.2f, 0.4f, 1.0f}));
    EXPECT_FLOAT_EQ(mix_colour(a, b, 0.5f)[1], 0.4f);
}

}  // namespace
}  // namespace velmar::dashboard
