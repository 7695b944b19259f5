#include "access/access/pane.hpp"

#include <algorithm>

namespace velmar::access {
namespace {

template <class... Ts>
struct Visit : Ts... {
    using Ts::operator()...;
};

std::optional<BusyMark> mark_of(const AccessAction& command) {
    return std::visit(
        Visit{
            [](const action::CreateTeam& create) -> std::optional<BusyMark> { return BusyMark{busy::TeamCreate{create.name}}; },
            [](const action::DeleteTeam& remove) -> std::optional<BusyMark> { return BusyMark{busy::TeamDelete{remove.team}}; },
            [](const action::AddMember& add) -> std::optional<BusyMark> {
                return BusyMark{busy::MemberChange{add.team, add.member, true}};
            },
            [](const action::RemoveMember& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::MemberChange{remove.team, remove.member, false}};
            },
            [](const action::AddManager& add) -> std::optional<BusyMark> {
                return BusyMark{busy::ManagerChange{add.team, add.member, true}};
            },
            [](const action::RemoveManager& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::ManagerChange{remove.team, remove.member, false}};
            },
            [](const action::SetLevel& set) -> std::optional<BusyMark> {
                return BusyMark{busy::AccessChange{set.principal, set.resource}};
            },
            [](const action::RemoveAccess& remove) -> std::optional<BusyMark> {
                return BusyMark{busy::AccessChange{remove.principal, remove.resource}};
            },
            [](const action::SetVisibility& set) -> std::optional<BusyMark> {
                return BusyMark{busy::VisibilityChange{set.resource}};
            },
            [](const auto&) -> std::optional<BusyMark> { return std::nullopt; },
        },
        command);
}

template <class Mark>
std::optional<Change> first_change(const std::vector<BusyMark>& marks, TeamId team, const PrincipalId& member) {
    for (const BusyMark& mark : marks)
        if (const auto* change = std::get_if<Mark>(&mark.change); change && change->team == team && change->member == member)
            return change->adding ? Change::kAdding : Change::kRemoving;
    return std::nullopt;
}

}  // namespace

bool BusyMark::operator==(const BusyMark& other) const {
    if (change.index() != other.change.index()) return false;
    return std::visit(
        [&](const auto& mine) {
            using Mark = std::decay_t<decltype(mine)>;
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

bool AccessPane::submit(const AccessAction& action) {
    if (std::holds_alternative<action::OpenTeam>(action) || std::holds_alternative<action::Host>(action)) return false;
    if (const auto* watching = std::get_if<action::Watch>(&action)) {
        watch(watching->resource);
        return true;
    }
    if (notice) {
        notice.reset();
        bump(rev_notice);
    }
    enqueue(action);
    return true;
}

void AccessPane::enqueue(AccessAction command) {
    // Every command keeps its own mark, so two identical ones in flight stay marked until both end.
    if (auto mark = mark_of(command)) {
        busy.push_back(std::move(*mark));
        bump(rev_busy);
    }
    queue_.push_back(std::move(command));
}

void AccessPane::watch(const std::optional<ResourceKey>& resource) {
    if (resource == watched_) return;
    watched_ = resource;
    if (!resource || item) {
        item.reset();
        bump(rev_item);
    }
    queue_.push_back(action::Watch{resource});
}

bool AccessPane::pump(TeamsBackend& backend) {
    if (!started_) {
        started_ = true;
        queue_.push_front(action::Refresh{});
    }
    const std::uint64_t before = rev_all;
    while (!queue_.empty()) {
        const AccessAction command = std::move(queue_.front());
        queue_.pop_front();
        send(command, backend);
    }
    backend.take_changed();
    for (AccessUpdate& update : backend.take_updates()) {
        std::visit(Visit{
                       [&](TeamsUpdate& list) {
                           teams = std::move(list.teams);
                           is_admin = list.can_create;
                           bump(rev_teams);
                       },
                       [&](ItemUpdate& record) {
                           // A late record for an item no longer watched is dropped.
                           if (!watched_ || *watched_ != record.item.key) return;
                           item = std::move(record.item);
                           bump(rev_item);
                       },
                       [&](CreatedUpdate& created) {
                           finish(created.request, created.result ? std::nullopt
                                                                  : std::optional<AccessError>(created.result.error()));
                       },
                       [&](DoneUpdate& done) { finish(done.request, done.error); },
                       [&](StatusUpdate& state) {
                           if (state.status == status) return;
                           status = state.status;
                           bump(rev_state);
                       },
                   },
                   update);
    }
    ready = status == AccessStatus::kReady;
    return rev_all != before;
}

void AccessPane::send(const AccessAction& command, TeamsBackend& backend) {
    const std::optional<RequestId> request = std::visit(
        Visit{
            [&](const action::Refresh&) -> std::optional<RequestId> { return backend.refresh(); },
            [&](const action::CreateTeam& create) -> std::optional<RequestId> { return backend.create_team(create.name); },
            [&](const action::DeleteTeam& remove) -> std::optional<RequestId> { return backend.delete_team(remove.team); },
            [&](const action::AddMember& add) -> std::optional<RequestId> { return backend.add_member(add.team, add.member); },
            [&](const action::RemoveMember& remove) -> std::optional<RequestId> {
                return backend.remove_member(remove.team, remove.member);
            },
            [&](const action::AddManager& add) -> std::optional<RequestId> { return backend.add_manager(add.team, add.member); },
            [&](const action::RemoveManager& remove) -> std::optional<RequestId> {
                return backend.remove_manager(remove.team, remove.member);
            },
            [&](const action::Watch& watching) -> std::optional<RequestId> {
                backend.watch(watching.resource);
                return std::nullopt;
            },
            [&](const action::SetLevel& set) -> std::optional<RequestId> {
                return backend.grant(set.resource, set.principal, set.level);
            },
            [&](const action::RemoveAccess& remove) -> std::optional<RequestId> {
                return backend.remove_access(remove.resource, remove.principal);
            },
            [&](const action::SetVisibility& set) -> std::optional<RequestId> {
                return backend.set_visibility(set.resource, set.general);
            },
            [](const auto&) -> std::optional<RequestId> { return std::nullopt; },
        },
        command);
    if (request) in_flight_.push_back({*request, mark_of(command)});
}

void AccessPane::finish(RequestId request, const std::optional<AccessError>& error) {
    const auto job = std::ranges::find_if(in_flight_, [&](const InFlight& entry) { return entry.request == request; });
    if (job == in_flight_.end()) return;
    const std::optional<BusyMark> mark = std::move(job->mark);
    in_flight_.erase(job);
    if (mark) {
        // Only this job's own mark goes; an identical command still in flight keeps its own.
        if (const auto own = std::ranges::find(busy, *mark); own != busy.end()) {
            busy.erase(own);
            bump(rev_busy);
        }
    }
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
    return std::ranges::find(busy, BusyMark{busy::AccessChange{principal, resource}}) != busy.end();
}

}  // namespace velmar::access
