// The machine's jobs, replies, session events and step; the commands are in machine_commands.cpp.
#include "access/velmar_access/machine.hpp"

#include <algorithm>
#include <charconv>

#include "access/principals/directory.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_access {
namespace {

constexpr std::string_view kMachineLog = "velmar_access";
using Kind = access::RoleName::Kind;

session::RestRequest get(std::string path) {
    session::RestRequest request;
    request.method = session::RestMethod::kGet;
    request.path = std::move(path);
    return request;
}

// The kinds these two predicates reject must get an empty list in apply_roles instead. A role
// whose members or grants stay unset, and that fetch_missing never asks for, would keep complete()
// false for good.
bool needs_members(Kind kind) { return kind == Kind::kUser || kind == Kind::kGroup || kind == Kind::kSuperuser; }
bool needs_grants(Kind kind) { return needs_members(kind) || kind == Kind::kPublicAccess; }

// Unread grants and a missing key both give an empty list, so callers can compare the result
// before and after a reply without testing for either case.
std::vector<access::Grant> grants_on(const std::optional<std::vector<access::Grant>>& grants,
                                     const std::optional<access::ResourceKey>& key) {
    std::vector<access::Grant> kept;
    if (!grants || !key) return kept;
    for (const access::Grant& grant : *grants)
        if (grant_applies_to(grant, *key)) kept.push_back(grant);
    return kept;
}

}  // namespace

// ---- jobs -------------------------------------------------------------------------------------

const AccessJob* AccessMachine::job(std::uint64_t id) const {
    // Null when the id is not pending. on_reply erases the entry, so the pointer must not be kept
    // across a reply.
    const auto found = jobs_.find(id);
    return found == jobs_.end() ? nullptr : &found->second;
}

std::uint64_t AccessMachine::submit_job(AccessJob job, session::RestRequest request) {
    // The id is taken after the increment, which keeps 0 free for step to pass to progress_awaits
    // as a job that matches nothing.
    const std::uint64_t id = ++job_counter_;
    jobs_.emplace(id, std::move(job));
    requests_.emplace_back(id, std::move(request));
    return id;
}

session::RestRequest AccessMachine::fetch_request(FetchKey key) const {
    switch (key.kind) {
        case FetchKind::kRoles: return get(protocol::roles_path());
        case FetchKind::kMembers: return get(protocol::role_member_path(key.id));
        case FetchKind::kGrants: return get(protocol::role_grants_path(key.id));
        case FetchKind::kMyGrants: break;
    }
    // Until the identity is known the path is built with user 0, which stands for the session's
    // own user. me_ is read when the request is built, so a later fetch picks up the real id.
    return get(protocol::user_grants_path(me_.value_or(0)));
}

AccessJob AccessMachine::fetch_job(FetchKey key) const {
    switch (key.kind) {
        case FetchKind::kRoles: return access::job::Roles{};
        case FetchKind::kMembers: return access::job::Members{key.id};
        case FetchKind::kGrants: return access::job::Grants{key.id};
        case FetchKind::kMyGrants: break;
    }
    return access::job::MyGrants{};
}

// Keeps at most one running and one waiting fetch per key. The running one may have been answered
// before the change that prompted this call, so it cannot serve the new caller. Example: job 4 is
// running and three events ask for the same key; the first reserves id 5, and the other two are
// given 5 as well.
std::uint64_t AccessMachine::ensure_fetch(FetchKey key) {
    if (in_flight_.contains(key)) {
        if (const auto deferred = deferred_.find(key); deferred != deferred_.end()) return deferred->second;
        const std::uint64_t id = ++job_counter_;
        // The id is handed out before the job exists in jobs_, so that awaits can already wait on
        // it. finish_fetch creates the job under this same id.
        deferred_.emplace(key, id);
        return id;
    }
    const std::uint64_t id = submit_job(fetch_job(key), fetch_request(key));
    in_flight_[key] = id;
    return id;
}

// Ends the running fetch of the key and starts the waiting one, if there is one. True means a
// newer reply is still to come, and the handlers then leave publishing to it.
bool AccessMachine::finish_fetch(FetchKey key) {
    in_flight_.erase(key);
    const auto deferred = deferred_.find(key);
    if (deferred == deferred_.end()) return false;
    const std::uint64_t id = deferred->second;
    deferred_.erase(deferred);
    // This does not go through submit_job, which would draw a new id. Awaits already hold the
    // reserved one and would never be released by another.
    jobs_.emplace(id, fetch_job(key));
    requests_.emplace_back(id, fetch_request(key));
    in_flight_[key] = id;
    // Marks the coming reply as a second read. The first reply stores its data without publishing,
    // so comparing the second against the stored data could find no difference and the change
    // would never be shown.
    refetched_.insert(key);
    return true;
}

