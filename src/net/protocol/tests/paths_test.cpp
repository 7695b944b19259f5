/*
 * Checks how REST paths and query pairs are built. Numeric ids are written in decimal straight
 * into the path, while text arguments pass through path_segment, which percent-encodes them so
 * that they stay one segment. Query parameters are kept apart from the path as an ordered list of
 * unencoded pairs.
 */
#include "net/protocol/rest/paths.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

namespace velmar::protocol {
namespace {

TEST(RestPaths, NumericIdsInDecimal) {
    // Ids are formatted without a range check, so 0 and negative values produce paths too. The
    // lowest 64-bit value has no positive counterpart, so code that negates first and then prints
    // the digits would overflow on it.
    const std::tuple<std::string, std::string_view> kCases[] = {
        {assets_path(), "/api/asset"},
        {asset_path(0), "/api/asset/0"},
        {asset_path(-7), "/api/asset/-7"},
        {asset_path(std::numeric_limits<std::int64_t>::max()), "/api/asset/9223372036854775807"},
        {asset_path(std::numeric_limits<std::int64_t>::min()), "/api/asset/-9223372036854775808"},
        {latest_version_path(5), "/api/asset/5/latest-version"},
        {save_version_path(5), "/api/asset/5/save-version"},
        {asset_payload_path(), "/api/asset-payload"},
        {roles_path(), "/api/auth/role"},
        {role_path(3), "/api/auth/role/3"},
        {role_grants_path(3), "/api/auth/role/3/grant"},
        {role_member_path(3), "/api/auth/role/3/member"},
        {users_path(), "/api/auth/user"},
        {user_path(42), "/api/auth/user/id/42"},
        {user_grants_path(42), "/api/auth/user/id/42/grant"},
        {avatar_path(42, "240x240"), "/api/auth/user/id/42/avatar/240x240"},
    };
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
}

TEST(RestPaths, TextArgumentIsExactlyOneSegment) {
    // A dot is normally left alone, so "." and ".." need a rule of their own, while "..." does
    // not. The text with a zero byte is given an explicit length, since a view made from the
    // literal alone would end at "a".
    const std::tuple<std::string_view, std::string_view> kCases[] = {
        {"c-1", "c-1"},                       // unreserved only: written as it is
        {"A.b_c~9", "A.b_c~9"},
        {"a/b", "a%2Fb"},                     // cannot add a segment
        {"desk chat", "desk%20chat"},
        {"..", "%2E%2E"},                     // cannot climb out of its place
        {".", "%2E"},
        {"...", "..."},                       // not a dot-segment
        {"?x=1#f", "%3Fx%3D1%23f"},           // cannot start a query or a fragment
        {"100%", "100%25"},                   // cannot fake an escape
        {"a;b:c@d", "a%3Bb%3Ac%40d"},
        {"\xC3\xA9", "%C3%A9"},               // UTF-8 bytes one by one
        {std::string_view("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (auto [text, segment] : kCases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(path_segment(text), segment);
        // Both builders must encode exactly once: "100%" has to appear as "100%25", and a second
        // pass would give "100%2525". Empty text leaves an empty segment, as in
        // "/api/channel//event".
        EXPECT_EQ(channel_events_path(text), "/api/channel/" + std::string(segment) + "/event");
        EXPECT_EQ(avatar_path(1, text), "/api/auth/user/id/1/avatar/" + std::string(segment));
    }
}

TEST(RestPaths, QueryPairs) {
    const std::string_view kinds[] = {"DASHBOARD"};
    EXPECT_EQ(asset_filter_query(kinds), (QueryPairs{{"filter", "DASHBOARD"}}));
    const std::string two[] = {"SESSION_CONFIGURATION", "PROMPT"};
    // Several kinds repeat the filter key in the order given; they are not joined into one value.
    EXPECT_EQ(asset_filter_query(two), (QueryPairs{{"filter", "SESSION_CONFIGURATION"}, {"filter", "PROMPT"}}));
    EXPECT_TRUE(asset_filter_query(std::span<const std::string_view>{}).empty());
    // The "?" and "/" stay raw in the pair, so encoding is left to whatever joins the pairs into a
    // URL. Encoding here as well would do it twice.
    EXPECT_EQ(asset_payload_query("s3://x?y"), (QueryPairs{{"payloadURI", "s3://x?y"}}));

    const RestTarget history = channel_history_request("c-1");
    EXPECT_EQ(history.path, "/api/channel/c-1/event");
    EXPECT_EQ(history.query, (QueryPairs{{"limit", "50"}, {"fullEvents", "ScheduledMcpComplete"}}));
}

}  // namespace
}  // namespace velmar::protocol
