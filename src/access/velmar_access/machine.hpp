#pragma once
// The live access service's state machine: the signed-in user's access world (identity, server
// roles with members and grants, the user's own grants, the watched resource), kept in step with
// the backend through REST jobs. It never talks to the network: the service hands it session
// events, commands and decoded replies, steps it, and takes the requests, frames and updates it
// produced. Runs only under the service's machine lock.
//
//   machine.set_now(now);
//   for (auto& event : events) machine.apply_event(event);
//   for (auto& command : commands) machine.apply_command(std::move(command));
//   machine.on_reply(job, decode_job_reply(kind, reply));
//   machine.step(now);
//   send(machine.take_frames()); submit(machine.take_requests()); publish(machine.take_output());
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "access/access/backend.hpp"
#include "access/access/model.hpp"
#include "access/velmar_access/codecs.hpp"
#include "net/protocol/commands/service_command.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_access {

using access::AccessCommand;
using access::AccessJob;
using access::AccessRole;
using access::AccessUpdate;
using access::RequestId;
using access::RoleId;
using access::TeamId;

enum class FetchKind : std::uint8_t { kRoles = 0, kMembers = 1, kGrants = 2, kMyGrants = 3 };

// Roles and MyGrants ignore the id: the constructor clears it so equal data compares equal.
struct FetchKey {
    FetchKind kind = FetchKind::kRoles;
    RoleId id = 0;
    static FetchKey of(FetchKind kind, RoleId id = 0) {
        return {kind, kind == FetchKind::kMembers || kind == FetchKind::kGrants ? id : 0};
    }
    auto operator<=>(const FetchKey&) const = default;
};

struct Await {
    // The Lost kinds: a command whose reply was lost, settled by what the refetch shows.
    enum class Kind : std::uint8_t {
        kPlain = 0, kTeamCreated = 1, kLostCreate = 2, kLostMembers = 3, kLostDelete = 4, kLostGrants = 5,
    };
    Kind kind = Kind::kPlain;
    TeamId team = 0;
    std::string name;                  // LostCreate, LostDelete: the team's name
    RoleId role = 0;                   // LostMembers, LostDelete
    std::vector<std::int64_t> users;  // LostMembers: the users added or removed
    bool add = false;
    // LostGrants: the grants the lost patch added or removed (`add`), the removal still to send
    // once it shows, and whether it changed a team's managers (with the signed-in user's own role).
    std::vector<access::Grant> grants, then;
    bool manager = false, me = false;
    RequestId request = 0;
    std::set<std::uint64_t> outstanding;
    bool teams_changed = false;
    bool item_changed = false;
    // Set when the command failed after part of its change landed: answered once the refetch is in.
    std::optional<AccessError> error;
};

class AccessMachine {
public:
    AccessMachine() = default;

    void set_now(std::int64_t now) { now_ = now; }
    void apply_event(const session::SessionEvent& event);
    void apply_command(AccessCommand command);
    void on_reply(std::uint64_t job, JobReply reply);
    // Decodes a reply the REST worker left undecoded; an unknown job is logged and dropped.
    void route_rest_reply(std::uint64_t job, const session::RestReply& reply);
    // Returns the number of updates now waiting in the output.
    std::size_t step(std::int64_t now);

    std::vector<std::pair<std::uint64_t, session::RestRequest>> take_requests() { return std::exchange(requests_, {}); }
    std::vector<protocol::OutboundFrame> take_frames() { return std::exchange(frames_, {}); }
    std::vector<AccessUpdate> take_output() { return std::exchange(output_, {}); }

    const AccessJob* job(std::uint64_t id) const;
    bool has_jobs() const { return !jobs_.empty(); }
    bool complete() const;
    std::optional<std::int64_t> me() const { return me_; }
    const std::map<RoleId, AccessRole>& roles() const { return roles_; }

