/*
 * Joins the frame loop to the control host: it collects viewers and document ids from the App,
 * runs one tick and one tour step, and logs the resulting events. run_control_step then turns the
 * outcome into a perf mark and a redraw. The context is rebuilt for each step and holds plain
 * viewer pointers, so it must not outlive the windows it came from.
 */
#include "app/velmar_client/control/control_pump.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "platform/event_loop.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

ControlPumpOutcome pump_control_host(ControlHost& host, const ControlContext& context, std::uint64_t now_ms) {
    const bool worked = host.tick(context);
    // Must follow the tick: it moves the tick's replies to the outbox, so answers are logged in
    // the same pump.
    host.pace_script(now_ms);
    const std::vector<ControlEvent> events = host.take_outbox();
    for (const ControlEvent& event : events) host.say("[control] event: " + debug_form(event));
    // A tour that is only waiting for its next step takes the other return, which marks the pump
    // but asks for no redraw.
    if (worked || !events.empty()) return {true, true};
    return {host.is_busy(), false};
}

ControlContext control_context(App& app) {
    ControlContext context;
    // Window numbers follow the App's windows; without the root's viewer nothing is open.
    for (DashboardWindow& window : windows_of(app)) {
        // Stopping rather than skipping keeps positions equal to window numbers; a skipped window
        // would shift the later ones down by one.
        if (!window.viewer) break;
        context.viewers.push_back(window.viewer.get());
    }
    if (persist_host_of(app)) {
        for (auto& [panel, id] : persist_host_of(app)->open_doc_ids())
            context.doc_ids.emplace(panel, DashboardDocId{std::move(id)});
        for (std::string& id : persist_host_of(app)->known_ids()) context.known_ids.push_back({std::move(id)});
    }
    return context;
}

void run_control_step(App& app, std::chrono::steady_clock::time_point now) {
    if (!persist_host_of(app)) return;
    ControlStation& station = *control_of(app);
    if (!station.epoch) station.epoch = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *station.epoch);
    const ControlPumpOutcome outcome =
        pump_control_host(station.host, control_context(app), static_cast<std::uint64_t>(elapsed.count()));
    if (outcome.mark) ui_shell::perf_mark("live.control", 1);
    if (outcome.damage && !windows_of(app).empty()) windows_of(app).front().redraw.emplace_back("damage");
}

bool control_busy(const App& app) { return persist_host_of(app) && control_of(app)->host.is_busy(); }

}  // namespace velmar::velmar_client
