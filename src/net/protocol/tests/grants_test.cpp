/*
 * Checks the reading of grant, role and user lists from JSON text, and the writing of the patch
 * bodies that change them. The decoders refuse a body whose top level is not an array, but drop a
 * single unusable element and carry on with the rest. The query helpers then match decoded rows by
 * exact grant type, resource type and id. Patch builders return finished JSON text, so their tests
 * compare strings, and the last test feeds a built patch back through the grant decoder to show
 * that both sides agree on the row format.
 */
#include "net/protocol/rest/grants.hpp"
#include "net/protocol/records/grant_records.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;

// The body "[] x" holds a complete array followed by more text and is still refused, so the parser
// has to consume the whole input. A bare null is an error too, not an empty list.
TEST(Grants, BodiesThatAreNotArrays) {
    for (std::string_view body : {"{}", "not json", "", "[] x", "null"}) {
        SCOPED_TRACE(std::string(body));
        EXPECT_EQ(decode_grants(body).error(), "grants body is not a JSON array");
        EXPECT_EQ(decode_session_grants(body, "READ", "SESSION").error(), "grants body is not a JSON array");
        EXPECT_EQ(readable_dashboard_ids(body).error(), "grants body is not a JSON array");
        EXPECT_EQ(decode_role_list(body).error(), "role list body is not a JSON array");
        EXPECT_EQ(decode_user_directory(body).error(), "user directory body is not a JSON array");
    }
    // An empty array succeeds with no rows, which lets a caller tell "nothing granted" from a body
    // that could not be read.
    EXPECT_TRUE(decode_grants("[]").value().empty());
}

TEST(Grants, RowsAndQueries) {
    // Six elements give three rows. An element without a text grantType, or one that is no object,
    // is dropped. A resourceType of the wrong kind, such as 7, becomes nullopt and the row stays.
    EXPECT_EQ(decode_grants(R"([{"grantType":"READ"},{"resourceType":"CHANNEL"},{"grantType":1},5,
                                {"grantType":"DELETE","resourceType":"CHANNEL","resourceId":"c1","displayName":"x"},
                                {"grantType":"READ","resourceType":7,"resourceId":"c2"}])")
                  .value(),
              (std::vector<GrantRow>{{"READ", std::nullopt, std::nullopt},
                                     {"DELETE", "CHANNEL", "c1"},
                                     {"READ", std::nullopt, "c2"}}));

    // "12" and "+12" both parse to 12 and leave one entry in the set. The id "x" is skipped
    // without failing the body, and the lower-case resource type does not match.
    EXPECT_EQ(readable_dashboard_ids(R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"12"},
        {"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"x"},
        {"grantType":"WRITE","resourceType":"ASSET_DASHBOARD","resourceId":"13"},
        {"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"+12"},
        {"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"-4"},
        {"grantType":"READ","resourceType":"asset_dashboard","resourceId":"5"}])")
                  .value(),
              (IdSet{12, -4}));

    // Session ids stay text, so no decimal parsing applies here. The repeated s1 collapses to one
    // entry, while the numeric id 7 and the missing id are passed over.
    EXPECT_EQ(decode_session_grants(R"([{"grantType":"READ","resourceType":"SESSION","resourceId":"s1"},
        {"grantType":"READ","resourceType":"SESSION","resourceId":"s1"},
        {"grantType":"READ","resourceType":"SESSION","resourceId":7},
        {"grantType":"READ","resourceType":"SESSION"},
        {"grantType":"WRITE","resourceType":"SESSION","resourceId":"s2"}])", "READ", "SESSION")
                  .value(),
              (TextSet{"s1"}));

    const std::vector<GrantRow> rows = {{"READ", "CHANNEL", std::nullopt}, {"READ", "CHANNEL", "c1"},
                                        {"DELETE", "CHANNEL", "c2"}, {"READ", "SESSION", "s1"}};
    EXPECT_TRUE(grant_reads_channel(rows, "c1"));
    // c2 appears in a DELETE row alone, and the right to delete does not imply the right to read.
    EXPECT_FALSE(grant_reads_channel(rows, "c2"));
    EXPECT_FALSE(grant_reads_channel(rows, ""));  // a row without a resourceId grants nothing
    EXPECT_TRUE(grant_deletes_channel(rows, "c2"));
    EXPECT_TRUE(grant_reads_session(rows, "s1"));
    EXPECT_FALSE(grant_reads_session(rows, "S1"));
}

