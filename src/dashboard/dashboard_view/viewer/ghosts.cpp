#include <algorithm>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "shell/ui_shell/perf.hpp"

#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr std::size_t kGhostSlots = 2;

void take_report(PanelState& kit, const RasterReport& entry) {
    kit.measured_texels = entry.raster;
    kit.target_texels = entry.target;
    kit.raster_cost_ms = entry.cost_ms;
    kit.ready = entry.up_to_date;
    kit.pending = entry.retarget;
}

}  // namespace

void Stage::retain_ghosts(std::span<const std::uint64_t> dashboards) {
    if (dashboards.empty()) {
        ghosts_.clear();
        return;
    }
    for (GhostPanel& ghost : ghosts_) {
        if (ghost.record && std::find(dashboards.begin(), dashboards.end(), ghost.record->dashboard) == dashboards.end())
            ghost.record.reset();
    }
}

void Stage::install_ghost(std::optional<GhostRecord> record) {
    if (!record) {
        for (GhostPanel& ghost : ghosts_) ghost.record.reset();
        return;
    }
    for (const GhostPanel& ghost : ghosts_) {
        if (ghost.record && ghost.record->dashboard == record->dashboard) return;  // the first one stays
    }
    GhostPanel* slot = nullptr;
    for (GhostPanel& ghost : ghosts_) {
        if (!ghost.record) {
            slot = &ghost;
            break;
        }
    }
    if (!slot && ghosts_.size() < kGhostSlots) {
        ghosts_.push_back(GhostPanel{make_panel_state("preview", viewer_.metrics.title_size,
                                                      {viewer_.metrics.title_pad, 0.0f}, fonts_),
                                     std::nullopt});
        slot = &ghosts_.back();
    }
    if (!slot) {
        // Every slot is taken: the oldest preview makes room.
        slot = &*std::min_element(ghosts_.begin(), ghosts_.end(), [](const GhostPanel& a, const GhostPanel& b) {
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
            if (panels_[index].id == entry.id) take_report(kits_[index], entry);
        }
    }
    for (const RasterReport& entry : report.ghosts) {
        for (GhostPanel& ghost : ghosts_) {
            if (ghost.record && ghost.record->dashboard == entry.id) take_report(ghost.kit, entry);
        }
    }
    live_kits_ = report.live_kits;
    pending_textures_ = report.pending_textures;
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

void Stage::run_preview_job(double spent_ms, ViewerFrame& out, std::ostream& lines) {
    for (GhostPanel& ghost : ghosts_) {
        if (!ghost.record || (ghost.record->planned && !ghost.record->stale)) continue;
        GhostRecord& record = *ghost.record;
        // Charged against what the panels left of the allowance; with no panel recorded it runs.
        const double area = std::max(kPreviewWidth * kPreviewHeight, 1.0f);
        const double last_area = std::max<double>(static_cast<double>(ghost.kit.measured_texels[0]) *
                                                      ghost.kit.measured_texels[1], 1.0);
        const double cost =
            std::max({static_cast<double>(ghost.kit.raster_cost_ms) * area / last_area, area / 1e6, 0.0});
        if (!out.recorded.empty() && viewer_.raster_ms < cost + spent_ms) {
            ++record.waited;
            return;
        }
        VELMAR_ASSERT(record.surface != nullptr, "planned job");
        const auto [ms, stats] = record_and_cut(ghost.kit.layers[0].slot, *record.surface, fonts_, preview_painter_,
                                                {kPreviewWidth, kPreviewHeight}, 1.0f, settings_.fill ? 1 : 0, *pool_,
                                                misses_);
        (void)stats;
        record.job = ++preview_jobs_;
        record.planned = true;
        record.dirty = false;
        record.stale = false;
        record.waited = 0;
        ghost.kit.ready = true;
        damage_pending_ = true;
        out.preview = record.dashboard;
        ui_shell::perf_mark_count("preview record, us", static_cast<std::uint64_t>(ms * 1000.0));
        if (ms > kSlowRecordMs) lines << fmt::format("[viewer] SLOW record: PREVIEW {:.1f} ms\n", ms);
        return;  // one preview a frame
    }
}

bool Stage::cut_waiting() const {
    for (const PanelState& kit : kits_) {
        if (kit.layers[0].mailbox->holds_result()) return true;
    }
    return false;
}

std::uint64_t Stage::wake_cuts(std::ostream& lines) {
    ++cut_wakes_;
    land_cuts(lines);
    return cut_wakes_;
}

bool Stage::wants_frame() const {
    if (viewer_.paused) return false;
    for (const Panel& panel : panels_) {
        if (panel.surface->needs_frame()) return true;
    }
    for (const GhostPanel& ghost : ghosts_) {
        if (ghost.record && ghost.record->surface && ghost.record->surface->needs_frame()) return true;
    }
    // A ring that has not settled on its front extent yet frames on until it does.
    if (retarget_owed_) return true;
    return viewer_.busy(viewer_.now_ms());
}

}  // namespace velmar::dashboard_view