// Starts the fetches for pieces that are unset and returns their ids, so that whoever waited for
// the role list can go on to wait for them. A new user role gives two ids, one for members and one
// for grants.
std::vector<std::uint64_t> AccessMachine::fetch_missing() {
    std::vector<std::uint64_t> started;
    for (const auto& [id, role] : roles_) {
        if (!role.members && needs_members(role.kind.kind))
            started.push_back(ensure_fetch(FetchKey::of(FetchKind::kMembers, id)));
        if (!role.grants && needs_grants(role.kind.kind))
            started.push_back(ensure_fetch(FetchKey::of(FetchKind::kGrants, id)));
    }
    return started;
}

// Replaces a finished job by the jobs it led to, in those awaits that were waiting for it.
// Example: an await on {5} becomes {6, 7} when the role list of job 5 starts fetches 6 and 7, and
// it completes only after both.
void AccessMachine::progress_awaits(std::uint64_t job, const std::vector<std::uint64_t>& started) {
    for (Await& await : awaits_)
        if (await.outstanding.erase(job) > 0) await.outstanding.insert(started.begin(), started.end());
    std::vector<Await> done;
    std::vector<Await> waiting;
    for (Await& await : awaits_) (await.outstanding.empty() ? done : waiting).push_back(std::move(await));
    // The waiting awaits are put back before any is completed, so completion works on a settled
    // awaits_ and no finished await is left in it.
    awaits_ = std::move(waiting);
    for (Await& await : done) complete_await(std::move(await));
}

void AccessMachine::complete_await(Await await) {
    // The flags are merged with |= so that an await without changes does not clear one raised
    // earlier in the same step. They are raised before the lost kinds branch off, so the views are
    // republished whatever the verdict turns out to be.
    teams_changed_ |= await.teams_changed;
    item_changed_ |= await.item_changed;
    if (await.kind == Await::Kind::kLostCreate || await.kind == Await::Kind::kLostMembers ||
        await.kind == Await::Kind::kLostDelete || await.kind == Await::Kind::kLostGrants)
        return settle_lost(await);
    if (await.kind == Await::Kind::kTeamCreated)
        held_.push_back(access::CreatedUpdate{await.team, await.request});
    else
        held_.push_back(access::DoneUpdate{std::move(await.error), await.request});
}

// Decides the outcome of a command whose reply was lost by looking at what the server shows now.
// The fetches the await waited for have ended by this point. There are three verdicts: done,
// rejected, and not confirmed when the state could not be read.
void AccessMachine::settle_lost(Await& await) {
    if (await.kind == Await::Kind::kLostCreate) {
        // A failed role list leaves roles_ with its earlier contents, so a name missing there
        // would prove nothing. failed_ has to be asked first.
        if (failed_.contains(FetchKey::of(FetchKind::kRoles))) {
            log::warn(kMachineLog, "[velmar-access] create team '{}': not confirmed -- the role list could not be read", await.name);
            held_.push_back(access::CreatedUpdate{
                std::unexpected(AccessError::not_confirmed(fmt::format(
                    "Creating team '{}' is not confirmed: no reply from the server, and the team list could not be read",
                    await.name))),
                await.request});
            return;
        }
        const std::vector<access::Team> teams = team_list();
        const auto found = std::ranges::find(teams, await.name, &access::Team::name);
        log::info(kMachineLog, "[velmar-access] create team '{}': the reply was lost; the team list {} -- {}", await.name,
                  found == teams.end() ? "does not show it" : "shows it", found == teams.end() ? "not created" : "created");
        if (found != teams.end()) {
            held_.push_back(access::CreatedUpdate{found->id, await.request});
            return;
        }
        held_.push_back(access::CreatedUpdate{
            std::unexpected(AccessError::rejected(fmt::format(
                "Could not create team '{}': no reply from the server, and the team list does not show it", await.name))),
            await.request});
        return;
    }
    if (await.kind == Await::Kind::kLostDelete) {
        // The prefix is six characters long, so "group/ops" is reported as "ops". A name without
        // it is used whole.
        const std::string team = await.name.starts_with("group/") ? await.name.substr(6) : await.name;
        if (failed_.contains(FetchKey::of(FetchKind::kRoles))) {
            log::warn(kMachineLog, "[velmar-access] delete role {}: not confirmed -- the role list could not be read", await.role);
            held_.push_back(access::DoneUpdate{
                AccessError::not_confirmed(fmt::format(
                    "Deleting team '{}' is not confirmed: no reply from the server, and the team list could not be read",
                    team)),
                await.request});
            return;
        }
        // A delete reads the list the opposite way to a create: a role that is absent from the
        // fresh list means success.
        const bool listed = roles_.contains(await.role);
        log::info(kMachineLog, "[velmar-access] delete role {}: the reply was lost; the role list {} -- {}", await.role,
                  listed ? "still shows it" : "does not show it", listed ? "not deleted" : "deleted");
        if (!listed) held_.push_back(access::DoneUpdate{std::nullopt, await.request});
        else
            held_.push_back(access::DoneUpdate{
                AccessError::rejected(fmt::format(
                    "Could not delete team '{}': no reply from the server, and the team list still shows it", team)),
                await.request});
        return;
    }
    if (await.kind == Await::Kind::kLostGrants) return settle_lost_grants(await);
    const auto role = roles_.find(await.role);
    // The failure test is needed besides the null test, because on_members stores an empty list
    // when its fetch fails. Without it, a removal would look done merely because nobody could be
    // listed. A role that is gone also ends as not confirmed.
    if (failed_.contains(FetchKey::of(FetchKind::kMembers, await.role)) || role == roles_.end() || !role->second.members) {
        log::warn(kMachineLog, "[velmar-access] members of role {}: not confirmed -- the members could not be read",
                  await.role);
        held_.push_back(access::DoneUpdate{
            AccessError::not_confirmed("The change of the team's members is not confirmed: no reply from the server, and "
                                       "the members could not be read"),
            await.request});
        return;
    }
    const std::vector<access::RoleMember>& members = *role->second.members;
    // Each user's presence must equal the wanted direction. Example: removing 7 while the members
    // are 3 and 5 gives member false and add false, which match, so the change shows. Adding 7 to
    // the same list does not. With several users, one mismatch is enough to report the change as
    // not made.
    const bool shows = std::ranges::all_of(await.users, [&](std::int64_t user) {
        const bool member = std::ranges::find(members, user, &access::RoleMember::user_id) != members.end();
        return member == await.add;
    });
    log::info(kMachineLog, "[velmar-access] members of role {}: the reply was lost; the members {} the change -- {}",
              await.role, shows ? "show" : "do not show", shows ? "changed" : "not changed");
    if (shows) held_.push_back(access::DoneUpdate{std::nullopt, await.request});
    else
        held_.push_back(access::DoneUpdate{
            AccessError::rejected("The team's members were not changed: no reply from the server, and the members do "
                                  "not show the change"),
            await.request});
}

