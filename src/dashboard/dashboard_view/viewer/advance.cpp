#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "base/panic.hpp"
#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/live_channel.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr float kAutoSpin = 0.25f;  // rad/s
constexpr float kRest = 1e-4f;
constexpr double kZoomMs = 450.0;  // a whole zoom in or out
constexpr float kZoomSeconds = 0.45f;
constexpr double kFlipMs = 250.0;  // the flat view's hand-over to a neighbour
constexpr double kHighlightMs = 260.0;  // the ghost pane's whole glow rise or fall
// The resting panels' sweep: every panel is ticked at least once in kSweepFrames advances, and
// each advance ticks at least kSweepMin of them, so a stage of that many panels ticks them all.
constexpr std::size_t kSweepFrames = 64;
constexpr std::size_t kSweepMin = 64;

bool settled(const dashboard::Blend& blend, double now) { return !dashboard::blend_running(blend, now); }

// The time a zoom in takes over `share` of the whole way: the seconds are worked out in single
// precision, as the zoom's own values are, and only then widened to milliseconds.
double zoom_in_ms(float share) { return static_cast<double>(share * kZoomSeconds) * 1000.0; }

bool orbit_settled(const dashboard::Orbit& orbit, double now) {
    return !(orbit.epsilon < std::fabs(orbit.velocity - orbit.steady) && now < dashboard::orbit_settle_ms(orbit));
}

float orbit_velocity(const dashboard::Orbit& orbit, double now) {
    if (orbit_settled(orbit, now)) return orbit.steady;
    const double age_s = std::max((now - orbit.start_ms) / 1000.0, 0.0);
    return orbit.steady + (orbit.velocity - orbit.steady) * std::exp(-orbit.friction * static_cast<float>(age_s));
}

// The blend was still moving when time stopped at `frozen`.
bool moving_at(const dashboard::Blend& blend, double frozen) {
    return blend.present() && dashboard::blend_running(blend, frozen);
}

// A channel aimed away from 0 always resumes late; one falling to 0 only when it had not come to
// rest (its rest test uses the size of its start value alone).
bool approach_held(const dashboard::Approach& approach, double frozen) {
    if (approach.to != 0.0f) return true;
    const float size = std::fabs(approach.from);
    if (approach.epsilon >= size) return false;
    if (approach.rate <= 0.0f) return true;
    return frozen < approach.start_ms + std::log(static_cast<double>(size) / approach.epsilon) / approach.rate * 1000.0;
}

}  // namespace

void Stage::set_paused(bool on) {
    if (viewer_.paused == on) return;
    viewer_.paused = on;
    const double now = dashboard::clock_now_ms();
    if (on) {
        viewer_.frozen_at_ms = now;
        return;
    }
    if (!viewer_.frozen_at_ms) return;
    const double frozen = *viewer_.frozen_at_ms;
    const double held = std::max(now - frozen, 0.0);
    viewer_.frozen_at_ms.reset();
    // The camera's re-pose rides on the pose blend, which the motion block shifts itself.
    viewer_.motion.hold_shift(held, frozen);
    for (dashboard::Blend& presence : viewer_.panel_presence)
        if (moving_at(presence, frozen)) presence.start_ms += held;
    // The budget reads each kit's copy: it follows the shifted fade.
    for (std::size_t index = 0; index < std::min(panel_kits_.size(), viewer_.panel_presence.size()); ++index)
        panel_kits_[index].presence = viewer_.panel_presence[index];
    for (std::size_t index = 0; index < preview_labels_.size(); ++index) {
        PreviewLabel& label = preview_labels_[index];
        for (dashboard::Approach* channel : {&label.emphasis, &label.selection})
            if (approach_held(*channel, frozen)) channel->start_ms += held;
    }
    if (moving_at(highlight_, frozen)) highlight_.start_ms += held;
}

bool Stage::content_owed() const {
    if (viewer_.paused) return false;
    if (release_owed_) return true;
    // A resting panel answers as its last tick found it: content that lands marks it dirty and wakes it.
    // A held panel's tabs wait for nothing until the stage lets them go.
    return std::any_of(panels_.begin(), panels_.end(), [](const Panel& panel) {
        if (!panel.surface || panel.held) return false;
        return panel.asleep() ? panel.rest.owes_content : panel.surface->owes_content();
    });
}

