// The machine's commands: what each checks against the world, which jobs it starts, and the
// replies of those jobs. A change never edits the world itself; it patches, then refetches.
#include <algorithm>

#include "access/access/rows.hpp"
#include "access/velmar_access/machine.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include <fmt/format.h>
#include "net/protocol/rest/grants.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_access {
namespace {

using Kind = access::RoleName::Kind;
constexpr std::string_view kCommandsLog = "velmar_access";
// Being a team's manager is not stored on the team: it means holding these three grant types, on
// resource type ROLE with the team's id, through the user's own role. Add and remove both work
// from this list, so a type added here changes what both of them send.
constexpr std::string_view kManagerGrantTypes[] = {"ROLE_MEMBERSHIP", "DELETE", "RESOURCE_PERMISSION"};

// Team 7 gives three grants, one for each type above, all on ROLE with the decimal string "7" as
// resource id, because grants carry ids as text.
std::vector<access::Grant> manager_grants(TeamId team) {
    std::vector<access::Grant> grants;
    for (std::string_view type : kManagerGrantTypes) grants.push_back(make_grant(type, "ROLE", i64_to_decimal(team)));
    return grants;
}

// A body of nullopt sends the request without one, as role deletion does.
session::RestRequest with_body(session::RestMethod method, std::string path, std::optional<std::string> body) {
    session::RestRequest request;
    request.method = method;
    request.path = std::move(path);
    request.body = std::move(body);
    return request;
}

}  // namespace

// An empty error reports success. The update is only appended to updates_, so a command refused
// while it runs is answered without starting any job.
void AccessMachine::answer(RequestId request, std::optional<AccessError> error) {
    updates_.push_back(access::DoneUpdate{std::move(error), request});
}

void AccessMachine::answer_created(RequestId request, std::expected<TeamId, AccessError> result) {
    updates_.push_back(access::CreatedUpdate{std::move(result), request});
}

// The same request shape serves adding and removing; `add` alone picks the direction. A grant
// without a resource type or id goes out with empty strings in those places.
session::RestRequest AccessMachine::grants_patch_request(RoleId role, const std::vector<access::Grant>& grants,
                                                         bool add) const {
    std::vector<protocol::GrantEntry> entries;
    for (const access::Grant& grant : grants)
        entries.push_back({grant.grant_type, grant.resource_type.value_or(""), grant.resource_id.value_or("")});
    return with_body(session::RestMethod::kPatch, protocol::role_path(role), protocol::role_grants_patch(entries, add));
}

// Turns a difference between held and wanted grants into at most two patches, additions first. The
// removals travel in the job's `then` and are sent by on_command_reply once the additions have
// succeeded, so a failed addition leaves the old grants in place. Callers pass lists already
// reduced to what really has to change.
void AccessMachine::patch_role_grants(RequestId request, RoleId role, std::vector<access::Grant> add,
                                      std::vector<access::Grant> remove) {
    if (!add.empty()) {
        // Built before the submit_job call, because that call moves `add` into the job and the
        // order in which arguments are evaluated is not fixed. The removal branch does the same.
        auto patch = grants_patch_request(role, add, true);
        submit_job(access::job::GrantsPatch{request, role, std::move(remove), false, std::move(add), true}, std::move(patch));
    } else if (!remove.empty()) {
        auto patch = grants_patch_request(role, remove, false);
        submit_job(access::job::GrantsPatch{request, role, {}, false, std::move(remove), false}, std::move(patch));
    } else {
        // Nothing to change: no request goes out, and the await is added with no outstanding
        // fetch.
        add_await(Await{.request = request, .item_changed = true});
    }
}

// Watch and Open take effect at once, whatever has been loaded. Every other command is checked
// against the roles, so it has to wait until the world is complete.
void AccessMachine::apply_command(AccessCommand command) {
    if (const auto* watch = std::get_if<access::command::Watch>(&command)) {
        // Watching the same resource again is a no-op. Clearing the watch stores the empty value
        // but marks no item change, since there is then no item to publish.
        if (watch->resource == watched_) return;
        watched_ = watch->resource;
        if (watched_) item_changed_ = true;
        return;
    }
    if (auto* open = std::get_if<access::command::Open>(&command)) {
        directory_ = std::move(open->directory);
        return;
    }
    if (!complete()) {
        // Kept in arrival order, with no answer yet.
        queue_.push_back(std::move(command));
        return;
    }
    run_command(std::move(command));
}

