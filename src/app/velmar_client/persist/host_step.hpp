#pragma once
// The persistence host's regular turn in each pump, after the pending request: its tick, the
// data exchange between the open dashboards' tabs and the data service and the dashboards a close
// flow lets go; later in the same drain, once the windows have followed the host's flow, the next
// of its questions while the root window's prompt is free, and last the busy mark that tells a
// quiet pump from a busy one. Frame thread only.
//
//   const HostStep step = step_persist_host(host, viewer, [&] { return exchange_data(); });
//   ...                                       // browser, window syncs, the host's flow step
//   show_next_host_dialog(host, gate_open);
//   mark_host_busy(host);
//   for (PanelId panel : step.closed) viewer.close(panel);   // at the end of the drain
#include <functional>
#include <vector>

#include "app/velmar_client/persist/records.hpp"

namespace velmar::velmar_client {

class PersistHost;
class StageBuilder;

struct HostStep {
    std::vector<PanelId> closed;  // retired by the tick, then those a drained close flow lets go
    bool exchanged = false;       // a tab took data: every window repaints
};

// One pass of the host over its store: the tick, the reply pass, and the panels it built put on
// `stage` as its placements say; the panels to close.
std::vector<PanelId> run_persist_pass(PersistHost& host, StageBuilder& stage);
// `exchange_data` runs right after the pass, timed, and answers whether a tab took data.
HostStep step_persist_host(PersistHost& host, StageBuilder& stage, const std::function<bool()>& exchange_data = {});
// One question at a time, and only while `dialog_gate_open` (no other confirmation holds the root
// window's prompt). True when a question became the host's current one.
bool show_next_host_dialog(PersistHost& host, bool dialog_gate_open);
// The "live.host.busy" mark while the host has work under way (recorded runs only).
void mark_host_busy(const PersistHost& host);

}  // namespace velmar::velmar_client