void Stage::close_panel(std::uint64_t id) {
    const auto found = std::find_if(panels_.begin(), panels_.end(), [&](const Panel& panel) { return panel.id == id; });
    if (found == panels_.end()) return;
    const auto index = static_cast<std::size_t>(found - panels_.begin());
    constexpr double whole_ms = 250.0;
    const double now = viewer_.now_ms();
    dashboard::Blend& presence = viewer_.panel_presence[index];
    // Read linearly: a panel still fading in fades out from where it stands, in its share of the time.
    const float value = presence.present() ? dashboard::blend_linear(presence, now) : 1.0f;
    const std::uint8_t easing = presence.present() ? presence.easing : 0;
    presence = std::fabs(value) < 1e-6f
                   ? dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = 0.0f, .to = 0.0f, .easing = 0}
                   : dashboard::Blend{.start_ms = now, .duration_ms = std::fabs(value) * whole_ms, .from = value,
                                      .to = 0.0f, .easing = easing};
    panel_kits_[index].presence = presence;
    closing_[index] = true;
    if (hovered_panel == index) hovered_panel.reset();
}

void Stage::select_panel(std::size_t index) {
    if (index >= panels_.size()) return;
    const double now = viewer_.now_ms();
    if (viewer_.selected && *viewer_.selected < panels_.size()) {
        Panel& left = panels_[*viewer_.selected];
        if (left.surface->pointer_left(fonts_)) left.dirty = true;
    }
    dashboard::SelMotion& zoom = viewer_.zoom();
    // Read linearly, so that a reversed zoom goes on from where it stands without a jump.
    const float value = zoom.present() ? dashboard::blend_linear(zoom.blend, now) : 0.0f;
    const std::uint8_t easing = zoom.present() ? zoom.blend.easing : 0;
    viewer_.selected = index;
    viewer_.docked = true;
    zoom.sel_panel = index;
    zoom.blend = std::fabs(value - 1.0f) < 1e-6f
                     ? dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = 1.0f, .to = 1.0f, .easing = 0}
                     : dashboard::Blend{.start_ms = now, .duration_ms = zoom_in_ms(std::fabs(1.0f - value)), .from = value,
                                        .to = 1.0f, .easing = easing};
    chrome_.footer.forget_pointer();
}

bool Stage::escape_selected(ui_paint::FontSystem& fonts) {
    viewer_.docked = false;
    if (!viewer_.selected) return false;
    const double now = viewer_.now_ms();
    Panel& panel = panels_[*viewer_.selected];
    panel.surface->pointer_left(fonts);
    // A pane drag or splitter drag under way ends before the dashboard leaves, and so does a
    // press or drag held inside the content under the pointer.
    if (panel.surface->wants_events()) panel.surface->end_gesture(fonts);
    panel.surface->cancel_pointer(fonts);
    panel.dirty = true;
    viewer_.escape_target = panel.id;
    dashboard::SelMotion& zoom = viewer_.zoom();
    if (zoom.present()) {
        const float value = dashboard::blend_linear(zoom.blend, now);
        zoom.blend = std::fabs(value) < 1e-6f
                         ? dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = 0.0f, .to = 0.0f, .easing = 0}
                         : dashboard::Blend{.start_ms = now, .duration_ms = std::fabs(value) * kZoomMs, .from = value,
                                            .to = 0.0f, .easing = zoom.blend.easing};
    } else {
        // A selection without a zoom record still leaves through a whole zoom out, so the frame
        // step can drop it.
        zoom.blend = dashboard::Blend{.start_ms = now, .duration_ms = kZoomMs, .from = 1.0f, .to = 0.0f};
    }
    // The flat page goes with the docked view; the ring shows the panel's own record again.
    flat_record_.reset();
    return true;
}

std::optional<std::size_t> Stage::escape_target_index() const {
    if (!viewer_.escape_target) return std::nullopt;
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (panels_[index].id == *viewer_.escape_target) return index;
    }
    return std::nullopt;
}

void Stage::focus_panel(std::size_t index) {
    if (index >= panels_.size()) return;
    if (viewer_.selected && *viewer_.selected < panels_.size()) {
        Panel& left = panels_[*viewer_.selected];
        if (left.surface->pointer_left(fonts_)) left.dirty = true;
    }
    dock_settled(index);
    chrome_.footer.forget_pointer();
}