// Each branch ends in one of three ways: an immediate answer when a check fails, a job whose reply
// on_command_reply handles, or an await when no patch is needed. The branches read ids, names and
// grants out of roles_, which is why apply_command holds commands back until the world is
// complete.
void AccessMachine::run_command(AccessCommand command) {
    using namespace access::command;
    std::visit(
        [&](auto& item) {
            using C = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<C, Refresh>) {
                // The refresh is tied to the role list and to the members of each group and
                // superuser role known now. ensure_fetch returns the job id to wait for, and the
                // set keeps a repeated id once.
                Await await{.request = item.request, .teams_changed = true};
                await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kRoles)));
                for (const auto& [id, role] : roles_)
                    if (role.kind.kind == Kind::kGroup || role.kind.kind == Kind::kSuperuser)
                        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMembers, id)));
                add_await(std::move(await));
            } else if constexpr (std::is_same_v<C, CreateTeam>) {
                // The name is checked against the current teams, and the validated result is used
                // from here on instead of the raw input. A team "ops" is created as the role
                // "group/ops".
                auto name = access::validate_team_name(item.name, team_list());
                if (!name) return answer_created(item.request, std::unexpected(access::to_access_error(name.error())));
                submit_job(access::job::Create{item.request, *name},
                           with_body(session::RestMethod::kPost, protocol::roles_path(),
                                     protocol::display_name_body("group/" + *name)));
            } else if constexpr (std::is_same_v<C, DeleteTeam>) {
                const AccessRole* role = team_role(item.team);
                if (!role) return answer(item.request, AccessError::not_found());
                if (role->kind.kind == Kind::kSuperuser) return answer(item.request, AccessError::permission_denied());
                // The job keeps the role's name as well as its id, so that a lost reply can still
                // be settled against the role list.
                submit_job(access::job::Delete{item.request, role->id, role->name},
                           with_body(session::RestMethod::kDelete, protocol::role_path(role->id), std::nullopt));
            } else if constexpr (std::is_same_v<C, AddMember> || std::is_same_v<C, RemoveMember>) {
                // Superuser is not refused here, unlike in DeleteTeam and the manager commands:
                // its members can be changed, but the role cannot be deleted or given managers.
                const AccessRole* role = team_role(item.team);
                const auto number = user_number(item.user);
                if (!role || !number) return answer(item.request, AccessError::not_found());
                const std::int64_t ids[] = {*number};
                // `number` is known to be set here, so an unset me_ compares unequal and gives
                // false. When it is true, the reply also refetches the signed-in user's own
                // grants, which depend on the roles they belong to.
                submit_job(access::job::MembersPatch{item.request, role->id, me_ == number, {*number},
                                                     std::is_same_v<C, AddMember>},
                           with_body(session::RestMethod::kPatch, protocol::role_path(role->id),
                                     protocol::role_members_patch(ids, std::is_same_v<C, AddMember>)));
            } else if constexpr (std::is_same_v<C, AddManager> || std::is_same_v<C, RemoveManager>) {
                manager_command(item.request, item.team, item.user, std::is_same_v<C, AddManager>);
            } else if constexpr (std::is_same_v<C, access::command::Grant>) {
                grant(item);
            } else if constexpr (std::is_same_v<C, RemoveAccess>) {
                remove_access(item);
            } else if constexpr (std::is_same_v<C, SetVisibility>) {
                set_visibility(item);
            } else {
                apply_command(std::move(item));  // Watch and Open never queue
            }
        },
        command);
}

