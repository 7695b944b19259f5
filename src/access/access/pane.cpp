/*
 * Turns user actions into queued commands, sends them to a backend and folds its updates back into
 * the state the pane shows. An action enters through submit, which queues its command and marks
 * the change as busy at once; nothing reaches the backend until pump runs. Pump empties the queue,
 * remembers each request number with its mark, then applies the updates in the order given. An
 * answer is matched by its number, which clears the mark and turns an error into the notice. The
 * revision counters are bumped beside each visible change, so state and counter have to be changed
 * together.
 */
#include "access/access/pane.hpp"

#include <algorithm>

namespace velmar::access {
namespace {

// Joins several lambdas into one overload set for std::visit. A lambda taking the exact
// alternative wins over a generic one, so a catch-all handles just what the others leave.
template <class... Ts>
struct Visit : Ts... {
    using Ts::operator()...;
};

// The queued form of an action; OpenTeam, Host and Watch never reach the queue this way.
std::optional<PaneCommand> command_of(const AccessAction& action) {
    // The catch-all at the end means that a new action kind compiles without a lambda of its own
    // but is never queued, so add one here along with the action.
    return std::visit(
        Visit{
            [](const action::CreateTeam& create) -> std::optional<PaneCommand> { return pane_command::CreateTeam{create.name}; },
            [](const action::DeleteTeam& remove) -> std::optional<PaneCommand> { return pane_command::DeleteTeam{remove.team}; },
            [](const action::AddMember& add) -> std::optional<PaneCommand> {
                return pane_command::AddMember{add.team, add.member};
            },
            [](const action::RemoveMember& remove) -> std::optional<PaneCommand> {
                return pane_command::RemoveMember{remove.team, remove.member};
            },
            [](const action::AddManager& add) -> std::optional<PaneCommand> {
                return pane_command::AddManager{add.team, add.member};
            },
            [](const action::RemoveManager& remove) -> std::optional<PaneCommand> {
                return pane_command::RemoveManager{remove.team, remove.member};
            },
            [](const action::SetLevel& set) -> std::optional<PaneCommand> {
                return pane_command::GrantLevel{set.principal, set.resource, set.level};
            },
            [](const action::RemoveAccess& remove) -> std::optional<PaneCommand> {
                return pane_command::RemoveAccess{remove.resource, remove.principal};
            },
            [](const action::SetVisibility& set) -> std::optional<PaneCommand> {
                return pane_command::SetVisibility{set.resource, set.general};
            },
            [](const action::Refresh&) -> std::optional<PaneCommand> { return pane_command::Refresh{}; },
            [](const auto&) -> std::optional<PaneCommand> { return std::nullopt; },
        },
        action);
}

}  // namespace

// Called once when a command is queued and again when it is sent. Both calls must give equal
// marks, or the answer could not find the mark to clear, so the result may depend on nothing but
// the command. Refresh and Watch fall to the catch-all and show no mark.
std::optional<BusyMark> BusyMark::from_command(const PaneCommand& command) {
    return std::visit(
        Visit{
            [](const pane_command::CreateTeam& create) -> std::optional<BusyMark> {
                // A team being created has no id yet, so its mark is known by name.
                return BusyMark{busy::TeamCreate{create.name}};
            },
            [](const pane_command::DeleteTeam& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::TeamDelete{remove.team}};
            },
            [](const pane_command::AddMember& add) -> std::optional<BusyMark> {
                return BusyMark{busy::MemberChange{add.team, add.member, true}};
            },
            [](const pane_command::RemoveMember& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::MemberChange{remove.team, remove.member, false}};
            },
            [](const pane_command::AddManager& add) -> std::optional<BusyMark> {
                return BusyMark{busy::ManagerChange{add.team, add.member, true}};
            },
            [](const pane_command::RemoveManager& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::ManagerChange{remove.team, remove.member, false}};
            },
            [](const pane_command::GrantLevel& grant) -> std::optional<BusyMark> {
                // The level is left out, and removal below builds the same kind of mark. Making
                // someone a viewer and then an editor of one resource therefore shows a single
                // mark.
                return BusyMark{busy::AccessChange{grant.principal, grant.resource}};
            },
            [](const pane_command::RemoveAccess& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::AccessChange{remove.principal, remove.resource}};
            },
            [](const pane_command::SetVisibility& set) -> std::optional<BusyMark> {
                return BusyMark{busy::VisibilityChange{set.resource}};
            },
            [](const auto&) -> std::optional<BusyMark> { return std::nullopt; },
        },
        command);
}

