#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "shell/ui_shell/perf.hpp"

#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr std::size_t kGhostSlots = 2;
constexpr std::uint32_t kPreviewScaleFrames = 30;  // frames a new preview scale must hold
constexpr std::uint32_t kPreviewWaitFrames = 30;   // frames a preview waits behind the panels

void take_report(PanelKit& kit, const RasterReport& entry) {
    kit.measured_texels = entry.raster;
    kit.target_texels = entry.target;
    kit.raster_cost_ms = entry.cost_ms;
    kit.up_to_date = entry.up_to_date;
    kit.pending = entry.retarget;
}

// The texels of a preview raster at that scale, at least 1.
double preview_texels(float scale) {
    return std::max(static_cast<double>(std::round(kPreviewWidth * scale)) * std::round(kPreviewHeight * scale), 1.0);
}

}  // namespace

std::vector<dashboard::ItemRaster> preview_requests(std::span<const GhostPanel> previews,
                                                    std::span<RecordHandle> handles, float scale) {
    VELMAR_ASSERT(handles.size() == previews.size(), "a record handle for every preview slot");
    std::vector<dashboard::ItemRaster> requests;
    for (std::size_t slot = 0; slot < previews.size(); ++slot) {
        const GhostPanel& ghost = previews[slot];
        // A slot taken over by another dashboard still holds the previous one's page until the
        // new preview's own job has run.
        if (!ghost.record || !ghost.record->planned) continue;
        requests.push_back(dashboard::ItemRaster{handles[slot].of(ghost.kit.layers[0].cut_geometry), ghost.record->dashboard,
                                                 saturate_u32(kPreviewWidth * scale), saturate_u32(kPreviewHeight * scale),
                                                 ghost.record->job});
    }
    return requests;
}

void Stage::retain_ghosts(std::span<const std::uint64_t> dashboards) {
    if (dashboards.empty()) {
        ghost_panels_.clear();
        return;
    }
    for (GhostPanel& ghost : ghost_panels_) {
        if (ghost.record && std::find(dashboards.begin(), dashboards.end(), ghost.record->dashboard) == dashboards.end())
            ghost.record.reset();
    }
}

void Stage::install_ghost(ui_paint::FontSystem& fonts, std::optional<GhostRecord> record) {
    if (!record) {
        for (GhostPanel& ghost : ghost_panels_) ghost.record.reset();
        return;
    }
    for (const GhostPanel& ghost : ghost_panels_) {
        if (ghost.record && ghost.record->dashboard == record->dashboard) return;  // the first one stays
    }
    GhostPanel* slot = nullptr;
    for (GhostPanel& ghost : ghost_panels_) {
        if (!ghost.record) {
            slot = &ghost;
            break;
        }
    }
    if (!slot && ghost_panels_.size() < kGhostSlots) {
        ghost_panels_.push_back(GhostPanel{PanelKit::create("preview", viewer_.metrics.title_size,
                                                              viewer_.metrics.title_line, {viewer_.metrics.title_pad, 0.0f},
                                                              fonts),
                                           std::nullopt});
        slot = &ghost_panels_.back();
    }
    if (!slot) {
        // Every slot is taken: the oldest preview makes room.
        slot = &*std::min_element(ghost_panels_.begin(), ghost_panels_.end(), [](const GhostPanel& a, const GhostPanel& b) {
            return a.record->job < b.record->job;
        });
    }
    record->job = ++preview_jobs_;
    record->dirty = true;
    record->planned = false;
    record->stale = false;
    record->waited = 0;
    record->animating = false;
    slot->record = std::move(record);
}

