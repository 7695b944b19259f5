#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/viewer/quad_pick.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr float kClickSlop2 = 25.0f;      // squared pixels: five pixels of travel make a drag
constexpr float kYawPerPixel = 0.005f;    // radians of ring turn a pixel of sideways drag
constexpr float kPitchPerPixel = 0.003f;  // radians of tilt a pixel of vertical drag
constexpr float kPitchLimit = 0.9f;
constexpr float kWheelStep = 0.4f;  // world units of camera travel a wheel line
constexpr float kDoubleClickS = 0.4f;
constexpr float kRestingPitch = -0.12f;

bool inside(const SurfaceRect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

}  // namespace

std::optional<std::size_t> Stage::hit_panel(float x, float y) const {
    if (!framed_ || panels_.empty()) return std::nullopt;
    const double now = viewer_.now_ms();
    // One camera for the whole pick: the labels' rectangles, their depth order and the ring's ray.
    const dashboard::Camera camera = this->camera();
    // A label shown over the ring takes the pointer before any panel: of the labels under it,
    // the one nearest the camera.
    std::optional<std::size_t> front;
    float front_depth = 0.0f;
    for (std::size_t index = 0; index < panels_.size() && index < preview_labels_.size(); ++index) {
        if (closing_[index] || dashboard::approach_value(preview_labels_[index].emphasis, now) <= 0.05f) continue;
        const dashboard::LabelPlacement at = label_rect(index);
        if (!at.visible || dashboard::ramp_fifth(at.badge_world[3]) <= 0.05f) continue;
        if (x < at.left || x > at.left + at.width || y < at.top || y > at.top + at.height) continue;
        const auto& c = at.world_centre;
        const float depth = camera.view.at(2, 0) * c[0] + camera.view.at(2, 1) * c[1] + camera.view.at(2, 2) * c[2] +
                            camera.view.at(2, 3);
        if (!front || depth > front_depth) {
            front = index;
            front_depth = depth;
        }
    }
    if (front) return front;
    if (const std::optional<std::size_t> nearest = ring_pick(x, y)) return nearest;
    // Off the panel but still on its shown label (or the band down to it) keeps the hover, so a
    // press and its release pick what the hover shows.
    if (hovered_panel && !viewer_.selected && *hovered_panel < panels_.size() && !closing_[*hovered_panel] &&
        label_hover_hold(*hovered_panel, x, y))
        return hovered_panel;
    return std::nullopt;
}

std::optional<std::size_t> Stage::ring_pick(float x, float y) const {
    if (!framed_ || panels_.empty()) return std::nullopt;
    const dashboard::Ray ray = pointer_ray(x, y);
    const float half_height = arrangement_metrics(ring_view_).panel_height / 2.0f;
    std::optional<std::size_t> nearest;
    float nearest_distance = 0.0f;
    // Where each panel stands now, not the poses the last frame published: a panel removed,
    // moved or added since then is picked where the user sees it go.
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (closing_[index]) continue;
        const std::optional<float> hit =
            ray_hits_quad(ray, panel_pose(index), dashboard::kPanelWidth / 2.0f, half_height);
        if (hit && (!nearest || *hit < nearest_distance)) {
            nearest = index;
            nearest_distance = *hit;
        }
    }
    return nearest;
}

dashboard::LabelPlacement Stage::label_geometry(const dashboard::Camera& camera, std::size_t index, float scale) const {
    if (!framed_ || index >= panels_.size()) return {};
    // The pose as the stage has it now: a panel added, moved or dragged since the last frame
    // already stands where its label is looked for.
    return dashboard::place_label(camera, panel_pose(index), camera_view(), scale,
                                  dashboard::label_metrics(viewer_.metrics), pill_width(index));
}

bool Stage::label_hover_hold(std::size_t index, float x, float y) const {
    if (index >= preview_labels_.size()) return false;
    if (dashboard::approach_value(preview_labels_[index].emphasis, viewer_.now_ms()) <= 0.05f) return false;
    const dashboard::LabelPlacement at = label_rect(index);
    if (!at.visible || x < at.left - 4.0f) return false;
    const float bottom = at.top + at.height;
    if (x <= at.left + at.width + 4.0f && y >= at.top - 4.0f && y <= bottom + at.caption_drop + 4.0f) return true;
    return y >= bottom && y <= bottom + at.caption_drop + 4.0f && x <= at.left + std::max(at.panel_screen_width, at.width) + 4.0f;
}

