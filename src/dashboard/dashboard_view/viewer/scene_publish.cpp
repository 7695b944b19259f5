#include "dashboard/dashboard_view/viewer/scene_publish.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_view/records/caption_record.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr float kVignetteShade = 0.35f;  // the vignette tint's share of the stage tone

// Bit for bit, so a listed value is kept only when the new one is the very same (a -0.0 for a
// 0.0 is written, as a fresh scene would carry it).
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
template <std::size_t N>
bool same(const std::array<float, N>& a, const std::array<float, N>& b) {
    for (std::size_t at = 0; at < N; ++at)
        if (!same(a[at], b[at])) return false;
    return true;
}
bool same(const dashboard::Blend& a, const dashboard::Blend& b) {
    return same(a.start_ms, b.start_ms) && same(a.duration_ms, b.duration_ms) && same(a.from, b.from) &&
           same(a.to, b.to) && a.easing == b.easing;
}
bool same(const dashboard::Approach& a, const dashboard::Approach& b) {
    return same(a.start_ms, b.start_ms) && same(a.from, b.from) && same(a.to, b.to) && same(a.rate, b.rate) &&
           same(a.epsilon, b.epsilon);
}
bool same(const dashboard::Pose& a, const dashboard::Pose& b) {
    return same(std::array{a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w},
                std::array{b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w}) &&
           same(std::array{a.position.x, a.position.y, a.position.z}, std::array{b.position.x, b.position.y, b.position.z});
}
bool same(const dashboard::PoseTransition& a, const dashboard::PoseTransition& b) {
    return a.kind == b.kind && same(a.from, b.from) && same(a.to, b.to);
}
// The panel's values besides its rasters.
bool same_values(const dashboard::ScenePanel& a, const dashboard::ScenePanel& b) {
    return a.id == b.id && a.extent.active == b.extent.active && a.extent.width == b.extent.width &&
           a.extent.height == b.extent.height && same(a.extent.scale, b.extent.scale) && same(a.presence, b.presence) &&
           same(a.pill_a, b.pill_a) && same(a.pill_b, b.pill_b) && same(a.label_width, b.label_width) &&
           a.look == b.look && a.closing == b.closing && same(a.plain, b.plain);
}

}  // namespace

std::array<std::uint8_t, 12> scene_look(const SurfaceStyle& style) {
    std::array<std::uint8_t, 12> bytes{};
    std::memcpy(bytes.data(), &style.spacing_unit, 4);
    std::memcpy(bytes.data() + 4, &style.gap, 4);
    std::memcpy(bytes.data() + 8, &style.text_colour, 4);
    return bytes;
}

void Stage::forget_scene_raster(std::size_t index, dashboard::RasterSlot slot) {
    if (index >= scene_panels_.size()) return;
    const dashboard::ScenePanel& listed = std::as_const(scene_panels_)[index];
    switch (slot) {
        case dashboard::RasterSlot::kContent:
            if (listed.content_raster) scene_panels_.edit(index).content_raster = {};
            return;
        case dashboard::RasterSlot::kPreview:
            if (listed.preview_raster) scene_panels_.edit(index).preview_raster = {};
            return;
        case dashboard::RasterSlot::kBand0:
        case dashboard::RasterSlot::kBand1:
        case dashboard::RasterSlot::kBand2: {
            const auto part = static_cast<std::size_t>(slot) - static_cast<std::size_t>(dashboard::RasterSlot::kBand0);
            if (listed.band_rasters && (*listed.band_rasters)[part]) (*scene_panels_.edit(index).band_rasters)[part] = {};
            return;
        }
        default:
            return;
    }
}