// Settles a lost grants patch, which can be the first half of a level change: await.grants is what
// was sent, and await.then is what must still be removed afterwards.
void AccessMachine::settle_lost_grants(Await& await) {
    const std::string_view subject = await.manager ? "The change of the team's managers" : "The access change";
    const auto role = roles_.find(await.role);
    // on_grants also stores an empty list on failure, and an empty list would pass for a completed
    // removal, so failed_ is tested before the grants are compared.
    if (failed_.contains(FetchKey::of(FetchKind::kGrants, await.role)) || role == roles_.end() || !role->second.grants) {
        log::warn(kMachineLog, "[velmar-access] grants of role {}: not confirmed -- the grants could not be read", await.role);
        held_.push_back(access::DoneUpdate{
            AccessError::not_confirmed(
                fmt::format("{} is not confirmed: no reply from the server, and the grants could not be read", subject)),
            await.request});
        return;
    }
    const std::vector<access::Grant>& held = *role->second.grants;
    // An addition shows when none of the sent grants is missing from the held ones, a removal when
    // none of them is left. Part of the set is not enough in either direction.
    const bool shows = await.add ? grants_not_in(await.grants, held).empty() : grants_in(await.grants, held).empty();
    log::info(kMachineLog, "[velmar-access] grants of role {}: the reply was lost; the grants {} the change -- {}",
              await.role, shows ? "show" : "do not show",
              !shows ? "not changed" : await.then.empty() ? "changed" : "removing the rest");
    // When the first half did not land, the removal in await.then is not sent, so the role keeps
    // the grants it had.
    if (!shows) {
        held_.push_back(access::DoneUpdate{
            AccessError::rejected(
                fmt::format("{} was not made: no reply from the server, and the grants do not show it", subject)),
            await.request});
        return;
    }
    if (await.then.empty()) {
        held_.push_back(access::DoneUpdate{std::nullopt, await.request});
        return;
    }
    // The first half of a level change landed: the removal it was waiting for goes out now, and
    // its own reply answers the request.
    auto patch = grants_patch_request(await.role, await.then, false);
    // No update is held on this path. The request id travels on in the new job, so the request is
    // answered once, by the second half.
    if (await.manager)
        submit_job(access::job::ManagerPatch{await.request, await.role, {}, await.me, true, await.then, false}, std::move(patch));
    else
        submit_job(access::job::GrantsPatch{await.request, await.role, {}, true, await.then, false}, std::move(patch));
}

AccessMachine::FetchEnd AccessMachine::end_fetch(FetchKey key, bool failed) {
    // The mark must be read before finish_fetch runs, because that call sets it again for the
    // fetch it starts. In the other order this reply would pass for the second read and the real
    // second one would lose its mark.
    const bool refetched = refetched_.erase(key) > 0;
    const bool newer = finish_fetch(key);
    if (failed)
        failed_.insert(key);
    else
        failed_.erase(key);
    return {refetched, newer};
}

