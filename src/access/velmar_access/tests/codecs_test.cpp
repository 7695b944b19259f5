/*
 * Checks how REST replies turn into values or errors, and how role names, grant types and ids are
 * interpreted. Replies are built in memory with text_reply, so no session is opened. check_reply
 * is tested alone first; the job decoder and the single readers then get whole replies and must
 * report either the decoded value or an AccessError. The tests share no state.
 */
#include "access/velmar_access/codecs.hpp"

#include <gtest/gtest.h>

#include <fmt/ranges.h>

namespace velmar::velmar_access::codecs_tests {

session::RestReply text_reply(std::uint16_t status, std::string body) {
    return session::RestReply{session::RestTextReply{status, std::move(body)}};
}

// A 400 whose message speaks of an existing or duplicate name becomes name_exists whatever its
// letter case, while a 409 with the same words stays a rejection, so the status takes part in the
// choice. Rejection texts are trimmed, and a blank or unreadable message falls back to the status:
// "<html>" with 500 gives "server answered HTTP 500".
TEST(AccessCodecs, JudgesRepliesByStatusAndMessage) {
    const struct {
        session::RestReply reply;
        AccessError want;
    } cases[] = {
        {text_reply(401, "{\"message\":\"x\"}"), AccessError::permission_denied()},
        {text_reply(403, ""), AccessError::permission_denied()},
        {text_reply(404, ""), AccessError::not_found()},
        {text_reply(400, "{\"message\":\"Role ALREADY Exists\"}"), AccessError::name_exists()},
        {text_reply(400, "{\"message\":\"duplicate key\"}"), AccessError::name_exists()},
        {text_reply(409, "{\"message\":\"  Role ALREADY Exists \"}"), AccessError::rejected("Role ALREADY Exists")},
        {text_reply(400, "{\"message\":\"  \"}"), AccessError::rejected("server answered HTTP 400")},
        {text_reply(500, "<html>"), AccessError::rejected("server answered HTTP 500")},
        {session::RestReply{session::RestBinaryReply{200, {}}}, AccessError::rejected("server answered HTTP 200")},
        // No answer at all: the request may have been carried out.
        {session::RestReply{session::RestFailure{"refused"}}, AccessError{.code = AccessError::Code::kUnavailable, .lost = true}},
    };
    for (const auto& [reply, want] : cases) {
        SCOPED_TRACE(debug_text(want));
        const auto got = check_reply(reply);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), want);
    }
    EXPECT_EQ(check_reply(text_reply(204, "")).value(), "");
}

TEST(AccessCodecs, StatusOnlyJobsIgnoreTheBodyButListsNeedAnArray) {
    const auto deleted = decode_job_reply(access::job::Delete{1}, text_reply(204, ""));
    EXPECT_TRUE(std::get<JobReply::StatusOnly>(deleted.value).value.has_value());
    // The same empty 204 that satisfies a delete fails here: the status passes, but an empty text
    // is no array.
    const auto roles = decode_job_reply(access::job::Roles{}, text_reply(204, ""));
    EXPECT_EQ(std::get<JobReply::RoleList>(roles.value).value.error(),
              AccessError::rejected("role list body is not a JSON array"));
    const auto mine = decode_job_reply(access::job::MyGrants{}, text_reply(200, "{}"));
    EXPECT_EQ(std::get<JobReply::Grants>(mine.value).value.error(),
              AccessError::rejected("grants body is not a JSON array"));
}

TEST(AccessCodecs, ReadersSkipMalformedElements) {
    const auto roles =
        read_role_list(text_reply(200, R"([{"id":7,"displayName":"group/Ops"},{"id":"8"},{"displayName":"x"}])"));
    EXPECT_EQ(roles.value(), (std::vector<RoleSummary>{{7, "group/Ops"}}));

    const auto members = read_member_list(
        text_reply(200, R"([{"id":3,"email":"Ann@Example.COM"},{"id":2,"email":"SYSTEM_USER"},{"id":1}])"));
    // Id 2 is left out for its SYSTEM_USER email, a missing email becomes empty text instead of
    // dropping the member, and the result runs in ascending id although the input ran 3, 2, 1.
    EXPECT_EQ(members.value(), (std::vector<RoleMember>{{1, ""}, {3, "ann@example.com"}}));

    const auto grants = read_grants(text_reply(
        200, R"([{"grantType":"READ","resourceType":"CHANNEL","resourceId":42},{"resourceType":"CHANNEL"}])"));
    ASSERT_EQ(grants.value().size(), 1u);
    // A resourceId sent as the number 42 is read as absent but keeps its grant; the element
    // without a grantType is the one dropped.
    EXPECT_EQ(grants.value()[0], (Grant{"READ", "CHANNEL", std::nullopt}));
}