dashboard::ArrangementMetrics Stage::arrangement_metrics(SurfaceRect stage) const {
    dashboard::ArrangementMetrics metrics;
    // The camera's view holds the top bar over the stage: the ring is fitted to that view, while
    // a panel shows the whole stage page and keeps the stage's proportions.
    const dashboard::StageRect view = dashboard::camera_viewport({stage.x, stage.y, stage.width, stage.height});
    const float width = std::max(view.width, 1.0f), height = std::max(view.height, 1.0f);
    metrics.aspect = width / height;
    metrics.panel_height = std::max(dashboard::kPanelWidth * (height - dashboard::kStageTopBar) / width, 0.05f);
    // Room kept free above and beside the ring, and a caption band under each panel.
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    metrics.top_fraction = m.reserve_top;
    metrics.side_fraction = m.reserve_bottom;
    metrics.band_fraction = (2.0f * m.caption_pad_y + m.caption_line + m.caption_band_gap) / height;
    metrics.pitch = viewer_.arrangement->is_grid() ? 0.0f : -0.12f;
    return metrics;
}

void Stage::fit_camera(SurfaceRect stage) { viewer_.distance = fitted_distance(arrangement_metrics(stage)); }

dashboard::Scene Stage::scene(const ViewerFrame& frame, std::uint64_t render_host,
                              std::array<std::uint32_t, 2> physical, float scale) {
    const double now = viewer_.now_ms();
    dashboard::Scene scene;
    scene.stats.stamp_ms = dashboard::clock_now_ms();
    scene.stats.records = frame_stats_.records_this_frame;
    scene.stats.record_ms = frame_stats_.record_ms_this_frame;
    scene.stats.changed_layers = changed_layers_;
    // The pools' allocations since the previous scene, folded once read.
    scene.stats.allocations = misses() - allocations_seen_;
    allocations_seen_ = misses();

    // Poses: each panel stands at its slot, a dragged one under the pointer; while a re-pose runs
    // each glides from where it stood when the re-pose began.
    const dashboard::ArrangementMetrics metrics = arrangement_metrics(frame.stage);
    dashboard::SceneMotion& motion = viewer_.motion;
    const bool gliding = dashboard::blend_running(motion.pose_blend, now);
    if (!gliding) camera_move_.from.clear();
    repose_appending_ = false;
    const std::optional<float> radius = viewer_.arrangement->radius(ring_count(), metrics);
    // Without a radius (the grid) the ring keeps the one it glides from, and 1 at rest.
    motion.radius_to = radius ? *radius : gliding ? motion.radius_from : 1.0f;
    if (!gliding) motion.radius_from = motion.radius_to;
    motion.curve_scale_to = radius ? 1.0f : 0.0f;
    if (!gliding) motion.curve_scale_from = motion.curve_scale_to;
    // The snapshot usually lists the panels in their order; a panel found elsewhere (a reorder or
    // a close since it was taken) is looked up by id, the index built once for the scene.
    std::unordered_map<std::uint64_t, std::size_t> snapshot_index;
    const auto snapshot_of = [&](std::size_t index) -> const PoseSnapshot* {
        const std::uint64_t id = panels_[index].id;
        if (index < camera_move_.from.size() && camera_move_.from[index].id == id) return &camera_move_.from[index];
        if (snapshot_index.empty())
            for (std::size_t entry = 0; entry < camera_move_.from.size(); ++entry)
                snapshot_index.try_emplace(camera_move_.from[entry].id, entry);
        const auto at = snapshot_index.find(id);
        return at == snapshot_index.end() ? nullptr : &camera_move_.from[at->second];
    };
    // Written over the last scene's poses where one changed: the scenes share the rest.
    dashboard::ChunkList<dashboard::PoseTransition>& poses = motion.poses;
    poses.resize(panels_.size());
    const dashboard::ArrangementMetrics ring = ring_metrics();
    const std::size_t slots = ring_count();
    for (std::size_t index = 0; index < panels_.size(); ++index) {
        const bool dragged = pressed_panel_ && panels_[index].id == pressed_panel_->id;
        const dashboard::Pose target =
            dragged ? panel_pose(index) : viewer_.arrangement->slot_pose(drag_slot(index), slots, ring);
        dashboard::PoseTransition pose{.kind = dashboard::PoseTransition::kAtRest, .from = target, .to = target};
        if (!dragged && gliding) {
            if (const PoseSnapshot* from = snapshot_of(index))
                pose = dashboard::PoseTransition{.kind = dashboard::PoseTransition::kMoving,
                                                 .from = dashboard::Pose{from->rotation, from->position},
                                                 .to = target};
        }
        if (!same(std::as_const(poses)[index], pose)) poses.edit(index) = pose;
    }
    motion.ghost_pose = dashboard::PoseTransition{.kind = dashboard::PoseTransition::kAbsent};
    if (ghost_on_ring_) {
        const dashboard::Pose target = viewer_.arrangement->slot_pose(panels_.size(), ring_count(), metrics);
        motion.ghost_pose = gliding && camera_move_.ghost
                                ? dashboard::PoseTransition{.kind = dashboard::PoseTransition::kMoving, .from = *camera_move_.ghost, .to = target}
                                : dashboard::PoseTransition{.kind = dashboard::PoseTransition::kAtRest, .from = target, .to = target};
    }
    // The renderer draws the ghost pane while it stands on the ring, its ring lit under the pointer.
    if (ghost_on_ring_) scene.ghost = ghost_entry();
    viewer_.motion.orbit.pitch = viewer_.pitch;
    viewer_.motion.orbit.distance = viewer_.distance;
    if (viewer_.zoom().present() && viewer_.selected) viewer_.zoom().sel_panel = *viewer_.selected;
    scene.motion = viewer_.motion;

    record_handles_.resize(panels_.size());
    // The band titles take the caption colour of the first panel's look, the palette's text colour
    // without panels; the bar under them is the renderer's band in the card colour.
    const std::uint32_t caption_colour =
        panels_.empty() ? chrome_.colours().text : panels_.front().surface->look().dock.packed_colour;
    // Under the opaque veil of a window not yet shown the ring is left out: its raster would be
    // covered whole, and the window's first picture waits for it.
    const std::size_t scene_panels = fade_in_held_ ? 0 : panels_.size();
    // A band's and a pill's handles are released before each rewrite of their records, so one
    // still held carries the record as it stands, and the record itself is not read.
    const auto handle = [](RecordHandle& made, const LayerSlot& slot) -> const dashboard::RasterHandle& {
        return made.held() ? made.held() : made.of(slot.current);
    };
    const auto same_raster = [](const dashboard::RasterHandle& a, const dashboard::RasterHandle* b) {
        return a.identity() == (b != nullptr ? b->identity() : nullptr);
    };
    // The listed panels are compared with what they would be now and written only where they
    // differ: an unchanged panel costs its reads, and its chunk goes to the scene as it is.
    dashboard::ScenePanels& listed = scene_panels_;
    listed.resize(scene_panels);
    for (std::size_t index = 0; index < scene_panels; ++index) {
        const PanelKit& kit = panel_kits_[index];
        dashboard::ScenePanel panel;
        panel.extent = extent_request(index);
        panel.presence = viewer_.panel_presence[index];
        panel.id = panels_[index].id;
        // The content's handle is released as each cut lands or is stood in for, the only ways a
        // panel's cut changes, so one still held carries the cut as it stands, and the record (a
        // miss a panel) is not read.
        RecordHandle& content_handle = record_handles_[index];
        const dashboard::RasterHandle* content = nullptr;
        if (content_handle.held())
            content = &content_handle.held();
        else if (kit.has_records || kit.layers[0].cut_geometry->generation > 0)
            content = &content_handle.of(kit.layers[0].cut_geometry);
        panel.label_width = pill_width(index);
        // The label's two channels: shown (the pill) and hovered (the halo).
        if (index < preview_labels_.size()) {
            panel.pill_a = preview_labels_[index].emphasis;
            panel.pill_b = preview_labels_[index].selection;
        }
        // A resting panel's look is read as its last tick found it, without reaching into its surface.
        const Panel& shown = panels_[index];
        const bool asleep = shown.asleep();
        panel.look = asleep ? shown.rest.look : scene_look(shown.surface->style());
        panel.closing = closing_[index];
        const std::array<float, 3>& ground = asleep ? shown.rest.ground : shown.surface->look().background;
        panel.plain = {ground[0], ground[1], ground[2], 1.0f};
        BandCaption& band = entry_at(bands_, band_at_, index);
        const bool caption_current =
            band.written && (band.captions_seen == captions_serial_ || band.caption == panels_[index].caption);
        if (!caption_current || band.width != frame.stage.width || band.colour != caption_colour) {
            band.caption = panels_[index].caption;
            band.width = frame.stage.width;
            band.colour = caption_colour;
            band.written = true;
            band.handle.release();
            forget_scene_raster(index, dashboard::RasterSlot::kPreview);
            caption_record(RetainedPool::writable(band.slot, *pool_, misses_), band.caption, band.width, fonts_,
                           CaptionLook{.text = caption_colour});
        }
        if (band.captions_seen != captions_serial_) band.captions_seen = captions_serial_;
        const dashboard::RasterHandle& preview = handle(band.handle, band.slot);
        // The pill over the panel: its plate, its title and its close cell.
        std::array<const dashboard::RasterHandle*, 3> pill_rasters{};
        if (PillRecords* pill = written_pill(index)) {
            for (std::size_t part = 0; part < 3; ++part) pill_rasters[part] = &handle(pill->handles[part], pill->slots[part]);
        }
        const dashboard::ScenePanel& was = std::as_const(listed)[index];
        bool unchanged = same_values(was, panel) && same_raster(was.content_raster, content) &&
                         same_raster(was.preview_raster, &preview) &&
                         was.band_rasters.has_value() == (pill_rasters[0] != nullptr);
        if (unchanged && was.band_rasters) {
            for (std::size_t part = 0; part < 3; ++part) unchanged = unchanged && same_raster((*was.band_rasters)[part], pill_rasters[part]);
        }
        if (unchanged) continue;
        if (content != nullptr) panel.content_raster = *content;
        panel.preview_raster = preview;
        if (pill_rasters[0] != nullptr)
            panel.band_rasters = std::array<dashboard::RasterHandle, 3>{*pill_rasters[0], *pill_rasters[1], *pill_rasters[2]};
        listed.edit(index) = std::move(panel);
    }
    scene.panels = listed;

    drop_closed(bands_, band_at_, panels_.size());
    ghost_handles_.resize(ghost_panels_.size());
    scene.item_rasters = preview_requests(ghost_panels_, ghost_handles_, preview_scale);

    for (std::uint8_t key = 0; key < kLayerCount; ++key) {
        // The ring's panels (1) and the flat view (2) are drawn from the scene itself.
        const bool own = key != 1 && key != 2;
        scene.label_rasters.push_back(
            dashboard::LayerRaster{key, own ? layers_[key].handle.of(layers_[key].slot.current) : dashboard::RasterHandle{}});
    }
    scene.cover = held_veil();
    // The signed-in user's photo goes into the rail's avatar square from the renderer's own table.
    const AvatarSlot& avatar = chrome_.avatar_slot;
    scene.layer_image = dashboard::LayerImage{
        avatar.hash, dashboard::StageRect{avatar.square.x, avatar.square.y, avatar.square.width, avatar.square.height},
        avatar.radius, avatar.state};

    // Settled: docked with the zoom done, neither paused nor switching.
    const bool settled = viewer_.view_mode(now) == dashboard::kModeDocked && viewer_.selected;
    if (settled) {
        for (const docking::PaneRect& pane : panels_[*viewer_.selected].surface->panel_rects())
            scene.bounds.push_back(dashboard::PaneBounds{pane.rect.x, pane.rect.y, pane.rect.width, pane.rect.height});
    }
    if (settled && frame.flat) {
        scene.kind = dashboard::SceneKind::kFlat;
        scene.flat_panel_id = panels_[*viewer_.selected].id;
        scene.surface.surface = flat_handle_.of(frame.flat);
        // The page's highlights (a flashed pane) go over it as rounded rects, redrawn each frame
        // as they fade without recording the page again.
        for (const FlatRoundedRect& lit : frame.flat_rects)
            scene.rounded_rects.push_back(dashboard::FlatHighlight{
                lit.rect.x, lit.rect.y, lit.rect.width, lit.rect.height, lit.colour[0], lit.colour[1], lit.colour[2],
                lit.colour[3], lit.radii[0], lit.radii[1], lit.radii[2], lit.radii[3]});
    }

    scene.look.render_host = render_host;
    scene.look.physical_width = physical[0];
    scene.look.physical_height = physical[1];
    scene.look.stage = dashboard::StageRect{frame.stage.x, frame.stage.y - kTopBarHeight, frame.stage.width,
                                            frame.stage.height};
    scene.look.stage_extent = frame.stage_extent;
    scene.look.panel_metrics = dashboard::label_metrics(viewer_.metrics);
    scene.look.panel_headers = panel_headers ? 1 : 0;
    scene.look.pill_radius = viewer_.metrics.caption_radius;
    scene.look.pill_alpha_floor = viewer_.metrics.caption_alpha;
    // The ring's bar, the stage, the panels' plate and the accent, linear.
    const ChromeColours& look = chrome_.colours();
    const ui_paint::Linear plate = panel_colour(look);
    scene.look.colours = {std::array<float, 4>{look.ring_bar[0], look.ring_bar[1], look.ring_bar[2], look.ring_bar[3]},
                          std::array<float, 4>{look.stage[0], look.stage[1], look.stage[2], look.stage[3]},
                          std::array<float, 4>{plate[0], plate[1], plate[2], plate[3]},
                          std::array<float, 4>{look.focus_ring[0], look.focus_ring[1], look.focus_ring[2], 1.0f}};
    // The vignette deepens the stage's edges toward a darker shade of its tone.
    scene.look.vignette_tint = {look.stage[0] * kVignetteShade, look.stage[1] * kVignetteShade,
                                look.stage[2] * kVignetteShade, 1.0f};
    // The film grain suits the stage's brightness: a dark stage takes a far finer one.
    const float stage_luma = 0.2126f * look.stage[0] + 0.7152f * look.stage[1] + 0.0722f * look.stage[2];
    scene.look.grain = stage_luma < 0.2f ? std::array<float, 4>{0.00026154373f, 0.00026154373f, 0.00049250375f, 1.0f}
                                         : std::array<float, 4>{0.04145189f, 0.030256517f, 0.020951131f, 1.0f};
    // The captions' text colour and the ink, as the renderer reads them: red and blue swapped.
    const auto swapped = [](std::uint32_t argb) {
        return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
    };
    const std::uint32_t caption_text = panels_.empty() ? look.text : panels_.front().surface->look().dock.packed_colour;
    scene.look.packed_colours = {swapped(caption_text), swapped(look.text)};
    scene.look.scale_factor = scale;
    scene.look.flags = {1, static_cast<std::uint8_t>(settings_.fill ? 1 : 0), static_cast<std::uint8_t>(viewer_.paused ? 1 : 0)};
    scene.look.name_labels = name_labels;
    scene.look_time_ms = now;
    // Without work of its own the stage still frames while the host's layout asks for one.
    scene.needs_frame = more_work_ || preview_pending_ || last_live_ || host_layout_ != 0;
    return scene;
}

}  // namespace velmar::dashboard_view