// ---- replies ----------------------------------------------------------------------------------

void AccessMachine::route_rest_reply(std::uint64_t job, const session::RestReply& reply) {
    // The job says which shape to decode the body into, so a reply without a pending job cannot be
    // read at all.
    const auto found = jobs_.find(job);
    if (found == jobs_.end()) {
        log::warn(kMachineLog, "[velmar-access] rest reply for an unknown job #{}; dropped", job);
        return;
    }
    on_reply(job, decode_job_reply(found->second, reply));
}

void AccessMachine::on_reply(std::uint64_t job, JobReply reply) {
    const auto found = jobs_.find(job);
    if (found == jobs_.end()) {
        log::warn(kMachineLog, "[velmar-access] reply for an unknown job #{}; dropped", job);
        return;
    }
    // The job is moved out before its entry is erased, since the handlers below still need it and
    // may add new jobs to jobs_ while they run.
    const AccessJob kind = std::move(found->second);
    jobs_.erase(found);
    const auto wrong_shape = [&] {
        log::warn(kMachineLog, "[velmar-access] reply of the wrong shape for {}; dropped", debug_text(kind));
    };
    using namespace access::job;
    if (std::holds_alternative<Me>(kind)) {
        auto* identity = std::get_if<JobReply::Identity>(&reply.value);
        if (!identity) return wrong_shape();
        return on_identity(job, std::move(*identity));
    }
    if (std::holds_alternative<Roles>(kind)) {
        auto* list = std::get_if<JobReply::RoleList>(&reply.value);
        if (!list) return wrong_shape();
        return on_roles(job, std::move(*list));
    }
    if (const auto* members = std::get_if<Members>(&kind)) {
        auto* list = std::get_if<JobReply::MemberList>(&reply.value);
        if (!list) return wrong_shape();
        return on_members(job, members->role, std::move(*list));
    }
    if (const auto* grants = std::get_if<access::job::Grants>(&kind)) {
        auto* list = std::get_if<JobReply::Grants>(&reply.value);
        if (!list) return wrong_shape();
        return on_grants(job, grants->role, std::move(*list));
    }
    if (std::holds_alternative<MyGrants>(kind)) {
        auto* list = std::get_if<JobReply::Grants>(&reply.value);
        if (!list) return wrong_shape();
        return on_my_grants(job, std::move(*list));
    }
    const bool create = std::holds_alternative<Create>(kind);
    // A create must be answered by the new role's id and the remaining commands by a bare status.
    // The first test catches a mix-up of those two in either direction, the second a list or
    // identity arriving for a command that is not a create.
    if (create != std::holds_alternative<JobReply::CreatedRole>(reply.value) ||
        (!create && !std::holds_alternative<JobReply::StatusOnly>(reply.value)))
        return wrong_shape();
    on_command_reply(job, kind, std::move(reply));
}

// A failed identity fetch does not stop the start-up: roles and own grants are requested either
// way. me_ is set first because the path of the own-grants request is built from it.
void AccessMachine::on_identity(std::uint64_t job, JobReply::Identity reply) {
    if (reply.value)
        me_ = reply.value->id;
    else
        log::warn(kMachineLog, "[velmar-access] the identity fetch failed ({}); grants ride the 0-means-me route",
                  debug_text(reply.value.error()));
    ensure_fetch(FetchKey::of(FetchKind::kRoles));
    ensure_fetch(FetchKey::of(FetchKind::kMyGrants));
    progress_awaits(job, {});
}

// Brings roles_ in line with the list while keeping the members and grants already read for roles
// that remain. `changed` covers ids and names only; changes in the pieces are noticed by their own
// handlers.
void AccessMachine::apply_roles(const std::vector<RoleSummary>& list, bool& changed) {
    std::vector<std::pair<RoleId, std::string>> before;
    for (const auto& [id, role] : roles_) before.emplace_back(id, role.name);
    std::set<RoleId> listed;
    for (const RoleSummary& entry : list) listed.insert(entry.id);
    // A role that left the list goes together with its members and grants, so it no longer counts
    // in complete() or in the views.
    std::erase_if(roles_, [&](const auto& item) { return !listed.contains(item.first); });
    for (const RoleSummary& entry : list) {
        auto [it, fresh] = roles_.try_emplace(entry.id);
        AccessRole& role = it->second;
        // The kind is derived from the name, so a renamed role has to be classified again.
        if (fresh || role.name != entry.name) {
            role.id = entry.id;
            role.name = entry.name;
            role.kind = classify_role_name(entry.name);
        }
        // On the first list after a connection the old pieces are dropped, since changes made
        // while offline brought no event. Being unset, they are picked up by fetch_missing.
        if (refetch_pieces_) role.members.reset(), role.grants.reset();
        const Kind kind = role.kind.kind;
        // These kinds are not fetched, so they get an empty list that counts as read. This must
        // follow the reset above, which would otherwise unset it again.
        if (kind == Kind::kPublicAccess || kind == Kind::kSystemUser || kind == Kind::kOther) role.members.emplace();
        if (kind == Kind::kSystemUser || kind == Kind::kOther) role.grants.emplace();
    }
    roles_applied_ = true;
    refetch_pieces_ = false;
    std::vector<std::pair<RoleId, std::string>> after;
    for (const auto& [id, role] : roles_) after.emplace_back(id, role.name);
    changed = before != after;
}

