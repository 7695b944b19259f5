#pragma once
// The offline twin of the live access feed: answers every `TeamsBackend` operation from an
// in-memory world seeded with demo teams, users and three shared items. Answers are released on
// a later `pump` (the slot's), so panes see the same asynchronous flow as against
// the backend; a successful command publishes the changed team list or item before its own
// answer. Frame thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "access/access/backend.hpp"
#include "access/access/model.hpp"
#include "access/principals/principal.hpp"

namespace velmar::velmar_access {

using access::AccessLevel;
using access::AccessUpdate;
using access::GeneralAccess;
using access::Principal;
using access::RequestId;
using access::ResourceKey;
using access::TeamId;
using principals::PrincipalId;

// The key of an asset of type `tag` (versioned body), as the dashboards and skills use it.
ResourceKey asset_key(std::string_view tag, std::string_view id);

class AccessMock final : public access::TeamsBackend {
public:
    // The seeded world: teams "Admins", "research" and "quant", three shared items, and demo
    // user 1 signed in (an administrator).
    AccessMock();

    // The seven demo users of the offline directory, in demo order, with user ids.
    static std::vector<principals::User> seed_directory();

    RequestId refresh() override;
    RequestId create_team(std::string_view name) override;
    RequestId delete_team(TeamId team) override;
    RequestId add_member(TeamId team, const PrincipalId& user) override;
    RequestId remove_member(TeamId team, const PrincipalId& user) override;
    RequestId add_manager(TeamId team, const PrincipalId& user) override;
    RequestId remove_manager(TeamId team, const PrincipalId& user) override;
    void watch(const std::optional<ResourceKey>& resource) override;
    RequestId grant(const ResourceKey& resource, const Principal& principal, AccessLevel level) override;
    RequestId remove_access(const ResourceKey& resource, const Principal& principal) override;
    RequestId set_visibility(const ResourceKey& resource, GeneralAccess general) override;
    void take_changed(std::uint64_t) override { pump(); }
    std::vector<AccessUpdate> take_updates() override;
    bool busy() const override { return !answers_.empty(); }

    // Mirrors a dashboard's organisation-wide flag; no request number and no answer. Marks the
    // watched item for the next pump only when the stored value changes.
    void set_general_access(const ResourceKey& resource, bool organisation);
    // The signed-in user; a different value refreshes the team list and the item at the next pump.
    void set_me(std::optional<PrincipalId> me);

    // Seeding helpers, also useful to build other offline worlds.
    TeamId add_team(std::string_view name, bool admin, std::vector<PrincipalId> members,
                    std::vector<PrincipalId> managers);
    void add_creator(const PrincipalId& who);
    void set_grant(const ResourceKey& resource, const Principal& principal, AccessLevel level);

    // Releases due answers to the outbox; reports the status on the first call.
    void pump();

private:
    struct StoredTeam {
        std::string name;
        std::vector<PrincipalId> members;   // sorted, no duplicates
        std::vector<PrincipalId> managers;  // in the order they were added
        TeamId id = 0;
        bool admin = false;
    };
    struct ItemGrant {
        Principal principal;
        AccessLevel level = AccessLevel::kNoLevel;
    };
    static constexpr std::uint8_t kGeneralUnset = 2;
    struct Item {
        std::vector<ItemGrant> grants;  // at most one per principal
        std::uint8_t general = kGeneralUnset;
    };

    RequestId take_request() { return next_request_++; }
    StoredTeam* find_team(TeamId id);
    const StoredTeam* find_team(TeamId id) const;
    bool is_administrator() const;
    bool can_manage_team(const StoredTeam& team) const;
    bool can_manage_item(const ResourceKey& key) const;
    bool may_create_teams() const;
    std::vector<access::Team> team_views() const;
    access::ItemAccess item_access(const ResourceKey& key) const;

    void queue_answer(AccessUpdate update);
    void publish(bool teams_changed, const std::optional<ResourceKey>& key);
    RequestId done(RequestId request, std::optional<access::AccessError> error = std::nullopt);
    RequestId set_manager(TeamId team, const PrincipalId& who, bool add);

    std::optional<PrincipalId> me_;
    std::vector<StoredTeam> teams_;  // in creation order
    std::vector<PrincipalId> team_creators_;
    std::deque<std::pair<std::uint32_t, AccessUpdate>> answers_;  // (pumps to wait, answer), oldest first
    std::vector<AccessUpdate> outbox_;
    std::optional<ResourceKey> watched_;
    std::unordered_map<ResourceKey, Item, access::ResourceKeyHash> items_;
    RequestId next_request_ = 0;
    TeamId next_team_id_ = 1;
    std::uint32_t reply_delay_ = 1;
    bool status_sent_ = false;
    bool teams_dirty_ = true;
    bool item_dirty_ = false;
};

}  // namespace velmar::velmar_access