// Patches the user's personal role, not the team's. Only the difference is sent: a user who holds
// just DELETE on team 7 gets the other two types on add, and loses just DELETE on remove.
void AccessMachine::manager_command(RequestId request, TeamId team, const access::PrincipalId& user, bool add) {
    const AccessRole* role = team_role(team);
    if (!role) return answer(request, AccessError::not_found());
    if (role->kind.kind == Kind::kSuperuser) return answer(request, AccessError::permission_denied());
    const auto personal = user_role(user);
    if (!personal) return answer(request, AccessError::not_found());
    // at() throws for an unknown id, so this relies on user_role returning only ids present in
    // roles_.
    const AccessRole& holder = roles_.at(*personal);
    const std::vector<access::Grant> wanted = manager_grants(team);
    // Grants that are not loaded count as none held: an add then sends all three, and a remove
    // answers not found.
    const std::vector<access::Grant> on_team =
        holder.grants ? role_grants_of(*holder.grants, i64_to_decimal(team)) : std::vector<access::Grant>{};
    const std::vector<access::Grant> held = grants_in(wanted, on_team);
    const auto number = user_number(user);
    // The test of me_ comes first because two empty optionals compare equal, which would take an
    // unknown user for the signed-in one.
    const bool me = me_ && number == me_;
    if (add) {
        std::vector<access::Grant> missing = grants_not_in(wanted, held);
        // Adding someone who already holds all three grants is not an error and sends nothing,
        // whereas removing someone who holds none answers not found.
        if (missing.empty()) return add_await(Await{.request = request, .teams_changed = true});
        auto patch = grants_patch_request(*personal, missing, true);
        submit_job(access::job::ManagerPatch{request, *personal, {}, me, false, std::move(missing), true}, std::move(patch));
        return;
    }
    if (held.empty()) return answer(request, AccessError::not_found());
    // `held` can be fewer than three grants, so a partly set up manager can still be removed.
    submit_job(access::job::ManagerPatch{request, *personal, {}, me, false, held, false},
               grants_patch_request(*personal, held, false));
}

// Sets the level instead of adding to it. If the principal holds A and B on the resource and the
// level means B and C, C is added first and A removed after it. B is in neither patch, so the
// principal is not without access in between.
void AccessMachine::grant(const access::command::Grant& command) {
    const auto role = resolve_principal(command.principal);
    if (!role) return answer(command.request, AccessError::not_found());
    std::vector<access::Grant> wanted;
    const auto types = access::level_grant_types(command.resource.kind, command.level);
    grants_for_resource(types, command.resource, wanted);
    std::vector<access::Grant> current;
    // Only grants that apply to this resource are compared, so the role's grants on other
    // resources stay out of the removal list. If none are loaded, everything wanted is added and
    // nothing removed.
    if (const auto& grants = roles_.at(*role).grants)
        for (const access::Grant& grant : *grants)
            if (grant_applies_to(grant, command.resource)) current.push_back(grant);
    patch_role_grants(command.request, *role, grants_not_in(wanted, current), grants_not_in(current, wanted));
}

// Removes the principal's direct grants if there are any. Otherwise, for a user, it looks for a
// team that gives the access and names it in a derived error, because that access can only be
// taken away through the team.
void AccessMachine::remove_access(const access::command::RemoveAccess& command) {
    if (const auto role = resolve_principal(command.principal)) {
        std::vector<access::Grant> current;
        if (const auto& grants = roles_.at(*role).grants)
            for (const access::Grant& grant : *grants)
                if (grant_applies_to(grant, command.resource)) current.push_back(grant);
        // An empty list falls through, as does a principal without a role, so a user whose access
        // comes only from a team still reaches the search below.
        if (!current.empty()) return patch_role_grants(command.request, *role, {}, std::move(current));
    }
    if (const access::PrincipalId* user = command.principal.user_id()) {
        // Only this side is lowercased; the match below is exact, so it depends on member emails
        // being stored in lower case.
        const std::string email = unicode::to_lower_simple(user->id);
        for (const auto& [id, role] : roles_) {
            if (role.kind.kind != Kind::kGroup && role.kind.kind != Kind::kSuperuser) continue;
            // Roles without loaded members or grants cannot prove anything and are passed over.
            // The id range keeps the cast to TeamId below from changing the value.
            if (!role.members || !role.grants || id < 0 || id > 4294967295) continue;
            const bool member = std::any_of(role.members->begin(), role.members->end(),
                                            [&](const RoleMember& entry) { return entry.email == email; });
            const bool holds = std::any_of(role.grants->begin(), role.grants->end(), [&](const access::Grant& grant) {
                return grant_applies_to(grant, command.resource);
            });
            // roles_ is ordered by id, so the lowest match is reported: if teams 4 and 9 both give
            // the access, the error names 4.
            if (member && holds) return answer(command.request, AccessError::derived(static_cast<TeamId>(id)));
        }
    }
    answer(command.request, AccessError::not_found());
}