// The whole text must be one optional sign followed by at least one digit, and the value must fit
// 64 signed bits. The digits 9223372036854775808 overflow when positive but fit with a minus sign,
// so the sign has to be known before the range is judged.
TEST(Grants, DecimalIds) {
    const std::tuple<std::string_view, std::optional<std::int64_t>> kCases[] = {
        {"12", 12}, {"+12", 12}, {"-3", -3}, {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"1.0", std::nullopt},
        {" 1", std::nullopt}, {"x", std::nullopt}, {"+-1", std::nullopt},
    };
    for (auto [text, id] : kCases) EXPECT_EQ(parse_decimal_id(text), id) << text;
}

TEST(Grants, RolesAndUsers) {
    // The search stops at the first role with the public name. That element has no id, so the
    // result is nullopt even though a later one carries 9. Calling value() also proves that this
    // counts as success, not as an error.
    EXPECT_EQ(decode_role_list(R"([{"id":3,"displayName":"Admins"},{"displayName":"PUBLIC ACCESS"},
                                   {"id":9,"displayName":"PUBLIC ACCESS"}])").value(), std::nullopt);
    EXPECT_EQ(decode_role_list(R"([{"id":3,"displayName":"Admins"},{"id":9,"displayName":"PUBLIC ACCESS"}])").value(), 9);
    EXPECT_EQ(decode_role_list(R"([{"id":9,"displayName":"public access"}])").value(), std::nullopt);

    // A user needs an integer id, so the element with no id and the one with "3" are dropped. The
    // system_user entry is left out despite its valid id. For user 5 the wrong-kind name becomes
    // empty text and the null displayName stays unset.
    EXPECT_EQ(decode_user_directory(R"([{"id":1,"email":"system_user"},{"id":2},{"email":"a@b"},{"id":"3"},
        {"id":4,"email":"d@x","name":"D","displayName":"Dee"},{"id":5,"name":6,"displayName":null}])")
                  .value(),
              (std::vector<DirectoryUser>{{2, "", "", std::nullopt}, {4, "d@x", "D", "Dee"}, {5, "", "", std::nullopt}}));
}

// Standard JSON Patch uses a path ending in "/-" to append a single value. Here remove uses that
// path as well, and the value is a list in both directions, so a general patch library could not
// stand in for these builders.
TEST(Grants, PatchBodiesKeepTheBackendsDialect) {
    const std::vector<GrantEntry> grants = {{"READ", "CHANNEL", "c1"}, {"WRITE", "SESSION", "s\"2"}};
    const std::tuple<std::string, std::string> kCases[] = {
        {role_grants_patch(grants, true),
         R"([{"op":"add","path":"/grants/-","value":[{"grantType":"READ","resourceType":"CHANNEL","resourceId":"c1"},)"
         R"({"grantType":"WRITE","resourceType":"SESSION","resourceId":"s\"2"}]}])"},
        {role_grants_patch({}, false), R"([{"op":"remove","path":"/grants/-","value":[]}])"},
        {role_members_patch(std::vector<std::int64_t>{4, 7}, false), R"([{"op":"remove","path":"/members/-","value":[4,7]}])"},
        {role_members_patch(std::vector<std::int64_t>{-1}, true), R"([{"op":"add","path":"/members/-","value":[-1]}])"},
        {dashboard_read_grant_patch(-3, true),
         R"([{"op":"add","path":"/grants/-","value":[{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"-3"}]}])"},
        {display_name_body("Desk \"A\""), R"({"displayName":"Desk \"A\""})"},
    };
    // Comparing raw text also pins the key order. An empty list still yields one operation with an
    // empty value, and a dashboard id is written as text while member ids stay numbers.
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);

    json::Array values;
    append_grant_entries({}, values);
    EXPECT_TRUE(values.empty());
}

TEST(Grants, PatchRoundTripsThroughTheGrantReader) {
    const std::vector<GrantEntry> grants = {{"READ", "ASSET_DASHBOARD", "12"}, {"READ", "CHANNEL", "c/1"}};
    const json::Value patch = tree(role_grants_patch(grants, true));
    // The pointer refers into patch, which therefore has to stay alive until the value has been
    // written out again.
    const json::Value* value = patch.pointer("/0/value");
    ASSERT_NE(value, nullptr);
    // decode_grants takes text, so the subtree is serialised first.
    auto rows = decode_grants(json::write(*value));
    ASSERT_TRUE(rows);
    EXPECT_EQ(granted_ids(*rows, "READ", "ASSET_DASHBOARD"), IdSet{12});
    EXPECT_TRUE(grant_reads_channel(*rows, "c/1"));

    const json::Value members = tree(role_members_patch(std::vector<std::int64_t>{4, 7}, true));
    EXPECT_EQ(*members.pointer("/0/op")->as_string(), "add");
    // Index 1 is the second member, 7, and reading it as an integer shows that it was not written
    // as text.
    EXPECT_EQ(members.pointer("/0/value/1")->as_i64(), 7);
}

}  // namespace
}  // namespace velmar::protocol
