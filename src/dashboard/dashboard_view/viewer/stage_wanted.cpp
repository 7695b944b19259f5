// Which held panels let go of their hold: a dashboard placed on the ring asks for its data and
// builds its views only once the stage finds it near view.
//
// Near view means: the selected panel (zoomed to, docked, switched to); else a panel that faces
// the eye, lies at least in part inside the camera's view, and is drawn tall enough to show a row
// (below kLegiblePx device pixels the renderer draws a panel in the tone of its record and none of
// its detail, which a fitted ring of thousands of panels does for nearly all of them); and the
// kMarginSlots panels on either side of each of those in ring order, so a turn of the ring or a
// step to a neighbour finds them built. The selected panel goes first, then the nearest to the
// eye, at most kReleasesPerFrame a frame, so a view that brings many into reach spreads their
// requests over a few frames. A panel, once let go, is never held again.
//
// The same walk says which panels keep the detail of their cuts: a ring of thousands of panels
// drawn a pixel or two tall would otherwise hold every panel's cut (a megabyte or two each) once
// each has been recorded, though it shows them only as their tones.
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

constexpr float kLegiblePx = 16.0f;
constexpr std::size_t kMarginSlots = 6;
constexpr std::size_t kReleasesPerFrame = 8;

}  // namespace

void Stage::release_wanted(double now, float scale, std::span<const dashboard::Pose> poses, std::ostream& lines) {
    if (!framed_ || panels_.empty()) return;
    const dashboard::StageRect view = camera_view();
    const dashboard::CameraRig rig = dashboard::camera_rig_at(viewer_.motion, now);
    const bool flat = viewer_.is_flat(now);
    const WantView seen{.distance = rig.distance,
                        .yaw = rig.yaw,
                        .pitch = rig.pitch,
                        .radius = ring_radius(),
                        .curvature = curvature(),
                        .width = view.width,
                        .height = view.height,
                        .scale = scale,
                        .panels = panels_.size(),
                        .selected = viewer_.selected,
                        .flat = flat};
    // Panels gliding to new places stand somewhere new every frame.
    const bool gliding = dashboard::blend_running(viewer_.motion.pose_blend, now);
    if (!release_owed_ && !gliding && want_view_ == seen) return;

    const std::size_t count = panels_.size();
    std::vector<std::pair<float, std::size_t>> near;  // (closeness, index), the selected panel first
    legible_.clear();
    if (viewer_.selected && *viewer_.selected < count) near.emplace_back(std::numeric_limits<float>::infinity(), *viewer_.selected);
    if (!flat) {
        const dashboard::Camera camera = dashboard::camera_from_rig(rig, view.x, view.y, view.width, view.height);
        const dashboard::Mat4 clip = camera.projection * camera.view;
        const float half_height = ring_metrics().panel_height / 2.0f;
        for (std::size_t index = 0; index < count; ++index) {
            if (closing_[index] || viewer_.selected == index) continue;
            const dashboard::Pose& pose = poses[index];
            const dashboard::Vec3 to_eye{camera.eye.x - pose.position.x, camera.eye.y - pose.position.y,
                                         camera.eye.z - pose.position.z};
            const dashboard::Vec3 normal = dashboard::rotate(pose.rotation, dashboard::Vec3{0.0f, 0.0f, 1.0f});
            if (normal.x * to_eye.x + normal.y * to_eye.y + normal.z * to_eye.z < 0.0f) continue;
            const dashboard::Mat4 mvp = clip * dashboard::pose_matrix(pose);
            const std::optional<PanelBounds> bounds = panel_bounds(mvp.m, kPanelHalfWidth, half_height, view.width, view.height);
            if (!bounds || bounds->max_x < 0.0f || bounds->min_x > view.width || bounds->max_y < 0.0f ||
                bounds->min_y > view.height)
                continue;
            if ((bounds->max_y - bounds->min_y) * scale < kLegiblePx) continue;
            const float distance = std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z);
            near.emplace_back(1.0f / std::max(distance, 0.001f), index);
        }
        std::stable_sort(near.begin() + (viewer_.selected && *viewer_.selected < count ? 1 : 0), near.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [closeness, index] : near)
            if (std::isfinite(closeness)) legible_.push_back(index);
    }

    // Each near panel, then its neighbours in ring order, nearest first.
    std::vector<std::size_t> order;
    order.reserve(near.size() * (2 * kMarginSlots + 1));
    for (const auto& [closeness, index] : near) {
        order.push_back(index);
        for (std::size_t step = 1; step <= std::min(kMarginSlots, count / 2); ++step) {
            order.push_back((index + step) % count);
            order.push_back((index + count - step) % count);
        }
    }
    // Docked or flat, the ring's near panels stay near: only the selected one and its neighbours join them.
    mark_near(order, flat);
    std::size_t released = 0;
    bool more = false;
    for (const std::size_t index : order) {
        Panel& panel = panels_[index];
        if (!panel.held) continue;
        if (released == kReleasesPerFrame) {
            more = true;
            break;
        }
        panel.held = false;
        ++released;
    }
    release_owed_ = more;
    want_view_ = more ? std::nullopt : std::optional<WantView>(seen);
    released_run_ += released;
    if (more || released_run_ == 0) return;
    const auto held = std::ranges::count_if(panels_, &Panel::held);
    lines << fmt::format("[viewer] held dashboards: {} let go near view, {} still held\n", std::exchange(released_run_, 0), held);
}