bool Stage::on_empty_stage(float x, float y) const {
    if (viewer_.paused || viewer_.selected) return false;
    const float rail = viewer_.metrics.rail_width;
    const bool inside_stage = x >= window_.x + rail && x <= window_.x + rail + std::max(window_.width - rail, 1.0f) &&
                              y >= window_.y + kTopBarHeight && y <= window_.y + std::max(window_.height, 1.0f);
    // The panels' quads alone: a label or its hover hold over empty stage leaves the stage empty.
    return inside_stage && !ring_pick(x, y) && !ghost_hit(x, y);
}

std::pair<float, float> Stage::distance_limits() const {
    const float near = viewer_.arrangement->closest_distance(ring_count(), arrangement_metrics(ring_view_), viewer_.deep_zoom);
    return {near, far_distance()};
}

float Stage::far_distance() const {
    const dashboard::ArrangementMetrics metrics = arrangement_metrics(ring_view_);
    const std::size_t count = ring_count();
    const float near = viewer_.arrangement->closest_distance(count, metrics, viewer_.deep_zoom);
    return std::max(1.25f * viewer_.arrangement->fit_distance(count, metrics), near + 0.1f);
}

void Stage::set_deep_zoom(bool on) {
    const double now = viewer_.now_ms();
    viewer_.deep_zoom = on;
    if (!on) {
        if (!viewer_.arrangement->is_grid()) {
            viewer_.distance = std::max(viewer_.distance, 3.0f);
            // A glide under way must not bring the camera back inside the closer clamp.
            if (viewer_.motion.distance_from && dashboard::blend_running(viewer_.motion.pose_blend, now))
                viewer_.motion.distance_from = viewer_.distance;
        }
        viewer_.deep_zoom_near = false;
    }
    still_s_ = 0.25f;
    camera_rest_ = {viewer_.distance, dashboard::orbit_angle(viewer_.motion.orbit, now), viewer_.pitch};
}

std::optional<std::size_t> Stage::deep_zoom_target() const {
    if (!viewer_.deep_zoom || viewer_.arrangement->is_grid() || panels_.empty()) return std::nullopt;
    // Leaving takes a larger distance than entering, so the boost does not flicker at the edge.
    if (!(viewer_.distance < 3.4f || (viewer_.distance < 4.0f && viewer_.deep_zoom_near))) return std::nullopt;
    // The camera as it stands now: during a glide that is not where it is headed.
    const dashboard::Mat4 view = view_matrix();
    std::optional<std::size_t> nearest;
    float nearest_z = 0.0f;
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        const dashboard::Pose pose = panel_pose(index);
        const dashboard::Vec3& p = pose.position;
        const float z = view.at(2, 0) * p.x + view.at(2, 1) * p.y + view.at(2, 2) * p.z + view.at(2, 3);
        if (!nearest || z >= nearest_z) {  // on equal depths the later panel wins
            nearest = index;
            nearest_z = z;
        }
    }
    return nearest;
}

void Stage::toggle_curve() {
    if (!viewer_.arrangement->radius(ring_count(), arrangement_metrics(ring_view_))) return;
    const double now = viewer_.now_ms();
    viewer_.curve_on = !viewer_.curve_on;
    const float target = viewer_.curve_on ? 1.0f : 0.0f;
    dashboard::Blend& curve = viewer_.curve();
    const float value = curve.present() ? dashboard::blend_linear(curve, now) : 1.0f - target;
    if (std::fabs(value - target) < 0.000001f) {
        curve = dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = target, .to = target, .easing = 0};
        return;
    }
    const std::uint8_t easing = curve.present() ? curve.easing : 0;
    curve = dashboard::Blend{.start_ms = now, .duration_ms = std::fabs(target - value) * 0.7 * 1000.0, .from = value,
                             .to = target, .easing = easing};
}

float Stage::fitted_distance() const { return fitted_distance(arrangement_metrics(ring_view_)); }

float Stage::fitted_distance(const dashboard::ArrangementMetrics& metrics) const {
    const std::size_t count = ring_count();
    const float fit = viewer_.arrangement->fit_distance(count, metrics);
    if (viewer_.arrangement->is_grid()) return fit;
    const float near = viewer_.arrangement->closest_distance(count, metrics, viewer_.deep_zoom);
    const float far = std::max(1.25f * fit, near + 0.1f);
    return std::min(far, std::max(near, fit));
}