void AccessMachine::on_roles(std::uint64_t job, JobReply::RoleList reply) {
    const auto [refetched, newer] = end_fetch(FetchKey::of(FetchKind::kRoles), !reply.value);
    if (!reply.value) {
        log::warn(kMachineLog, "[velmar-access] the role list failed ({}); the world publishes without it",
                  debug_text(reply.value.error()));
        // Counts as applied even on failure, or complete() would stay false and queued commands
        // and held answers would wait for a list that is not coming.
        roles_applied_ = true;
        refetch_pieces_ = false;
        progress_awaits(job, {});
        return;
    }
    bool changed = false;
    apply_roles(*reply.value, changed);
    // With a newer fetch already running nothing is published yet; its reply carries the refetched
    // mark and publishes even when the list is the same.
    if (!newer && (changed || refetched)) teams_changed_ = item_changed_ = true;
    // The fetches are started before the awaits advance, so an await on the role list goes on
    // waiting until the new roles' members and grants are in.
    progress_awaits(job, fetch_missing());
}

void AccessMachine::on_members(std::uint64_t job, RoleId role_id, JobReply::MemberList reply) {
    const auto [refetched, newer] = end_fetch(FetchKey::of(FetchKind::kMembers, role_id), !reply.value);
    std::vector<RoleMember> members;
    if (reply.value)
        members = std::move(*reply.value);
    else
        log::warn(kMachineLog, "[velmar-access] members of role {} failed ({}); shown empty", role_id,
                  debug_text(reply.value.error()));
    // Dereferences me_, so each use below tests me_ first.
    const auto holds_me = [&](const std::vector<RoleMember>& list) {
        return std::any_of(list.begin(), list.end(), [&](const RoleMember& member) { return member.user_id == *me_; });
    };
    const auto found = roles_.find(role_id);
    // Must be worked out before the stored list is replaced, since it compares the session user's
    // membership before and after.
    const bool me_before = me_ && found != roles_.end() && found->second.members && holds_me(*found->second.members);
    bool me_after = me_before;
    if (found != roles_.end()) {
        const bool equal = found->second.members == members;
        me_after = me_ && holds_me(members);
        found->second.members = std::move(members);
        if (!newer && (!equal || refetched)) teams_changed_ = true;
    }
    std::vector<std::uint64_t> started;
    // Joining or leaving a role changes what the session user may do, so the own grants are read
    // again. Before the first publication this is skipped: each role's list is then new, and the
    // start-up already fetches the own grants.
    if (me_ && me_after != me_before && ready_published_)
        started.push_back(ensure_fetch(FetchKey::of(FetchKind::kMyGrants)));
    progress_awaits(job, started);
}

void AccessMachine::on_grants(std::uint64_t job, RoleId role_id, JobReply::Grants reply) {
    const auto [refetched, newer] = end_fetch(FetchKey::of(FetchKind::kGrants, role_id), !reply.value);
    std::vector<access::Grant> grants;
    if (reply.value)
        grants = std::move(*reply.value);
    else
        log::warn(kMachineLog, "[velmar-access] grants of role {} failed ({}); shown empty", role_id,
                  debug_text(reply.value.error()));
    const auto found = roles_.find(role_id);
    // Only the grants on the watched resource matter for the item view, so a change to another
    // resource in the same role does not republish it. This is taken before the stored list is
    // overwritten.
    const std::vector<access::Grant> before = found != roles_.end() ? grants_on(found->second.grants, watched_)
                                                                    : std::vector<access::Grant>{};
    const std::vector<access::Grant> after = grants_on(grants, watched_);
    if (found != roles_.end()) found->second.grants = std::move(grants);
    if (!newer) {
        if (watched_ ? (before != after || refetched) : refetched) item_changed_ = true;
    }
    progress_awaits(job, {});
}

void AccessMachine::on_my_grants(std::uint64_t job, JobReply::Grants reply) {
    const auto [refetched, newer] = end_fetch(FetchKey::of(FetchKind::kMyGrants), !reply.value);
    std::vector<access::Grant> grants;
    if (reply.value)
        grants = std::move(*reply.value);
    else
        log::warn(kMachineLog, "[velmar-access] my grants failed ({}); nothing is manageable this session",
                  debug_text(reply.value.error()));
    // my_grants_ starts unset after a connection, and unset differs from an empty list. A first
    // reply without grants therefore counts as a change, and so does a failed first fetch.
    const bool changed = my_grants_ != grants;
    my_grants_ = std::move(grants);
    if (!newer && (changed || refetched)) teams_changed_ = item_changed_ = true;
    progress_awaits(job, {});
}