void Stage::dock_settled(std::size_t index) {
    viewer_.selected = index;
    viewer_.docked = true;
    dashboard::SelMotion& zoom = viewer_.zoom();
    zoom.sel_panel = index;
    zoom.blend = dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = 1.0f, .to = 1.0f, .easing = 0};
}

bool Stage::transfer_to_panel(std::size_t index, ui_paint::FontSystem& fonts) {
    if (!is_flat() || index >= panels_.size() || !viewer_.selected || *viewer_.selected == index) return false;
    const std::size_t from = *viewer_.selected;
    Panel& left = panels_[from];
    // A pane drag or pending drop of the dashboard left ends first, where it would end on a cancel.
    if (left.surface->wants_events()) left.surface->cancel_gesture(fonts);
    left.dirty = true;
    panels_[index].dirty = true;
    const double now = viewer_.now_ms();
    viewer_.transfer() = dashboard::FlipMotion{left.id, panels_[index].id,
                                               dashboard::Blend{.start_ms = now, .duration_ms = kFlipMs, .from = 0.0f, .to = 1.0f}};
    left.surface->pointer_left(fonts);
    dock_settled(index);
    flat_record_.reset();
    return true;
}

bool Stage::step_flat(std::int32_t step, ui_paint::FontSystem& fonts) {
    if (panels_.size() < 2 || !viewer_.selected || !is_flat()) return false;
    const auto count = static_cast<std::int64_t>(panels_.size());
    // Signed 32-bit sum, as the index and the step are; taken into 0 .. count - 1.
    const std::int64_t sum = static_cast<std::int64_t>(static_cast<std::int32_t>(*viewer_.selected)) + step;
    return transfer_to_panel(static_cast<std::size_t>(((sum % count) + count) % count), fonts);
}

std::optional<std::string_view> Stage::live_channel(double now) const {
    // Asked of the stage's own state: a scene of every panel only to ask it would cost as much as
    // the frame's scene.
    const dashboard::Approach at_rest{};
    return dashboard::motion_live_channel(
        viewer_.motion, viewer_.paused, viewer_.panel_presence.size(),
        [this](std::size_t index) -> const dashboard::Blend& { return viewer_.panel_presence[index]; },
        [this, &at_rest](std::size_t index) {
            // A panel without its label yet has the pill a scene panel starts with.
            if (index >= preview_labels_.size()) return std::pair<const dashboard::Approach&, const dashboard::Approach&>{at_rest, at_rest};
            const PreviewLabel& label = preview_labels_[index];
            return std::pair<const dashboard::Approach&, const dashboard::Approach&>{label.emphasis, label.selection};
        },
        ghost_on_ring_ ? &highlight_ : nullptr, nullptr, now);
}

bool Stage::hold_caption_width(std::size_t index, bool camera_moving, const CaptionPass& pass, const dashboard::Pose& pose) {
    if (index >= preview_labels_.size() || index >= panels_.size() || !framed_) return false;
    if (pass.fixed_width && preview_labels_[index].max_width == *pass.fixed_width) return false;
    const dashboard::LabelPlacement at =
        dashboard::place_label(pass.camera, pose, pass.view, pass.scale, pass.label, pill_width(index));
    if (!at.visible) return false;
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    // On a curved ring a caption may take the whole caption width; the flatter the ring, the more
    // it keeps to the height its panel shows on screen (in label pixels).
    const float panel_height = pass.panel_height / dashboard::kPanelWidth * at.panel_screen_width;
    const float room = std::max(panel_height / std::max(at.scale, 0.001f), 0.0f);
    const float flatness = pass.flatness;
    const float limit = m.caption_max_width;
    const float width = caption_width_step(limit + flatness * (std::min(limit, room) - limit));
    PreviewLabel& label = preview_labels_[index];
    const auto capped = [cap = label.width](float value) { return value < cap ? value : cap; };
    const bool differs = std::fabs(capped(width) - capped(label.max_width)) > 0.001f;
    // While the camera glides the width waits: it is applied once the camera has settled.
    if (camera_moving) return differs;
    label.max_width = width;
    if (differs) chrome_dirty_ = true;
    return false;
}

