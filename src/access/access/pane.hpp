#pragma once
// `AccessPane`: the one model the access views read and the one adapter through which they change
// anything. Views queue `AccessAction`s, their hosts hand each to `submit`, the frame pump calls
// `pump` once a pump; views compare the revision counters to decide what to rebuild. Changes in
// flight show as busy marks ("adding…", "saving…") from the submit until the backend answers.
//
//   pane.submit(action::AddMember{team, who});
//   if (pane.pump(backend)) mark_access_windows_dirty();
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
    bool operator==(const BusyMark& other) const;
};

enum class Change : std::uint8_t { kAdding = 0, kRemoving = 1 };

class AccessPane {
public:
    // True when the action was taken; OpenTeam and Host are the hosts' and are refused.
    bool submit(const AccessAction& action);
    // Sends what was queued (a Refresh first on the very first pump), then folds the backend's
    // updates in; true when anything changed.
    bool pump(TeamsBackend& backend);

    std::optional<Change> member_change(TeamId team, const PrincipalId& member) const;
    std::optional<Change> manager_change(TeamId team, const PrincipalId& member) const;
    bool access_busy(const ResourceKey& resource, const Principal& principal) const;
    // Commands submitted since the last pump wait for the next one to be sent.
    bool has_unsent() const { return !queue_.empty(); }

    std::vector<Team> teams;
    bool is_admin = false;  // may create teams: "New team…" is offered
    std::vector<BusyMark> busy;
    std::optional<ItemAccess> item;
    std::optional<std::string> notice;
    AccessStatus status = AccessStatus::kLoading;
    bool ready = false;

    std::uint64_t rev_all = 0;
    std::uint64_t rev_teams = 0;
    std::uint64_t rev_item = 0;
    std::uint64_t rev_busy = 0;
    std::uint64_t rev_state = 0;
    std::uint64_t rev_notice = 0;

private:
    struct InFlight {
        RequestId request = 0;
        std::optional<BusyMark> mark;
    };
    void enqueue(AccessAction action);
    void watch(const std::optional<ResourceKey>& resource);
    void send(const AccessAction& command, TeamsBackend& backend);
    void finish(RequestId request, const std::optional<AccessError>& error);
    void bump(std::uint64_t& counter) {
        ++counter;
        ++rev_all;
    }

    std::deque<AccessAction> queue_;  // commands not yet sent, in order
    std::vector<InFlight> in_flight_;
    std::optional<ResourceKey> watched_;
    bool started_ = false;
};

}  // namespace velmar::access
