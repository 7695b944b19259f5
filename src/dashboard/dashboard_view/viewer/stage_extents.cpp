// Which raster size each panel wants this frame. The docked and the selected panel want the
// stage's extent; while deep zoom brings the camera close, the panel nearest it wants twice
// that; on an idle ring the others want the largest size a panel shows at from the camera.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

// Rounds up to a multiple of 256 after dropping the fraction: 256.9 stays 256, 257 becomes 512.
// NaN and negative input give 0. The sum is held in 64 bits so that the largest values end at
// 0xffffffff instead of wrapping to 0.
std::uint32_t ceil256_texels(float value) {
    const float clamped = std::isnan(value) || value < 0.0f ? 0.0f : std::min(value, 4294967295.0f);
    const auto texels = static_cast<std::uint64_t>(clamped);
    const std::uint64_t rounded = (texels & 0xffu) == 0 ? texels : (texels & ~std::uint64_t{0xff}) + 256u;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, 0xffffffffu));
}

}  // namespace

// Two lists carry the result. extent_requests_ is rebuilt on each call, and panel_extents_
// remembers what a panel was last given, so a panel that asks for nothing keeps its size. A scale
// above 1 in the remembered entry is what marks a boosted panel.
void Stage::choose_extents(double now, float scale, std::span<const dashboard::Pose> poses, std::ostream& lines) {
    const bool ring_overview = !viewer_.selected && !viewer_.zoom().present();
    const dashboard::Orbit& orbit = viewer_.motion.orbit;
    const bool still = orbit.steady == 0.0f && !dashboard::orbit_spinning(orbit, now) && ring_overview && still_s_ >= 0.25f;
    const bool idle = ring_overview && idle_s_ >= 0.25f;

    const auto boosted = [this]() -> std::optional<std::size_t> {
        for (std::size_t index = 0; index < panel_extents_.size(); ++index)
            if (panel_extents_[index].scale > 1.0f) return index;
        return std::nullopt;
    };
    const std::optional<std::size_t> boost_before = boosted();
    std::optional<std::size_t> candidate;
    // While the ring moves there is no candidate and the near flag keeps its last value.
    if (still) {
        // The near flag follows the target, so leaving needs more distance than entering.
        candidate = deep_zoom_target();
        viewer_.deep_zoom_near = candidate.has_value();
    }

    // The largest size a panel shows at from the camera, in texels, with a margin.
    std::optional<std::array<std::uint32_t, 2>> preview;
    // Drawn directly from their records the panels keep their extents: nothing reads the size.
    const bool direct = flat_records && settings_.direct_draw;
    if (ring_overview && framed_ && !direct) {
        const dashboard::StageRect view = camera_view();
        const dashboard::Camera camera =
            dashboard::camera_from_rig(dashboard::camera_rig_at(viewer_.motion, now), view.x, view.y, view.width, view.height);
        const dashboard::Mat4 clip = camera.projection * camera.view;
        const float half_height = ring_metrics().panel_height / 2.0f;
        float widest = 0.0f, tallest = 0.0f;
        for (std::size_t index = 0; index < std::min(panels_.size(), poses.size()); ++index) {
            const dashboard::Mat4 mvp = clip * dashboard::pose_matrix(poses[index]);
            const std::optional<std::array<float, 2>> footprint =
                panel_footprint(mvp.m, kPanelHalfWidth, half_height, view.width, view.height);
            // A panel without a footprint leaves the maxima alone. If none has one, both sides
            // come out at 256.
            if (!footprint) continue;
            widest = std::max(widest, (*footprint)[0]);
            tallest = std::max(tallest, (*footprint)[1]);
        }
        // With a 1024 stage side, 700 scaled texels give 768; with a 640 side they stop at 640.
        // The upper bound is raised to at least 256 because std::clamp needs its bounds in order.
        const auto side = [&](float pixels, std::uint32_t stage_side) {
            const std::uint32_t texels = ceil256_texels(std::max(scale * pixels * settings_.preview_margin, 1.0f));
            return std::clamp<std::uint32_t>(texels, 256u, std::max<std::uint32_t>(stage_side, 256u));
        };
        // One size serves the whole ring, and its width and height may come from different panels.
        preview = std::array<std::uint32_t, 2>{side(widest, stage_extent_[0]), side(tallest, stage_extent_[1])};
    }

    extent_requests_.assign(panels_.size(), dashboard::ExtentRequest{0, 0, 0, 1.0f});
    // Only new entries get the 256 by 256 start; existing ones keep their extent, a boost
    // included.
    panel_extents_.resize(panels_.size(), dashboard::ExtentRequest{1, 256, 256, 1.0f});
    retarget_owed_ = false;
    if (!direct) {
        const std::uint32_t boost_cap = std::min<std::uint32_t>(texture_cap_, 8192);
        for (std::size_t index = 0; index < panels_.size(); ++index) {
            std::optional<dashboard::ExtentRequest> given;
            if (candidate == index && viewer_.selected != index) {
                // Doubling comes before rounding: a ring view 1500 wide at scale 1 asks for 3072,
                // unless the cap is lower.
                given = dashboard::ExtentRequest{1, std::min(boost_cap, ceil256_texels(2.0f * scale * ring_view_.width)),
                                                 std::min(boost_cap, ceil256_texels(2.0f * scale * ring_view_.height)), 2.0f};
            } else if (viewer_.selected == index) {
                given = dashboard::ExtentRequest{1, stage_extent_[0], stage_extent_[1], 1.0f};
            } else if (ring_overview) {
                // Until the ring is idle a differing size is only noted as owed, so rasters are
                // not resized while it is being handled. A boosted panel that is no longer the
                // candidate also waits here.
                if (idle && preview) given = dashboard::ExtentRequest{1, (*preview)[0], (*preview)[1], 1.0f};
                else if (preview && (panel_extents_[index].width != (*preview)[0] || panel_extents_[index].height != (*preview)[1]))
                    retarget_owed_ = true;
            } else if (!(panel_extents_[index].scale > 1.0f && !idle)) {
                given = dashboard::ExtentRequest{1, stage_extent_[0], stage_extent_[1], 1.0f};
            }
            if (!given) continue;
            extent_requests_[index] = *given;
            // An unchanged request must not count as a retarget or set extents_moved_.
            if (!(panel_extents_[index] == *given)) {
                panel_extents_[index] = *given;
                ++extent_retargets_;  // counted for the periodic line, which resets it
                extents_moved_ = true;
            }
        }
    }

    const std::optional<std::size_t> boost_after = boosted();
    // A boost that passes straight from one panel to another logs only the new panel, with no
    // release line. At 4096x4096 the line reads about 85 MB.
    if (boost_after && boost_after != boost_before) {
        const dashboard::ExtentRequest& boost = panel_extents_[*boost_after];
        lines << fmt::format("[viewer] deep zoom boost: panel {} rasters {}x{} (~{:.0f} MB)\n", *boost_after, boost.width,
                             boost.height, static_cast<double>(boost.width) * boost.height * 4.0 * 4.0 / 3.0 / 1048576.0);
    } else if (!boost_after && boost_before) {
        lines << "[viewer] deep zoom boost released\n";
    }
}

}  // namespace velmar::dashboard_view
