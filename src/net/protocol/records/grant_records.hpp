#pragma once
// Grants, roles and users as the backend lists them: readers of the grant, role and user lists,
// and queries over decoded grants.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmar::protocol {

// One grant as read from a grants array.
struct GrantRow {
    std::string grant_type;  // "READ", "WRITE", "DELETE", "VERSION", ...
    std::optional<std::string> resource_type;
    std::optional<std::string> resource_id;

    friend bool operator==(const GrantRow&, const GrantRow&) = default;
};

using IdSet = std::unordered_set<std::int64_t>;
using TextSet = std::unordered_set<std::string>;

// Decoders of REST reply bodies. Bad elements are passed over; only a body that is not a JSON
// array fails, with "grants body is not a JSON array" (or the role list / user directory text).
std::expected<std::vector<GrantRow>, std::string> decode_grants(std::string_view body);
std::expected<TextSet, std::string> decode_session_grants(std::string_view body, std::string_view grant_type,
                                                          std::string_view resource_type);
std::expected<IdSet, std::string> decode_granted_ids(std::string_view body, std::string_view grant_type,
                                                     std::string_view resource_type);
// The dashboards the user may read: READ grants on ASSET_DASHBOARD.
std::expected<IdSet, std::string> readable_dashboard_ids(std::string_view body);
// The id of the first role named "PUBLIC ACCESS" (none when that role has no integer id).
std::expected<std::optional<std::int64_t>, std::string> decode_role_list(std::string_view body);

// Queries over decoded grants; comparisons are exact.
IdSet granted_ids(std::span<const GrantRow> rows, std::string_view grant_type, std::string_view resource_type);
bool grant_reads_channel(std::span<const GrantRow> rows, std::string_view channel_id);
bool grant_reads_session(std::span<const GrantRow> rows, std::string_view session_id);
bool grant_deletes_channel(std::span<const GrantRow> rows, std::string_view channel_id);

// A signed 64-bit decimal with an optional "+" or "-"; nothing on overflow or any other text.
std::optional<std::int64_t> parse_decimal_id(std::string_view text);

struct DirectoryUser {
    std::int64_t id = 0;
    std::string email;
    std::string name;
    std::optional<std::string> display_name;

    friend bool operator==(const DirectoryUser&, const DirectoryUser&) = default;
};

// Users with an integer id, "system_user" left out.
std::expected<std::vector<DirectoryUser>, std::string> decode_user_directory(std::string_view body);

}  // namespace velmar::protocol
