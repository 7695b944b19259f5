/*
 * Runs a small access-control world in memory and answers requests through a delayed queue. A
 * command takes a request number, checks the signed-in user's rights, changes the stored teams or
 * items, and then queues a fresh snapshot followed by its own result. Seeding calls and `set_me`
 * only raise dirty flags, which `pump` turns into snapshots. `pump` also moves due answers to the
 * outbox, and `take_updates` empties it. Snapshots are built when they are queued, not when they
 * are released, so state has to be changed before it is published.
 */
#include "access/velmar_access/access_mock.hpp"

#include <algorithm>
#include <array>

#include "access/access/rows.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_access {
namespace {

using access::AccessError;

// The views point at string literals in the table below, so they stay valid for the whole run.
struct DemoUser {
    std::string_view handle;
    std::string_view name;
    principals::UserId id;
};

// Handles sort in demo order, so sorted team members list in that order too.
constexpr std::array<DemoUser, 7> kDemoUsers = {{
    {"avery.chen@velmar.example", "Avery Chen", 7},
    {"bruno.silva@velmar.example", "Bruno Silva", 12},
    {"chiara.rossi@velmar.example", "Chiara Rossi", 13},
    {"dev.patel@velmar.example", "Dev Patel", 14},
    {"elena.novak@velmar.example", "Elena Novak", 15},
    {"farid.haddad@velmar.example", "Farid Haddad", 16},
    {"grace.okafor@velmar.example", "Grace Okafor", 17},
}};

// Numbers start at 1 and must not exceed 7, because the index is not checked: `demo(1)` reads
// element 0.
PrincipalId demo(std::size_t number) { return PrincipalId::user(std::string(kDemoUsers[number - 1].handle)); }

// Sorting has to come first, since std::unique drops only neighbouring equals: {b, a, b} becomes
// {a, b, b} and then {a, b}.
void sort_unique(std::vector<PrincipalId>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool contains(const std::vector<PrincipalId>& ids, const PrincipalId& who) {
    return std::find(ids.begin(), ids.end(), who) != ids.end();
}

}  // namespace

ResourceKey asset_key(std::string_view tag, std::string_view id) {
    return ResourceKey::asset(tag, id);
}

AccessMock::AccessMock() {
    add_team("Admins", true, {demo(1)}, {});
    const TeamId research = add_team("research", false, {demo(1), demo(2), demo(3), demo(4)}, {demo(1)});
    // Ids are handed out from 1 in call order, so Admins is 1, research 2 and quant 3. The members
    // given here as 5, 6, 3 are stored sorted as 3, 5, 6.
    const TeamId quant = add_team("quant", false, {demo(5), demo(6), demo(3)}, {demo(5)});
    // Demo user 5 may create teams without being an administrator.
    add_creator(demo(5));

    const ResourceKey channel{access::ResourceKind::channel(), "42"};
    set_grant(channel, Principal::user(demo(1)), AccessLevel::kOwner);
    set_grant(channel, Principal::team(research), AccessLevel::kEditor);
    // This user is also in the research team, so the channel lists them directly as viewer while
    // the team entry says editor. Grants are kept per principal and are not merged per person.
    set_grant(channel, Principal::user(demo(4)), AccessLevel::kViewer);
    set_general_access(channel, true);

    const ResourceKey dashboard = asset_key("DASHBOARD", "1001");
    set_grant(dashboard, Principal::user(demo(1)), AccessLevel::kOwner);
    set_grant(dashboard, Principal::team(quant), AccessLevel::kViewer);
    set_general_access(dashboard, false);

    const ResourceKey skill = asset_key("SKILL", "77");
    set_grant(skill, Principal::user(demo(1)), AccessLevel::kOwner);
    set_grant(skill, Principal::team(quant), AccessLevel::kEditor);
    // A grant with no level is still a stored entry and shows up in the item's list.
    set_grant(skill, Principal::user(demo(7)), AccessLevel::kNoLevel);
    set_general_access(skill, true);

    // Signing in as a member of the Admins team gives administrator rights from the start.
    set_me(demo(1));
}

std::vector<principals::User> AccessMock::seed_directory() {
    std::vector<principals::User> users;
    users.reserve(kDemoUsers.size());
    for (const DemoUser& demo_user : kDemoUsers) {
        principals::User user = principals::make_directory_user(demo_user.handle, demo_user.name);
        // `make_directory_user` leaves the number empty, so it is filled in here for lookups by
        // id.
        user.id = demo_user.id;
        users.push_back(std::move(user));
    }
    return users;
}

// ---- seeding -------------------------------------------------------------------------------

TeamId AccessMock::add_team(std::string_view name, bool admin, std::vector<PrincipalId> members,
                            std::vector<PrincipalId> managers) {
    TeamId id = 0;
    // Names are compared without regard to ASCII case, so adding "Research" replaces "research"
    // and existing grants, which refer to the id, still resolve. The replacement moves to the end
    // of `teams_`.
    const auto same_name = std::find_if(teams_.begin(), teams_.end(),
                                        [name](const StoredTeam& team) { return unicode::equals_ascii_ignoring_case(team.name, name); });
    if (same_name != teams_.end()) {
        // The id must be read before the erase, which invalidates the iterator.
        id = same_name->id;  // a replaced team keeps its id
        teams_.erase(same_name);
    } else {
        id = next_team_id_++;
    }
    sort_unique(members);
    // Managers keep the order they were given in; `team_views` sorts its own copy.
    teams_.push_back(StoredTeam{std::string(name), std::move(members), std::move(managers), id, admin});
    teams_dirty_ = true;
    return id;
}

void AccessMock::add_creator(const PrincipalId& who) {
    if (!contains(team_creators_, who)) team_creators_.push_back(who);
    // The team update also carries whether the signed-in user may create teams, so a new creator
    // makes it stale.
    teams_dirty_ = true;
}

void AccessMock::set_grant(const ResourceKey& resource, const Principal& principal, AccessLevel level) {
    Item& item = items_[resource];
    // Erasing before appending keeps one grant per principal, but a principal that is set again
    // moves to the end of the list. `grant` instead changes the level in place.
    std::erase_if(item.grants, [&principal](const ItemGrant& grant) { return grant.principal == principal; });
    item.grants.push_back({principal, level});
    item_dirty_ = true;
}

void AccessMock::set_general_access(const ResourceKey& resource, bool organisation) {
    Item& item = items_[resource];
    // The unset state must be ruled out first: its value 2 has a clear low bit and would pass for
    // false. Setting false on a new item therefore stores 0 and marks the item, while a second
    // false returns here.
    if (item.general != kGeneralUnset && static_cast<bool>(item.general & 1u) == organisation) return;
    item.general = organisation ? 1 : 0;
    item_dirty_ = true;
}

// Rights in both the team list and the item view depend on who is signed in, so both are rebuilt.
void AccessMock::set_me(std::optional<PrincipalId> me) {
    if (me == me_) return;
    me_ = std::move(me);
    teams_dirty_ = true;
    item_dirty_ = true;
}

// ---- permissions and views -----------------------------------------------------------------

const AccessMock::StoredTeam* AccessMock::find_team(TeamId id) const {
    // The pointer refers into `teams_` and holds only until a team is added or erased.
    const auto found = std::find_if(teams_.begin(), teams_.end(), [id](const StoredTeam& team) { return team.id == id; });
    return found == teams_.end() ? nullptr : &*found;
}

AccessMock::StoredTeam* AccessMock::find_team(TeamId id) {
    // `std::as_const` picks the const overload; without it this function would call itself
    // forever.
    return const_cast<StoredTeam*>(std::as_const(*this).find_team(id));
}

bool AccessMock::is_administrator() const {
    return me_ && std::any_of(teams_.begin(), teams_.end(),
                              [this](const StoredTeam& team) { return team.admin && contains(team.members, *me_); });
}

bool AccessMock::can_manage_team(const StoredTeam& team) const {
    return me_ && (is_administrator() || contains(team.managers, *me_));
}

// Administrators pass before the item is looked up, so they may manage a resource that has no
// stored item yet. Others need an owner grant, held directly or through a team they belong to.
bool AccessMock::can_manage_item(const ResourceKey& key) const {
    if (!me_) return false;
    if (is_administrator()) return true;
    const auto found = items_.find(key);
    if (found == items_.end()) return false;
    return std::any_of(found->second.grants.begin(), found->second.grants.end(), [this](const ItemGrant& grant) {
        if (grant.level != AccessLevel::kOwner) return false;
        if (const PrincipalId* user = grant.principal.user_id()) return *user == *me_;
        // A principal that is no user is taken to be a team, so its team id is read without a
        // check. A team that no longer exists gives no rights.
        const StoredTeam* team = find_team(*grant.principal.team_id());
        return team && contains(team->members, *me_);
    });
}

bool AccessMock::may_create_teams() const {
    return me_ && (is_administrator() || contains(team_creators_, *me_));
}

std::vector<access::Team> AccessMock::team_views() const {
    std::vector<access::Team> views;
    views.reserve(teams_.size());
    for (const StoredTeam& team : teams_) {
        access::Team view;
        view.name = team.name;
        view.members = team.members;
        // An admin team's view leaves the managers empty, in line with `set_manager`, which
        // refuses to change them.
        if (!team.admin) {
            view.managers = team.managers;
            sort_unique(view.managers);
        }
        view.id = team.id;
        view.admin = team.admin;
        view.can_manage = can_manage_team(team);
        // This mirrors the check in `delete_team`, so the view does not offer a deletion that
        // would be refused.
        view.can_delete = !team.admin && view.can_manage;
        views.push_back(std::move(view));
    }
    access::sort_teams(views);
    return views;
}

// An unknown resource gives no entries and no organisation access, but the manage flag is still
// worked out. Team grants appear as one entry each and are not expanded into members.
access::ItemAccess AccessMock::item_access(const ResourceKey& key) const {
    access::ItemAccess access{key, {}, false, can_manage_item(key)};
    const auto found = items_.find(key);
    if (found == items_.end()) return access;
    for (const ItemGrant& grant : found->second.grants)
        access.entries.push_back({grant.principal, access::AccessSource::direct(), grant.level});
    // Comparing with 1 makes both 0 and the unset value 2 read as not shared.
    access.organisation = found->second.general == 1;
    return access;
}

// ---- queueing ------------------------------------------------------------------------------

void AccessMock::queue_answer(AccessUpdate update) { answers_.emplace_back(reply_delay_, std::move(update)); }

// An item is sent only if it is the watched one. Callers that change a team pass `watched_`, since
// membership can decide who owns the item; with nothing watched, that part is skipped.
void AccessMock::publish(bool teams_changed, const std::optional<ResourceKey>& key) {
    if (teams_changed) queue_answer(access::TeamsUpdate{team_views(), may_create_teams()});
    if (key && watched_ && *key == *watched_) queue_answer(access::ItemUpdate{item_access(*key)});
}

// Called after `publish`, so the result is queued behind the snapshot that shows its effect.
RequestId AccessMock::done(RequestId request, std::optional<AccessError> error) {
    queue_answer(access::DoneUpdate{std::move(error), request});
    return request;
}

// The status skips the queue and goes straight to the outbox, ahead of the answers released by the
// first call.
void AccessMock::pump() {
    if (!status_sent_) {
        status_sent_ = true;
        outbox_.push_back(access::StatusUpdate{access::AccessStatus::kReady});
    }
    if (teams_dirty_) {
        teams_dirty_ = false;
        queue_answer(access::TeamsUpdate{team_views(), may_create_teams()});
    }
    // The flag is cleared even when nothing is watched; `watch` raises it again once a resource is
    // chosen.
    if (item_dirty_) {
        item_dirty_ = false;
        if (watched_) queue_answer(access::ItemUpdate{item_access(*watched_)});
    }
    // An answer leaves when its countdown reaches 1, so a delay of 1 means the next pump and a
    // delay of 3 would mean the third. Snapshots queued just above start at the delay too, so with
    // a delay of 1 they leave in this same call. Rebuilding the queue keeps the rest in order.
    std::deque<std::pair<std::uint32_t, AccessUpdate>> waiting;
    for (auto& [countdown, update] : answers_) {
        if (countdown <= 1) {
            outbox_.push_back(std::move(update));
        } else {
            waiting.emplace_back(countdown - 1, std::move(update));
        }
    }
    answers_ = std::move(waiting);
}

// The outbox is left empty, so each update is handed over once.
std::vector<AccessUpdate> AccessMock::take_updates() { return std::exchange(outbox_, {}); }

// ---- operations ----------------------------------------------------------------------------

RequestId AccessMock::refresh() {
    const RequestId request = take_request();
    publish(true, std::nullopt);
    return done(request);
}

RequestId AccessMock::create_team(std::string_view name) {
    const RequestId request = take_request();
    // Refusals and success both answer through `CreatedUpdate`, so the caller gets either the new
    // id or the error under its request number.
    const auto created = [this, request](std::expected<TeamId, AccessError> result) {
        queue_answer(access::CreatedUpdate{std::move(result), request});
        return request;
    };
    // This check also guarantees that `me_` holds a value, which the new team's manager list
    // dereferences below.
    if (!may_create_teams()) return created(std::unexpected(AccessError::permission_denied()));
    const std::vector<access::Team> views = team_views();
    auto checked = access::validate_team_name(name, views);
    if (!checked) return created(std::unexpected(access::to_access_error(checked.error())));
    const TeamId id = next_team_id_++;
    // The creator manages the new team but is not a member of it.
    teams_.push_back(StoredTeam{std::move(*checked), {}, {*me_}, id, false});
    publish(true, std::nullopt);
    return created(id);
}

RequestId AccessMock::delete_team(TeamId team) {
    const RequestId request = take_request();
    const StoredTeam* stored = find_team(team);
    // A missing team is reported before rights are looked at, here and in the other team commands.
    if (!stored) return done(request, AccessError::not_found());
    if (stored->admin || !can_manage_team(*stored)) return done(request, AccessError::permission_denied());
    // `stored` points into `teams_` and must not be used after this erase.
    std::erase_if(teams_, [team](const StoredTeam& entry) { return entry.id == team; });
    bool watched_lost_grant = false;
    // Grants to the team are removed from every item, so no grant is left naming a deleted team.
    // The watched item is sent again only if it lost one.
    for (auto& [key, item] : items_) {
        const std::size_t removed = std::erase_if(
            item.grants, [team](const ItemGrant& grant) { return grant.principal == Principal::team(team); });
        if (removed > 0 && watched_ && key == *watched_) watched_lost_grant = true;
    }
    publish(true, watched_lost_grant ? watched_ : std::nullopt);
    return done(request);
}

RequestId AccessMock::add_member(TeamId team, const PrincipalId& user) {
    const RequestId request = take_request();
    StoredTeam* stored = find_team(team);
    if (!stored) return done(request, AccessError::not_found());
    if (!can_manage_team(*stored)) return done(request, AccessError::permission_denied());
    // Adding someone who is already a member changes nothing, but still publishes and succeeds.
    if (!contains(stored->members, user)) {
        stored->members.push_back(user);
        sort_unique(stored->members);
    }
    publish(true, watched_);
    return done(request);
}

RequestId AccessMock::remove_member(TeamId team, const PrincipalId& user) {
    const RequestId request = take_request();
    StoredTeam* stored = find_team(team);
    if (!stored) return done(request, AccessError::not_found());
    if (!can_manage_team(*stored)) return done(request, AccessError::permission_denied());
    // Removing someone who is not a member is an error, and nothing is published.
    if (std::erase(stored->members, user) == 0) return done(request, AccessError::not_found());
    publish(true, watched_);
    return done(request);
}

RequestId AccessMock::add_manager(TeamId team, const PrincipalId& user) { return set_manager(team, user, true); }

RequestId AccessMock::remove_manager(TeamId team, const PrincipalId& user) { return set_manager(team, user, false); }

RequestId AccessMock::set_manager(TeamId team, const PrincipalId& who, bool add) {
    const RequestId request = take_request();
    StoredTeam* stored = find_team(team);
    if (!stored) return done(request, AccessError::not_found());
    // Admin teams accept member changes but no manager changes, even from an administrator.
    if (stored->admin || !can_manage_team(*stored)) return done(request, AccessError::permission_denied());
    if (add) {
        if (!contains(stored->managers, who)) stored->managers.push_back(who);
    } else if (std::erase(stored->managers, who) == 0) {
        return done(request, AccessError::not_found());
    }
    publish(true, watched_);
    return done(request);
}

void AccessMock::watch(const std::optional<ResourceKey>& resource) {
    if (resource == watched_) return;
    watched_ = resource;
    // Choosing a resource sends its state at the next pump, and clearing the watch cancels a
    // pending mark. Answers already queued for the previous resource still go out, carrying their
    // own key.
    item_dirty_ = resource.has_value();
}

RequestId AccessMock::grant(const ResourceKey& resource, const Principal& principal, AccessLevel level) {
    const RequestId request = take_request();
    if (!can_manage_item(resource)) return done(request, AccessError::permission_denied());
    if (const auto team = principal.team_id(); team && !find_team(*team)) return done(request, AccessError::not_found());
    // Indexing creates the item when it is missing, so it comes after the checks: a refused
    // request leaves no empty item behind.
    Item& item = items_[resource];
    const auto held = std::find_if(item.grants.begin(), item.grants.end(),
                                   [&principal](const ItemGrant& grant) { return grant.principal == principal; });
    if (held != item.grants.end()) {
        held->level = level;
    } else {
        item.grants.push_back({principal, level});
    }
    publish(false, resource);
    return done(request);
}

RequestId AccessMock::remove_access(const ResourceKey& resource, const Principal& principal) {
    const RequestId request = take_request();
    if (!can_manage_item(resource)) return done(request, AccessError::permission_denied());
    const auto found = items_.find(resource);
    // Only an administrator gets here with an unknown resource, since other users need an owner
    // grant on a stored item.
    if (found == items_.end()) return done(request, AccessError::not_found());
    std::vector<ItemGrant>& grants = found->second.grants;
    if (std::erase_if(grants, [&principal](const ItemGrant& grant) { return grant.principal == principal; }) > 0) {
        publish(false, resource);
        return done(request);
    }
    // Access that only comes through a team is the team's to take away.
    if (const PrincipalId* user = principal.user_id()) {
        // With no direct grant left to remove, the grants are searched in order for a team that
        // contains the user. On the seeded channel, removing demo user 2 finds research and
        // answers derived with team 2.
        for (const ItemGrant& grant : grants) {
            const auto team_id = grant.principal.team_id();
            if (!team_id) continue;
            const StoredTeam* team = find_team(*team_id);
            if (team && contains(team->members, *user)) return done(request, AccessError::derived(*team_id));
        }
    }
    return done(request, AccessError::not_found());
}

RequestId AccessMock::set_visibility(const ResourceKey& resource, GeneralAccess general) {
    const RequestId request = take_request();
    if (!can_manage_item(resource)) return done(request, AccessError::permission_denied());
    // Unlike `set_general_access`, this publishes even when the value stays the same.
    items_[resource].general = static_cast<std::uint8_t>(general);
    publish(false, resource);
    return done(request);
}

}  // namespace velmar::velmar_access
