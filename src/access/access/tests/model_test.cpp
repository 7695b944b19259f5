/*
 * Pins down the rules of the access model with literal data: which grants cover a request, which
 * grant types a level stands for, when principals and resource keys are equal, and how teams are
 * ordered. Each test builds its own values, so they share no state and can run in any order.
 */
#include "access/access/model.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace velmar::access {
namespace {

using Types = std::vector<std::string_view>;

// A grant covers a request when its type matches and each part it names matches too; a part left
// out widens it. The exception is an id without a resource type, which covers nothing, so DELETE
// on ROLE 12 is refused.
TEST(GrantsHold, CoveringRule) {
    const std::vector<Grant> grants = {
        {"ROLE_MEMBERSHIP", "ROLE", std::nullopt},  // every role
        {"CREATE", std::nullopt, std::nullopt},     // everything of its type
        {"DELETE", std::nullopt, "12"},             // an id without a type names nothing
        {"READ", "CHANNEL", "42"},
    };
    // The row with an empty id asks about the resource type as a whole, which the CREATE grant
    // naming no resource covers.
    constexpr std::tuple<const char*, const char*, const char*, bool> kCases[] = {
        {"ROLE_MEMBERSHIP", "ROLE", "7", true},
        {"ROLE_MEMBERSHIP", "CHANNEL", "7", false},
        {"CREATE", "ROLE", "", true},
        {"CREATE", "ASSET_SKILL", "9", true},
        {"DELETE", "ROLE", "12", false},
        {"READ", "CHANNEL", "42", true},
        {"READ", "CHANNEL", "43", false},
        {"WRITE", "CHANNEL", "42", false},
    };
    for (auto [type, resource_type, resource_id, held] : kCases) {
        // Names the table row in a failure, since all rows share one expectation.
        SCOPED_TRACE(testing::Message() << type << " " << resource_type << " " << resource_id);
        EXPECT_EQ(grants_hold(std::optional(grants), type, resource_type, resource_id), held);
    }
    // The same request succeeds in the table above, so the refusal here comes from the absent
    // grant list alone.
    EXPECT_FALSE(grants_hold(std::optional<std::vector<Grant>>{}, "CREATE", "ROLE", ""));
}

// The lists are compared element by element, so the order of the types counts as well. An editor
// gets VERSION on a versioned asset but WRITE on a writable one, where VERSION arrives only with
// ownership.
TEST(LevelGrantTypes, ByKindAndLevel) {
    const ResourceKind versioned = ResourceKind::asset("DASHBOARD", AssetBody::kVersioned);
    const ResourceKind writable = ResourceKind::asset("SKILL", AssetBody::kWritable);
    EXPECT_EQ(level_grant_types(versioned, AccessLevel::kEditor), (Types{"READ", "VERSION"}));
    EXPECT_EQ(level_grant_types(versioned, AccessLevel::kOwner),
              (Types{"READ", "VERSION", "DELETE", "RESOURCE_PERMISSION"}));
    EXPECT_EQ(level_grant_types(writable, AccessLevel::kEditor), (Types{"READ", "WRITE"}));
    EXPECT_EQ(level_grant_types(writable, AccessLevel::kOwner),
              (Types{"READ", "WRITE", "VERSION", "DELETE", "RESOURCE_PERMISSION"}));
    EXPECT_EQ(level_grant_types(ResourceKind::session(), AccessLevel::kOwner),
              (Types{"READ", "WRITE", "DELETE", "RESOURCE_PERMISSION"}));
    EXPECT_EQ(level_grant_types(ResourceKind::channel(), AccessLevel::kViewer), (Types{"READ"}));
    EXPECT_TRUE(level_grant_types(ResourceKind::channel(), AccessLevel::kNoLevel).empty());

    EXPECT_EQ(organisation_grant_types(ResourceKind::channel()), (Types{"READ", "WRITE"}));
    EXPECT_EQ(organisation_grant_types(ResourceKind::session()), (Types{"READ", "WRITE"}));
    EXPECT_EQ(organisation_grant_types(versioned), (Types{"READ"}));
}

// Ids compare byte for byte, without the lower-casing used for names, and an agent never equals a
// user with the same id text. Team 3 likewise differs from a user whose id is "3".
TEST(Principal, EqualityComparesKindAndIdText) {
    const Principal ada = Principal::user(PrincipalId::user("ada@x"));
    EXPECT_EQ(ada, Principal::user(PrincipalId::user("ada@x")));
    EXPECT_NE(ada, Principal::user(PrincipalId::agent("ada@x")));
    EXPECT_NE(ada, Principal::user(PrincipalId::user("Ada@x")));
    EXPECT_NE(Principal::team(3), Principal::user(PrincipalId::user("3")));
    EXPECT_EQ(Principal::team(3), Principal::team(3));
}

// Id "1" stays the same throughout, so each inequality rests on the kind, the asset tag or the
// body alone.
TEST(ResourceKey, EqualityIncludesAssetTagAndBody) {
    const ResourceKey dash{ResourceKind::asset("DASHBOARD", AssetBody::kVersioned), "1"};
    EXPECT_EQ(dash, (ResourceKey{ResourceKind::asset("DASHBOARD", AssetBody::kVersioned), "1"}));
    EXPECT_NE(dash, (ResourceKey{ResourceKind::asset("DASHBOARD", AssetBody::kWritable), "1"}));
    EXPECT_NE(dash, (ResourceKey{ResourceKind::asset("SKILL", AssetBody::kVersioned), "1"}));
    EXPECT_NE((ResourceKey{ResourceKind::channel(), "1"}), (ResourceKey{ResourceKind::session(), "1"}));
    // Equal keys must hash alike or a hashed container would miss them; nothing is asked of
    // unequal keys, which may collide.
    EXPECT_EQ(ResourceKeyHash{}(dash), ResourceKeyHash{}(ResourceKey{dash}));
}

// The admin team 9 leads although "zeta" sorts late by name. "Quant" and "quant" tie once lowered,
// so the smaller id, 3, goes before 5 even though it is listed later.
TEST(TeamOrder, AdminsFirstThenLoweredNameThenId) {
    std::vector<Team> teams = {
        {.name = "research", .id = 1},
        {.name = "Quant", .id = 5},
        {.name = "zeta", .id = 9, .admin = true},
        {.name = "quant", .id = 3},
        {.name = "Émile", .id = 4},  // UTF-8 bytes sort after ASCII letters
    };
    sort_teams(teams);
    std::vector<TeamId> order;
    for (const Team& team : teams) order.push_back(team.id);
    EXPECT_EQ(order, (std::vector<TeamId>{9, 3, 5, 1, 4}));
}

}  // namespace
}  // namespace velmar::access