// ---- session events ---------------------------------------------------------------------------

void AccessMachine::apply_event(const session::SessionEvent& event) {
    // What is neither an authentication nor a frame is treated as the end of the session.
    if (std::holds_alternative<session::SessionAuthenticated>(event.value)) return on_ready();
    if (const auto* frame = std::get_if<session::SessionFrame>(&event.value)) return on_frame(frame->frame);
    on_ended();
}

void AccessMachine::on_ready() {
    connected_ = true;
    frames_.push_back(protocol::subscribe_channel("admin", now_).frame());
    // These resets make complete() false until the roles and own grants have been read again on
    // this connection. Meanwhile commands and answers wait. roles_ itself is kept, and the next
    // role list is compared with it.
    roles_applied_ = false;
    ready_published_ = false;
    refetch_pieces_ = true;
    my_grants_.reset();
    // An identity job still pending from an earlier connection serves this one too, since its
    // reply starts the role and own-grants fetches whichever connection asked.
    const bool identity_running = std::any_of(jobs_.begin(), jobs_.end(), [](const auto& item) {
        return std::holds_alternative<access::job::Me>(item.second);
    });
    if (!identity_running) submit_job(access::job::Me{}, get(protocol::user_path(0)));
}

void AccessMachine::on_ended() {
    connected_ = false;
    // A repeated end raises no second status update. The status returns to ready only in step,
    // once everything has been read after a new authentication.
    if (status_ == access::AccessStatus::kOffline) return;
    status_ = access::AccessStatus::kOffline;
    status_changed_ = true;
}

// Turns change events into fetches. An event only says which roles are affected, not what changed,
// so nothing in roles_ is edited here. That also keeps the pointers in `affected` valid while the
// fetches are being started.
void AccessMachine::on_frame(const session::ServerFrame& frame) {
    if (!std::holds_alternative<session::OtherMessage>(frame.message) || frame.type_id == "ServerHeartbeat") return;
    auto outcome = pipeline::decode_notification(frame.type_id, frame.text);
    const auto* decoded = std::get_if<pipeline::Decoded>(&outcome);
    if (decoded == nullptr) return;
    const auto* auth = std::get_if<protocol::AuthPayload>(&decoded->notification.payload);
    if (auth == nullptr) return;
    std::vector<const AccessRole*> affected;
    for (const std::string& text : auth->affected_ids) {
        RoleId id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text has to be a number: "12" passes, while "12a" stops early and is skipped,
        // as is an empty text.
        if (error != std::errc() || end != text.data() + text.size()) continue;
        if (const auto found = roles_.find(id); found != roles_.end()) affected.push_back(&found->second);
    }
    const std::string& type = auth->auth_event_type;
    if (type == "ROLE_ADDED") {
        // Only the list is needed here. When it arrives, on_roles fetches the new role's members
        // and grants.
        ensure_fetch(FetchKey::of(FetchKind::kRoles));
    } else if (type == "ROLE_DELETED") {
        ensure_fetch(FetchKey::of(FetchKind::kRoles));
        ensure_fetch(FetchKey::of(FetchKind::kMyGrants));
    } else if (type == "ROLE_GRANT_CHANGE") {
        bool mine = false;
        for (const AccessRole* role : affected) {
            const Kind kind = role->kind.kind;
            if (kind == Kind::kPublicAccess) {
                ensure_fetch(FetchKey::of(FetchKind::kGrants, role->id));
                // This role has an empty member list from apply_roles, so the membership test
                // below could never match it. Its grants are taken to concern the session user in
                // any case.
                mine = true;
                continue;
            }
            if (me_ && role->members &&
                std::any_of(role->members->begin(), role->members->end(),
                            [&](const RoleMember& member) { return member.user_id == *me_; }))
                mine = true;
            if (kind != Kind::kSystemUser && kind != Kind::kOther)
                ensure_fetch(FetchKey::of(FetchKind::kGrants, role->id));
        }
        // Asked once after the loop. A call per matching role would put a second fetch behind the
        // first for a single event.
        if (mine) ensure_fetch(FetchKey::of(FetchKind::kMyGrants));
    } else if (type == "ROLE_MEMBERSHIP_CHANGE") {
        // The own grants are not fetched here; on_members does that if the session user turns out
        // to have joined or left.
        for (const AccessRole* role : affected)
            if (needs_members(role->kind.kind)) ensure_fetch(FetchKey::of(FetchKind::kMembers, role->id));
    } else if (type != "USER_CHANGE" && type != "USER_ONLINE" && type != "USER_OFFLINE") {
        log::info(kMachineLog, "[velmar-access] unknown Auth event type {}; ignored", type);
    }
}

