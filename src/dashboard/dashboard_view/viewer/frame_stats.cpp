#include "dashboard/dashboard_view/viewer/frame_stats.hpp"

namespace velmar::dashboard_view {

void FrameStats::add_render_figures(const dashboard::RenderFigures& figures) { render += figures; }

bool FrameStats::direct_line_owed(std::uint64_t allocations, std::uint64_t in_flight) const {
    const dashboard::RenderFigures& g = render;
    return records || flat_records || flat_builds || cut_count || landings || dropped || latency_count ||
           cover_totals[kCovers] || allocations || in_flight || g.lod_rasters || g.thumbnails || g.rebuilds ||
           g.deferred || g.rung_misses || g.rungs_landed || g.eviction_passes || g.refused;
}

void FrameStats::end_interval(std::uint64_t allocations_total) {
    FrameStats next;
    next.records_this_frame = records_this_frame;
    next.record_ms_this_frame = record_ms_this_frame;
    next.panel_records = panel_records;  // the panel-records line resets it on its own
    next.last_opaque_verts = last_opaque_verts;
    next.last_blended_verts = last_blended_verts;
    next.allocations_reported = allocations_total;
    next.live_kits = live_kits;
    next.pending_textures = pending_textures;
    *this = next;
}

}  // namespace velmar::dashboard_view
