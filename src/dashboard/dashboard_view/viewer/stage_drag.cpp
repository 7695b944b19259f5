// Reordering the ring: a panel dragged in the grid floats under the pointer while the others
// make room at its drop slot, and every change of order or arrangement glides for 440 ms from
// where things stand.
#include <algorithm>
#include <cmath>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr double kReposeMs = 440.0;
constexpr float kDragLift = 0.06f;  // a dragged panel floats just in front of the ring
constexpr float kDragSlop2 = 25.0f;

// Carries an index along a move of `from` to `to`.
std::size_t carried(std::size_t index, std::size_t from, std::size_t to) {
    if (index == from) return to;
    if (from < index && index <= to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
}

template <typename T>
void move_entry(std::vector<T>& list, std::size_t from, std::size_t to) {
    if (from >= list.size() || to >= list.size()) return;
    T entry = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
}

}  // namespace

std::size_t Stage::drag_slot(std::size_t index) const {
    if (!pressed_panel_) return index;
    // A pass over every panel asks this once a panel: the dragged one is looked for only when it
    // no longer stands where it was last found.
    const std::uint64_t id = pressed_panel_->id;
    if (drag_index_hint_ >= panels_.size() || panels_[drag_index_hint_].id != id) {
        const auto dragged =
            std::find_if(panels_.begin(), panels_.end(), [&](const Panel& panel) { return panel.id == id; });
        if (dragged == panels_.end()) return index;
        drag_index_hint_ = static_cast<std::size_t>(dragged - panels_.begin());
    }
    const std::size_t p = drag_index_hint_;
    const std::size_t s = pressed_panel_->drop_slot;
    if (index == p) return s;
    // The others close the gap the dragged panel left and open one at its drop slot.
    const std::size_t closed = index - (p < index ? 1 : 0);
    return closed + (closed >= s ? 1 : 0);
}

dashboard::Pose Stage::slot_pose(std::size_t index) const {
    return viewer_.arrangement->slot_pose(drag_slot(index), ring_count(), ring_metrics());
}

std::optional<dashboard::Vec3> Stage::pointer_on_plane(float x, float y, float z) const {
    if (!framed_) return std::nullopt;
    return dashboard::ray_on_plane(pointer_ray(x, y), z);
}

dashboard::Pose Stage::panel_pose(std::size_t index, double now) const {
    if (pressed_panel_ && index < panels_.size() && panels_[index].id == pressed_panel_->id) {
        if (const std::optional<dashboard::Vec3> hit = pointer_on_plane(last_pointer_[0], last_pointer_[1], kDragLift))
            return dashboard::Pose{{}, {hit->x - pressed_panel_->grab[0], hit->y - pressed_panel_->grab[1], kDragLift}};
    }
    const dashboard::Pose slot = slot_pose(index);
    if (index >= panels_.size() || !dashboard::blend_running(viewer_.motion.pose_blend, now)) return slot;
    const PoseSnapshot* from = snapshot_entry(index);
    if (!from) return slot;
    const dashboard::PoseTransition glide{.kind = dashboard::PoseTransition::kMoving,
                                          .from = dashboard::Pose{from->rotation, from->position}, .to = slot};
    return dashboard::pose_transition_at(glide, dashboard::scene_blend_value(viewer_.motion.pose_blend, now));
}

std::vector<dashboard::Pose> Stage::panel_poses(double now) const {
    std::vector<dashboard::Pose> poses;
    poses.reserve(panels_.size());
    const dashboard::ArrangementMetrics ring = ring_metrics();
    const std::size_t slots = ring_count();
    const bool gliding = dashboard::blend_running(viewer_.motion.pose_blend, now);
    const float glided = gliding ? dashboard::scene_blend_value(viewer_.motion.pose_blend, now) : 0.0f;
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (pressed_panel_ && panels_[index].id == pressed_panel_->id) {
            poses.push_back(panel_pose(index, now));
            continue;
        }
        const dashboard::Pose slot = viewer_.arrangement->slot_pose(drag_slot(index), slots, ring);
        const PoseSnapshot* from = gliding ? snapshot_entry(index) : nullptr;
        if (!from) {
            poses.push_back(slot);
            continue;
        }
        const dashboard::PoseTransition glide{.kind = dashboard::PoseTransition::kMoving,
                                              .from = dashboard::Pose{from->rotation, from->position}, .to = slot};
        poses.push_back(dashboard::pose_transition_at(glide, glided));
    }
    return poses;
}