namespace {

// Marks are kept in the order submitted, so the oldest pending change decides. If a member is
// added and then removed before either is answered, this gives kAdding until the add's mark is
// cleared, then kRemoving. Mark must have team, member and adding fields.
template <class Mark>
std::optional<Change> first_change(const std::vector<BusyMark>& marks, TeamId team, const PrincipalId& member) {
    for (const BusyMark& mark : marks)
        if (const auto* change = std::get_if<Mark>(&mark.change); change && change->team == team && change->member == member)
            return change->adding ? Change::kAdding : Change::kRemoving;
    return std::nullopt;
}

}  // namespace

bool BusyMark::operator==(const BusyMark& other) const {
    // Marks of different kinds are unequal, and this test must come first: std::get below throws
    // if the other mark holds another alternative.
    if (change.index() != other.change.index()) return false;
    return std::visit(
        [&](const auto& mine) {
            using Mark = std::decay_t<decltype(mine)>;
            // The last branch compares the team alone, as suits a deletion. A new mark kind with a
            // team field would land there without a compile error, so give it its own branch if it
            // has more to compare.
            const Mark& theirs = std::get<Mark>(other.change);
            if constexpr (std::is_same_v<Mark, busy::MemberChange> || std::is_same_v<Mark, busy::ManagerChange>)
                return mine.team == theirs.team && mine.member == theirs.member && mine.adding == theirs.adding;
            else if constexpr (std::is_same_v<Mark, busy::AccessChange>)
                return mine.principal == theirs.principal && mine.resource == theirs.resource;
            else if constexpr (std::is_same_v<Mark, busy::VisibilityChange>)
                return mine.resource == theirs.resource;
            else if constexpr (std::is_same_v<Mark, busy::TeamCreate>)
                return mine.name == theirs.name;
            else
                return mine.team == theirs.team;
        },
        change);
}

// Returns false for OpenTeam and Host, which change nothing here and are left to the caller. True
// means the action was taken, even when a watch names the resource already watched.
bool AccessPane::submit(const AccessAction& action) {
    if (std::holds_alternative<action::OpenTeam>(action) || std::holds_alternative<action::Host>(action)) return false;
    // Handled before the notice is cleared, so moving to another resource keeps the last error on
    // show.
    if (const auto* watching = std::get_if<action::Watch>(&action)) {
        watch(watching->resource);
        return true;
    }
    if (notice) {
        notice.reset();
        bump(rev_notice);
    }
    if (std::optional<PaneCommand> command = command_of(action)) enqueue(std::move(*command));
    return true;
}

void AccessPane::enqueue(PaneCommand command) {
    // The same change submitted twice shows one mark; both commands are still sent.
    if (std::optional<BusyMark> mark = BusyMark::from_command(command); mark && add_busy(std::move(*mark)))
        bump(rev_busy);
    queue.push_back(std::move(command));
}

// The result tells whether the list changed, which lets the caller bump the revision only for a
// new mark.
bool AccessPane::add_busy(BusyMark mark) {
    if (std::ranges::find(busy, mark) != busy.end()) return false;
    busy.push_back(std::move(mark));
    return true;
}

void AccessPane::watch(const std::optional<ResourceKey>& resource) {
    if (resource == watched) return;
    watched = resource;
    // The old record goes at once, so one resource's entries are not shown under another while the
    // new record is awaited. Going from no watch to a first one has no record to drop and bumps
    // nothing; ending a watch bumps even without one.
    if (!resource || item) {
        item.reset();
        bump(rev_item);
    }
    enqueue(pane_command::Watch{resource});
}