std::uint8_t Stage::apply_render_report(const RenderReport& report) {
    if (report.host_requests) damage_pending_ = true;
    content_requests_.insert(content_requests_.end(), report.content_requests.begin(), report.content_requests.end());
    for (const RasterReport& entry : report.panels) {
        for (std::size_t index = 0; index < panels_.size(); ++index) {
            if (panels_[index].id == entry.id) take_report(panel_kits_[index], entry);
        }
    }
    for (const RasterReport& entry : report.ghosts) {
        for (GhostPanel& ghost : ghost_panels_) {
            if (ghost.record && ghost.record->dashboard == entry.id) take_report(ghost.kit, entry);
        }
    }
    frame_stats_.live_kits = report.live_kits;
    frame_stats_.pending_textures = report.pending_textures;
    host_layout_ = report.layout;
    return host_layout_;
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> Stage::take_content_requests() {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> out = std::move(content_requests_);
    content_requests_.clear();
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Stage::settle_preview_scale(float scale) {
    if (!browser_preview_) return;
    float quantised = std::ceil(browser_preview_->width * scale / kPreviewWidth * 8.0f) * 0.125f;
    quantised = std::isnan(quantised) ? 0.5f : std::clamp(quantised, 0.5f, 1.0f);
    if (quantised != preview_scale_candidate_) {
        preview_scale_candidate_ = quantised;
        preview_scale_frames_ = 0;
        return;
    }
    if (preview_scale_frames_ < std::numeric_limits<std::uint32_t>::max()) ++preview_scale_frames_;
    if (preview_scale_frames_ < kPreviewScaleFrames || quantised == preview_scale) return;
    preview_scale = quantised;
    // Recorded previews are rastered again at the new size.
    for (GhostPanel& ghost : ghost_panels_)
        if (ghost.record && ghost.record->planned) ghost.record->stale = true;
}

bool Stage::browser_has_pending() const {
    if (!browser_preview_) return false;
    if (const std::optional<std::uint64_t> shown = browser_preview_->dashboard)
        for (const GhostPanel& ghost : ghost_panels_) {
            if (!ghost.record || ghost.record->dashboard != *shown) continue;
            if (!ghost.record->planned || ghost.record->dirty || ghost.record->stale) return true;
        }
    // A preview still loading or unavailable is shown too, at the scale that is settling.
    return preview_scale != preview_scale_candidate_;
}

Stage::PreviewJob Stage::preview_job() {
    PreviewJob job;
    if (!browser_preview_ || !browser_preview_->dashboard) return job;
    for (GhostPanel& ghost : ghost_panels_) {
        if (!ghost.record || ghost.record->dashboard != *browser_preview_->dashboard) continue;
        if (ghost.record->planned && !ghost.record->stale) return job;
        const double area = preview_texels(preview_scale);
        const double cost = std::max({ghost.record_ms * area / std::max(ghost.record_texels, 1.0),
                                      area / 1e6 * ms_per_mtexel_, 0.0});
        job.ghost = &ghost;
        job.cost_ms = std::isnan(cost) ? 0.0 : cost;
        // A job waits a frame, and while the panels still have work, up to 30 frames.
        job.ready = ghost.record->waited >= 1 && (!more_work_ || ghost.record->waited >= kPreviewWaitFrames);
        return job;
    }
    return job;
}

void Stage::run_preview_job(PreviewJob job, bool reserved, double spent_ms, ViewerFrame& out, std::ostream& lines) {
    if (!job.ghost) return;
    GhostPanel& ghost = *job.ghost;
    GhostRecord& record = *ghost.record;
    if (!reserved) {
        if (!job.ready || more_work_) {
            ++record.waited;
            return;
        }
        // With panels recorded this frame it runs only where what they spent leaves room.
        if (!out.recorded.empty() && viewer_.raster_ms < job.cost_ms + spent_ms) {
            ++record.waited;
            return;
        }
    }
    VELMAR_ASSERT(record.surface != nullptr, "planned job");
    // Without the scene's reference the page is written in place unless a renderer still draws it.
    if (const auto slot = static_cast<std::size_t>(&ghost - ghost_panels_.data()); slot < ghost_handles_.size())
        ghost_handles_[slot].release();
    const auto [ms, stats] = record_and_cut(ghost.kit.layers[0], *record.surface, fonts_, preview_painter_,
                                            {kPreviewWidth, kPreviewHeight}, 1.0f, settings_.fill ? 1 : 0, *pool_,
                                            misses_);
    (void)stats;
    ghost.record_ms = ms;
    ghost.record_texels =
        preview_texels(preview_scale);
    record.job = ++preview_jobs_;
    record.planned = true;
    record.dirty = false;
    record.stale = false;
    record.waited = 0;
    ghost.kit.has_records = true;
    damage_pending_ = true;
    ++frame_stats_.records;
    out.preview = record.dashboard;
    ui_shell::perf_mark_count("preview record, us", static_cast<std::uint64_t>(ms * 1000.0));
    if (ms > kSlowRecordMs) lines << fmt::format("[viewer] SLOW record: PREVIEW {:.1f} ms\n", ms);
}

bool Stage::cut_waiting() const { return cut_board_->posted(); }

std::uint64_t Stage::wake_cuts(std::ostream& lines) {
    ++cut_wakes_;
    land_cuts(lines);
    return cut_wakes_;
}

bool Stage::wants_frame() const {
    if (viewer_.paused) return false;
    // A surface frames on while its tabs animate (all of them asked) or its own motion runs.
    const auto owes_frame = [](DashSurface& surface) { return surface.settle() || surface.needs_frame(); };
    // A resting panel stood still at its last tick and nothing has woken it since.
    for (const Panel& panel : panels_) {
        if (!panel.asleep() && owes_frame(*panel.surface)) return true;
    }
    for (const GhostPanel& ghost : ghost_panels_)
        if (ghost.record && ghost.record->surface && owes_frame(*ghost.record->surface)) return true;
    // A ring that has not settled on its front extent yet frames on until it does.
    if (retarget_owed_) return true;
    // A switch whose time is up still owes the step that ends it (the frame after it shows the
    // page settled, its top bar painted); a step that came just before its end would be the last.
    if (viewer_.transfer().present()) return true;
    return viewer_.busy(viewer_.now_ms());
}

}  // namespace velmar::dashboard_view