const PoseSnapshot* Stage::snapshot_entry(std::size_t index) const {
    const std::vector<PoseSnapshot>& from = camera_move_.from;
    const std::uint64_t id = panels_[index].id;
    // A reorder shifts the panels it passes by one; look there before searching the whole list.
    for (const std::size_t at : {index, index - 1, index + 1})
        if (at < from.size() && from[at].id == id) return &from[at];
    const auto found = std::find_if(from.begin(), from.end(), [&](const PoseSnapshot& entry) { return entry.id == id; });
    return found == from.end() ? nullptr : &*found;
}

std::pair<bool, std::size_t> Stage::nearest_slot(float x, float y) const {
    if (panels_.empty()) return {false, 0};
    const std::optional<dashboard::Vec3> hit = pointer_on_plane(x, y, 0.0f);
    if (!hit) return {false, 0};
    const dashboard::ArrangementMetrics metrics = ring_metrics();
    std::size_t best = 0;
    float best_distance = 0.0f;
    for (std::size_t slot = 0; slot < panels_.size(); ++slot) {
        const dashboard::Vec3 at = viewer_.arrangement->slot_pose(slot, ring_count(), metrics).position;
        const float distance = std::hypot(hit->x - at.x, hit->y - at.y);
        if (slot == 0 || distance < best_distance) best = slot, best_distance = distance;
    }
    const float reach = 0.48f * std::min(metrics.panel_height + 0.3f, 1.9000001f);
    return {best_distance <= reach, best};
}

float Stage::ring_radius() const {
    const std::optional<float> radius = viewer_.arrangement->radius(ring_count(), ring_metrics());
    const dashboard::SceneMotion& motion = viewer_.motion;
    const double now = viewer_.now_ms();
    if (!dashboard::blend_running(motion.pose_blend, now)) return radius.value_or(1.0f);
    if (!radius) return motion.radius_from;
    return motion.radius_from + (*radius - motion.radius_from) * dashboard::scene_blend_value(motion.pose_blend, now);
}

float Stage::curvature() const {
    const float target = viewer_.arrangement->radius(ring_count(), ring_metrics()) ? 1.0f : 0.0f;
    const dashboard::SceneMotion& motion = viewer_.motion;
    const double now = viewer_.now_ms();
    if (!dashboard::blend_running(motion.pose_blend, now)) return target;
    return motion.curve_scale_from + (target - motion.curve_scale_from) * dashboard::scene_blend_value(motion.pose_blend, now);
}

namespace {

// The poses of panels `first` up to `last`, by id, each where it stands now, in one allocation
// of their exact number.
std::vector<PoseSnapshot> collect_poses(const Stage& stage, std::size_t first, std::size_t last) {
    const std::vector<Panel>& panels = stage.panels();
    last = std::min(last, panels.size());
    std::vector<PoseSnapshot> out;
    if (first >= last) return out;
    out.reserve(last - first);
    for (std::size_t index = first; index < last; ++index) {
        const dashboard::Pose pose = stage.panel_pose(index);
        out.push_back(PoseSnapshot{pose.rotation, panels[index].id, pose.position});
    }
    return out;
}

}  // namespace

Stage::ReposeSnapshot Stage::repose_snapshot() const {
    return ReposeSnapshot{.poses = collect_poses(*this, 0, panels_.size()), .radius = ring_radius(), .ghost = ghost_pose()};
}

void Stage::begin_repose(std::vector<PoseSnapshot> poses, float radius, dashboard::CameraRig camera, float curvature,
                         std::optional<dashboard::Pose> ghost) {
    // Before the first frame nothing stands anywhere yet: poses simply start at their places.
    if (!framed_ || ring_view_.width <= 1.0f || ring_view_.height <= 1.0f) return;
    const double now = viewer_.now_ms();
    dashboard::SceneMotion& motion = viewer_.motion;
    // The camera's targets as they stand now (a wheel or a drag since the last frame included),
    // so the glide starts from where the camera is, not from where the last scene left it.
    motion.orbit.distance = viewer_.distance;
    motion.orbit.pitch = viewer_.pitch;
    if (poses.empty() && std::fabs(camera.distance - viewer_.distance) < 1e-4f &&
        std::fabs(camera.yaw - dashboard::orbit_angle(motion.orbit, now)) < 1e-4f &&
        std::fabs(camera.pitch - viewer_.pitch) < 1e-4f)
        return;
    motion.radius_from = radius;
    motion.curve_scale_from = curvature;
    motion.distance_from = camera.distance;
    motion.yaw_from = camera.yaw;
    motion.pitch_from = camera.pitch;
    motion.pose_blend = dashboard::Blend{.start_ms = now, .duration_ms = kReposeMs, .from = 0.0f, .to = 1.0f};
    camera_move_.from = std::move(poses);
    camera_move_.ghost = ghost;
}

