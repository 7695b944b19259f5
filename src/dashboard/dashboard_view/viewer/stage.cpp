#include "dashboard/dashboard_view/viewer/stage.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/ease.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard_view/budget/budget_entries.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

Stage::Stage(ViewerSettings settings, std::shared_ptr<RetainedPool> pool, ui_paint::FontSystem& fonts)
    : pool_(std::move(pool)), fonts_(fonts) {
    set_settings(settings);
    if (!pool_) pool_ = std::make_shared<RetainedPool>();  // a stage without a renderer keeps its own
    for (PaintedLayer& layer : layers_) layer.pool = pool_;
    build_new_dashboard_label();
}

void Stage::set_settings(const ViewerSettings& settings) {
    // Every recording paints in the fill, so a change re-records all of them.
    const bool fill_changed = settings.fill != settings_.fill;
    settings_ = settings;
    if (fill_changed) {
        for (Panel& panel : panels_) panel.dirty = true;
        for (PanelKit& kit : panel_kits_) kit.look_dirty = true;
    }
    viewer_.raster_k = settings_.raster_k;
    viewer_.glass_cap = settings_.glass_cap;
    viewer_.raster_ms = settings_.raster_ms;
}

std::uint32_t Stage::misses() const {
    std::uint32_t total = misses_;
    for (const PaintedLayer& layer : layers_) total += layer.misses;
    return total;
}

Stage::Stage(ui_paint::FontSystem& fonts, std::span<const std::string> names, const dashboard::ViewerMetrics& metrics,
             const docking::PanelFactory& surface_host, ViewerSettings settings, std::shared_ptr<RetainedPool> pool)
    : Stage(settings, std::move(pool), fonts) {
    // The sizes first, so every kit and label is measured once, at them.
    set_metrics(metrics, fonts);
    for (const std::string& name : names) add_panel(fonts, Panel::docked(name, surface_host));
}

std::size_t Stage::add_panel(ui_paint::FontSystem& fonts, Panel panel) {
    // The others make room and the camera keeps its zoom relative to the fit, gliding there
    // (before the first frame there is nothing to glide from, so both stand where they start).
    std::optional<ReposeStart> start = repose_start(true);
    const float old_fit = viewer_.arrangement->fit_distance(ring_count(), ring_metrics());
    PanelKit kit = PanelKit::create(panel.caption, viewer_.metrics.title_size, viewer_.metrics.title_line,
                                        {viewer_.metrics.title_pad, 0.0f}, fonts);
    // A new panel stands in the viewer's look from its first frame.
    SurfaceLook look = panel.surface->look();
    look.dock = dock_look(chrome_.palette(), viewer_.metrics, popout_icon);
    panel.surface->apply_look(look);
    // It starts without a pointer over it, whatever its surface remembered before it came here.
    panel.surface->pointer_left(fonts);
    preview_labels_.insert(panels_.size(), status_label_text(panel.status, panel.caption),
                           viewer_.metrics.caption_size, viewer_.metrics.caption_line, fonts);
    // Ticked at the next advance with the time it missed, and told the flag it shows with here.
    panel.rest.wake = true;
    panel.rest.background.reset();
    release_owed_ = release_owed_ || panel.held;
    ++captions_serial_;
    kit.layers[0].cut_mailbox->post_to(cut_board_, panel.id);
    parks_seen_.reset();
    panels_.push_back(std::move(panel));
    panel_kits_.push_back(std::move(kit));
    // A panel joining the stage fades in over 250 ms.
    viewer_.panel_presence.push_back(
        dashboard::Blend{.start_ms = viewer_.now_ms(), .duration_ms = 250.0, .from = 0.0f, .to = 1.0f});
    panel_kits_.back().presence = viewer_.panel_presence.back();
    closing_.push_back(false);
    close_reported_.push_back(false);
    if (panel_extents_.size() + 1 == panels_.size()) panel_extents_.push_back(dashboard::ExtentRequest{1, 256, 256, 1.0f});
    rescale_distance(old_fit);
    // The glide starts after the new fit, so the camera glides to it rather than jumping.
    repose_from(std::move(start));
    chrome_dirty_ = true;
    return panels_.size() - 1;
}

