#pragma once
// The persistence host's regular turn in each pump, after the pending request: its tick, the
// data exchange between the open dashboards' tabs and the data service, the dashboards a close
// flow lets go, the next of its questions while the root window's prompt is free, and the busy
// mark that tells a quiet pump from a busy one. Frame thread only.
//
//   const HostStep step = step_persist_host(host, gate_open, [&] { return exchange_data(); });
//   for (PanelId panel : step.closed) viewer.close(panel);   // at the end of the drain
#include <functional>
#include <vector>

#include "app/velmar_client/persist/records.hpp"

namespace velmar::velmar_client {

class PersistHost;

struct HostStep {
    std::vector<PanelId> closed;  // retired by the tick, then those a drained close flow lets go
    bool dialog_shown = false;    // a question moved on screen
    bool exchanged = false;       // a tab took data: every window repaints
};

// `dialog_gate_open`: no other confirmation holds the root window's prompt. `exchange_data` runs
// right after the tick, timed, and answers whether a tab took data.
HostStep step_persist_host(PersistHost& host, bool dialog_gate_open, const std::function<bool()>& exchange_data = {});

}  // namespace velmar::velmar_client