std::optional<Stage::ReposeStart> Stage::repose_start(bool appending) {
    if (!framed_ || ring_view_.width <= 1.0f || ring_view_.height <= 1.0f) return std::nullopt;
    ReposeSnapshot snapshot;
    // Panels added one after another with no scene between: no frame has shown anything since
    // the last snapshot, so the panels still stand where it found them and only those appended
    // since need a place. A ring filling with thousands of dashboards would otherwise take every
    // panel's pose once per panel added.
    if (appending && repose_appending_ && camera_move_.from.size() <= panels_.size()) {
        snapshot.poses = std::move(camera_move_.from);
        std::vector<PoseSnapshot> added = collect_poses(*this, snapshot.poses.size(), panels_.size());
        snapshot.poses.insert(snapshot.poses.end(), added.begin(), added.end());
        snapshot.radius = ring_radius();
        snapshot.ghost = ghost_pose();
    } else {
        snapshot = repose_snapshot();
    }
    repose_appending_ = appending;
    return ReposeStart{std::move(snapshot), camera_now(), curvature()};
}

void Stage::repose_from(std::optional<ReposeStart> start) {
    if (!start) return;
    begin_repose(std::move(start->snapshot.poses), start->snapshot.radius, start->camera, start->curvature,
                 start->snapshot.ghost);
}

void Stage::move_panel(std::size_t from, std::size_t to) {
    if (from == to || from >= panels_.size() || to >= panels_.size()) return;
    // Taken before the move, so a dragged panel starts from where it floats.
    repose_from_now();
    move_entry(panels_, from, to);
    move_entry(panel_kits_, from, to);
    move_entry(viewer_.panel_presence, from, to);
    move_entry(closing_, from, to);
    move_entry(close_reported_, from, to);
    move_entry(record_handles_, from, to);
    scene_panels_.move(from, to);
    preview_labels_.move_label(from, to);
    if (panel_extents_.size() == panels_.size()) move_entry(panel_extents_, from, to);
    if (extent_requests_.size() == panels_.size()) move_entry(extent_requests_, from, to);
    if (viewer_.selected) viewer_.selected = carried(*viewer_.selected, from, to);
    viewer_.zoom().sel_panel = carried(static_cast<std::size_t>(viewer_.zoom().sel_panel), from, to);
    if (hovered_panel) hovered_panel = carried(*hovered_panel, from, to);
    if (press_index_) press_index_ = carried(*press_index_, from, to);
    chrome_dirty_ = true;
}

bool Stage::finish_panel_drag() {
    if (!pressed_panel_) return false;
    repose_from_now();
    pressed_panel_.reset();
    pointer_down = false;
    pointer_phase = 3;
    return true;
}

bool Stage::finish_input(ui_paint::FontSystem& fonts) { return end_input(false, fonts); }

bool Stage::cancel_input(ui_paint::FontSystem& fonts) { return end_input(true, fonts); }

bool Stage::end_input(bool cancel, ui_paint::FontSystem& fonts) {
    if (finish_panel_drag()) return true;
    if (!viewer_.selected || *viewer_.selected >= panels_.size()) return false;
    Panel& panel = panels_[*viewer_.selected];
    if (!panel.surface || !panel.surface->wants_events()) return false;
    if (cancel) panel.surface->cancel_gesture(fonts);
    else panel.surface->end_gesture(fonts);
    panel.dirty = true;
    return true;
}

void Stage::set_layout_mode(std::unique_ptr<dashboard::Arrangement> arrangement) {
    finish_panel_drag();
    const std::size_t count = ring_count();
    const float old_fit = viewer_.arrangement->fit_distance(count, ring_metrics());
    repose_from_now();
    viewer_.arrangement = std::move(arrangement);
    if (viewer_.arrangement->is_grid()) {
        // The camera turns the short way to the grid's front.
        if (viewer_.motion.yaw_from) {
            constexpr float kPi = 3.14159265358979f;
            float yaw = std::fmod(*viewer_.motion.yaw_from, 2.0f * kPi);
            if (yaw > kPi) yaw -= 2.0f * kPi;
            else if (yaw <= -kPi) yaw += 2.0f * kPi;
            viewer_.motion.yaw_from = yaw;
        }
        viewer_.motion.orbit = dashboard::Orbit{.friction = 1.0f, .epsilon = 1e-4f, .pitch = 0.0f,
                                                .distance = viewer_.distance};
        viewer_.pitch = 0.0f;
    }
    rescale_distance(old_fit);
    chrome_dirty_ = true;
}

