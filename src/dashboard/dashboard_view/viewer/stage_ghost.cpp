// The ghost pane: the "New dashboard" slot after the last panel. It takes a slot of the
// arrangement while it stands on the ring, lights under the pointer and asks for a new dashboard
// when clicked; a panel in front of it hides it from the pointer.
#include <algorithm>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/viewer/quad_pick.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {

dashboard::Ray Stage::pointer_ray(float x, float y) const {
    // The camera as it stands now, the one the labels are placed with: a wheel step or a turn is
    // picked through before the next frame draws it.
    return dashboard::pointer_ray(camera(), camera_view(), x, y);
}

void Stage::set_ghost_on_ring(bool on) {
    if (on == ghost_on_ring_) return;
    const float old_fit = viewer_.arrangement->fit_distance(ring_count(), ring_metrics());
    repose_from_now();
    ghost_on_ring_ = on;
    if (!on) set_ghost_hover(false, viewer_.now_ms());
    if (ring_count() > 0) rescale_distance(old_fit);
    chrome_dirty_ = true;
}

void Stage::build_new_dashboard_label() {
    if (!new_dashboard_button_) {
        new_dashboard_button_.emplace(kNewDashboardText, kNewDashboardSize, kNewDashboardLine, fonts_);
    } else {
        new_dashboard_button_->set_metrics(kNewDashboardSize, kNewDashboardLine, fonts_);
    }
    new_dashboard_button_->set_weight(kNewDashboardWeight, fonts_);
    new_dashboard_width_ = new_dashboard_button_->natural_width(fonts_);
}

void Stage::record_new_dashboard() {
    if (!new_dashboard_button_) return;
    new_dashboard_handle_.release();
    new_dashboard_record(RetainedPool::writable(new_dashboard_slot_, *pool_, misses_), new_dashboard_width_ + 3.0f,
                         chrome_.colours().text, fonts_);
    new_dashboard_recorded_ = true;
}

dashboard::Ghost Stage::ghost_entry() {
    dashboard::Ghost ghost{.generation = chrome_records_, .blend = highlight_};
    if (new_dashboard_recorded_) ghost.raster = new_dashboard_handle_.of(new_dashboard_slot_.current);
    ghost.width = new_dashboard_width_ + 3.0f;
    return ghost;
}

std::optional<dashboard::Pose> Stage::ghost_pose() const {
    if (!ghost_on_ring_) return std::nullopt;
    if (viewer_.motion.ghost_pose.kind != dashboard::PoseTransition::kAbsent)
        return dashboard::ghost_pose_at(viewer_.motion, viewer_.now_ms());
    return viewer_.arrangement->slot_pose(panels_.size(), ring_count(), ring_metrics());
}

bool Stage::ghost_hit(float x, float y) const {
    if (!framed_ || !ghost_on_ring_) return false;
    const std::optional<dashboard::Pose> ghost = ghost_pose();
    if (!ghost) return false;
    // The ghost and the panels count with their 48-pixel top band, so the band hides too.
    const float band = 76.8f / std::max(ring_view_.width, 1.0f);
    const float half_height = (ring_metrics().panel_height + band) / 2.0f;
    const auto banded = [band](dashboard::Pose pose) {
        const dashboard::Vec3 up = dashboard::rotate(pose.rotation, {0.0f, band / 2.0f, 0.0f});
        pose.position = {pose.position.x + up.x, pose.position.y + up.y, pose.position.z + up.z};
        return pose;
    };
    const dashboard::Ray ray = pointer_ray(x, y);
    const std::optional<float> ghost_distance = ray_hits_quad(ray, banded(*ghost), dashboard::kPanelWidth / 2.0f, half_height);
    if (!ghost_distance) return false;
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (closing_[index]) continue;
        const std::optional<float> hit = ray_hits_quad(ray, banded(panel_pose(index)), dashboard::kPanelWidth / 2.0f, half_height);
        if (hit && *hit <= *ghost_distance) return false;
    }
    return true;
}

}  // namespace velmar::dashboard_view