    std::vector<access::Team> team_list() const;
    access::ItemAccess item_access(const access::ResourceKey& key) const;
    std::optional<std::int64_t> user_number(const access::PrincipalId& user) const;
    std::optional<RoleId> resolve_principal(const access::Principal& principal) const;

private:
    // Jobs and fetches.
    std::uint64_t submit_job(AccessJob job, session::RestRequest request);
    std::uint64_t ensure_fetch(FetchKey key);
    bool finish_fetch(FetchKey key);
    std::vector<std::uint64_t> fetch_missing();
    void progress_awaits(std::uint64_t job, const std::vector<std::uint64_t>& started);
    void complete_await(Await await);
    void settle_lost(Await& await);
    void settle_lost_grants(Await& await);
    session::RestRequest fetch_request(FetchKey key) const;
    AccessJob fetch_job(FetchKey key) const;
    // Ends a fetch whose reply is being applied: whether it answered a refetch, whether a newer
    // fetch of the key went out now; a failure is remembered until the key loads.
    struct FetchEnd {
        bool refetched = false;
        bool newer = false;
    };
    FetchEnd end_fetch(FetchKey key, bool failed);

    // Replies.
    void apply_roles(const std::vector<RoleSummary>& list, bool& changed);
    void on_identity(std::uint64_t job, JobReply::Identity reply);
    void on_roles(std::uint64_t job, JobReply::RoleList reply);
    void on_members(std::uint64_t job, RoleId role, JobReply::MemberList reply);
    void on_grants(std::uint64_t job, RoleId role, JobReply::Grants reply);
    void on_my_grants(std::uint64_t job, JobReply::Grants reply);
    void on_command_reply(std::uint64_t job, const AccessJob& kind, JobReply reply);

    // Events.
    void on_ready();
    void on_ended();
    void on_frame(const session::ServerFrame& frame);

    // Commands.
    void run_command(AccessCommand command);
    void answer(RequestId request, std::optional<AccessError> error);
    void answer_created(RequestId request, std::expected<TeamId, AccessError> result);
    void add_await(Await await) { awaits_.push_back(std::move(await)); }
    void patch_role_grants(RequestId request, RoleId role, std::vector<access::Grant> add,
                           std::vector<access::Grant> remove);
    session::RestRequest grants_patch_request(RoleId role, const std::vector<access::Grant>& grants, bool add) const;
    const AccessRole* team_role(TeamId team) const;
    std::optional<RoleId> user_role(const access::PrincipalId& user) const;
    void manager_command(RequestId request, TeamId team, const access::PrincipalId& user, bool add);
    void remove_access(const access::command::RemoveAccess& command);
    void set_visibility(const access::command::SetVisibility& command);
    void grant(const access::command::Grant& command);

    std::optional<access::Team> team_row(const AccessRole& role,
                                         const std::map<std::string, std::vector<access::PrincipalId>>& managers) const;
    bool can_create() const;

    // The world.
    std::optional<std::int64_t> me_;
    std::map<RoleId, AccessRole> roles_;
    std::optional<std::vector<access::Grant>> my_grants_;
    std::optional<access::ResourceKey> watched_;
    std::shared_ptr<const principals::Directory> directory_;
    std::int64_t now_ = 0;
    bool connected_ = false;
    bool roles_applied_ = false;
    bool refetch_pieces_ = false;
    bool ready_published_ = false;
    bool teams_changed_ = false;
    bool item_changed_ = false;
    access::AccessStatus status_ = access::AccessStatus::kLoading;
    bool status_changed_ = true;
    std::set<FetchKey> failed_;  // pieces whose last fetch failed
    std::vector<protocol::OutboundFrame> frames_;

    // Jobs.
    std::uint64_t job_counter_ = 0;
    std::map<std::uint64_t, AccessJob> jobs_;
    std::vector<std::pair<std::uint64_t, session::RestRequest>> requests_;
    std::map<FetchKey, std::uint64_t> in_flight_;
    std::map<FetchKey, std::uint64_t> deferred_;
    std::set<FetchKey> refetched_;
    std::vector<Await> awaits_;
    std::vector<AccessUpdate> held_;

    // The step.
    std::vector<AccessCommand> queue_;
    std::vector<AccessUpdate> updates_;
    std::vector<AccessUpdate> output_;
};

}  // namespace velmar::velmar_access
