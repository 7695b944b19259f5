#pragma once
// The records of the access world: who may see and change which resource, which teams exist and
// who belongs to and manages them. The backend knows only server roles with members and grants:
// a team is a role named "group/<name>", a user's direct access sits in the role
// "user/<e-mail>", organisation-wide access in "PUBLIC ACCESS", administrators in
// "group/superuser". Plain values, copied when they cross threads.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::access {

using principals::PrincipalId;
using TeamId = std::uint32_t;     // the server role id of the team's role
using RoleId = std::int64_t;      // server role ids as the backend gives them
using RequestId = std::uint64_t;  // the number a backend gives each command it accepts

// Who can hold access: a person or agent, or every member of a team.
struct Principal {
    std::variant<PrincipalId, TeamId> who;

    static Principal user(PrincipalId id) { return Principal{std::move(id)}; }
    static Principal team(TeamId id) { return Principal{id}; }

    bool is_team() const { return std::holds_alternative<TeamId>(who); }
    const PrincipalId* user_id() const { return std::get_if<PrincipalId>(&who); }
    std::optional<TeamId> team_id() const {
        if (const TeamId* id = std::get_if<TeamId>(&who)) return *id;
        return std::nullopt;
    }
    // Users compare kind and id text (never only their avatar keys), teams their ids; a user
    // never equals a team.
    friend bool operator==(const Principal&, const Principal&) = default;
};

enum class AssetBody : std::uint8_t { kVersioned = 0, kWritable = 1 };

// The kind of a shared resource: a channel, an asset of a type word ("DASHBOARD", "SKILL"), or a
// session. `tag` and `body` are meaningful for assets only and stay default otherwise.
struct ResourceKind {
    enum class Type : std::uint8_t { kChannel = 0, kAsset = 1, kSession = 2 };
    Type type = Type::kChannel;
    std::string tag;
    AssetBody body = AssetBody::kVersioned;

    static ResourceKind channel() { return {Type::kChannel, {}, AssetBody::kVersioned}; }
    static ResourceKind asset(std::string tag, AssetBody body) { return {Type::kAsset, std::move(tag), body}; }
    static ResourceKind session() { return {Type::kSession, {}, AssetBody::kVersioned}; }

    friend bool operator==(const ResourceKind&, const ResourceKind&) = default;
};

struct ResourceKey {
    ResourceKind kind;
    std::string id;

    // An asset's key with the versioned body, and with the writable one (a data schema: sharing
    // it shares its data channel too).
    static ResourceKey asset(std::string_view tag, std::string_view id) {
        return {ResourceKind::asset(std::string(tag), AssetBody::kVersioned), std::string(id)};
    }
    static ResourceKey asset_with_body(std::string_view tag, std::string_view id) {
        return {ResourceKind::asset(std::string(tag), AssetBody::kWritable), std::string(id)};
    }

    friend bool operator==(const ResourceKey&, const ResourceKey&) = default;
};

// The diagnostic forms, as the access lines print them: "Channel", "Session" or
// `Asset { tag: "VIEW", body: true }` (body true for a writable one), and
// `ResourceKey { kind: Channel, id: "C1" }`; texts quoted with their escapes.
std::string debug_form(const ResourceKind& kind);
std::string debug_form(const ResourceKey& key);

struct ResourceKeyHash {
    std::size_t operator()(const ResourceKey& key) const noexcept;
};

enum class AccessLevel : std::uint8_t { kViewer = 0, kEditor = 1, kOwner = 2, kNoLevel = 255 };

enum class GeneralAccess : std::uint8_t { kPrivate = 0, kOrganisation = 1 };

// One grant of a role. No resource type means every type; no resource id every resource of it.
struct Grant {
    std::string grant_type;  // "READ", "WRITE", "VERSION", "DELETE", "RESOURCE_PERMISSION", ...
    std::optional<std::string> resource_type;
    std::optional<std::string> resource_id;

    // Whether `grants` holds one equal to this grant.
    bool is_in(std::span<const Grant> grants) const;

    friend bool operator==(const Grant&, const Grant&) = default;
};

// Whether the grants cover (grant type, resource type, resource id). A grant without a resource
// type but with a resource id covers nothing. False while the grants are not loaded.
bool grants_hold(std::span<const Grant> grants, std::string_view grant_type, std::string_view resource_type,
                 std::string_view resource_id);
bool grants_hold(const std::optional<std::vector<Grant>>& grants, std::string_view grant_type,
                 std::string_view resource_type, std::string_view resource_id);

// The grant types that make up a level on a resource of this kind; empty for kNoLevel.
std::vector<std::string_view> level_grant_types(const ResourceKind& kind, AccessLevel level);
// What "PUBLIC ACCESS" must hold for a resource to be organisation-wide.
std::vector<std::string_view> organisation_grant_types(const ResourceKind& kind);

// The class of a server role, from its name.
struct RoleName {
    enum class Kind : std::uint8_t { kUser, kGroup, kSuperuser, kPublicAccess, kSystemUser, kOther };
    Kind kind = Kind::kOther;
    std::string rest;  // for kUser the e-mail, for kGroup the team name

    friend bool operator==(const RoleName&, const RoleName&) = default;
};

struct RoleMember {
    std::int64_t user_id = 0;
    std::string email;  // lower case

    friend bool operator==(const RoleMember&, const RoleMember&) = default;
};

// A server role as the live service keeps it; the lists are absent until fetched.
struct AccessRole {
    RoleName kind;
    std::string name;
    std::optional<std::vector<RoleMember>> members;
    std::optional<std::vector<Grant>> grants;
    RoleId id = 0;
};

// A team as the panes see it.
struct Team {
    std::string name;
    std::vector<PrincipalId> members;   // sorted, no repeats
    std::vector<PrincipalId> managers;  // sorted, no repeats
    TeamId id = 0;
    bool admin = false;
    bool can_manage = false;
    bool can_delete = false;

    bool has_member(const PrincipalId& who) const;
    bool has_manager(const PrincipalId& who) const;
    // The team order: an admin team first, then lower-cased names, then ids.
    std::weak_ordering cmp(const Team& other) const;

    friend bool operator==(const Team&, const Team&) = default;
};

// Stable sort: the administrators' team first, then by lower-cased name, then by id (names
// lower-cased once per team).
void sort_teams(std::vector<Team>& teams);

struct AccessSource {
    enum class Kind : std::uint8_t { kDirect = 0, kViaTeam = 1 };
    Kind kind = Kind::kDirect;
    TeamId team = 0;  // for kViaTeam

    static AccessSource direct() { return {}; }
    static AccessSource via_team(TeamId team) { return {Kind::kViaTeam, team}; }
    friend bool operator==(const AccessSource&, const AccessSource&) = default;
};

struct AccessEntry {
    Principal principal;
    AccessSource source;
    AccessLevel level = AccessLevel::kNoLevel;

    friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

// Who has access to the watched resource.
struct ItemAccess {
    ResourceKey key;
    std::vector<AccessEntry> entries;
    bool organisation = false;
    bool can_manage = false;

    friend bool operator==(const ItemAccess&, const ItemAccess&) = default;
};

enum class AccessStatus : std::uint8_t { kLoading = 0, kReady = 1, kOffline = 2 };

}  // namespace velmar::access
