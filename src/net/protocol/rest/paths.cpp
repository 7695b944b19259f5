/*
 * Builds the paths and query pairs of the REST requests. Numeric ids are inserted as decimal
 * digits, while text that becomes part of a path is percent-encoded first, so a slash inside it
 * cannot start a new segment. Query values are put into their pairs unencoded.
 */
#include "net/protocol/rest/paths.hpp"

#include <charconv>

#include "base/unicode.hpp"

namespace velmar::protocol {
namespace {

bool is_unreserved(unsigned char byte) {
    return unicode::is_ascii_alnum(static_cast<char>(byte)) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The high four bits give the first digit and the low four the second: a slash, 0x2F, becomes %2F.
// The byte must be unsigned, since a negative char would index before the table.
void append_encoded(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

void append_id(std::string& out, std::int64_t id) {
    // The longest 64-bit value, the minimum with its sign, takes 20 characters, so the conversion
    // always fits. std::to_chars adds no terminating zero, hence the append up to written.ptr.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, id);
    out.append(digits, written.ptr);
}

std::string id_path(std::string_view before, std::int64_t id, std::string_view after = {}) {
    std::string path;
    path.reserve(before.size() + 20 + after.size());
    path.append(before);
    append_id(path, id);
    path.append(after);
    return path;
}

// Each kind gets its own pair under the same key, so two kinds give two "filter" pairs in the
// order passed, and none gives an empty query. The template serves both string and string_view
// lists.
template <class Words>
QueryPairs filter_pairs(const Words& kinds) {
    QueryPairs pairs;
    pairs.reserve(kinds.size());
    for (const auto& kind : kinds) pairs.emplace_back("filter", std::string(kind));
    return pairs;
}

}  // namespace

// Dots are encoded only when the whole text is "." or "..": ".." becomes %2E%2E, but "v1.2" stays
// as it is. Written plainly, such a segment has a special meaning in URLs and could be resolved
// away, changing the path.
void append_path_segment(std::string& out, std::string_view text) {
    const bool dot_segment = text == "." || text == "..";
    for (const char letter : text) {
        const auto byte = static_cast<unsigned char>(letter);
        if (is_unreserved(byte) && !(dot_segment && byte == '.'))
            out.push_back(letter);
        else
            append_encoded(out, byte);
    }
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: é gives %C3%A9.
// Unlike the segment version, it leaves dots alone in every case.
void append_percent_encoded(std::string& out, std::string_view text) {
    for (const char letter : text) {
        const auto byte = static_cast<unsigned char>(letter);
        if (is_unreserved(byte))
            out.push_back(letter);
        else
            append_encoded(out, byte);
    }
}

std::string path_segment(std::string_view text) {
    std::string segment;
    append_path_segment(segment, text);
    return segment;
}

std::string assets_path() { return "/api/asset"; }
std::string asset_path(std::int64_t asset_id) { return id_path("/api/asset/", asset_id); }
std::string latest_version_path(std::int64_t asset_id) {
    return id_path("/api/asset/", asset_id, "/latest-version");
}
std::string save_version_path(std::int64_t asset_id) { return id_path("/api/asset/", asset_id, "/save-version"); }
std::string asset_payload_path() { return "/api/asset-payload"; }
std::string roles_path() { return "/api/auth/role"; }
std::string role_path(std::int64_t role_id) { return id_path("/api/auth/role/", role_id); }
std::string role_grants_path(std::int64_t role_id) { return id_path("/api/auth/role/", role_id, "/grant"); }
std::string role_member_path(std::int64_t role_id) { return id_path("/api/auth/role/", role_id, "/member"); }
std::string users_path() { return "/api/auth/user"; }
std::string user_path(std::int64_t user_id) { return id_path("/api/auth/user/id/", user_id); }
std::string user_grants_path(std::int64_t user_id) { return id_path("/api/auth/user/id/", user_id, "/grant"); }

// The key is encoded as one segment, so "a/b" ends the path with a%2Fb.
std::string avatar_path(std::int64_t user_id, std::string_view key) {
    std::string path = id_path("/api/auth/user/id/", user_id, "/avatar/");
    append_path_segment(path, key);
    return path;
}

std::string channel_events_path(std::string_view channel_id) {
    std::string path = "/api/channel/";
    append_path_segment(path, channel_id);
    path.append("/event");
    return path;
}

QueryPairs asset_filter_query(std::span<const std::string_view> kinds) { return filter_pairs(kinds); }
QueryPairs asset_filter_query(std::span<const std::string> kinds) { return filter_pairs(kinds); }

QueryPairs asset_payload_query(std::string_view payload_uri) { return {QueryPair{"payloadURI", std::string(payload_uri)}}; }

// The query is the same for every channel; only the path varies with the id.
RestTarget channel_history_request(std::string_view channel_id) {
    return {channel_events_path(channel_id), {{"limit", "50"}, {"fullEvents", "ScheduledMcpComplete"}}};
}

}  // namespace velmar::protocol