dashboard::CameraRig Stage::camera_now() const {
    const dashboard::SceneMotion& motion = viewer_.motion;
    const double now = viewer_.now_ms();
    const float mix = dashboard::scene_blend_value(motion.pose_blend, now);
    const auto glide = [mix](const std::optional<float>& from, float to) { return from ? *from + (to - *from) * mix : to; };
    return dashboard::CameraRig{.distance = glide(motion.distance_from, viewer_.distance),
                                .yaw = glide(motion.yaw_from, dashboard::orbit_angle(motion.orbit, now)),
                                .pitch = glide(motion.pitch_from, viewer_.pitch)};
}

dashboard::Camera Stage::camera() const {
    const dashboard::StageRect view = camera_view();
    return dashboard::camera_from_rig(camera_now(), view.x, view.y, std::max(view.width, 1.0f),
                                      std::max(view.height, 1.0f));
}

void Stage::fit_all() {
    // A docked dashboard keeps the camera on itself; Home steps out first.
    if (is_flat()) return;
    // The camera glides back from wherever it stands, panels with it; the yaw is left alone.
    repose_from_now();
    viewer_.distance = fitted_distance();
    if (!viewer_.arrangement->is_grid()) viewer_.pitch = kRestingPitch;
}

void Stage::press(float x, float y, float scale, std::uint32_t modifiers, ui_paint::FontSystem& fonts) {
    pointer_down = true;
    press_point_ = {x, y};
    last_pointer_ = {x, y};
    if (press_layers(x, y, fonts)) return;
    const auto chrome_took = [this] {
        chrome_press_ = true;
        chrome_dirty_ = true;
        pointer_phase = 3;
    };
    // The bars' buttons and the footer, then the hovered panel's close cell, then the rail take
    // their presses before the stage.
    if (framed_) chrome_.hovered_chrome.reset();
    if (press_back(x, y) || press_top_buttons(x, y) ||
        (framed_ && chrome_.press_footer(chrome_view(chrome_scale_), x, y)))
        return chrome_took();
    if (!viewer_.paused && !is_flat()) {
        label_press_ = label_close_hit(x, y, scale);
        if (label_press_) {
            pointer_phase = 3;
            return;
        }
    }
    // Paused, only the rail answers a press; nothing starts a gesture in the docked dashboard.
    if (viewer_.paused) {
        if (framed_ && chrome_.press_rail(chrome_view(chrome_scale_), x, y)) return chrome_took();
        pointer_phase = 3;
        return;
    }
    // A rail tile that adds a pane is dragged into the docked dashboard: its press starts the drag
    // of a new pane, which the release drops where it points.
    if (const std::optional<std::size_t> entry = is_flat() && viewer_.selected ? rail_hit(x, y) : std::nullopt;
        entry && chrome_.rail_entries[*entry].kind == 0) {
        Panel& panel = panels_[*viewer_.selected];
        panel.surface->begin_drag(x, y);
        panel.dirty = true;
        pointer_phase = 2;
        return;
    }
    if (framed_ && chrome_.press_rail(chrome_view(chrome_scale_), x, y)) return chrome_took();
    if (is_flat() && viewer_.selected) {
        // The docked page is laid out where it shows, at the window's scale, before it takes the press.
        const SurfaceRect page = stage_rect(scale);
        if (!inside(page, x, y)) {
            pointer_phase = 3;
            return;
        }
        Panel& panel = panels_[*viewer_.selected];
        panel.surface->set_scale(scale, 0);
        panel.surface->set_rect(page);
        panel.surface->pointer_pressed(x, y, fonts, modifiers);
        panel.dirty = true;
        pointer_phase = 2;
        return;
    }
    if (viewer_.arrangement->is_grid() && !viewer_.selected) {
        // A press on a grid panel may become a drag that reorders it.
        press_index_ = hit_panel(x, y);
        pointer_phase = press_index_ ? 1 : 0;
        return;
    }
    pointer_phase = 0;
}

bool Stage::key_to_docked(const docking::KeyEvent& key, ui_paint::FontSystem& fonts) {
    if (!is_flat() || !viewer_.selected || *viewer_.selected >= panels_.size()) return false;
    Panel& panel = panels_[*viewer_.selected];
    if (!panel.surface->key(key, fonts)) return false;
    panel.dirty = true;
    return true;
}

