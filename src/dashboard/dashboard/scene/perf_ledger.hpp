#pragma once
// One frame's render telemetry travels from the render thread to the frame thread in pieces,
// each a `PerfPacket` tagged with its frame id. A `PerfLedger` collects the pieces of one frame,
// merging repeats by fixed rules, and can be turned back into packets. Packets are plain values;
// a ledger belongs to one thread at a time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dashboard/dashboard/scene/perf_summary.hpp"

namespace velmar::dashboard {

// A frame report: the window, the process-clock times (ms) the frame's draw started and ended,
// the frame identity and whether it was the window's first presented frame.
struct PerfStamp {
    std::uint64_t data = 0;
    double start_ms = 0.0;
    double end_ms = 0.0;
    std::uint64_t value = 0;
    bool flag = false;
    bool operator==(const PerfStamp&) const = default;
};

// A keyed entry of a report (kind 3). A raster residency entry carries its texture size in
// `data` and the size its next raster fills in `next` (width high, height low), its last raster
// time in `ms` and its `marks`.
struct PerfItem {
    static constexpr std::uint8_t kEndOfList = 2;  // state byte that ends a merge
    static constexpr std::uint8_t kPicture = 1, kGlass = 2, kPending = 4;  // bits of `marks`
    std::uint64_t item_id = 0;
    std::uint64_t data = 0;
    std::uint8_t state = 0;
    std::uint16_t value = 0;
    std::uint64_t next = 0;
    float ms = 0.0f;
    std::uint8_t marks = 0;
    bool operator==(const PerfItem&) const = default;
};

// A report (kind 3): two keyed lists (a renderer's panel and preview residency), a list of
// two-word items (image misses: id, pixel side) and one of single words (preview ids).
struct PerfFrameRecord {
    std::array<std::vector<PerfItem>, 2> items;
    std::vector<std::array<std::uint64_t, 2>> larger;
    std::vector<std::uint64_t> smaller;
    std::uint8_t flags = 0;  // kPendingWork: the renderer still has something to draw again
    static constexpr std::uint8_t kPendingWork = 1;
    bool operator==(const PerfFrameRecord&) const = default;
};

struct PerfPacket {
    using Body = std::variant<PerfStamp, PerfFrameRecord, std::uint64_t /*gpu time*/, std::string /*label*/,
                              RenderFrameStats, bool /*flagged*/>;
    std::uint64_t frame_id = 0;
    Body body;
    bool operator==(const PerfPacket&) const = default;
};

struct PerfLedger {
    std::optional<PerfStamp> stamp;
    std::optional<PerfFrameRecord> frame_record;
    std::optional<std::uint64_t> gpu_time;
    std::optional<std::string> label;
    std::optional<RenderFrameStats> stats;
    std::optional<bool> flag;

    void apply(PerfPacket packet);
    // Stamp, label, frame record, GPU time, stats, flag: those present, tagged with `frame_id`.
    std::vector<PerfPacket> into_packets(std::uint64_t frame_id) &&;
};

// Merges a newer stats record into an older one covering the same frame.
void merge_stats(RenderFrameStats& into, const RenderFrameStats& newer);

// What the renderer knows of one frame when it sends its telemetry.
struct FramePerfState {
    PerfFrameRecord record;
    std::optional<std::uint64_t> gpu_time;
    RenderFrameStats stats;
};
std::vector<PerfPacket> frame_packets(const FramePerfState& frame, std::uint64_t frame_id);

}  // namespace velmar::dashboard