std::optional<Panel> Stage::remove_panel(std::size_t index) {
    if (index >= panels_.size()) return std::nullopt;
    // Taken before anything goes, so the others glide into the gap from where they stand.
    const std::size_t count = panels_.size();
    const float old_fit = viewer_.arrangement->fit_distance(ring_count(), ring_metrics());
    repose_from_now();
    const std::uint64_t id = panels_[index].id;
    if (flat_record_ && flat_record_->panel == id) flat_record_.reset();
    press_index_.reset();
    if (pressed_panel_ && pressed_panel_->id == id) {
        pressed_panel_.reset();
        pointer_down = false;
        pointer_phase = 3;
    } else if (pressed_panel_) {
        pressed_panel_->drop_slot = std::min(pressed_panel_->drop_slot, count >= 2 ? count - 2 : 0);
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    VELMAR_ASSERT(index < panel_kits_.size() && index < viewer_.panel_presence.size() && index < closing_.size() &&
                      index < close_reported_.size(),
                  "every panel has its kit, presence and closing flags at the same index");
    cuts_pending_ -= panel_kits_[index].layers[0].cut_pending;
    if (const PanelKit& kit = panel_kits_[index]; !kit.near && kit.has_records && !kit.stand_in && far_detail_ > 0) --far_detail_;
    panel_kits_.erase(panel_kits_.begin() + at);
    if (index < panel_extents_.size()) panel_extents_.erase(panel_extents_.begin() + at);
    if (index < preview_labels_.size()) preview_labels_.erase(index);
    if (label_press_ == id) label_press_.reset();
    if (index < record_handles_.size()) record_handles_.erase(record_handles_.begin() + at);
    scene_panels_.erase(index);  // its rasters go with its handles
    Panel removed = std::move(panels_[index]);
    // Wherever it goes next, its tabs do as every other dashboard's there.
    removed.held = false;
    panels_.erase(panels_.begin() + at);
    viewer_.panel_presence.erase(viewer_.panel_presence.begin() + at);
    closing_.erase(closing_.begin() + at);
    close_reported_.erase(close_reported_.begin() + at);
    // The selection and the zoom follow their panel: gone with it, or one place down.
    dashboard::SelMotion& zoom = viewer_.zoom();
    if (viewer_.selected == index) {
        viewer_.selected.reset();
        viewer_.docked = false;
        zoom.blend = dashboard::Blend::absent();
    } else if (viewer_.selected && *viewer_.selected > index) {
        --*viewer_.selected;
    }
    if (zoom.present() && zoom.sel_panel == index) zoom.blend = dashboard::Blend::absent();
    else if (zoom.present() && zoom.sel_panel > index) --zoom.sel_panel;
    hovered_panel.reset();
    rescale_distance(old_fit);
    chrome_dirty_ = true;
    return removed;
}

BudgetInputs Stage::budget_inputs(bool flat_or_paused, double now) const {
    BudgetInputs budget{.eye = camera().eye,
                        .now_ms = now,
                        .gpu_ms_per_megatexel = settings_.gpu_ms_per_mtexel,
                        .hide_all = flat_or_paused};
    const std::uint32_t settled = viewer_.view_mode(now) & ~static_cast<std::uint32_t>(dashboard::kModeSwitching);
    if (settled == dashboard::kModeZoomingIn || settled == dashboard::kModeDocked) budget.selected = viewer_.selected;
    return budget;
}

std::vector<dashboard::BudgetEntry> Stage::budget_entries(bool flat_or_paused) const {
    const double now = viewer_.now_ms();
    return budget_entries(flat_or_paused, panel_poses(now), now);
}

std::vector<dashboard::BudgetEntry> Stage::budget_entries(bool flat_or_paused, std::span<const dashboard::Pose> poses,
                                                          double now) const {
    std::vector<BudgetPanel> inputs;
    inputs.reserve(panel_kits_.size());
    for (std::size_t index = 0; index < panel_kits_.size(); ++index) {
        VELMAR_ASSERT_INDEX(index, panels_.size(), "every panel kit has its panel");
        VELMAR_ASSERT_INDEX(index, poses.size(), "a pose for every panel");
        inputs.push_back(BudgetPanel{poses[index], panels_[index].dirty, &panel_kits_[index]});
    }
    return dashboard_view::budget_entries(inputs, budget_inputs(flat_or_paused, now));
}

bool Stage::budget_has_work(std::span<const dashboard::BudgetEntry> budget, std::span<const std::size_t> recorded,
                            bool flat_or_paused, std::span<const dashboard::Pose> poses, double now) {
    // Only a panel recorded or given its cut since `budget` was made can have another entry now.
    std::vector<std::size_t> changed(recorded.begin(), recorded.end());
    changed.insert(changed.end(), landed_.begin(), landed_.end());
    std::ranges::sort(changed);
    const auto [last, end] = std::ranges::unique(changed);
    changed.erase(last, end);
    const BudgetInputs inputs = budget_inputs(flat_or_paused, now);
    std::size_t from = 0;  // the entries from here to the next changed one stand as planned
    for (const std::size_t index : changed) {
        if (index >= budget.size()) break;
        if (dashboard::FrameBudget::has_work(budget.subspan(from, index - from), viewer_.raster_k)) return true;
        VELMAR_ASSERT_INDEX(index, poses.size(), "a pose for every panel");
        const dashboard::BudgetEntry fresh =
            budget_entry(BudgetPanel{poses[index], panels_[index].dirty, &panel_kits_[index]}, index, inputs);
        if (dashboard::FrameBudget::has_work(std::span(&fresh, 1), viewer_.raster_k)) return true;
        from = index + 1;
    }
    return dashboard::FrameBudget::has_work(budget.subspan(std::min(from, budget.size())), viewer_.raster_k);
}

bool Stage::budget_hidden(double now) const {
    return viewer_.view_mode(now) == dashboard::kModeDocked || viewer_.paused;
}

std::optional<std::pair<std::uint64_t, PanelId>> Stage::first_escape_target() const {
    // The surfaces' own focus, so a pane that let its focus go, or left, is no target.
    for (const Panel& panel : panels_)
        if (const std::optional<PanelId> pane = panel.surface->focus()) return std::pair{panel.id, *pane};
    return std::nullopt;
}

bool Stage::owes_record() const {
    if (std::ranges::none_of(panels_, [](const Panel& panel) { return panel.dirty; })) return false;
    const double now = viewer_.now_ms();
    // Asked between frames: only the dirty panels' entries are made, and the first owed one ends the search.
    const BudgetInputs budget = budget_inputs(budget_hidden(now), now);
    const bool docked = viewer_.view_mode(now) == dashboard::kModeDocked;
    for (std::size_t index = 0; index < std::min(panels_.size(), panel_kits_.size()); ++index) {
        if (!panels_[index].dirty) continue;
        // The docked panel's page is recorded by the flat draw; the ring's by the budget.
        if (docked && viewer_.selected == index) return true;
        const dashboard::BudgetEntry entry =
            budget_entry(BudgetPanel{panel_pose(index, now), true, &panel_kits_[index]}, index, budget);
        if (entry.shown && (entry.glass || entry.facing)) return true;
    }
    return false;
}

ViewerFrame Stage::frame(SurfaceRect window, float scale, std::ostream& lines) {
    const Clock::time_point started = Clock::now();
    ViewerFrame out;
    const double now = viewer_.now_ms();
    window_ = window;
    frame_stats_.records_this_frame = 0;
    frame_stats_.record_ms_this_frame = 0.0f;
    landed_.clear();

    // The stage: below the top bar and right of the rail, snapped to whole device pixels.
    out.stage = stage_rect_of(window, viewer_.metrics.rail_width, scale);
    if (out.stage.width != stage_size_[0] || out.stage.height != stage_size_[1]) {
        stage_size_ = {out.stage.width, out.stage.height};
        for (Panel& panel : panels_) panel.dirty = true;
    }
    const std::uint32_t cap = std::min<std::uint32_t>(texture_cap_, 4096);
    const std::array<std::uint32_t, 2> extent = raster_texels(out.stage.width, out.stage.height, scale, cap);
    if (extent != stage_extent_) {
        stage_extent_ = extent;
        const double megabytes = static_cast<double>(extent[0]) * extent[1] * 4.0 / 3.0 / 1048576.0;
        lines << fmt::format(
            "[viewer] stage extent {}x{} texels (~{:.0f} MB for the flat/selected surface; previews at the ring's front "
            "extent)\n",
            extent[0], extent[1], megabytes);
    }
    out.stage_extent = stage_extent_;
    if (std::exchange(refit_pending_, false)) {
        // A new ring area: the camera glides to the new fit; panels glide too when a glide was
        // already under way, else they stand at their new places at once.
        const bool gliding = dashboard::blend_running(viewer_.motion.pose_blend, now);
        repose_from_now();
        if (!gliding) {
            camera_move_.from.clear();
            camera_move_.ghost.reset();
        }
        ring_view_ = out.stage;
        viewer_.distance = fitted_distance();
    }
    ring_view_ = out.stage;
    framed_ = true;
    repose_appending_ = false;  // this frame may show the panels where the glide has taken them
    chrome_scale_ = scale;
    refresh_chrome(scale);
    // The ring's labels are the renderer's: it stands each panel's pill over it.
    record_pills(scale);
    // Where each panel stands this frame, for the extents and both budget passes.
    const std::vector<dashboard::Pose> poses = panel_poses(now);
    choose_extents(now, scale, poses, lines);
    release_wanted(now, scale, poses, lines);

    // Docked flat or paused, the budget chooses no panel: the flat page is recorded apart.
    const bool flat_or_paused = budget_hidden(now);
    const std::vector<dashboard::BudgetEntry> budget = budget_entries(flat_or_paused, poses, now);
    note_first_pictures(budget, lines);
    // The browser's preview: its raster scale follows the preview's width, and its record is
    // charged against the panels' allowance once it has waited its turn.
    settle_preview_scale(scale);
    const PreviewJob preview = preview_job();
    const bool preview_reserved = preview.ghost && preview.ready;
    const float allowance = preview_reserved
                                ? static_cast<float>(std::max(viewer_.raster_ms - preview.cost_ms, 0.0))
                                : viewer_.raster_ms;
    dashboard::BudgetPlan plan =
        dashboard::FrameBudget::plan(budget, viewer_.budget_cursor, viewer_.raster_k, viewer_.glass_cap,
                                     allowance, viewer_.budget_carry);
    viewer_.budget_cursor = plan.cursor;
    viewer_.budget_carry = plan.carry;
    // Read before recording clears it: only a panel with nothing on screen yet, or whose content
    // moved, is worth cutting on the frame thread; a fresh record of unchanged content can wait
    // for the pool while the old cut stands in.
    std::vector<bool> owes_cut(panel_kits_.size(), false);
    for (const std::size_t index : plan.chosen) {
        VELMAR_ASSERT_INDEX(index, panel_kits_.size(), "the budget chooses among the stage's panels");
        owes_cut[index] = !panel_kits_[index].has_records || panel_kits_[index].content_changed;
    }
    record_chosen(plan.chosen, scale, out, lines);
    double spent = record_first_pictures(budget, allowance, now, scale, out, lines);
    for (const std::size_t index : plan.chosen) spent += std::isnan(budget[index].cost_ms) ? 0.0 : std::max(budget[index].cost_ms, 0.0f);

    // The panel a zoom or a switch brings up is cut here, so that it lands with this frame.
    std::vector<CutJob> inline_cuts;
    if (settings_.cuts_inline) {
        inline_cuts = take_cut_jobs();
    } else {
        const std::uint32_t mode = viewer_.view_mode(now);
        const bool zooming = viewer_.selected && !viewer_.paused && (mode & ~dashboard::kModeSwitching) != dashboard::kModeDocked;
        const bool switching = mode == (dashboard::kModeDocked | dashboard::kModeSwitching);
        for (const std::size_t index : plan.chosen) {
            const bool selected = viewer_.selected == index;
            const bool leaving = switching && panels_[index].id == viewer_.transfer().from_panel;
            if (!owes_cut[index] || !((zooming && selected) || (switching && (selected || leaving)))) continue;
            if (std::optional<CutJob> job = take_planned(panel_kits_[index].layers[0])) inline_cuts.push_back(std::move(*job));
        }
    }
    if (!inline_cuts.empty() || settings_.cuts_inline) {
        for (CutJob& job : inline_cuts) {
            job.queued.reset();
            const Clock::time_point start = Clock::now();
            run_cut_job(std::move(job));
            ui_shell::perf_span_accumulate("cut.inline", Clock::now() - start);
        }
        land_cuts(lines);
    }
    more_work_ = budget_has_work(budget, out.recorded, flat_or_paused, poses, now);
    run_preview_job(preview, preview_reserved, spent, out, lines);
    const PreviewJob owed = preview_job();
    preview_pending_ = owed.ghost != nullptr || (browser_preview_ && preview_scale != preview_scale_candidate_);
    frame_ms_ = std::chrono::duration<float, std::milli>(Clock::now() - started).count();
    // The periodic lines first: a flat record made in this frame counts in the next interval.
    periodic_lines(now, lines);
    record_flat(now, scale, out, lines);
    // The layers over the panels read this frame's records: a docked page's minimap and pane
    // labels show the pane layout just recorded.
    changed_layers_ = paint_chrome_layers(scale);
    changed_layers_ += paint_label_layer();
    changed_layers_ += paint_own_layers(scale);
    // Read after the records, which plan the cuts of the content that came.
    if (first_content_from_ && !viewer_.fade_in().present() &&
        ((cuts_pending_ == 0 && !content_owed()) || now - *first_content_from_ >= kFirstContentMs))
        first_content_from_.reset();
    return out;
}

void Stage::record_chosen(std::span<const std::size_t> chosen, float scale, ViewerFrame& out, std::ostream& lines) {
    const std::array<float, 2> size{stage_size_[0], stage_size_[1]};
    for (const std::size_t index : chosen) {
        VELMAR_ASSERT_INDEX(index, panels_.size(), "the budget chooses among the stage's panels");
        Panel& panel = panels_[index];
        PanelKit& kit = panel_kits_[index];
        const std::uint64_t was_pending = kit.layers[0].cut_pending;
        const double ms = record_panel(kit, *panel.surface, fonts_, size, scale, settings_.fill ? 1 : 0, *pool_, misses_);
        cuts_pending_ += kit.layers[0].cut_pending - was_pending;
        panel.dirty = false;
        // What made it dirty may have set its surface moving: the next advance ticks it.
        panel.rest.wake = true;
        kit.content_changed = false;
        kit.look_dirty = false;
        ui_shell::perf_mark("record", 1);
        FrameStats& stats = frame_stats_;
        ++stats.records;
        ++stats.records_this_frame;
        ++stats.panel_records;
        stats.record_ms_this_frame += static_cast<float>(ms);
        stats.record_ms += ms;
        stats.record_worst_ms = std::max(stats.record_worst_ms, ms);
        if (flat_record_ && flat_record_->panel == panel.id) flat_record_.reset();
        if (ms > kSlowRecordMs) {
            lines << fmt::format("[viewer] SLOW record: panel {} '{}' {:.1f} ms (phase A: {} glyphs, {} raw rect verts)\n",
                                 index, panel.caption, ms, kit.glyph_count, kit.vertex_count);
        }
        out.recorded.push_back(index);
    }
}

void Stage::record_flat(double now, float scale, ViewerFrame& out, std::ostream& lines) {
    if (viewer_.view_mode(now) != dashboard::kModeDocked || !viewer_.selected || !flat_records) return;
    const std::size_t index = *viewer_.selected;
    VELMAR_ASSERT_INDEX(index, panels_.size(), "the selected panel is one of the stage's panels");
    Panel& panel = panels_[index];
    const bool reusable = flat_record_ && flat_record_->panel == panel.id && flat_record_->rect == out.stage &&
                          flat_record_->scale == scale && !panel.dirty && !panel_kits_[index].forced &&
                          !panel_kits_[index].look_dirty;
    if (!reusable) {
        flat_handle_.release();
        Retained& record = RetainedPool::writable(flat_slot_, *pool_, misses_);
        const double ms = draw_flat(*panel.surface, fonts_, out.stage, scale, flat_painters_, record);
        FrameStats& stats = frame_stats_;
        ++stats.flat_records;
        ++stats.flat_builds;
        stats.flat_ms += ms;
        stats.flat_worst_ms = std::max(stats.flat_worst_ms, ms);
        stats.flat_ops += record.ops.size();
        stats.flat_glyphs += record.glyphs.size();
        if (ms > kSlowRecordMs) {
            lines << fmt::format("[viewer] SLOW flat record: panel {} '{}' {:.1f} ms ({} glyphs, {} rect verts)\n", index,
                                 panel.caption, ms, record.glyphs.size(), record.over_rects.size());
        }
        panel.dirty = false;
        panel.rest.wake = true;
        panel_kits_[index].look_dirty = false;
        // What the flat page took in is not on the ring's record yet: that one owes a refresh.
        panel_kits_[index].content_changed = true;
        flat_record_ = FlatRecord{panel.id, out.stage, scale};
        ui_shell::perf_mark("record.flat", 1);
    }
    out.flat = flat_slot_.current;
    const std::vector<Highlight> lit = panel.surface->highlights();
    out.flat_rects = flat_rounded_rects(lit);
}

namespace {

CensusEntry::Counts census_counts(const Retained& record) {
    // Rects are six vertices each; quads are what the direct pass instances: ops and glyphs.
    return {record.glyphs.size(), record.over_rects.size() / 6, record.opaque_rects.size() / 6,
            record.ops.size() + record.late_ops.size() + record.glyphs.size()};
}

}  // namespace

DashSurface* StageSurface::surface() const {
    if (panel) return panel->surface.get();
    return slot && slot->record ? slot->record->surface.get() : nullptr;
}

std::vector<StageSurface> Stage::surfaces() {
    std::vector<StageSurface> out;
    out.reserve(panels_.size() + ghost_panels_.size());
    for (Panel& panel : panels_) out.push_back({.id = panel.id, .panel = &panel});
    for (GhostPanel& slot : ghost_panels_)
        out.push_back({.id = slot.record ? slot.record->dashboard : 0, .slot = &slot});
    return out;
}

std::vector<CensusEntry> Stage::record_census() const {
    std::vector<CensusEntry> census;
    for (std::size_t index = 0; index < panels_.size() && index < panel_kits_.size(); ++index) {
        CensusEntry entry{panels_[index].caption, std::nullopt};
        const auto& record = panel_kits_[index].layers[0].cut_geometry;
        if (record && panel_kits_[index].has_records) entry.counts = census_counts(*record);
        census.push_back(std::move(entry));
    }
    CensusEntry flat{"<flat>", std::nullopt};
    if (flat_record_ && flat_slot_.current) flat.counts = census_counts(*flat_slot_.current);
    census.push_back(std::move(flat));
    return census;
}

void Stage::periodic_lines(double now, std::ostream& lines) {
    if (++stats_frames_ < 120) return;
    const FrameStats& f = frame_stats_;
    const std::uint64_t alloc = misses() - f.allocations_reported;
    const std::uint64_t in_flight = cuts_in_flight();
    std::uint64_t boxes = 0;
    for (const PanelKit& kit : panel_kits_)
        for (const DirectLayer& layer : kit.layers) boxes += layer.cut_boxes;
    const dashboard::RenderFigures& g = f.render;
    // The chrome's rail and top bar base: what the direct pass encodes for it.
    const std::size_t rail_ops = layers_[0].slot.current ? layers_[0].slot.current->ops.size() : 0;
    if (f.direct_line_owed(alloc, in_flight)) {
        // The glyph atlases are square pages, so each one's width and height is its side.
        const double per_glyph = g.raster_micros / static_cast<double>(g.rungs_landed ? g.rungs_landed : 1);
        lines << fmt::format(
            "[viewer] direct: {} record(s) {:.1f} ms (worst {:.1f}; cut {:.2f} ms, last lanes {} opaque / {} blended "
            "verts; covers {} -> {} promoted / {} smothered / {} capped / {} laddered / {} no interior; cut latency "
            "{:.2f} mean / {:.2f} max ms over {}; landings {} dropped {} (boxes {} over their lives); cuts in flight {}; "
            "cuts {}; alloc {}) | flat {} record(s) + {} build(s) {:.1f} ms (worst {:.1f}; {} ops of {} glyphs; rail {} "
            "ops) | lod rasters {} / {:.1f} ms, thumbnails {} | {} rebuild(s), {} deferred | rung.miss {} landed {} "
            "({:.1f} us/glyph on the worker) | atlas {}x{} mask + {}x{} color, {} cells, {} eviction pass(es), {} "
            "parked, {} refused\n",
            f.records, f.record_ms, f.record_worst_ms, f.cut_ms, f.last_opaque_verts, f.last_blended_verts,
            f.cover_totals[FrameStats::kCovers], f.cover_totals[FrameStats::kPromoted],
            f.cover_totals[FrameStats::kSmothered], f.cover_totals[FrameStats::kCapped],
            f.cover_totals[FrameStats::kLaddered], f.cover_totals[FrameStats::kNoInterior],
            f.latency_count ? f.latency_ms_sum / static_cast<float>(f.latency_count) : 0.0f, f.latency_ms_max, f.latency_count, f.landings,
            f.dropped, boxes, in_flight, settings_.cuts_inline ? "inline" : "pool", alloc, f.flat_records,
            f.flat_builds, f.flat_ms, f.flat_worst_ms, f.flat_ops, f.flat_glyphs, rail_ops, g.lod_rasters, g.lod_ms,
            g.thumbnails, g.rebuilds, g.deferred, g.rung_misses, g.rungs_landed, per_glyph, g.mask_side, g.mask_side,
            g.colour_side, g.colour_side, g.cells, g.eviction_passes, g.parked, g.refused);
    }
    frame_stats_.end_interval(misses());
    if (f.panel_records != 0 && !(flat_records && settings_.direct_draw)) {
        const std::string suffix =
            viewer_.view_mode(now) == dashboard::kModeDocked
                ? std::string()
                : fmt::format(" -- IN 3D: contents reporting changed() (budget {} per frame)", viewer_.raster_k);
        lines << fmt::format("[viewer] {} panel records in the last {} frames{} | {} extent retargets, {} kits live, {} "
                             "textures pending\n",
                             f.panel_records, stats_frames_, suffix, extent_retargets_, f.live_kits, f.pending_textures);
    }
    frame_stats_.panel_records = 0;
    stats_frames_ = 0;
    extent_retargets_ = 0;
}

std::vector<CutJob> Stage::take_cut_jobs() {
    std::vector<CutJob> jobs;
    const Clock::time_point now = Clock::now();
    for (std::size_t index = 0; index < panel_kits_.size(); ++index) {
        if (std::optional<CutJob> job = take_planned(panel_kits_[index].layers[0])) {
            job->queued = now;
            job->key = index < panels_.size() ? panels_[index].id : index;
            jobs.push_back(std::move(*job));
        }
    }
    return jobs;
}

void Stage::dispatch_cuts(ui_shell::WorkerPool& pool) {
    for (CutJob& job : take_cut_jobs()) {
        std::string lane = fmt::format("cut:{}", job.key);
        pool.submit(ui_shell::PoolJob{.lane = std::move(lane),
                                      .label = "cut",
                                      .body = [job = std::move(job), waker = cut_waker_](const ui_shell::WakeHook& wake) mutable {
                                          const std::shared_ptr<CutMailbox> mailbox = job.mailbox;
                                          CutResult result = build_cut(std::move(job));
                                          ui_shell::perf_span_accumulate(
                                              "pipeline.cut (off-thread)",
                                              std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::duration<double, std::milli>(result.ms)));
                                          if (!mailbox->put(std::move(result))) return;
                                          if (waker) waker();
                                          else if (wake) wake();
                                      },
                                      .on_failure = {}},
                    true, true);
    }
}