// ---- the step and published views -------------------------------------------------------------

bool AccessMachine::complete() const {
    // True when the role list was handled, the own grants were read and no role has an unset
    // piece. Failed fetches leave empty lists rather than unset ones, so a failure does not block
    // this. An empty roles_ passes.
    if (!roles_applied_ || !my_grants_) return false;
    return std::all_of(roles_.begin(), roles_.end(),
                       [](const auto& item) { return item.second.members && item.second.grants; });
}

// Publishes views and answers only from a complete state; until then just the status goes out and
// the rest stays queued. Within a step the order is fixed: commands run, then status, teams, item,
// and the held answers last.
std::size_t AccessMachine::step(std::int64_t now) {
    now_ = now;
    progress_awaits(0, {});  // job 0 is never handed out: this only completes empty awaits
    if (complete()) {
        if (!ready_published_) {
            ready_published_ = true;
            teams_changed_ = true;
            if (watched_) item_changed_ = true;
            if (status_ != access::AccessStatus::kReady) {
                status_ = access::AccessStatus::kReady;
                status_changed_ = true;
            }
        }
        // Every complete step runs what waited, not only the first after a reconnection: a
        // command queued while a new role's pieces loaded must not hang until the next one.
        for (AccessCommand& command : std::exchange(queue_, {})) run_command(std::move(command));
        if (std::exchange(status_changed_, false)) updates_.push_back(access::StatusUpdate{status_});
        if (std::exchange(teams_changed_, false))
            updates_.push_back(access::TeamsUpdate{team_list(), can_create()});
        // The flag is cleared before watched_ is tested, so a change seen while nothing is watched
        // is forgotten rather than published for a resource watched later.
        if (std::exchange(item_changed_, false) && watched_)
            updates_.push_back(access::ItemUpdate{item_access(*watched_)});
        for (AccessUpdate& update : std::exchange(held_, {})) updates_.push_back(std::move(update));
    } else if (std::exchange(status_changed_, false)) {
        updates_.push_back(access::StatusUpdate{status_});
    }
    // Counts everything now in output_, not just what this step added.
    for (AccessUpdate& update : std::exchange(updates_, {})) output_.push_back(std::move(update));
    return output_.size();
}

bool AccessMachine::can_create() const {
    if (!my_grants_) return false;
    // Creating needs a CREATE grant that names no single resource. One for type "ROLE" or for no
    // type qualifies; one for "ROLE" with id "42" does not.
    return std::any_of(my_grants_->begin(), my_grants_->end(), [](const access::Grant& grant) {
        return grant.grant_type == "CREATE" && !grant.resource_id &&
               (!grant.resource_type || *grant.resource_type == "ROLE");
    });
}

// Builds the row for a group or superuser role and gives nothing for other kinds. `managers` is
// keyed by the role id in decimal, because that is how grants name the role.
std::optional<access::Team> AccessMachine::team_row(
    const AccessRole& role, const std::map<std::string, std::vector<access::PrincipalId>>& managers) const {
    const Kind kind = role.kind.kind;
    if (kind != Kind::kGroup && kind != Kind::kSuperuser) return std::nullopt;
    // Role ids are 64-bit and team ids are narrower. Without this test the cast would wrap, and
    // 4294967296 would become team 0.
    if (role.id < 0 || role.id > 4294967295) {
        log::warn(kMachineLog, "[velmar-access] role {} has an id no TeamId can hold; skipped", role.id);
        return std::nullopt;
    }
    access::Team team;
    team.admin = kind == Kind::kSuperuser;
    team.name = team.admin ? "Admins" : role.kind.rest;
    team.id = static_cast<TeamId>(role.id);
    const std::string id_text = i64_to_decimal(role.id);
    const auto sorted = [](std::vector<access::PrincipalId> people) {
        // unique drops only neighbouring duplicates, so the list has to be sorted first.
        std::stable_sort(people.begin(), people.end());
        people.erase(std::unique(people.begin(), people.end()), people.end());
        return people;
    };
    if (role.members) {
        std::vector<access::PrincipalId> members;
        for (const RoleMember& member : *role.members) members.push_back(access::PrincipalId::user(member.email));
        team.members = sorted(std::move(members));
    }
    if (!team.admin)
        if (const auto found = managers.find(id_text); found != managers.end()) team.managers = sorted(found->second);
    team.can_manage = access::grants_hold(my_grants_, "ROLE_MEMBERSHIP", "ROLE", id_text);
    // The superuser team is never offered for deletion, whatever the own grants say.
    team.can_delete = !team.admin && access::grants_hold(my_grants_, "DELETE", "ROLE", id_text);
    return team;
}