std::optional<std::size_t> Stage::rail_hit(float x, float y) const {
    if (!framed_) return std::nullopt;
    return chrome_.rail_hit(chrome_view(chrome_scale_), x, y);
}

void Stage::release(ui_paint::FontSystem& fonts, float scale) {
    const std::uint64_t phase = pointer_phase;
    const auto [x, y] = last_pointer_;
    pointer_down = false;
    pointer_phase = 3;
    if (release_layers(x, y, fonts)) return;
    if (std::exchange(chrome_press_, false)) {
        // The back button and the top bar's buttons first; the footer, the avatar and the rail after.
        if (!release_back(x, y)) {
            if (const std::optional<std::size_t> button = release_top_buttons(x, y))
                top_button_released = button;
            else if (const std::optional<ChromeClick> click = chrome_.release(chrome_view(chrome_scale_), x, y))
                note_chrome_click(*click);
        }
        chrome_dirty_ = true;
        return;
    }
    if (const std::optional<std::uint64_t> cell = std::exchange(label_press_, std::nullopt)) {
        // Closes only when released on the same cell it was pressed on.
        if (label_close_hit(x, y, scale) == cell) close_panel(*cell);
        return;
    }
    if (viewer_.paused) return;
    press_index_.reset();
    if (pressed_panel_) {
        const auto dragged = std::find_if(panels_.begin(), panels_.end(),
                                          [&](const Panel& panel) { return panel.id == pressed_panel_->id; });
        const auto index = static_cast<std::size_t>(dragged - panels_.begin());
        if (dragged == panels_.end() || index == pressed_panel_->drop_slot) {
            finish_panel_drag();
        } else {
            move_panel(index, pressed_panel_->drop_slot);
            pressed_panel_.reset();
        }
        return;
    }
    const float dx = x - press_point_[0], dy = y - press_point_[1];
    const bool moved = dx * dx + dy * dy >= kClickSlop2;
    if (is_flat()) {
        if (phase == 2) {
            if (viewer_.selected) {
                panels_[*viewer_.selected].surface->release(fonts);
                panels_[*viewer_.selected].dirty = true;
            }
            return;
        }
        // A click around the docked page (the top bar, the margins) steps back to the ring; one on
        // the rail, between its entries, stays.
        const bool on_rail = x >= window_.x && x <= window_.x + viewer_.metrics.rail_width && y >= window_.y &&
                             y <= window_.y + window_.height;
        if (!moved && !inside(ring_view_, x, y) && !on_rail) escape_selected(fonts);
        return;
    }
    if (moved) return;
    // Mid-zoom a click reverses it, as Escape would.
    if (viewer_.selected) {
        escape_selected(fonts);
        return;
    }
    if (ghost_hit(x, y)) {
        ghost_clicked_ = true;
        return;
    }
    if (const std::optional<std::size_t> panel = hit_panel(x, y)) {
        select_panel(*panel);
        return;
    }
    // The stage's own running time, so a pause between the clicks does not count.
    const float now_s = elapsed_s_;
    if (now_s - last_click_s_ < kDoubleClickS) {
        // The pair is spent: a third click starts a new one.
        last_click_s_ = std::numeric_limits<float>::lowest();
        fit_all();
        return;
    }
    last_click_s_ = now_s;
}