// Visibility is expressed as grants on the PUBLIC ACCESS role. Organisation access adds whichever
// of its grants are missing; any other setting removes every grant that role holds on the
// resource.
void AccessMachine::set_visibility(const access::command::SetVisibility& command) {
    const auto found = std::find_if(roles_.begin(), roles_.end(),
                                    [](const auto& item) { return item.second.kind.kind == Kind::kPublicAccess; });
    if (found == roles_.end())
        return answer(command.request, AccessError::rejected("the server has no PUBLIC ACCESS role"));
    const AccessRole& role = found->second;
    std::vector<access::Grant> current;
    if (role.grants)
        for (const access::Grant& grant : *role.grants)
            if (grant_applies_to(grant, command.resource)) current.push_back(grant);
    if (command.general == access::GeneralAccess::kOrganisation) {
        std::vector<access::Grant> wanted;
        const auto types = access::organisation_grant_types(command.resource.kind);
        grants_for_resource(types, command.resource, wanted);
        // The removal list is empty on purpose of the call: grants beyond the organisation set
        // stay as they are.
        return patch_role_grants(command.request, role.id, grants_not_in(wanted, current), {});
    }
    // If the role holds nothing on the resource, both lists are empty and no patch is sent.
    patch_role_grants(command.request, role.id, {}, std::move(current));
}

