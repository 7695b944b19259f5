/*
 * Runs the host's share of a pump and gathers the panels to close in one list. A pass ticks the
 * host, places what the replies built and takes the retired panels; the step then runs the data
 * exchange and adds the panels of a drained close flow. The caller closes them afterwards.
 */
#include "app/velmar_client/persist/host_step.hpp"

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

std::vector<PanelId> run_persist_pass(PersistHost& host, StageBuilder& stage) {
    host.tick();
    for (const PanelPlacement& placement : host.settle_replies(stage)) stage.place(placement);
    return host.take_retired();
}

HostStep step_persist_host(PersistHost& host, StageBuilder& stage, const std::function<bool()>& exchange_data) {
    HostStep step;
    {
        const ui_shell::ScopedPerfSpan timed("host.tick");
        step.closed = run_persist_pass(host, stage);
    }
    if (exchange_data) step.exchanged = time_host_step("host.exchange_data", exchange_data);
    // Asking for the drained panels also ends the close flow, so they must be added here or they
    // are lost.
    if (std::optional<std::vector<PanelId>> drained = host.close_flow_drained())
        step.closed.insert(step.closed.end(), drained->begin(), drained->end());
    return step;
}

bool show_next_host_dialog(PersistHost& host, bool dialog_gate_open) {
    // show_next_dialog comes last because it changes the host; a closed gate or a standing
    // question stops before it.
    return dialog_gate_open && !host.open_dialog() && host.show_next_dialog();
}

void mark_host_busy(const PersistHost& host) {
    if (ui_shell::perf_recording() && host.is_busy()) ui_shell::perf_mark("live.host.busy", 1);
}

}  // namespace velmar::velmar_client