TEST(AccessCodecs, IdentityAndCreateReplies) {
    EXPECT_EQ(read_identity(text_reply(200, R"({"id":12,"email":"Me@X.org"})")).value(), (UserIdentity{12, "me@x.org"}));
    EXPECT_EQ(read_identity(text_reply(200, R"({"id":12})")).error(),
              AccessError::rejected("the identity reply named no id"));
    EXPECT_TRUE(read_identity(text_reply(200, "{")).error().text.starts_with("undecodable user reply: "));
    // 4294967296 is 2^32, so the id must not pass through a 32-bit type on its way out of the
    // reader.
    EXPECT_EQ(read_created_role(text_reply(201, R"({"roleId":4294967296})")).value(), 4294967296);
    EXPECT_EQ(read_created_role(text_reply(201, R"({"roleId":"5"})")).error(),
              AccessError::rejected("the create reply carried no roleId"));
}

TEST(AccessCodecs, ClassifiesRoleNames) {
    using Kind = access::RoleName::Kind;
    // Matching is exact: a trailing blank or a capital G is enough to make a name kOther, while
    // "group/" is still a group, with an empty name.
    const std::pair<std::string_view, access::RoleName> cases[] = {
        {"user/system_user", {Kind::kSystemUser, ""}}, {"group/superuser", {Kind::kSuperuser, ""}},
        {"PUBLIC ACCESS", {Kind::kPublicAccess, ""}},  {"PUBLIC ACCESS ", {Kind::kOther, ""}},
        {"user", {Kind::kOther, ""}},                  {"user/a@b.c", {Kind::kUser, "a@b.c"}},
        {"group/", {Kind::kGroup, ""}},                {"Group/ops", {Kind::kOther, ""}},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(classify_role_name(name), want) << name;
}

// On a versioned asset the editing grant is VERSION, so READ with WRITE gives no level there. An
// extra WRITE leaves a full owner set an owner and a repeated READ counts once, but WRITE without
// READ, or no grant at all, yields kNoLevel.
TEST(AccessCodecs, LevelsFromGrantTypes) {
    using access::AccessLevel;
    const auto versioned = access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned);
    const auto channel = access::ResourceKind::channel();
    const struct {
        access::ResourceKind kind;
        std::vector<std::string> types;
        AccessLevel want;
    } cases[] = {
        {versioned, {"READ", "VERSION"}, AccessLevel::kEditor},
        {versioned, {"READ", "WRITE"}, AccessLevel::kNoLevel},
        {versioned, {"READ", "VERSION", "DELETE", "RESOURCE_PERMISSION", "WRITE"}, AccessLevel::kOwner},
        {channel, {"READ", "WRITE", "DELETE", "RESOURCE_PERMISSION"}, AccessLevel::kOwner},
        {channel, {"READ", "READ"}, AccessLevel::kViewer},
        {channel, {"WRITE"}, AccessLevel::kNoLevel},
        {channel, {}, AccessLevel::kNoLevel},
    };
    for (const auto& [kind, types, want] : cases)
        EXPECT_EQ(level_for_grant_types(kind, types), want) << fmt::format("{}", fmt::join(types, ","));
}

TEST(AccessCodecs, DecimalIds) {
    EXPECT_EQ(i64_to_decimal(0), "0");
    // The lowest value has no positive counterpart in 64 bits, so a conversion that negates first
    // would overflow.
    EXPECT_EQ(i64_to_decimal(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(resource_type_word(access::ResourceKind::asset("SKILL", access::AssetBody::kWritable)), "ASSET_SKILL");
}

}  // namespace velmar::velmar_access::codecs_tests
