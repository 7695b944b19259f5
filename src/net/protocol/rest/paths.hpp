#pragma once
// Paths and query pairs of the backend's REST resources. Every builder is pure and returns a new
// text beginning "/api/"; the caller adds the method and body and hands the request to the REST
// transport, which adds the base endpoint and encodes the query pairs.
//
// Numeric ids are written in decimal ("-" first when negative). A text argument (a channel id, an
// avatar key) always becomes exactly one percent-encoded path segment, so no argument can add a
// segment, remove one or step out of its place: "a/b" is written "a%2Fb" and ".." "%2E%2E".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::protocol {

// (key, value) in a fixed order; a key may repeat ("filter"). The same shape as the query pairs
// of the REST transport's request, so a list can be handed over as it is.
using QueryPair = std::pair<std::string, std::string>;
using QueryPairs = std::vector<QueryPair>;

// A path with the query pairs that go with it.
struct RestTarget {
    std::string path;
    QueryPairs query;

    friend bool operator==(const RestTarget&, const RestTarget&) = default;
};

// Appends `text` as one path segment percent-encoded by RFC 3986: the unreserved characters
// (letters, digits, "-", ".", "_", "~") stay, every other byte becomes "%XX" (upper-case hex). A
// text made only of dots ("." or "..") has its dots encoded too, since those segments would be
// removed or climb a level when the URL is normalised.
void append_path_segment(std::string& out, std::string_view text);
std::string path_segment(std::string_view text);
// Appends `text` percent-encoded by the same rule with no exception for dots: a query key or value.
void append_percent_encoded(std::string& out, std::string_view text);

std::string assets_path();                                 // /api/asset
std::string asset_path(std::int64_t asset_id);             // /api/asset/<id>
std::string latest_version_path(std::int64_t asset_id);    // /api/asset/<id>/latest-version
std::string save_version_path(std::int64_t asset_id);      // /api/asset/<id>/save-version
std::string asset_payload_path();                          // /api/asset-payload
std::string roles_path();                                  // /api/auth/role
std::string role_path(std::int64_t role_id);               // /api/auth/role/<id>
std::string role_grants_path(std::int64_t role_id);        // /api/auth/role/<id>/grant
std::string role_member_path(std::int64_t role_id);        // /api/auth/role/<id>/member
std::string users_path();                                  // /api/auth/user
std::string user_path(std::int64_t user_id);               // /api/auth/user/id/<id>
std::string user_grants_path(std::int64_t user_id);        // /api/auth/user/id/<id>/grant
// /api/auth/user/id/<id>/avatar/<key>; the avatar service uses the key "240x240".
std::string avatar_path(std::int64_t user_id, std::string_view key);
// /api/channel/<channel id>/event
std::string channel_events_path(std::string_view channel_id);

// One ("filter", kind) pair per kind word, in order; no words give no pairs.
QueryPairs asset_filter_query(std::span<const std::string_view> kinds);
QueryPairs asset_filter_query(std::span<const std::string> kinds);
// The payload of a version is fetched from asset_payload_path() with ("payloadURI", payload).
QueryPairs asset_payload_query(std::string_view payload_uri);
// One page of a channel's recent events: ("limit", "50"), ("fullEvents", "ScheduledMcpComplete").
RestTarget channel_history_request(std::string_view channel_id);

}  // namespace velmar::protocol
