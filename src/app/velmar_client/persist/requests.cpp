/*
 * Turns one persistence request into calls on the host, or lets the host reconcile when there is
 * none. The request comes in by value, so nothing here clears the caller's slot. Where the host
 * answers with a bool, false becomes a line through `say`; the other calls report nothing here.
 * Quitting takes two parts: the request starts the flow, and `quit_flow_done` is polled for its
 * end.
 */
#include "app/velmar_client/persist/requests.hpp"

#include <array>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

// Only the kind is given; the panel, title and user fields keep their defaults, and the quit case
// reads none of them.
void raise_quit(std::optional<PersistRequest>& pending) { pending = PersistRequest{PersistRequest::Kind::kQuit}; }

void run_persist_request(PersistHost& host, std::optional<PersistRequest> request, const Stage& stage,
                         const std::function<void(std::string_view)>& say) {
    using Kind = PersistRequest::Kind;
    if (!request) {
        // The pump's own walk is unforced: throttled to one a quarter second, it passes over panels
        // that have not moved and leaves a press between its down and its up alone, and it is the
        // walk that asks before another user's dashboard is changed.
        time_host_step("host.reconcile_all", [&] { host.reconcile_all(stage, false); });
        // Leaving here also keeps the switch below from reading the kind of an empty optional.
        return;
    }
    const auto refused = [&](bool done, std::string_view line) {
        if (!done) say(line);
    };
    switch (request->kind) {
        case Kind::kSwitchUser: host.switch_user(host.next_user(), stage); break;
        case Kind::kSave:
            // The forced walk runs before the save, so a change the throttled walk has passed over
            // so far is taken in first. Adopting dividers, saving a copy and reverting keep the
            // same order.
            host.reconcile_all(stage, true);
            host.save_gate(request->panel_id, request->title);
            break;
        case Kind::kAdoptDividers:
            host.reconcile_all(stage, true);
            host.adopt_dividers(request->panel_id, request->title);
            break;
        case Kind::kQuit: host.quit(stage); break;
        case Kind::kCloseAll:
            refused(host.close_all(stage), "[persist] close all: nothing open, or a flow is already running");
            break;
        case Kind::kClose:
            refused(host.close_dashboard(request->panel_id, stage), "[persist] close dashboard: a flow is already running");
            break;
        case Kind::kSaveAs:
            host.reconcile_all(stage, true);
            host.ask_copy_name(request->panel_id, request->title);
            break;
        case Kind::kRevert:
            host.reconcile_all(stage, true);
            refused(host.revert(request->panel_id),
                    "[persist] revert: nothing to revert (clean, scratch or a create in flight)");
            break;
        case Kind::kRename: refused(host.ask_rename(request->panel_id), "[persist] rename: not an own saved dashboard"); break;
        case Kind::kShare: refused(host.share(request->panel_id), "[persist] share: not an own saved dashboard"); break;
        case Kind::kVisit:
            refused(host.visit_user(request->user_id, request->display_name, stage),
                    "[persist] view: refused (a flow is running, or already visiting)");
            break;
        case Kind::kHome:
            // `go_home` is not called unless a visit is on; either failure gives the same line.
            refused(host.visit() && host.go_home(stage), "[persist] home: not visiting, or a flow is running");
            break;
    }
}

bool quit_flow_done(PersistHost& host, const std::function<void(std::string_view)>& say) {
    // Nothing remembers that the line was said, so each call that finds the flow finished says it
    // again.
    if (!host.finish_quit_flow()) return false;
    say("[app] close flow complete -- exiting");
    return true;
}

}  // namespace velmar::velmar_client