float Stage::caption_width_step(float room) const {
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    // Without the header band the label carries no close cell, so only its padding takes room.
    const float margins = panel_headers ? m.caption_pad + m.caption_gap + m.caption_icon_size + m.caption_gap
                                        : 2.0f * m.caption_pad;
    const float steps = std::floor((room - margins) * 0.125f) * 8.0f;
    return std::isfinite(steps) ? std::ceil(std::max(steps, 0.0f)) : std::numeric_limits<float>::infinity();
}

float Stage::spin_to(float angle, double now) {
    dashboard::Orbit& orbit = viewer_.yaw();
    float velocity = orbit_velocity(orbit, now);
    if (orbit.steady == 0.0f && std::fabs(velocity) < kRest) {
        orbit.start_ms = 0.0;
        orbit.friction = 1.0f;
        velocity = 0.0f;
    } else {
        orbit.start_ms = now;
        orbit.friction = 6.0f;
    }
    orbit.velocity = velocity;
    orbit.epsilon = kRest;
    orbit.angle = angle;
    return velocity;
}

void Stage::anchor_camera_move() {
    dashboard::SceneMotion& motion = viewer_.motion;
    if (!motion.distance_from || !dashboard::blend_running(motion.pose_blend, viewer_.now_ms())) return;
    motion.yaw_from = dashboard::orbit_angle(motion.orbit, viewer_.now_ms());
    motion.pitch_from = viewer_.pitch;
}

bool Stage::set_ghost_hover(bool hovered, double now) {
    if (hovered == ghost_hovered_) return false;
    ghost_hovered_ = hovered;
    const float target = hovered ? 1.0f : 0.0f;
    const float value = highlight_.present() ? dashboard::blend_linear(highlight_, now) : 0.0f;
    highlight_ = std::fabs(target - value) < 1e-6f
                     ? dashboard::Blend{.start_ms = 0.0, .duration_ms = 0.0, .from = target, .to = target, .easing = 0}
                     : dashboard::Blend{.start_ms = now, .duration_ms = std::fabs(target - value) * kHighlightMs,
                                        .from = value, .to = target, .easing = 0};
    return true;
}

std::optional<std::uint64_t> Stage::take_closed_panel() {
    if (closed_panel_ids_.empty()) return std::nullopt;
    const std::uint64_t id = closed_panel_ids_.front();
    closed_panel_ids_.pop_front();
    return id;
}

bool Stage::panel_live(std::size_t index, float dt, bool background, bool swept) const {
    const Panel& panel = panels_[index];
    const Panel::Rest& rest = panel.rest;
    // One that stays dirty while it waits for its record is not woken again by that.
    if (swept || rest.wake || panel.dirtied() || panel.animating || rest.background != background) return true;
    if (viewer_.selected == index || hovered_panel == index) return true;
    // A timed frame falls due with this step (a NaN never does).
    return rest.wake_in_s && rest.owed_s + dt >= *rest.wake_in_s;
}

std::optional<float> Stage::next_panel_frame_in() const {
    std::optional<float> soonest;
    for (const Panel& panel : panels_) {
        if (!panel.surface) continue;
        const Panel::Rest& rest = panel.rest;
        std::optional<float> in;
        if (!panel.asleep()) in = panel.surface->next_frame_in();
        else if (rest.wake_in_s) in = *rest.wake_in_s - rest.owed_s;
        if (!in || std::isnan(*in)) continue;
        soonest = soonest ? std::min(*soonest, *in) : *in;
    }
    return soonest;
}

bool Stage::advance_paused(float dt, LayerLive layers) {
    // Paused, only the layers over the stage and the chrome's tooltip still move; the ring, the
    // timers and the surfaces stand.
    const bool modal_live = step_overlay(dt) || layers.modal;
    if (chrome_.tick_tooltip(dt)) chrome_dirty_ = true;
    const bool tip_live = chrome_.hovered_chrome && !chrome_.hovered_chrome->tooltip_shown;
    if (layers.browser) ui_shell::perf_mark("live.viewer.browser", 1);
    if (layers.prompt) ui_shell::perf_mark("live.viewer.dialog", 1);
    if (modal_live) ui_shell::perf_mark("live.viewer.modal", 1);
    if (tip_live) ui_shell::perf_mark("live.viewer.tip", 1);
    last_live_ = layers.browser || layers.prompt || modal_live || tip_live;
    return last_live_;
}

