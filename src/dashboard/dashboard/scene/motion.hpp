#pragma once
// Everything that moves on a viewer's stage, in one block. The viewer keeps one live
// `SceneMotion` on the frame thread and copies it into every published scene; the renderer
// evaluates its copy at its own frame time. The block carries five of the ten named channels
// ("spin", "poses", "curve", "sel", "flip", "birth"); the per-panel ones ("presence", "pill"),
// "ghost" and "flight" live in the scene's records (scene.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/chunk_list.hpp"

namespace velmar::dashboard {

// The focus on the selected panel: 0 = none, 1 = complete. Absent when the blend is absent.
struct SelMotion {
    std::uint64_t sel_panel = 0;  // the zoomed panel's `flat_index` in the scene's panels, not an id
    Blend blend = Blend::absent();
    bool present() const { return blend.present(); }
    bool operator==(const SelMotion&) const = default;
};

// The switch of the docked view from one dashboard to another.
struct FlipMotion {
    std::uint64_t from_panel = 0;
    std::uint64_t to_panel = 0;
    Blend blend = Blend::absent();
    bool present() const { return blend.present(); }
    bool operator==(const FlipMotion&) const = default;
};

struct SceneMotion {
    // One per panel slot, in the scene's panel order; scenes share the chunks no pose changed in.
    ChunkList<PoseTransition> poses;
    std::optional<float> distance_from;
    std::optional<float> pitch_from;
    std::optional<float> yaw_from;
    Blend pose_blend = Blend::at_rest(1.0f);  // its eased value mixes every pose transition
    float radius_from = 0.0f, radius_to = 0.0f;
    float curve_scale_from = 1.0f, curve_scale_to = 1.0f;
    PoseTransition ghost_pose{.kind = PoseTransition::kAbsent};
    Blend curve = Blend::at_rest(1.0f);  // 0 flat plane, 1 cylinder
    Blend birth = Blend::absent();       // the viewer's fade-in
    SelMotion sel;
    FlipMotion flip;
    Orbit orbit;  // the cylinder's yaw, with the camera's target pitch and distance

    // Shifts every channel still running at `t_frozen` by `d_ms`, so a paused viewer resumes
    // where it stood. Per-panel, ghost and flight motion are not shifted.
    void hold_shift(double d_ms, double t_frozen);
    // Whether a timed transition of the viewer is under way at `now`: sel, flip, birth, a panel
    // fading out (`presences` holds each panel's presence blend), and the poses while a panel is
    // selected (`with_poses`). Fades in do not count.
    bool busy(std::span<const Blend> presences, bool with_poses, double now) const;

    bool operator==(const SceneMotion&) const = default;
};

struct CameraRig {
    float distance = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool operator==(const CameraRig&) const = default;
};

inline constexpr std::array<std::string_view, 10> kChannelNames = {
    "spin", "poses", "curve", "sel", "presence", "flip", "birth", "pill", "ghost", "flight"};
inline constexpr std::size_t kChannelCount = kChannelNames.size();

std::optional<std::size_t> channel_index(std::string_view name);

CameraRig camera_rig_at(const SceneMotion& motion, double t);
Pose panel_pose_at(const SceneMotion& motion, std::size_t index, double t);
std::optional<Pose> ghost_pose_at(const SceneMotion& motion, double t);
float cylinder_radius_at(const SceneMotion& motion, double t);
float curve_scale_at(const SceneMotion& motion, double t);

// The deck's switch between cards. Each entry was recorded at the start of the switch.
struct FlightEntry {
    std::uint64_t card_id = 0;
    float offset = 0.0f;
    float opacity = 0.0f;
    bool operator==(const FlightEntry&) const = default;
};
struct Flight {
    std::vector<FlightEntry> entries;
    Blend blend;  // the "flight" channel
    std::uint64_t target = 0;  // the card coming in
    float span = 0.0f;  // sideways distance in push mode
    bool fade = false;  // slide-fade mode, else push mode
    bool operator==(const Flight&) const = default;
};
struct FlightCard {
    std::uint64_t card_id = 0;
    float offset = 0.0f;
    float opacity = 0.0f;
};

// Offset and opacity of a card at t; none when the card has no entry or is not visible.
std::optional<FlightCard> flight_offset(const Flight& flight, std::uint64_t card_id, double t);
// Every visible card, by card id ascending.
std::vector<FlightCard> flight_visible(const Flight& flight, double t);

}  // namespace velmar::dashboard