// Sending comes before collecting updates, so an answer produced within the same call already
// finds its request in in_flight.
bool AccessPane::pump(TeamsBackend& backend, std::uint64_t now_ms) {
    if (!started) {
        started = true;
        // Put at the front so that the first refresh goes out ahead of commands submitted before
        // the first pump.
        queue.push_front(pane_command::Refresh{});
    }
    const std::uint64_t before = rev_all;
    while (!queue.empty()) {
        const PaneCommand command = std::move(queue.front());
        queue.pop_front();
        send(command, backend);
    }
    // Pending work runs before the updates are taken, so what it produces is shown in this call
    // and not the next.
    backend.take_changed(now_ms);
    for (AccessUpdate& update : backend.take_updates()) {
        std::visit(Visit{
                       [&](TeamsUpdate& list) {
                           teams = std::move(list.teams);
                           is_admin = list.can_create;
                           bump(rev_teams);
                       },
                       [&](ItemUpdate& record) {
                           // A late record for an item no longer watched is dropped.
                           if (!watched || *watched != record.item.key) return;
                           item = std::move(record.item);
                           bump(rev_item);
                       },
                       [&](CreatedUpdate& created) {
                           // Only the outcome matters here: the id of the new team is not kept,
                           // and the list itself changes through a TeamsUpdate.
                           finish_job(created.request, created.result ? std::nullopt
                                                                  : std::optional<AccessError>(created.result.error()));
                       },
                       [&](DoneUpdate& done) { finish_job(done.request, done.error); },
                       [&](StatusUpdate& state) {
                           if (state.status == state_flag) return;
                           state_flag = state.status;
                           bump(rev_state);
                       },
                   },
                   update);
    }
    // The backend tells its readiness through its state byte.
    ready = state_flag == AccessStatus::kReady;
    // Compares across this call alone, so what submit changed earlier is not reported here.
    return rev_all != before;
}

// There is no catch-all in this visit, so a new command kind fails to compile until it is given a
// backend call.
void AccessPane::send(const PaneCommand& command, TeamsBackend& backend) {
    const std::optional<RequestId> job = std::visit(
        Visit{
            [&](const pane_command::Refresh&) -> std::optional<RequestId> { return backend.refresh(); },
            [&](const pane_command::CreateTeam& create) -> std::optional<RequestId> { return backend.create_team(create.name); },
            [&](const pane_command::DeleteTeam& remove) -> std::optional<RequestId> { return backend.delete_team(remove.team); },
            [&](const pane_command::AddMember& add) -> std::optional<RequestId> { return backend.add_member(add.team, add.member); },
            [&](const pane_command::RemoveMember& remove) -> std::optional<RequestId> {
                return backend.remove_member(remove.team, remove.member);
            },
            [&](const pane_command::AddManager& add) -> std::optional<RequestId> {
                return backend.add_manager(add.team, add.member);
            },
            [&](const pane_command::RemoveManager& remove) -> std::optional<RequestId> {
                return backend.remove_manager(remove.team, remove.member);
            },
            [&](const pane_command::Watch& watching) -> std::optional<RequestId> {
                backend.watch(watching.resource);
                return std::nullopt;
            },
            [&](const pane_command::GrantLevel& grant) -> std::optional<RequestId> {
                return backend.grant(grant.resource, grant.principal, grant.level);
            },
            [&](const pane_command::RemoveAccess& remove) -> std::optional<RequestId> {
                return backend.remove_access(remove.resource, remove.principal);
            },
            [&](const pane_command::SetVisibility& set) -> std::optional<RequestId> {
                return backend.set_visibility(set.resource, set.general);
            },
        },
        command);
    // A refresh is recorded too, with an empty mark, so its failure still reaches the notice.
    // Watch has no number and leaves no entry.
    if (job) in_flight.push_back({*job, BusyMark::from_command(command)});
}

void AccessPane::finish_job(RequestId job, const std::optional<AccessError>& error) {
    const auto found = std::ranges::find_if(in_flight, [&](const InFlightJob& entry) { return entry.job == job; });
    // An answer with an unknown number is dropped whole, its error included.
    if (found == in_flight.end()) return;
    // The mark is moved out first because erasing the entry invalidates the iterator.
    const std::optional<BusyMark> mark = std::move(found->mark);
    in_flight.erase(found);
    // Two equal requests share one mark: the first answer removes it, and the second finds nothing
    // to erase and bumps nothing.
    if (mark && std::erase(busy, *mark) > 0) bump(rev_busy);
    // Success leaves an earlier notice standing; a later error replaces it.
    if (error) {
        notice = error->message();
        bump(rev_notice);
    }
}

std::optional<Change> AccessPane::member_change(TeamId team, const PrincipalId& member) const {
    return first_change<busy::MemberChange>(busy, team, member);
}

std::optional<Change> AccessPane::manager_change(TeamId team, const PrincipalId& member) const {
    return first_change<busy::ManagerChange>(busy, team, member);
}

bool AccessPane::access_busy(const ResourceKey& resource, const Principal& principal) const {
    // Matches a pending grant as well as a pending removal, since both leave this mark. A
    // visibility change on the resource does not count.
    return std::ranges::find(busy, BusyMark{busy::AccessChange{principal, resource}}) != busy.end();
}

}  // namespace velmar::access
