#pragma once
// Events from the renderer to the frame thread, coalesced per window between two drains: each
// window keeps one telemetry ledger that every further event of that window merges into, so a
// slow frame thread gets at most one event of each kind per window, windows in the order they
// first reported.
//
//   ledger.extend(std::move(cycle_events));   // renderer
//   for (RenderEvent& event : take_events(ledger)) ...  // frame thread
#include <unordered_map>
#include <vector>

#include "dashboard/dashboard/scene/perf_ledger.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard_gfx {

// One event of one window. Its body says its kind: a frame report (`PerfStamp`: when the draw
// started and ended, the frame identity and whether it was the window's first presented frame), a read-back (`std::string` of
// RGBA bytes, empty for "no frame"), a report (`PerfFrameRecord`), a value report
// (`std::uint64_t`), performance packets (`RenderFrameStats`) and the surface state (`bool`:
// true when the window became occluded, false when its acquire waits for a retry).
struct RenderEvent {
    TargetId window;
    dashboard::PerfPacket::Body body;
    // Urgent events wake the frame thread; telemetry waits for its next drain.
    bool urgent() const;
};

// `start_ms` and `end_ms` are process-clock readings around the frame's draw.
RenderEvent frame_report(TargetId window, double start_ms, double end_ms, std::uint64_t identity, bool first_report);
RenderEvent readback_event(TargetId window, std::string rgba);
RenderEvent surface_state_event(TargetId window, bool occluded);
// The value report of a taken deck snapshot: its width in the high half, its height in the low.
RenderEvent deck_snapshot_event(TargetId window, PixelSize size);
PixelSize deck_snapshot_size(std::uint64_t value);
// The events a host frame's result carries, in order: its report (kind 3) with the panel and
// preview residency and the image misses, the deck snapshot's value report when it took one,
// and the frame's phase record.
std::vector<RenderEvent> frame_result_events(const FrameResult& result, TargetId window,
                                             const dashboard::RenderFrameStats& stats);
// The residency entries of a report, back in the form the host keeps them.
std::vector<RecordSummary> residency(const std::vector<dashboard::PerfItem>& items);

class EventLedger {
public:
    void extend(RenderEvent event);
    void extend(std::vector<RenderEvent> events);
    bool empty() const { return order_.empty(); }

private:
    friend std::vector<RenderEvent> take_events(EventLedger& ledger);
    std::vector<TargetId> order_;  // exactly the keys of ledgers_
    std::unordered_map<TargetId, dashboard::PerfLedger, TargetIdHash> ledgers_;
};

// Every pending event, grouped by window in first-seen order; leaves the ledger empty.
std::vector<RenderEvent> take_events(EventLedger& ledger);

}  // namespace velmar::dashboard_gfx
