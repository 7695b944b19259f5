#pragma once
// The counters of the stage's periodic diagnostics lines, in one record: what the frame driver
// recorded (panels, previews, the flat page), what the cut landing installed or dropped, and the
// renderer's totals that the application adds before each frame. The interval's counters start
// again from zero after each diagnostics line.
//
//   stage.frame_stats().add_render_figures(renderer.take_figures());  // before Stage::frame
//   const FrameStats& stats = stage.frame_stats();                    // a test reads the landings
#include <array>
#include <cstddef>
#include <cstdint>

#include "dashboard/dashboard/records/render_figures.hpp"

namespace velmar::dashboard_view {

struct FrameStats {
    // Where each of the six cover counters stands in `cover_totals`.
    enum Cover : std::size_t { kCovers, kPromoted, kSmothered, kCapped, kLaddered, kNoInterior };

    // This frame's panel records and their time, for the scene's statistics.
    std::uint32_t records_this_frame = 0;
    float record_ms_this_frame = 0.0f;
    // Panel records since the last panel-records line.
    std::uint32_t panel_records = 0;
    // The interval's records (panels and previews), their time and the slowest of them.
    std::uint32_t records = 0;
    double record_ms = 0.0, record_worst_ms = 0.0;
    // The interval's flat pages: records, builds, time, the slowest, and what they held.
    std::uint32_t flat_records = 0, flat_builds = 0;
    double flat_ms = 0.0, flat_worst_ms = 0.0;
    std::uint64_t flat_ops = 0, flat_glyphs = 0;
    // Cuts landed in the interval, their time and cover work; the last landed cut's lanes (kept
    // over the line, so a quiet interval still reports them).
    std::uint32_t cut_count = 0;
    float cut_ms = 0.0f;
    std::uint64_t last_opaque_verts = 0, last_blended_verts = 0;
    std::array<std::uint64_t, 6> cover_totals{};
    std::uint64_t landings = 0;
    std::uint32_t dropped = 0;
    // Off-thread cuts: from queued to landed.
    float latency_ms_sum = 0.0f, latency_ms_max = 0.0f;
    std::uint32_t latency_count = 0;
    // The record pools' allocations already reported: the running total folded at each line.
    std::uint64_t allocations_reported = 0;
    // The renderer's totals since the last line: picture rasters, rebuilds and the glyph cache;
    // and, as last reported, its live kits and textures still pending.
    dashboard::RenderFigures render;
    std::uint64_t live_kits = 0, pending_textures = 0;

    // Adds what the renderer did since its figures were last taken; the atlas sides, cells and
    // parked glyphs are its current state, taken as they are.
    void add_render_figures(const dashboard::RenderFigures& figures);
    // Any counter of the direct line is non-zero (`allocations`: the interval's, `in_flight`: the
    // cuts still out).
    bool direct_line_owed(std::uint64_t allocations, std::uint64_t in_flight) const;
    // After the diagnostics lines: the interval's counters back to zero, the allocations
    // (`allocations_total` so far) folded into the reported total; the last lanes and the
    // renderer's live counts stay.
    void end_interval(std::uint64_t allocations_total);
};

}  // namespace velmar::dashboard_view