bool Stage::step_overlay(float dt) { return overlay_ && overlay_->tick(dt); }

bool Stage::advance(float dt, float scale, SurfaceRect window, LayerLive layers) {
    window_ = window;
    advance_scale_ = scale;
    if (viewer_.paused) return advance_paused(dt, layers);
    const double now = viewer_.now_ms();
    elapsed_s_ += dt;

    // The ring area is taken once it is known, and the camera stands at its fit at once; later
    // changes of more than half a pixel count as a resize for this advance.
    const float width = std::max(window.width - viewer_.metrics.rail_width, 1.0f);
    const float height = std::max(window.height, 1.0f);
    const std::array<float, 2> before = ring_size_;
    const bool taken_before = stage_seen_;
    if (stage_seen_ && (std::fabs(width - ring_size_[0]) > 0.5f || std::fabs(height - ring_size_[1]) > 0.5f)) {
        ring_size_ = {width, height};
    } else if (!stage_seen_ && width > 1.0f && height > 1.0f) {
        stage_seen_ = true;
        ring_size_ = {width, height};
        fit_camera(stage_rect_of(window, viewer_.metrics.rail_width, scale));
        viewer_.motion.orbit.distance = viewer_.distance;
        camera_rest_ = {viewer_.distance, dashboard::orbit_angle(viewer_.motion.orbit, now), viewer_.pitch};
    }
    stage_resized_ = before != ring_size_;
    const bool resized = stage_resized_;
    // The next frame glides the ring and the camera to the fit of the new area; the first take
    // has nothing to glide from.
    if (resized && taken_before) refit_pending_ = true;

    // A press on the stage or the docked view puts the ghost pane's glow out.
    if (pointer_down || is_flat()) set_ghost_hover(false, now);

    // A zoom out that has ended drops the selection; the pointer then hovers what it rests on.
    dashboard::Blend& zoom = viewer_.zoom().blend;
    if (!viewer_.docked && zoom.present() && zoom.to == 0.0f && settled(zoom, now)) {
        zoom = dashboard::Blend::absent();
        const bool had_selection = viewer_.selected.has_value();
        viewer_.selected.reset();
        if (had_selection && !pointer_down && framed_) {
            hovered_panel = hit_panel(last_pointer_[0], last_pointer_[1]);
            set_ghost_hover(ghost_hit(last_pointer_[0], last_pointer_[1]), now);
            if (ghost_hovered_) hovered_panel.reset();
        }
    }

    // The ring spins by itself only when nothing holds it; a change of speed eases from the
    // current one, so the angle never jumps.
    float spin = kAutoSpin;
    if ((pointer_down && pointer_phase == 0) || viewer_.arrangement->is_grid() || !viewer_.auto_rotate ||
        viewer_.selected || hovered_panel || ghost_hovered_)
        spin = 0.0f;
    dashboard::Orbit& orbit = viewer_.motion.orbit;
    if (spin != orbit.steady) {
        const float angle = dashboard::orbit_angle(orbit, now);
        const float velocity = orbit_velocity(orbit, now);
        if (spin == 0.0f && std::fabs(velocity) < kRest) {
            orbit.start_ms = 0.0;
            orbit.velocity = 0.0f;
            orbit.steady = 0.0f;
            orbit.friction = 1.0f;
        } else {
            orbit.start_ms = now;
            orbit.velocity = velocity;
            orbit.steady = spin;
            orbit.friction = 6.0f;
        }
        orbit.epsilon = kRest;
        orbit.angle = angle;
    }

    // Stillness timers: the frame driver sizes previews only once the camera has stood still.
    // The viewer's own distance and pitch: the orbit's copies follow them only when the scene is built.
    const float distance = viewer_.distance, yaw = dashboard::orbit_angle(orbit, now), pitch = viewer_.pitch;
    const bool moved = std::fabs(distance - camera_rest_[0]) > kRest || std::fabs(yaw - camera_rest_[1]) > kRest ||
                       std::fabs(pitch - camera_rest_[2]) > kRest;
    still_s_ = moved ? 0.0f : still_s_ + dt;
    if (dashboard::blend_running(viewer_.motion.pose_blend, now) || (resized && refit_pending_)) {
        // A re-pose under way (or the one a resize starts with the next frame): neither timer runs
        // until the camera has arrived.
        still_s_ = 0.0f;
        idle_s_ = 0.0f;
    } else if (pointer_phase == 3 && !viewer_.selected && std::fabs(distance - camera_rest_[0]) <= kRest && !zoom.present() &&
        !resized) {
        idle_s_ = std::fabs(pitch - camera_rest_[2]) > kRest ? 0.0f : idle_s_ + dt;
    } else {
        idle_s_ = 0.0f;
    }
    camera_rest_ = {distance, yaw, pitch};

    bool chrome_live = false;
    if (viewer_.fade_in().present() && settled(viewer_.fade_in(), now)) {
        viewer_.fade_in() = dashboard::Blend::absent();
    } else if (viewer_.fade_in().present()) {
        chrome_live = true;
    }
    // A finished switch between docked dashboards ends here: from this frame on the page is
    // docked flat and settled, so the top bar paints its fill and title again.
    if (viewer_.transfer().present() && settled(viewer_.transfer().blend, now)) {
        viewer_.transfer().blend = dashboard::Blend::absent();
        chrome_live = true;
    }

    for (std::size_t index = 0; index < panels_.size(); ++index) {
        if (closing_[index] && !close_reported_[index] && settled(viewer_.panel_presence[index], now)) {
            close_reported_[index] = true;
            closed_panel_ids_.push_back(panels_[index].id);
        }
    }

    // Panel surfaces: a surface that animates and changed, or that just stopped, repaints; one
    // that keeps asking for frames without a change keeps its record.
    bool panes_live = false;
    // Only the dashboard docked flat is in the foreground.
    // With nothing docked flat the foreground index is past the last panel.
    const std::size_t foreground = is_flat() && viewer_.selected ? *viewer_.selected : panels_.size();
    // A panel standing still is ticked only when something woke it; the sweep still visits every
    // one within kSweepFrames advances, so a surface changed from outside without a mark catches up.
    const std::size_t count = panels_.size();
    const std::size_t sweep = std::max(kSweepMin, (count + kSweepFrames - 1) / kSweepFrames);
    const std::size_t sweep_from = count == 0 ? 0 : sweep_cursor_ % count;
    sweep_cursor_ = count == 0 ? 0 : (sweep_from + sweep) % count;
    for (std::size_t index = 0; index < count; ++index) {
        Panel& panel = panels_[index];
        Panel::Rest& rest = panel.rest;
        const bool background = !panes_all_active && foreground != index;
        const bool swept = sweep >= count || (index + count - sweep_from) % count < sweep;
        if (!panel_live(index, dt, background, swept)) {
            rest.resting = true;
            rest.owed_s += dt;
            rest.dirty_seen = panel.dirty;
            continue;
        }
        const float step = dt + std::exchange(rest.owed_s, 0.0f);
        rest.resting = false;
        rest.wake = false;
        rest.background = background;
        panel.surface->set_background(background);
        panel.surface->update(step);
        const bool animating = panel.surface->needs_frame();
        if (animating) ui_shell::perf_mark("live.viewer.panes.count", 1);
        const bool changed = panel.surface->changed();
        if ((animating && changed) || (!animating && panel.animating)) panel.dirty = true;
        panel.animating = animating;
        panes_live = panes_live || animating;
        rest.wake_in_s = animating ? std::nullopt : panel.surface->next_frame_in();
        rest.dirty_seen = panel.dirty;
        rest.owes_content = panel.surface->owes_content();
        rest.look = scene_look(panel.surface->style());
        rest.ground = panel.surface->look().background;
    }
    // Ghost panels animate like live ones so their previews stay current; only the one the
    // browser previews keeps the frames coming.
    for (GhostPanel& ghost : ghost_panels_) {
        if (!ghost.record || !ghost.record->surface) continue;
        GhostRecord& record = *ghost.record;
        const bool active = browser_preview_ && browser_preview_->dashboard == record.dashboard;
        record.surface->set_background(!active);
        record.surface->update(dt);
        const bool animating = record.surface->needs_frame();
        const bool changed = record.surface->changed();
        // A recorded preview is recorded again only once it went stale.
        if ((animating && changed) || (!animating && record.animating)) record.dirty = record.stale = true;
        record.animating = animating;
        panes_live = panes_live || (active && animating);
    }

    // Each caption label shows while captions are on and lights up while its panel is hovered;
    // docked, every label fades out.
    // Their approaches run as the scene's "pill" channel, so they are no reason of the advance.
    bool cap_live = false;
    const bool flat = is_flat();
    const bool camera_moving = dashboard::blend_running(viewer_.motion.pose_blend, now);
    const std::vector<dashboard::Pose> poses = flat || !framed_ ? std::vector<dashboard::Pose>{} : panel_poses(now);
    CaptionPass pass{.camera = camera(),
                           .view = camera_view(),
                           .scale = advance_scale(),
                           .label = dashboard::label_metrics(viewer_.metrics),
                           .panel_height = ring_metrics().panel_height,
                           .flatness = std::clamp(1.0f - curvature(), 0.0f, 1.0f)};
    if (pass.flatness == 0.0f && std::isfinite(viewer_.metrics.caption_max_width))
        pass.fixed_width = caption_width_step(viewer_.metrics.caption_max_width);
    for (std::size_t index = 0; index < preview_labels_.size(); ++index) {
        const bool hover = hovered_panel == index && !viewer_.docked && index < closing_.size() && !closing_[index];
        preview_labels_.animate(index, !flat && captions_on, !flat && hover, now);
        if (!flat && index < poses.size())
            cap_live = hold_caption_width(index, camera_moving || resized, pass, poses[index]) || cap_live;
    }

    const bool minimap_live = step_minimap(dt);

    // A tooltip shows once the pointer has rested on its element long enough.
    if (chrome_.tick(dt)) chrome_dirty_ = true;
    const bool tip_live = chrome_.tooltip_pending();

    // Deep zoom: the ring stays awake while the nearest panel waits for its denser raster (the
    // frame driver gives it once the camera has stood still), and for one frame after any raster
    // extent changed. Drawn directly, panels take no boost, so there is nothing to wait for.
    const bool extents_changed = std::exchange(extents_moved_, false);
    bool boost_live = false;
    if (orbit.steady == 0.0f && orbit_settled(orbit, now) && !viewer_.selected) {
        const std::optional<std::size_t> candidate = deep_zoom_target();
        std::optional<std::size_t> boosted;
        for (std::size_t index = 0; index < panel_extents_.size() && !boosted; ++index)
            if (panel_extents_[index].scale > 1.0f) boosted = index;
        const bool boosts = !(flat_records && settings_.direct_draw);
        if (boosted) boost_live = candidate == boosted ? extents_changed : true;
        else boost_live = candidate ? boosts : extents_changed;
    }

    const bool modal_live = step_overlay(dt) || layers.modal;
    const bool overlay_live = step_pane_overlay(dt);

    chrome_live = chrome_live || dashboard::blend_running(zoom, now);
    // The reasons in a fixed order, so that traces of two runs line up.
    if (panes_live) ui_shell::perf_mark("live.viewer.panes", 1);
    if (layers.browser) ui_shell::perf_mark("live.viewer.browser", 1);
    if (layers.prompt) ui_shell::perf_mark("live.viewer.dialog", 1);
    if (modal_live) ui_shell::perf_mark("live.viewer.modal", 1);
    if (overlay_live) ui_shell::perf_mark("live.viewer.overlay", 1);
    if (minimap_live) ui_shell::perf_mark("live.viewer.minimap", 1);
    if (boost_live) ui_shell::perf_mark("live.viewer.boost", 1);
    if (chrome_live) ui_shell::perf_mark("live.viewer.chrome", 1);
    if (tip_live) ui_shell::perf_mark("live.viewer.tip", 1);
    if (cap_live) ui_shell::perf_mark("live.viewer.cap", 1);
    // The spin and the labels' approaches are channels of the published scene, not reasons of the
    // advance: the frame loop asks `live_channel` for them.
    last_live_ = panes_live || layers.browser || layers.prompt || modal_live || overlay_live || minimap_live ||
                 boost_live || chrome_live || tip_live || cap_live;
    return last_live_;
}

}  // namespace velmar::dashboard_view
