#pragma once
// The commands and answers of an access backend, and `TeamsBackend`: the one interface through
// which the teams window and the access pane reach the live access feed or its offline twin.
// Every numbered operation is answered later by exactly one `CreatedUpdate` (create_team) or
// `DoneUpdate` carrying its `RequestId`; `watch` is never answered.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "access/access/model.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::access {

struct AccessError {
    enum class Code : std::uint8_t {
        kNotFound,          // the team, role or principal does not exist (or has no role)
        kPermissionDenied,  // not allowed here, or forbidden by the backend
        kNameExists,        // a team of that name exists already
        kDerived,           // the access comes through `team` and cannot be removed directly
        kRejected,          // refused with `text`, shown unchanged
        kUnavailable,       // the backend could not be reached
        kUnsupported,       // this backend does not offer the operation
        kNotConfirmed,      // sent, the reply was lost and the outcome could not be read back; `text`
    };
    Code code = Code::kUnavailable;
    TeamId team = 0;   // kDerived
    std::string text;  // kRejected, kNotConfirmed
    bool lost = false;  // the request went out and no answer came back: the server may have done it

    static AccessError not_found() { return {Code::kNotFound}; }
    static AccessError permission_denied() { return {Code::kPermissionDenied}; }
    static AccessError name_exists() { return {Code::kNameExists}; }
    static AccessError derived(TeamId team) { return {Code::kDerived, team, {}}; }
    static AccessError rejected(std::string text) { return {Code::kRejected, 0, std::move(text)}; }
    static AccessError unavailable() { return {Code::kUnavailable}; }
    static AccessError unsupported() { return {Code::kUnsupported}; }
    static AccessError not_confirmed(std::string text) { return {Code::kNotConfirmed, 0, std::move(text)}; }

    // The one user-facing text of the error.
    std::string message() const;

    friend bool operator==(const AccessError&, const AccessError&) = default;
};

// What a backend hands to the panes, one record per change, in the order produced.
struct TeamsUpdate {
    std::vector<Team> teams;
    bool can_create = false;  // the signed-in user may create teams
    friend bool operator==(const TeamsUpdate&, const TeamsUpdate&) = default;
};
struct CreatedUpdate {
    std::expected<TeamId, AccessError> result;
    RequestId request = 0;
    friend bool operator==(const CreatedUpdate&, const CreatedUpdate&) = default;
};
struct DoneUpdate {
    std::optional<AccessError> error;
    RequestId request = 0;
    friend bool operator==(const DoneUpdate&, const DoneUpdate&) = default;
};
struct StatusUpdate {
    AccessStatus status = AccessStatus::kLoading;
    friend bool operator==(const StatusUpdate&, const StatusUpdate&) = default;
};
struct ItemUpdate {
    ItemAccess item;
    friend bool operator==(const ItemUpdate&, const ItemUpdate&) = default;
};
using AccessUpdate = std::variant<TeamsUpdate, CreatedUpdate, DoneUpdate, StatusUpdate, ItemUpdate>;

// One command posted to a backend. Watch and Open carry no request number and get no answer.
namespace command {
struct Refresh { RequestId request = 0; };
struct CreateTeam { std::string name; RequestId request = 0; };
struct DeleteTeam { TeamId team = 0; RequestId request = 0; };
struct AddMember { TeamId team = 0; PrincipalId user; RequestId request = 0; };
struct RemoveMember { TeamId team = 0; PrincipalId user; RequestId request = 0; };
struct AddManager { TeamId team = 0; PrincipalId user; RequestId request = 0; };
struct RemoveManager { TeamId team = 0; PrincipalId user; RequestId request = 0; };
struct Watch { std::optional<ResourceKey> resource; };
struct Grant { Principal principal; ResourceKey resource; AccessLevel level = AccessLevel::kViewer; RequestId request = 0; };
struct RemoveAccess { ResourceKey resource; Principal principal; RequestId request = 0; };
struct SetVisibility { ResourceKey resource; GeneralAccess general = GeneralAccess::kPrivate; RequestId request = 0; };
// The principal directory the hosting slot shares; the live service looks numeric user ids up in it.
struct Open { std::shared_ptr<const principals::Directory> directory; };
}  // namespace command
using AccessCommand =
    std::variant<command::Refresh, command::CreateTeam, command::DeleteTeam, command::AddMember,
                 command::RemoveMember, command::AddManager, command::RemoveManager, command::Watch,
                 command::Grant, command::RemoveAccess, command::SetVisibility, command::Open>;

// The kind of one REST job of the live service and what it carries.
namespace job {
struct Me {};
struct Roles {};
struct Members { RoleId role = 0; };
struct Grants { RoleId role = 0; };
struct MyGrants {};
// `name`: the team's name, looked for in the role list when the reply is lost.
struct Create { RequestId req = 0; std::string name; };
// `role` and `name`: the team, looked for in the role list when the reply is lost.
struct Delete { RequestId req = 0; RoleId role = 0; std::string name; };
// `users` and `add`: the change, looked for in the role's members when the reply is lost.
struct MembersPatch { RequestId req = 0; RoleId role = 0; bool me = false; std::vector<std::int64_t> users; bool add = false; };
// `then`: grants still to remove once this patch succeeds; `second`: this is that removal.
// `sent` and `add`: what this patch itself changes, looked for in the role's grants when the
// reply is lost.
struct GrantsPatch {
    RequestId req = 0; RoleId role = 0; std::vector<access::Grant> then; bool second = false;
    std::vector<access::Grant> sent; bool add = true;
};
struct ManagerPatch {
    RequestId req = 0; RoleId role = 0; std::vector<access::Grant> then; bool me = false; bool second = false;
    std::vector<access::Grant> sent; bool add = true;
};
}  // namespace job
using AccessJob = std::variant<job::Me, job::Roles, job::Members, job::Grants, job::MyGrants, job::Create,
                               job::Delete, job::MembersPatch, job::GrantsPatch, job::ManagerPatch>;

// The operations in slot order.
class TeamsBackend {
public:
    virtual ~TeamsBackend() = default;

    virtual RequestId refresh() = 0;
    virtual RequestId create_team(std::string_view name) = 0;
    virtual RequestId delete_team(TeamId team) = 0;
    virtual RequestId add_member(TeamId team, const PrincipalId& user) = 0;
    virtual RequestId remove_member(TeamId team, const PrincipalId& user) = 0;
    virtual RequestId add_manager(TeamId team, const PrincipalId& user) = 0;
    virtual RequestId remove_manager(TeamId team, const PrincipalId& user) = 0;
    virtual void watch(const std::optional<ResourceKey>& resource) = 0;
    virtual RequestId grant(const ResourceKey& resource, const Principal& principal, AccessLevel level) = 0;
    virtual RequestId remove_access(const ResourceKey& resource, const Principal& principal) = 0;
    // The resource's general access (who beyond its grantees may open it).
    virtual RequestId set_visibility(const ResourceKey& resource, GeneralAccess general) = 0;
    // Lets the backend do its pending work; `now_ms` is the caller's wall clock in milliseconds
    // since the Unix epoch, which neither arm needs today.
    virtual void take_changed(std::uint64_t now_ms) = 0;
    // The updates produced so far, oldest first.
    virtual std::vector<AccessUpdate> take_updates() = 0;
    // Whether work is still pending.
    virtual bool busy() const = 0;
};

}  // namespace velmar::access
