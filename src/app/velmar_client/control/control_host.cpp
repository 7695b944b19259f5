/*
 * Runs queued commands against the viewers, gathers their answers in replies_ and lets the tour
 * act as one more client of the same queue. A tick drains queue_ through execute and then compares
 * the selection and the spotlight with what was last announced. Calling pace_script afterwards
 * queues the tour's next step for the following tick and moves replies_ to outbox_, so events
 * leave only after both calls. The tour's state in script_ goes from AwaitListed to AwaitDescribed
 * to Touring; list and describe advance it when the request they answer is the awaited one.
 */
#include "app/velmar_client/control/control_host.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/core.h>

#include "base/log_line.hpp"

namespace velmar::velmar_client {
namespace {

// A stored id is preferred because resolve takes the first entry carrying it, whereas two open
// dashboards with the same caption make a name ambiguous.
DashboardRef reference_of(const std::optional<DashboardDocId>& doc_id, const std::string& name) {
    if (doc_id) return DashboardRef{DashboardRef::Doc{*doc_id}};
    return DashboardRef{DashboardRef::Name{name}};
}

// An empty `kept` equals no window index, so it dismisses in every window; 0 spares the main
// viewer alone.
void dismiss_all_but(const ControlContext& context, std::optional<std::size_t> kept) {
    for (std::size_t window = 0; window < context.viewers.size(); ++window)
        if (window != kept) context.viewers[window]->dismiss_all();
}

}  // namespace

ControlHost::ControlHost(Say say) : say_(std::move(say)) {}

void ControlHost::say(const std::string& line) const {
    if (say_) {
        say_(line);
        return;
    }
    log::line("velmar_client::control", line);
}

// Nothing runs here: the command waits for the tick loop. Handlers may call this in the middle of
// a tick, and the new command then runs behind those already queued.
RequestId ControlHost::submit(ControlCommand command) {
    const RequestId id = fresh_id();
    queue_.emplace_back(id, std::move(command));
    return id;
}

// A tour counts as busy even while it merely waits for its next step time; otherwise nothing here
// would ask for the pump that issues that step.
bool ControlHost::is_busy() const { return script_ || !queue_.empty() || !replies_.empty() || !outbox_.empty(); }

// --- the tour ------------------------------------------------------------------------------------

void ControlHost::start_tour() {
    say(fmt::format("[control] script: list -> describe -> select -> focus each pane -> clear (paced {}ms)", kStepMs));
    // Zero makes the first tour step due at whatever time pace_script is next given.
    next_step_ms_ = 0;
    const RequestId id = submit({ControlCommand::ListDashboards{}});
    // Replacing the state discards the steps of a running tour. An older ListDashboards still in
    // the queue is answered normally but does not advance this tour, since its id differs.
    script_ = AwaitListed{id};
    say(fmt::format("[control] script issued {}: ListDashboards", debug_form(id)));
}

void ControlHost::pace_script(std::uint64_t now_ms) {
    // Only Touring holds steps to pace; the two waiting states advance inside list and describe.
    // The delay counts from the actual issue, so late pumps are not made up for: a step issued at
    // 5000 makes the next due at 6200, and if the pump comes at 6210 the one after is due at 7410.
    if (auto* touring = script_ ? std::get_if<Touring>(&*script_) : nullptr;
        touring && now_ms >= next_step_ms_ && !touring->steps.empty()) {
        ControlCommand step = std::move(touring->steps.front());
        touring->steps.pop_front();
        const bool last = touring->steps.empty();
        // The text is taken before submit moves the step away.
        const std::string text = debug_form(step);
        const RequestId id = submit(std::move(step));
        say(fmt::format("[control] script issued {}: {}", debug_form(id), text));
        next_step_ms_ = now_ms + kStepMs;
        if (last) {
            // The tour ends once its last step is queued, not carried out. That step switches the
            // overlay off, which execute acknowledges without a way to reject it, so no abort can
            // be missed. The reset also destroys what `touring` points to, so it must not be used
            // below.
            script_.reset();
            say("[control] script complete");
        }
    }
    // Appending keeps events in order when an earlier outbox has not been taken yet. The
    // moved-from elements stay in replies_ until the clear.
    std::move(replies_.begin(), replies_.end(), std::back_inserter(outbox_));
    replies_.clear();
}

// A rejection ends a running tour whichever command it belongs to. The two clean-up commands
// cannot be rejected themselves, so this does not repeat, and their acknowledgements follow the
// Rejected event pushed below.
void ControlHost::reject(RequestId id, ControlError reason) {
    if (script_) {
        say(fmt::format("[control] script ABORTED: {} rejected ({}) -- clearing focus + overlay", debug_form(id),
                        error_name(reason)));
        script_.reset();
        submit({ControlCommand::ClearFocus{}});
        submit({ControlCommand::SetPathOverlay{false}});
    }
    replies_.push_back({ControlEvent::Rejected{id, reason}});
}

// --- the tick ------------------------------------------------------------------------------------

bool ControlHost::tick(const ControlContext& context) {
    // Read before the loop empties the queue. It reports commands only: a tick that merely
    // announces a change returns false, and the caller sees that change in the outbox.
    const bool had_commands = !queue_.empty();
    // Commands queued while handling (the tour's Describe, an abort's clean-up) run in this tick.
    while (!queue_.empty()) {
        // The command is moved into locals and removed from the queue first, so the reference the
        // handler works with does not depend on queue_, to which the handler may append.
        auto [id, command] = std::move(queue_.front());
        queue_.pop_front();
        execute(id, command, context);
    }
    // Notices come after all commands, so two selections in one tick give one notice for the final
    // state, placed behind both acknowledgements.
    announce_selection(context);
    announce_focus(context);
    return had_commands;
}

void ControlHost::execute(RequestId id, const ControlCommand& command, const ControlContext& context) {
    using C = ControlCommand;
    if (std::holds_alternative<C::ListDashboards>(command.value)) {
        list(id, context);
    } else if (const auto* describe_command = std::get_if<C::Describe>(&command.value)) {
        describe(id, describe_command->dashboard, context);
    } else if (const auto* select_command = std::get_if<C::SelectDashboard>(&command.value)) {
        select(id, select_command->dashboard, context);
    } else if (const auto* focus_command = std::get_if<C::Focus>(&command.value)) {
        focus(id, focus_command->address, context);
    } else if (std::holds_alternative<C::ClearFocus>(command.value)) {
        // Acknowledged even when no spotlight was lit.
        dismiss_all_but(context, std::nullopt);
        reply({id});
    } else if (const auto* cycle_command = std::get_if<C::CycleFocus>(&command.value)) {
        cycle(id, cycle_command->step, context);
    } else if (const auto* overlay = std::get_if<C::SetPathOverlay>(&command.value)) {
        // Without a main viewer the overlay command has no effect but is still acknowledged.
        if (ViewerPort* main = context.main()) main->set_pane_overlay_on(overlay->shown);
        reply({id});
    }
}

void ControlHost::list(RequestId id, const ControlContext& context) {
    std::vector<DashboardInfo> listed = list_dashboards(context);
    const auto* awaiting = script_ ? std::get_if<AwaitListed>(&*script_) : nullptr;
    // The id check keeps a listing requested by someone else from advancing the tour.
    if (awaiting && awaiting->id == id) {
        const auto selected =
            std::find_if(listed.begin(), listed.end(), [](const DashboardInfo& d) { return d.selected; });
        if (listed.empty()) {
            say("[control] script: nothing open to tour -- done");
            script_.reset();
        } else {
            // The tour takes the selected dashboard, else the first listed. `target` refers into
            // `listed`, so the reference has to be built before `listed` is moved into the event
            // at the end.
            const DashboardInfo& target = selected != listed.end() ? *selected : listed.front();
            DashboardRef reference = reference_of(target.doc_id, target.name);
            const RequestId describe_id = submit({ControlCommand::Describe{reference}});
            say(fmt::format("[control] script issued {}: Describe({})", debug_form(describe_id),
                            debug_form(reference)));
            script_ = AwaitDescribed{std::move(reference), describe_id};
        }
    }
    replies_.push_back({ControlEvent::Listed{id, std::move(listed)}});
}

// An empty result means the request has already been rejected, so callers just return; a reply of
// their own would answer it twice.
std::optional<OpenEntry> ControlHost::resolve_or_reject(RequestId id, const DashboardRef& reference,
                                                        const ControlContext& context) {
    std::vector<OpenEntry> entries = open_entries(context);
    const auto resolved = resolve(entries, reference, context.known_ids);
    if (!resolved) {
        reject(id, resolved.error());
        return std::nullopt;
    }
    const auto [window, panel] = *resolved;
    for (OpenEntry& entry : entries)
        if (entry.window == window && entry.panel == panel) return std::move(entry);
    return std::nullopt;  // resolve only answers open entries
}

void ControlHost::describe(RequestId id, const DashboardRef& reference, const ControlContext& context) {
    const std::optional<OpenEntry> entry = resolve_or_reject(id, reference, context);
    if (!entry) return;
    // Panel positions start at 0 in each window, so the window has to be checked too: with
    // position 2 selected in the main viewer, position 2 of window 1 is not selected.
    const bool selected = entry->window == 0 && selected_dashboard(context) == entry->panel;
    DashboardDescription description{{entry->doc_id, entry->name, selected},
                                     describe_panes(context, entry->window, entry->panel)};

    const auto* awaiting = script_ ? std::get_if<AwaitDescribed>(&*script_) : nullptr;
    if (awaiting && awaiting->id == id) {
        // The tour addresses the dashboard as it named it, not by the description's own terms.
        const DashboardRef target = awaiting->target;
        // Three panes give seven steps: select, overlay on, three focuses, clear, overlay off. The
        // first is due in the next pace_script and the other six follow at least 1200 ms apart, so
        // the last comes no sooner than 7200 ms after the first.
        Touring touring;
        touring.steps.push_back({ControlCommand::SelectDashboard{target}});
        touring.steps.push_back({ControlCommand::SetPathOverlay{true}});
        for (const PaneInfo& pane : description.panes)
            touring.steps.push_back({ControlCommand::Focus{Address{target, pane.path, std::nullopt}}});
        touring.steps.push_back({ControlCommand::ClearFocus{}});
        touring.steps.push_back({ControlCommand::SetPathOverlay{false}});
        say(fmt::format("[control] script: '{}' described -- {} pane(s) to tour", description.dashboard.name,
                        description.panes.size()));
        // This destroys the AwaitDescribed that `awaiting` points into; `target` is a copy and the
        // steps hold copies of it.
        script_ = std::move(touring);
    }
    replies_.push_back({ControlEvent::Described{id, std::move(description)}});
}

void ControlHost::select(RequestId id, const DashboardRef& reference, const ControlContext& context) {
    const std::optional<OpenEntry> entry = resolve_or_reject(id, reference, context);
    if (!entry) return;
    // Another window's dashboard is acknowledged but left alone: only the main viewer selects.
    if (entry->window == 0 && selected_dashboard(context) != entry->panel) {
        dismiss_all_but(context, std::nullopt);
        context.main()->select_by_id(entry->panel_id);
    }
    reply({id});
}

// Finds the pane by component first and by path second, brings a main-viewer dashboard to the
// front if needed, and lights that pane's leaf. The address must name at least one of the two.
void ControlHost::focus(RequestId id, const Address& address, const ControlContext& context) {
    const std::optional<OpenEntry> entry = resolve_or_reject(id, address.dashboard, context);
    if (!entry) return;
    if (!address.pane && !address.component) return reject(id, ControlError::kUnaddressable);
    const std::size_t window = entry->window, panel = entry->panel;

    const std::vector<PaneInfo> panes = describe_panes(context, window, panel);
    const PaneInfo* target = nullptr;
    if (address.component) {
        for (const PaneInfo& pane : panes) {
            const bool holds = std::any_of(pane.components.begin(), pane.components.end(),
                                           [&](const ComponentInfo& c) { return c.instance_id == address.component; });
            if (holds) {
                target = &pane;
                break;
            }
        }
    }
    // The pane path is the fallback for a component that no pane holds. If a pane does hold the
    // component, its pane wins even when the address names another path.
    if (!target && address.pane) {
        const auto found =
            std::find_if(panes.begin(), panes.end(), [&](const PaneInfo& p) { return p.path == address.pane; });
        if (found != panes.end()) target = &*found;
    }
    if (!target) return reject(id, ControlError::kNotFound);

    ViewerPort& viewer = *context.viewers[window];
    const std::uint64_t panel_id = entry->panel_id;
    if (window == 0 && selected_dashboard(context) != panel) viewer.select_by_id(panel_id);
    // The pane descriptions carry paths but no leaf ids, so the leaf is looked up again by its
    // path text.
    const std::vector<LeafPath> leaves = viewer.leaf_paths(panel);
    const auto leaf =
        std::find_if(leaves.begin(), leaves.end(), [&](const LeafPath& l) { return l.path == target->path.path; });
    if (leaf == leaves.end()) return reject(id, ControlError::kNotFound);
    // Just one window may stay lit: announce_focus reports the first lit viewer in window order,
    // so a spotlight left in an earlier window would hide this one.
    for (std::size_t other = 0; other < context.viewers.size(); ++other) {
        if (other == window)
            context.viewers[other]->light_spotlight(panel_id, leaf->leaf);
        else
            context.viewers[other]->dismiss_all();
    }
    reply({id});
}

void ControlHost::cycle(RequestId id, std::int32_t step, const ControlContext& context) {
    // A selected dashboard implies a main viewer, so the call below needs no null check.
    if (!selected_dashboard(context)) return reject(id, ControlError::kNotOpen);
    if (!context.main()->cycle_focus(step)) return reject(id, ControlError::kUnaddressable);
    // The main viewer keeps the spotlight it has just moved; those in the other windows go out.
    dismiss_all_but(context, 0);
    reply({id});
}

// --- the notices ---------------------------------------------------------------------------------

void ControlHost::announce_selection(const ControlContext& context) {
    // The panel id is compared first so that entries are gathered only after a change. The
    // reference is compared next: if panel 9 replaces panel 7 but resolves to the same document,
    // no notice goes out. Losing the selection is announced with an empty reference.
    std::optional<std::uint64_t> current;
    // The index was found in this viewer's own panel list, so it is in range.
    if (const auto selected = selected_dashboard(context)) current = context.main()->panels()[*selected].id;
    if (current == last_selected_panel_) return;
    last_selected_panel_ = current;

    std::optional<DashboardRef> reference;
    if (current) {
        for (const OpenEntry& entry : open_entries(context)) {
            if (entry.window != 0 || entry.panel_id != *current) continue;
            reference = reference_of(entry.doc_id, entry.name);
            break;
        }
    }
    if (reference == last_selection_) return;
    last_selection_ = reference;
    replies_.push_back({ControlEvent::DashboardSelected{std::move(reference)}});
}

void ControlHost::announce_focus(const ControlContext& context) {
    std::optional<Spotlight> lit;
    // Each pass overwrites `lit`, so after a loop without a break it is empty.
    for (const ViewerPort* viewer : context.viewers)
        if ((lit = viewer->first_escape_target())) break;
    if (lit == last_spotlight_) return;
    // Stored before the address is worked out: a spotlight without an address is not retried
    // every tick while it stays lit.
    last_spotlight_ = lit;

    std::optional<Address> focus = focus_of(context);
    // A spotlight can change and still resolve to the same address; that gives no event.
    if (focus == last_focus_) return;
    last_focus_ = focus;
    replies_.push_back({ControlEvent::FocusChanged{std::move(focus)}});
}

// Works in the opposite direction to focus: from a lit leaf id back to a path and a dashboard
// reference. The address names the pane only, never a component.
std::optional<Address> ControlHost::focus_of(const ControlContext& context) const {
    for (std::size_t window = 0; window < context.viewers.size(); ++window) {
        const ViewerPort& viewer = *context.viewers[window];
        const std::optional<Spotlight> lit = viewer.first_escape_target();
        if (!lit) continue;
        const std::vector<ViewerPanel> panels = viewer.panels();
        const auto carrying =
            std::find_if(panels.begin(), panels.end(), [&](const ViewerPanel& p) { return p.id == lit->panel; });
        // A spotlight whose panel is not in the list is passed over, and a later window may still
        // supply the focus.
        if (carrying == panels.end()) continue;
        const auto panel = static_cast<std::size_t>(carrying - panels.begin());
        const std::vector<LeafPath> leaves = viewer.leaf_paths(panel);
        const auto leaf =
            std::find_if(leaves.begin(), leaves.end(), [&](const LeafPath& l) { return l.leaf == lit->leaf; });
        if (leaf == leaves.end()) {
            say("[control] a lit spotlight's leaf has no path -- unreported this frame");
            continue;
        }
        std::optional<PanePath> path = PanePath::parse(leaf->path);
        if (!path) continue;
        for (const OpenEntry& entry : open_entries(context))
            if (entry.window == window && entry.panel == panel)
                return Address{reference_of(entry.doc_id, entry.name), std::move(path), std::nullopt};
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace velmar::velmar_client