std::uint64_t Stage::land_cuts(std::ostream& lines) {
    const Clock::time_point now = Clock::now();
    std::uint64_t landed = 0;
    // The panels whose mailbox took a result since the last landing, in panel order.
    std::vector<std::size_t> posted;
    for (const std::uint64_t id : cut_board_->take())
        if (const std::optional<std::size_t> index = index_of_panel(id)) posted.push_back(*index);
    std::ranges::sort(posted);
    const auto [repeats, end] = std::ranges::unique(posted);
    posted.erase(repeats, end);
    for (const std::size_t index : posted) {
        DirectLayer& layer = panel_kits_[index].layers[0];
        // A result the mailbox let go for a newer one is dropped as surely as a stale one.
        frame_stats_.dropped += static_cast<std::uint32_t>(layer.cut_mailbox->take_replaced());
        while (std::optional<CutResult> result = layer.cut_mailbox->take()) {
            if (!layer.cut_pending || result->job != layer.cut_generation) {
                ++frame_stats_.dropped;
                drop_cut(layer, std::move(*result));
                continue;
            }
            const float cost = result->ms;
            const ui_paint::FillCutStats stats = result->stats;
            const std::size_t blended = result->record->over_rects.size();
            const std::size_t opaque = result->record->opaque_rects.size();
            frame_stats_.cover_totals[FrameStats::kCovers] += stats.opaque_rects;
            frame_stats_.cover_totals[FrameStats::kPromoted] += stats.rects_cut;
            frame_stats_.cover_totals[FrameStats::kSmothered] += stats.no_side_left;
            frame_stats_.cover_totals[FrameStats::kCapped] += stats.pass_limit;
            frame_stats_.cover_totals[FrameStats::kLaddered] += stats.depth_limit;
            frame_stats_.cover_totals[FrameStats::kNoInterior] += stats.no_inner_region;
            frame_stats_.last_opaque_verts = opaque;
            frame_stats_.last_blended_verts = blended;
            const std::optional<Clock::time_point> queued = result->queued;
            // The scene's handle is the viewer's own reference: without it the old record is
            // kept as a spare unless a renderer still draws it (then the renderer gives it back).
            if (index < record_handles_.size()) record_handles_[index].release();
            forget_scene_raster(index, dashboard::RasterSlot::kContent);
            --cuts_pending_;
            PanelKit& kit = panel_kits_[index];
            const bool detailed = kit.has_records && !kit.stand_in;
            install_cut(layer, std::move(*result));
            kit.stand_in = !keep_detail(index, detailed);
            if (kit.stand_in) stand_in_cut(layer);
            // A held panel is recorded again only once it is let go, its data come and its views
            // built: until then its buffers for the next record would only take memory.
            if (index < panels_.size() && panels_[index].held) shed_spares(layer);
            layer.cut_cost_ms = cost;
            layer.cut_grid = {stats.columns, stats.rows};
            layer.cut_covers = {stats.opaque_rects, stats.rects_cut,   stats.no_side_left,
                                stats.pass_limit,   stats.depth_limit, stats.no_inner_region};
            layer.cut_pieces = stats.grid_items;
            layer.cut_steps = stats.passes;
            layer.cut_visits = stats.item_tests;
            layer.cut_worst = stats.most_tests_for_one;
            panel_kits_[index].has_records = true;
            landed_.push_back(index);
            ++frame_stats_.cut_count;
            frame_stats_.cut_ms += cost;
            ++frame_stats_.landings;
            ++landed;
            const char* mode = "inline";
            if (queued) {
                mode = "off-thread";
                const float latency = std::chrono::duration<float, std::milli>(now - *queued).count();
                frame_stats_.latency_ms_sum += latency;
                frame_stats_.latency_ms_max = std::max(frame_stats_.latency_ms_max, latency);
                ++frame_stats_.latency_count;
            }
            if (cost > settings_.cut_slow_ms) {
                lines << fmt::format(
                    "[perf] SLOW cut ({}): panel {} '{}' {:.2f} ms | {} blended + {} opaque | {} covers -> {} promoted / "
                    "{} smothered / {} capped / {} laddered / {} no interior, {} pieces in a {}x{} grid, {} steps, {} "
                    "visits (worst {})\n",
                    mode, index, panels_[index].caption, cost, blended, opaque, stats.opaque_rects, stats.rects_cut,
                    stats.no_side_left, stats.pass_limit, stats.depth_limit, stats.no_inner_region, stats.grid_items,
                    stats.columns, stats.rows, stats.passes, stats.item_tests, stats.most_tests_for_one);
            }
        }
    }
    if (landed > 0) ui_shell::perf_mark("live.cut.landed", landed);
    return landed;
}

