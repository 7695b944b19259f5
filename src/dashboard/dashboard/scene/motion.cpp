/*
 * Evaluates a viewer's motion block at a time t and answers which of its timed channels still run.
 * Camera, panel poses, ghost, cylinder radius and curve scale all read one eased value, that of
 * `pose_blend`, so they move in step. Pausing works on the blends' start times instead of their
 * values. The deck's flight has its own record and blend and shares nothing with the block.
 */
#include "dashboard/dashboard/scene/motion.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"

namespace velmar::dashboard {
namespace {

float pose_mix(const SceneMotion& motion, double t) { return scene_blend_value(motion.pose_blend, t); }

// Without a recorded start the target is returned outright, whatever m is. With from 2, target 10
// and m 0.25 the result is 4.
float mixed(std::optional<float> from, float target, float m) {
    return from ? *from + (target - *from) * m : target;
}

}  // namespace

std::optional<std::size_t> channel_index(std::string_view name) {
    const auto found = std::find(kChannelNames.begin(), kChannelNames.end(), name);
    if (found == kChannelNames.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kChannelNames.begin());
}

CameraRig camera_rig_at(const SceneMotion& motion, double t) {
    const float m = pose_mix(motion, t);
    return CameraRig{
        .distance = mixed(motion.distance_from, motion.orbit.distance, m),
        .yaw = mixed(motion.yaw_from, orbit_angle(motion.orbit, t), m),
        .pitch = mixed(motion.pitch_from, motion.orbit.pitch, m),
    };
}

Pose panel_pose_at(const SceneMotion& motion, std::size_t index, double t) {
    VELMAR_ASSERT(index < motion.poses.size(), "a panel pose index is below the number of pose transitions");
    return pose_transition_at(motion.poses[index], pose_mix(motion, t));
}

std::optional<Pose> ghost_pose_at(const SceneMotion& motion, double t) {
    if (!motion.ghost_pose.present()) return std::nullopt;
    return pose_transition_at(motion.ghost_pose, pose_mix(motion, t));
}

float cylinder_radius_at(const SceneMotion& motion, double t) {
    return motion.radius_from + (motion.radius_to - motion.radius_from) * pose_mix(motion, t);
}

float curve_scale_at(const SceneMotion& motion, double t) {
    return motion.curve_scale_from + (motion.curve_scale_to - motion.curve_scale_from) * pose_mix(motion, t);
}

void SceneMotion::hold_shift(double d_ms, double t_frozen) {
    SceneMotion& motion = *this;
    // Moving the start by the length of the pause keeps the elapsed time: a start of 1000 frozen
    // at 1200 and shifted by 500 becomes 1500, and at 1700 again 200 ms have passed.
    if (orbit_spinning(motion.orbit, t_frozen)) motion.orbit.start_ms += d_ms;
    for (Blend* blend : {&motion.pose_blend, &motion.curve}) {
        if (blend_running(*blend, t_frozen)) blend->start_ms += d_ms;
    }
    // These three can be absent, so presence is tested before the clock is asked.
    for (Blend* blend : {&motion.sel.blend, &motion.flip.blend, &motion.birth}) {
        if (blend->present() && blend_running(*blend, t_frozen)) blend->start_ms += d_ms;
    }
}

bool SceneMotion::busy(std::span<const Blend> presences, bool with_poses, double now) const {
    const SceneMotion& motion = *this;
    for (const Blend* blend : {&motion.sel.blend, &motion.flip.blend, &motion.birth}) {
        if (blend->present() && blend_running(*blend, now)) return true;
    }
    for (const Blend& presence : presences) {
        // A target of exactly 0 is what marks a fade out.
        if (presence.to == 0.0f && blend_running(presence, now)) return true;
    }
    return with_poses && blend_running(motion.pose_blend, now);
}

std::optional<FlightCard> flight_offset(const Flight& flight, std::uint64_t card_id, double t) {
    const auto entry = std::find_if(flight.entries.begin(), flight.entries.end(),
                                    [card_id](const FlightEntry& e) { return e.card_id == card_id; });
    if (entry == flight.entries.end()) return std::nullopt;
    float target_offset = 0.0f;
    float target_opacity = 1.0f;
    if (card_id != flight.target) {
        const float side = card_id < flight.target ? -1.0f : 1.0f;
        // Cards with a lower id than the target leave towards negative offsets, higher ones
        // towards positive. In push mode with target 5 and span 400, card 3 heads for -400.
        target_offset = side * (flight.fade ? 48.0f : flight.span);
        target_opacity = flight.fade ? 0.0f : 1.0f;
    }
    const float m = scene_blend_value(flight.blend, t);
    const FlightCard card{card_id, entry->offset + (target_offset - entry->offset) * m,
                          entry->opacity + (target_opacity - entry->opacity) * m};
    // The bound is strict: a card pushed out by exactly `span` is gone, so card 3 above shows at m
    // = 0.5 (-200, starting from 0) and drops out at m = 1.
    const bool visible = flight.fade ? card.opacity > 0.0f : std::fabs(card.offset) < flight.span;
    if (!visible) return std::nullopt;
    return card;
}

std::vector<FlightCard> flight_visible(const Flight& flight, double t) {
    std::vector<FlightCard> cards;
    cards.reserve(flight.entries.size());
    for (const FlightEntry& entry : flight.entries) {
        if (auto card = flight_offset(flight, entry.card_id, t)) cards.push_back(*card);
    }
    std::stable_sort(cards.begin(), cards.end(),
                     [](const FlightCard& a, const FlightCard& b) { return a.card_id < b.card_id; });
    return cards;
}

}  // namespace velmar::dashboard