std::vector<access::Team> AccessMachine::team_list() const {
    // Managers are not stored on the team. They are the user roles holding ROLE_MEMBERSHIP on it,
    // so the grants are turned round once here: a grant on "ROLE" "42" held by a user's role puts
    // that user under "42". A grant without an id names no single team and is left out.
    std::map<std::string, std::vector<access::PrincipalId>> managers;
    for (const auto& [id, role] : roles_) {
        if (role.kind.kind != Kind::kUser || !role.grants) continue;
        for (const access::Grant& grant : *role.grants)
            if (grant.grant_type == "ROLE_MEMBERSHIP" && grant.resource_type == "ROLE" && grant.resource_id)
                managers[*grant.resource_id].push_back(access::PrincipalId::user(role.kind.rest));
    }
    std::vector<access::Team> teams;
    for (const auto& [id, role] : roles_)
        if (auto team = team_row(role, managers)) teams.push_back(std::move(*team));
    access::sort_teams(teams);
    return teams;
}

access::ItemAccess AccessMachine::item_access(const access::ResourceKey& key) const {
    access::ItemAccess item;
    item.key = key;
    for (const auto& [id, role] : roles_) {
        std::optional<access::Principal> principal;
        const Kind kind = role.kind.kind;
        // The same id range as in team_row, so an entry does not refer to a team that the team
        // list leaves out.
        if ((kind == Kind::kGroup || kind == Kind::kSuperuser) && id >= 0 && id <= 4294967295)
            principal = access::Principal::team(static_cast<TeamId>(id));
        else if (kind == Kind::kUser)
            principal = access::Principal::user(access::PrincipalId::user(role.kind.rest));
        if (!principal || !role.grants) continue;
        std::vector<std::string> types;
        for (const access::Grant& grant : *role.grants)
            if (grant_applies_to(grant, key)) types.push_back(grant.grant_type);
        if (types.empty()) continue;
        // A role with applicable grants is listed even if they fit no level, and then shows
        // kNoLevel rather than disappearing.
        item.entries.push_back(access::AccessEntry{std::move(*principal), access::AccessSource::direct(),
                                                   level_for_grant_types(key.kind, types)});
    }
    for (const auto& [id, role] : roles_) {
        if (role.kind.kind != Kind::kPublicAccess) continue;
        const auto held = grants_on(role.grants, key);
        const auto wanted = access::organisation_grant_types(key.kind);
        // The public role must hold all the wanted types. With two wanted and one held, the item
        // does not count as open to the organisation.
        item.organisation = std::all_of(wanted.begin(), wanted.end(), [&](std::string_view type) {
            return std::any_of(held.begin(), held.end(), [&](const access::Grant& grant) { return grant.grant_type == type; });
        });
        break;
    }
    item.can_manage = access::grants_hold(my_grants_, "RESOURCE_PERMISSION", resource_type_word(key.kind), key.id);
    return item;
}

// A user's number is not the id of the user's role. It is read from the single member of that
// role, and if that is not available, from the directory.
std::optional<std::int64_t> AccessMachine::user_number(const access::PrincipalId& user) const {
    if (user.kind != principals::PrincipalKind::kUser) return std::nullopt;
    const std::string lower = unicode::to_lower_simple(user.id);
    for (const auto& [id, role] : roles_)
        if (role.kind.kind == Kind::kUser && role.kind.rest == lower) {
            // With several members or none there is no telling which number belongs to the user,
            // so the search ends and the directory is asked.
            if (role.members && role.members->size() == 1) return role.members->front().user_id;
            break;
        }
    if (directory_)
        if (const principals::User* entry = directory_->user(lower); entry && entry->id) return *entry->id;
    return std::nullopt;
}

std::optional<RoleId> AccessMachine::resolve_principal(const access::Principal& principal) const {
    if (const auto team = principal.team_id()) {
        const AccessRole* role = team_role(*team);
        return role ? std::optional<RoleId>(role->id) : std::nullopt;
    }
    // A principal without a team id must hold a user id, since this is dereferenced without a
    // test.
    return user_role(*principal.user_id());
}

const AccessRole* AccessMachine::team_role(TeamId team) const {
    const auto found = roles_.find(static_cast<RoleId>(team));
    if (found == roles_.end()) return nullptr;
    // Users' roles share the id space with teams, so the kind is checked too. An id that belongs
    // to a user's role is not accepted as a team.
    const Kind kind = found->second.kind.kind;
    return kind == Kind::kGroup || kind == Kind::kSuperuser ? &found->second : nullptr;
}

std::optional<RoleId> AccessMachine::user_role(const access::PrincipalId& user) const {
    if (user.kind != principals::PrincipalKind::kUser) return std::nullopt;
    // Only the asked address is lowered, so the match relies on role.kind.rest being held in lower
    // case.
    const std::string lower = unicode::to_lower_simple(user.id);
    for (const auto& [id, role] : roles_)
        if (role.kind.kind == Kind::kUser && role.kind.rest == lower) return id;
    return std::nullopt;
}

}  // namespace velmar::velmar_access