std::uint64_t Stage::cuts_in_flight() const { return cuts_pending_; }

std::optional<std::size_t> Stage::index_of_panel(std::uint64_t id) {
    const auto valid = [&](std::size_t index) { return index < panels_.size() && panels_[index].id == id; };
    if (const auto known = panel_at_.find(id); known != panel_at_.end() && valid(known->second)) return known->second;
    // Panels came, went or moved since the map was made: made again once for all of them.
    panel_at_.clear();
    for (std::size_t index = 0; index < panels_.size(); ++index) panel_at_.emplace(panels_[index].id, index);
    const auto found = panel_at_.find(id);
    return found != panel_at_.end() && valid(found->second) ? std::optional<std::size_t>(found->second) : std::nullopt;
}

}  // namespace velmar::dashboard_view

namespace velmar::dashboard_view {

void Stage::set_pane_overlay_on(bool shown) {
    pane_overlay_on_ = shown;
}

bool Stage::step_pane_overlay(float dt) {
    const float target = pane_overlay_on_ ? 1.0f : 0.0f;
    if (pane_overlay_fade_ == target) return false;
    const float step = dt / pane_overlay_seconds_;
    const float next = pane_overlay_fade_ < target ? std::min(pane_overlay_fade_ + step, target)
                                                   : std::max(pane_overlay_fade_ - step, target);
    if (!std::isnan(next)) pane_overlay_fade_ = next;
    return pane_overlay_fade_ != target;
}

void Stage::paint_pane_labels(PaintedLayer& layer) {
    const bool docked = viewer_.selected && *viewer_.selected < panels_.size() && !viewer_.paused &&
                        viewer_.view_mode(viewer_.now_ms()) == dashboard::kModeDocked;
    const float shown = velmar::smoothstep(pane_overlay_fade_);
    if (!docked || (!pane_overlay_on_ && shown <= 0.0f)) return;
    const Panel& panel = panels_[*viewer_.selected];
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    const float size = std::max(m.tile_label_size, 13.0f), line = std::max(m.tile_label_line, 19.0f);
    const float radius = std::max(chrome_.colours().radius, 4.0f);
    const float inset = 2.0f * panel.surface->look().dock.pad;
    // The plate in the levels (20, 23, 28), the text in (242, 245, 250).
    const ui_paint::Linear plate_colour{0.003697239f, 0.005028203f, 0.007751027f, 0.88f};
    constexpr std::uint32_t kText = 0xFFF2F5FAu;
    layer.painter.set_opacity(shown);
    layer.texts.set_opacity(shown);
    for (const docking::PaneRect& pane : panel.surface->panel_rects()) {
        const std::optional<std::string> title = panel.surface->pane_title(pane.id);
        if (!title || title->empty()) continue;
        const float width = ui_paint::text_width_weighted(*title, size, line, 400, fonts_) + 20.0f;
        const ui_paint::Rect plate{pane.rect.x + inset, pane.rect.y + inset, width, line + 10.0f};
        // A label its pane cannot hold is left out.
        if (plate.x + plate.width > pane.rect.x + pane.rect.width || plate.y + plate.height > pane.rect.y + pane.rect.height)
            continue;
        layer.painter.rounded_rect(plate, ui_paint::Radii{radius, radius, radius, radius}, plate_colour);
        layer.texts.text(*title, size, line, false, plate.x + 10.0f, plate.y + 5.0f, kText, plate);
    }
    layer.painter.set_opacity(1.0f);
    layer.texts.set_opacity(1.0f);
}

}  // namespace velmar::dashboard_view