void Stage::mark_near(std::span<const std::size_t> near, bool adding) {
    ++near_walks_;
    const auto detailed = [](const PanelKit& kit) { return kit.has_records && !kit.stand_in; };
    std::vector<std::uint64_t> ids;
    ids.reserve(near.size());
    for (const std::size_t index : near) {
        PanelKit& kit = panel_kits_[index];
        if (kit.near_walk == near_walks_) continue;  // a neighbour of two near panels
        const bool was_near = kit.near;
        if (!was_near) {
            if (detailed(kit) && far_detail_ > 0) --far_detail_;
            // A stand-in shows no detail: the panel is recorded again, and cut as content that moved.
            if (kit.stand_in) panels_[index].dirty = kit.content_changed = true;
        }
        kit.near = true;
        kit.near_walk = near_walks_;
        if (!adding || !was_near) ids.push_back(panels_[index].id);
    }
    if (adding) {
        near_ids_.insert(near_ids_.end(), ids.begin(), ids.end());
        return;
    }
    for (const std::uint64_t id : near_ids_) {
        const std::optional<std::size_t> index = index_of_panel(id);
        if (!index) continue;
        PanelKit& kit = panel_kits_[*index];
        if (kit.near_walk == near_walks_) continue;
        kit.near = false;
        if (detailed(kit)) ++far_detail_;
    }
    near_ids_ = std::move(ids);
    if (far_detail_ <= settings_.far_detail) return;
    // Too many away from view: those near view longest ago (or never) stand in first, a sixteenth
    // of the bound more than the excess, so that a turn does not walk every panel each frame.
    std::vector<std::pair<std::uint64_t, std::size_t>> far;  // (walk last near, index)
    for (std::size_t index = 0; index < panel_kits_.size(); ++index) {
        const PanelKit& kit = panel_kits_[index];
        if (!kit.near && detailed(kit)) far.emplace_back(kit.near_walk, index);
    }
    const std::size_t keep = settings_.far_detail - settings_.far_detail / 16;
    const std::size_t excess = far.size() > keep ? far.size() - keep : 0;
    std::ranges::nth_element(far, far.begin() + static_cast<std::ptrdiff_t>(excess));
    for (std::size_t at = 0; at < excess; ++at) stand_in(far[at].second);
    far_detail_ = far.size() - excess;
}

bool Stage::keep_detail(std::size_t index, bool detailed) {
    if (panel_kits_[index].near || detailed) return true;  // a far panel with detail is counted already
    if (far_detail_ >= settings_.far_detail) return false;
    ++far_detail_;
    return true;
}

void Stage::stand_in(std::size_t index) {
    PanelKit& kit = panel_kits_[index];
    // As at a landing: the scene's handle first, so the renderer's copy is the one let go.
    if (index < record_handles_.size()) record_handles_[index].release();
    forget_scene_raster(index, dashboard::RasterSlot::kContent);
    stand_in_cut(kit.layers[0]);
    kit.stand_in = true;
}

}  // namespace velmar::dashboard_view