void Stage::rescale_distance(float old_fit) {
    if (!(old_fit > 0.01f) || !framed_ || ring_view_.width <= 1.0f || ring_view_.height <= 1.0f) return;
    // The user's zoom stays relative to the new fit; the grid always shows all of it.
    const float fit = viewer_.arrangement->fit_distance(ring_count(), ring_metrics());
    if (viewer_.arrangement->is_grid()) {
        viewer_.distance = fit;
        return;
    }
    const auto [near, far] = distance_limits();
    viewer_.distance = std::min(far, std::max(near, viewer_.distance * fit / old_fit));
}

void Stage::drag_to(float x, float y) {
    if (!pressed_panel_) {
        const float dx = x - press_point_[0], dy = y - press_point_[1];
        if (dx * dx + dy * dy < kDragSlop2 || !press_index_ || *press_index_ >= panels_.size()) return;
        const dashboard::Pose pose = panel_pose(*press_index_);
        const std::optional<dashboard::Vec3> hit = pointer_on_plane(x, y, 0.0f);
        pressed_panel_ = PanelDrag{panels_[*press_index_].id, *press_index_,
                                   hit ? std::array<float, 2>{hit->x - pose.position.x, hit->y - pose.position.y}
                                       : std::array<float, 2>{0.0f, 0.0f}};
        hovered_panel.reset();
    }
    const auto [valid, target] = nearest_slot(x, y);
    if (valid && target != pressed_panel_->drop_slot) {
        // The others make room from where they stand; the list itself changes on release.
        ReposeSnapshot snapshot = repose_snapshot();
        const dashboard::CameraRig camera = camera_now();
        const float curve = curvature();
        pressed_panel_->drop_slot = target;
        begin_repose(std::move(snapshot.poses), snapshot.radius, camera, curve, snapshot.ghost);
    }
}

namespace {

// Makes `pane` the only focused pane of panel `target` across the stage's panels.
bool only_focus(std::vector<Panel>& panels, std::size_t target, PanelId pane) {
    for (std::size_t index = 0; index < panels.size(); ++index) {
        DashSurface& surface = *panels[index].surface;
        if (index == target) {
            if (surface.focus() == pane) continue;
            surface.set_focus(true, pane);
            panels[index].dirty = true;
        } else if (surface.focus()) {
            surface.blur();
            panels[index].dirty = true;
        }
    }
    return panels[target].surface->focus() == pane;
}

}  // namespace

std::pair<bool, PanelId> Stage::cycle_focus(std::int32_t step) {
    if (!viewer_.selected || *viewer_.selected >= panels_.size()) return {false, 0};
    const DashSurface& surface = *panels_[*viewer_.selected].surface;
    const std::vector<PanelId> ids = surface.pane_ids();
    if (ids.empty()) return {false, static_cast<PanelId>(step)};
    const std::optional<PanelId> current = surface.focus();
    const auto found = current ? std::find(ids.begin(), ids.end(), *current) : ids.end();
    const auto count = static_cast<std::int64_t>(ids.size());
    std::int64_t at = 0;
    if (found != ids.end()) at = ((found - ids.begin() + step) % count + count) % count;
    else at = step < 0 ? count - 1 : 0;
    const PanelId pane = ids[static_cast<std::size_t>(at)];
    return {only_focus(panels_, *viewer_.selected, pane), pane};
}

bool Stage::focus_pane(std::uint64_t panel, PanelId pane) {
    const auto found = std::find_if(panels_.begin(), panels_.end(), [&](const Panel& p) { return p.id == panel; });
    if (found == panels_.end()) return false;
    return only_focus(panels_, static_cast<std::size_t>(found - panels_.begin()), pane);
}

bool Stage::clear_focus() {
    bool cleared = false;
    for (Panel& panel : panels_) {
        if (!panel.surface->focus()) continue;
        panel.surface->blur();
        panel.dirty = true;
        cleared = true;
    }
    return cleared;
}

}  // namespace velmar::dashboard_view