bool Stage::pointer_moved(float x, float y, ui_paint::FontSystem& fonts) {
    const float dx = x - last_pointer_[0], dy = y - last_pointer_[1];
    last_pointer_ = {x, y};
    if (const std::optional<bool> taken = move_layers(x, y, fonts)) return *taken;
    // While a chrome element is held, the chrome's marks still follow the pointer; the top bar's
    // buttons keep their hover to the release.
    const auto chrome_hover = [&] {
        if (!framed_ || (pointer_down && !chrome_.press_held()) || !chrome_.chrome_hover(chrome_view(chrome_scale_), x, y))
            return false;
        chrome_dirty_ = true;
        return true;
    };
    // Paused, the ring and the docked page stand, but the top bar and the rail still answer the
    // pointer (and their tooltips count).
    if (viewer_.paused) return chrome_hover();
    const bool flat = is_flat();
    bool changed = false;
    if (!pointer_down) {
        const std::optional<std::size_t> before = hovered_panel;
        hovered_panel = flat ? std::nullopt : hit_panel(x, y);
        changed = hovered_panel != before;
        // The ghost pane lights under the pointer; a panel hovered behind it gives way.
        changed = set_ghost_hover(!flat && ghost_hit(x, y), viewer_.now_ms()) || changed;
        if (ghost_hovered_ && hovered_panel) hovered_panel.reset(), changed = true;
        const float scale = advance_scale();
        if (!flat) {
            // The label's own hover repaints it, whether or not the pointer is on its close cell.
            const bool caption = caption_hit(x, y, scale);
            changed = changed || caption != caption_hovered;
            caption_hovered = caption;
        }
        const std::optional<std::uint64_t> hot = flat ? std::nullopt : label_close_hit(x, y, scale);
        changed = changed || hot != close_hot_;
        close_hot_ = hot;
    }
    changed = chrome_hover() || changed;
    if (pointer_down && pointer_phase == 0 && !viewer_.selected && !viewer_.arrangement->is_grid()) {
        // The drag turns the camera from where it is seen now, a glide under way included.
        const double now = viewer_.now_ms();
        viewer_.motion.orbit.pitch = viewer_.pitch;  // moves since the last frame count
        const dashboard::CameraRig seen = camera_now();
        spin_to(seen.yaw + dx * kYawPerPixel, now);
        viewer_.pitch = std::clamp(seen.pitch + dy * kPitchPerPixel, -kPitchLimit, kPitchLimit);
        anchor_camera_move();
        // The turn is reported as a change: the frame wish does not count the ring's angle, and a
        // ring turned from rest is no live channel of the scene, so nothing else would draw it.
        return true;
    }
    if (pointer_down && pointer_phase == 1) {
        drag_to(x, y);
        return pressed_panel_.has_value() || changed;
    }
    if (pointer_phase == 2) {
        // A press inside the docked page drags something of the page's (a divider, a pane): its
        // page is recorded again with every movement, whatever the surface answers; the panel's
        // dirty flag asks for the frame, so the movement itself reports no change. Every way the
        // button comes up leaves this phase, so a hover never re-records the page here.
        if (!viewer_.selected) return changed;
        Panel& panel = panels_[*viewer_.selected];
        panel.surface->set_rect(ring_view_);
        (void)panel.surface->pointer_moved(x, y, fonts);
        panel.dirty = true;
    } else if (flat && viewer_.selected && !pointer_down) {
        Panel& panel = panels_[*viewer_.selected];
        panel.surface->set_rect(ring_view_);
        if (panel.surface->pointer_moved(x, y, fonts)) {
            panel.dirty = true;
            changed = true;
        }
    }
    return changed;
}

void Stage::wheel_sideways(float lines) {
    // Over a prompt, an overlay or the browser sheet the wheel is theirs, and they do not scroll
    // sideways; beside the sheet the docked page scrolls as it does down.
    if (!std::isfinite(lines) || lines == 0.0f || prompt_open() || overlay_open() ||
        on_sheet(last_pointer_[0], last_pointer_[1]) || viewer_.paused)
        return;
    if (!is_flat() || !viewer_.selected || surface_engaged()) return;
    Panel& panel = panels_[*viewer_.selected];
    panel.surface->set_rect(ring_view_);
    if (panel.surface->wheel_sideways(last_pointer_[0], last_pointer_[1], lines).value_or(false)) panel.dirty = true;
}

void Stage::on_wheel(float delta, bool modifier) {
    if (!std::isfinite(delta) || wheel_layers(delta, modifier) || viewer_.paused) return;
    if (is_flat()) {
        if (!viewer_.selected) return;
        // A pane carried with the keyboard steps with the wheel; the modifier keeps the wheel the page's.
        if (surface_engaged() && !modifier) {
            wheel_nudge(delta);
            return;
        }
        Panel& panel = panels_[*viewer_.selected];
        panel.surface->set_rect(ring_view_);
        if (panel.surface->wheel(last_pointer_[0], last_pointer_[1], delta, modifier).value_or(false)) panel.dirty = true;
        return;
    }
    if (viewer_.arrangement->is_grid()) return;
    // A step is taken from where the camera stands now, and a glide under way starts from the
    // new distance, so the camera shows the step at once instead of pulling back.
    const auto [near, far] = distance_limits();
    viewer_.distance = std::min(far, std::max(near, camera_now().distance - kWheelStep * delta));
    if (viewer_.motion.distance_from && dashboard::blend_running(viewer_.motion.pose_blend, viewer_.now_ms()))
        viewer_.motion.distance_from = viewer_.distance;
}

}  // namespace velmar::dashboard_view
