#pragma once
// The first channel still moving at t, asked of the parts a scene would be built from: a viewer
// asks every frame whether it still moves, and building a scene of every panel for that costs
// what the scene itself does. `scene_live_channel` answers the same through these parts.
//
//   const auto live = motion_live_channel(motion, paused, n, presence_at, pills_at, nullptr, nullptr, now);
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/motion.hpp"

namespace velmar::dashboard {

// The first channel, in `kChannelNames` order, that moves at t; none when all are still. The
// parts: the motion, whether the viewer is frozen, the panels' count, each panel's presence
// (`presence(index)`, a Blend) and its pill's two channels (`pills(index)`, a pair of
// Approaches), the ghost's blend and the deck's flight (null when absent); `with_veil` false
// leaves the window's fade-in out (the stage paints it into the frame it builds). A template, so
// that a pass over thousands of panels makes no call through a pointer for each.
template <class PresenceAt, class PillsAt>
std::optional<std::string_view> motion_live_channel(const SceneMotion& m, bool frozen, std::size_t panels,
                                                    PresenceAt&& presence, PillsAt&& pills, const Blend* ghost,
                                                    const Blend* flight, double t, bool with_veil = true) {
    auto name = [](std::size_t index) { return std::optional<std::string_view>(kChannelNames[index]); };
    if (!frozen) {
        if (orbit_spinning(m.orbit, t)) return name(0);
        if (blend_running(m.pose_blend, t)) return name(1);
        if (blend_running(m.curve, t)) return name(2);
        if (m.sel.present() && blend_running(m.sel.blend, t)) return name(3);
        for (std::size_t index = 0; index < panels; ++index) {
            if (blend_running(presence(index), t)) return name(4);
        }
        if (m.flip.present() && blend_running(m.flip.blend, t)) return name(5);
        if (with_veil && m.birth.present() && blend_running(m.birth, t)) return name(6);
        for (std::size_t index = 0; index < panels; ++index) {
            const auto [pill_a, pill_b] = pills(index);
            if (approach_running(pill_a, t) || approach_running(pill_b, t)) return name(7);
        }
        if (ghost != nullptr && ghost->present() && blend_running(*ghost, t)) return name(8);
    }
    // The deck's switch runs on its own window's clock, paused viewer or not.
    if (flight != nullptr && blend_running(*flight, t)) return name(9);
    return std::nullopt;
}

}  // namespace velmar::dashboard