// Sorts a reply into three outcomes. Success refetches what the change touched and answers through
// an await. A plain failure is answered at once, as the first patch changed nothing. A lost reply
// leaves the result unknown, so an await keeps what was sent and the refetch decides. Each path
// ends in progress_awaits, after any await has been added.
void AccessMachine::on_command_reply(std::uint64_t job, const AccessJob& kind, JobReply reply) {
    using namespace access::job;
    if (const auto* create = std::get_if<Create>(&kind)) {
        // Create is the one kind whose reply carries a role id; the others carry a status.
        // std::get throws if the decoded reply does not match the job kind.
        auto& created = std::get<JobReply::CreatedRole>(reply.value);
        if (!created.value && created.value.error().lost) {
            // The backend may have made the team: the role list says whether it did.
            log::warn(kCommandsLog, "[velmar-access] create team '{}': the reply was lost; asking the role list", create->name);
            Await await{.kind = Await::Kind::kLostCreate, .name = create->name, .request = create->req,
                        .teams_changed = true, .item_changed = true};
            await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kRoles)));
            add_await(std::move(await));
        } else if (!created.value) {
            // Here the backend's refusal is known, so there is nothing to refetch.
            answer_created(create->req, std::unexpected(std::move(created.value.error())));
        } else if (*created.value < 0 || *created.value > 4294967295) {
            // 4294967295 is the largest unsigned 32-bit value; cut to that width, 4294967296 would
            // become 0 and name a different team.
            answer_created(create->req, std::unexpected(AccessError::rejected(
                                            fmt::format("role id {} does not fit a TeamId", *created.value))));
        } else {
            // The id is kept in the await, since the creation is answered only after the role list
            // has been fetched again.
            Await await{.kind = Await::Kind::kTeamCreated, .team = static_cast<TeamId>(*created.value),
                        .request = create->req, .teams_changed = true, .item_changed = true};
            await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kRoles)));
            add_await(std::move(await));
        }
        return progress_awaits(job, {});
    }
    auto& status = std::get<JobReply::StatusOnly>(reply.value);
    // The requires test lets the visitor compile for job kinds that have no req field; those yield
    // 0.
    const RequestId request = std::visit(
        [](const auto& item) -> RequestId {
            if constexpr (requires { item.req; }) return item.req;
            else return 0;
        },
        kind);
    std::vector<std::uint64_t> fetches;
    Await await{.request = request};
    if (const auto* lost_delete = std::get_if<Delete>(&kind); !status.value && status.value.error().lost && lost_delete) {
        log::warn(kCommandsLog, "[velmar-access] delete role {}: the reply was lost; asking the role list", lost_delete->role);
        await.kind = Await::Kind::kLostDelete;
        await.role = lost_delete->role;
        await.name = lost_delete->name;
        await.teams_changed = await.item_changed = true;
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kRoles)));
        add_await(std::move(await));
        return progress_awaits(job, {});
    }
    const auto* lost_members = std::get_if<MembersPatch>(&kind);
    if (!status.value && status.value.error().lost && lost_members) {
        log::warn(kCommandsLog, "[velmar-access] members of role {}: the reply was lost; asking the members",
                  lost_members->role);
        await.kind = Await::Kind::kLostMembers;
        await.role = lost_members->role;
        // The users and the direction are kept because the refetched list only shows who is a
        // member now: an add is confirmed by their presence, a removal by their absence.
        await.users = lost_members->users;
        await.add = lost_members->add;
        await.teams_changed = true;
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMembers, lost_members->role)));
        if (lost_members->me) await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
        add_await(std::move(await));
        return progress_awaits(job, {});
    }
    const auto* lost_grants = std::get_if<GrantsPatch>(&kind);
    const auto* lost_manager = std::get_if<ManagerPatch>(&kind);
    if (!status.value && status.value.error().lost && (lost_grants || lost_manager)) {
        // The backend may have changed the grants: the role's grants listing says whether it did.
        const RoleId role = lost_grants ? lost_grants->role : lost_manager->role;
        log::warn(kCommandsLog, "[velmar-access] grants of role {}: the reply was lost; asking the grants", role);
        await.kind = Await::Kind::kLostGrants;
        await.role = role;
        await.grants = lost_grants ? lost_grants->sent : lost_manager->sent;
        await.add = lost_grants ? lost_grants->add : lost_manager->add;
        // The removal is not sent from here, because it may only follow additions that are known
        // to have landed. It waits in the await until the listing shows them.
        await.then = lost_grants ? lost_grants->then : lost_manager->then;
        await.manager = lost_manager != nullptr;
        await.me = lost_manager && lost_manager->me;
        await.teams_changed = lost_manager != nullptr;
        await.item_changed = lost_grants != nullptr;
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kGrants, role)));
        if (await.me) await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
        add_await(std::move(await));
        return progress_awaits(job, {});
    }
    if (!status.value) {
        // A second patch that failed leaves the first one applied: fetch what the backend now
        // holds and answer the failure after it, so the world does not show the old grants.
        const auto* grants = std::get_if<GrantsPatch>(&kind);
        const auto* manager = std::get_if<ManagerPatch>(&kind);
        const bool second = (grants && grants->second) || (manager && manager->second);
        // A first patch that failed drops its `then` as well, so no removal follows an addition
        // that did not happen.
        if (!second) {
            answer(request, std::move(status.value.error()));
            return progress_awaits(job, {});
        }
        await.error = std::move(status.value.error());
        // `second` is true here, so one of the two pointers is set, and a null `grants` means
        // `manager` is not null.
        const RoleId role = grants ? grants->role : manager->role;
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kGrants, role)));
        if (manager && manager->me) await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
        await.teams_changed = manager != nullptr;
        await.item_changed = grants != nullptr;
        add_await(std::move(await));
        return progress_awaits(job, {});
    }
    if (std::holds_alternative<Delete>(kind)) {
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kRoles)));
        await.teams_changed = await.item_changed = true;
    } else if (const auto* members = std::get_if<MembersPatch>(&kind)) {
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMembers, members->role)));
        // A change to the signed-in user's membership can change their own grants too, so the
        // answer waits for both fetches.
        if (members->me) await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
        await.teams_changed = true;
    } else if (const auto* grants = std::get_if<GrantsPatch>(&kind)) {
        // The additions landed, so the removals go out now under the same request id. The new job
        // has `second` set and an empty `then`, which ends the chain after two patches. The local
        // await is dropped: the grants are fetched and the request answered once, after the second
        // reply.
        if (!grants->then.empty()) {
            submit_job(GrantsPatch{grants->req, grants->role, {}, true, grants->then, false},
                       grants_patch_request(grants->role, grants->then, false));
            return progress_awaits(job, {});
        }
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kGrants, grants->role)));
        await.item_changed = true;
    } else if (const auto* manager = std::get_if<ManagerPatch>(&kind)) {
        if (!manager->then.empty()) {
            submit_job(ManagerPatch{manager->req, manager->role, {}, manager->me, true, manager->then, false},
                       grants_patch_request(manager->role, manager->then, false));
            return progress_awaits(job, {});
        }
        await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kGrants, manager->role)));
        if (manager->me) await.outstanding.insert(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
        await.teams_changed = true;
    }
    // On this path `error` is unset, so the await stands for a command that succeeded.
    add_await(std::move(await));
    progress_awaits(job, {});
}

}  // namespace velmar::velmar_access
