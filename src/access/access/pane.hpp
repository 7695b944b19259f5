#pragma once
// `AccessPane`: the one model the access views read and the one adapter through which they change
// anything. Views queue `AccessAction`s, their hosts hand each to `submit`, the frame pump calls
// `pump` once a pump; views compare the revision counters to decide what to rebuild. Changes in
// flight show as busy marks ("adding…", "saving…") from the submit until the backend answers.
//
//   pane.submit(action::AddMember{team, who});
//   if (pane.pump(backend, now_ms)) mark_access_windows_dirty();
//   if (pane.rev_notice != seen_notice && pane.notice) log("[access] refused -- ...");
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "access/access/backend.hpp"

namespace velmar::access {

namespace action {
struct CreateTeam { std::string name; };
struct DeleteTeam { TeamId team = 0; };
struct AddMember { TeamId team = 0; PrincipalId member; };
struct RemoveMember { TeamId team = 0; PrincipalId member; };
struct AddManager { TeamId team = 0; PrincipalId member; };
struct RemoveManager { TeamId team = 0; PrincipalId member; };
struct Watch { std::optional<ResourceKey> resource; };
struct SetLevel { ResourceKey resource; Principal principal; AccessLevel level = AccessLevel::kViewer; };
struct RemoveAccess { ResourceKey resource; Principal principal; };
struct SetVisibility { ResourceKey resource; GeneralAccess general = GeneralAccess::kPrivate; };
struct Refresh {};
struct OpenTeam { TeamId team = 0; };  // answered by the hosts
struct Host { std::string text; };     // answered by the hosts
}  // namespace action
using AccessAction =
    std::variant<action::CreateTeam, action::DeleteTeam, action::AddMember, action::RemoveMember, action::AddManager,
                 action::RemoveManager, action::Watch, action::SetLevel, action::RemoveAccess, action::SetVisibility,
                 action::Refresh, action::OpenTeam, action::Host>;
// The sharing dialog's names for the same records: it hands back `ShareRequest`s, granting a
// level (`Grant`) and choosing the item's general access (`SetGeneralAccess`).
using ShareRequest = AccessAction;
namespace action {
using Grant = SetLevel;
using SetGeneralAccess = SetVisibility;
}  // namespace action

// One element of the command queue: a backend operation with a copy of the action's data.
namespace pane_command {
struct Refresh {};
struct CreateTeam { std::string name; };
struct DeleteTeam { TeamId team = 0; };
struct AddMember { TeamId team = 0; PrincipalId member; };
struct RemoveMember { TeamId team = 0; PrincipalId member; };
struct AddManager { TeamId team = 0; PrincipalId member; };
struct RemoveManager { TeamId team = 0; PrincipalId member; };
struct Watch { std::optional<ResourceKey> resource; };
struct GrantLevel { Principal principal; ResourceKey resource; AccessLevel level = AccessLevel::kViewer; };
struct RemoveAccess { ResourceKey resource; Principal principal; };
struct SetVisibility { ResourceKey resource; GeneralAccess general = GeneralAccess::kPrivate; };
}  // namespace pane_command
using PaneCommand =
    std::variant<pane_command::Refresh, pane_command::CreateTeam, pane_command::DeleteTeam, pane_command::AddMember,
                 pane_command::RemoveMember, pane_command::AddManager, pane_command::RemoveManager,
                 pane_command::Watch, pane_command::GrantLevel, pane_command::RemoveAccess,
                 pane_command::SetVisibility>;

// A change in flight, as the views show it.
namespace busy {
struct MemberChange { TeamId team = 0; PrincipalId member; bool adding = false; };
struct ManagerChange { TeamId team = 0; PrincipalId member; bool adding = false; };
struct AccessChange { Principal principal; ResourceKey resource; };
struct VisibilityChange { ResourceKey resource; };
struct TeamCreate { std::string name; };
struct TeamDelete { TeamId team = 0; };
}  // namespace busy
struct BusyMark {
    std::variant<busy::MemberChange, busy::ManagerChange, busy::AccessChange, busy::VisibilityChange, busy::TeamCreate,
                 busy::TeamDelete>
        change;
    // The mark a command shows while it is out; Refresh and Watch show none.
    static std::optional<BusyMark> from_command(const PaneCommand& command);
    bool operator==(const BusyMark& other) const;
};

// A command the backend took, by the job id it returned.
struct InFlightJob {
    RequestId job = 0;
    std::optional<BusyMark> mark;
};

enum class Change : std::uint8_t { kAdding = 0, kRemoving = 1 };

class AccessPane {
public:
    // True when the action was taken; OpenTeam and Host are the hosts' and are refused.
    bool submit(const AccessAction& action);
    // Sends what was queued (a Refresh first on the very first pump), lets the backend advance to
    // `now_ms` (wall clock, milliseconds since the Unix epoch), then folds its updates in; true
    // when anything changed.
    bool pump(TeamsBackend& backend, std::uint64_t now_ms);

    std::optional<Change> member_change(TeamId team, const PrincipalId& member) const;
    std::optional<Change> manager_change(TeamId team, const PrincipalId& member) const;
    bool access_busy(const ResourceKey& resource, const Principal& principal) const;
    // Commands submitted since the last pump wait for the next one to be sent.
    bool has_unsent() const { return !queue.empty(); }

    std::vector<Team> teams;
    bool is_admin = false;  // may create teams: "New team…" is offered
    std::vector<BusyMark> busy;
    std::optional<ItemAccess> item;
    std::optional<std::string> notice;
    // The backend's state byte as it last reported it; only its revision is read here.
    AccessStatus state_flag = AccessStatus::kLoading;

    std::uint64_t rev_all = 0;
    std::uint64_t rev_teams = 0;
    std::uint64_t rev_item = 0;
    std::uint64_t rev_busy = 0;
    std::uint64_t rev_state = 0;
    std::uint64_t rev_notice = 0;

    std::deque<PaneCommand> queue;       // commands not yet sent, in order
    std::vector<InFlightJob> in_flight;  // in the order they were sent
    std::optional<ResourceKey> watched;  // whose access record is wanted
    bool started = false;                // the first pump has run
    bool ready = false;                  // the backend reported itself ready, as of the last pump

private:
    void enqueue(PaneCommand command);
    // Appends the mark unless an equal one is present already; true when it was appended.
    bool add_busy(BusyMark mark);
    void watch(const std::optional<ResourceKey>& resource);
    void send(const PaneCommand& command, TeamsBackend& backend);
    void finish_job(RequestId job, const std::optional<AccessError>& error);
    void bump(std::uint64_t& counter) {
        ++counter;
        ++rev_all;
    }
};

}  // namespace velmar::access
