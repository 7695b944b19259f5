/*
 * Turns JSON reply bodies into owned grant rows, id sets, a role id and directory users, and
 * answers yes/no questions on rows already decoded. The decoders have parse_array check the body
 * and park the parsed document in a local holder, then walk the elements and copy out what they
 * keep, so no result points into the body. decode_granted_ids chains decode_grants and
 * granted_ids, while the channel and session checks scan the caller's rows through any_row.
 */
#include "net/protocol/records/grant_records.hpp"

#include <charconv>
#include <limits>

#include "base/decimal.hpp"
#include "base/json/document.hpp"

namespace velmar::protocol {
namespace {

// The body's elements, read in place, or nothing when it is not a JSON array.
std::optional<std::span<const json::DocNode>> parse_array(std::string_view body, std::optional<json::Document>& holder) {
    auto parsed = json::Document::parse(body);
    if (!parsed || !parsed->root().is_array()) return std::nullopt;
    // The document moves into the caller's holder before the elements are taken, because the span
    // refers to nodes the document owns; the local one is gone on return.
    holder = std::move(*parsed);
    return holder->root().elements();
}

// A missing key and a value that is not a string both give nothing. The view is good only while
// the document lives, so the decoders copy what they keep.
std::optional<std::string_view> text_at(const json::DocNode& object, std::string_view key) {
    const json::DocNode* value = object.find(key);
    return value != nullptr ? value->as_string() : std::nullopt;
}

std::optional<std::string> optional_text_at(const json::DocNode& object, std::string_view key) {
    const std::optional<std::string_view> text = text_at(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// An empty optional never equals a text, so a row without a resource type or id matches nothing,
// not even an empty search text.
bool row_matches(const GrantRow& row, std::string_view grant_type, std::string_view resource_type,
                 std::string_view resource_id) {
    return row.grant_type == grant_type && row.resource_type == resource_type && row.resource_id == resource_id;
}

bool any_row(std::span<const GrantRow> rows, std::string_view grant_type, std::string_view resource_type,
             std::string_view resource_id) {
    for (const GrantRow& row : rows)
        if (row_matches(row, grant_type, resource_type, resource_id)) return true;
    return false;
}

constexpr std::string_view kGrantsNotArray = "grants body is not a JSON array";

}  // namespace

std::optional<std::int64_t> parse_decimal_id(std::string_view text) { return parse_decimal<std::int64_t>(text); }

std::expected<std::vector<GrantRow>, std::string> decode_grants(std::string_view body) {
    // Declared outside the loop's reach because the elements refer into it; it has to live until
    // the last row is copied.
    std::optional<json::Document> holder;
    const auto elements = parse_array(body, holder);
    if (!elements) return std::unexpected(std::string(kGrantsNotArray));
    std::vector<GrantRow> rows;
    for (const json::DocNode& element : *elements) {
        const std::optional<std::string_view> grant_type = text_at(element, "grantType");
        // Only grantType is needed for a row: [{"grantType":"READ"},{"resourceId":"7"}] gives one
        // row, READ with both resource fields empty.
        if (!grant_type) continue;
        rows.push_back({std::string(*grant_type), optional_text_at(element, "resourceType"), optional_text_at(element, "resourceId")});
    }
    return rows;
}

// Reads the nodes directly instead of building rows, and keeps the ids as text: "7" and "+7" stay
// two entries here, where granted_ids makes both the number 7.
std::expected<TextSet, std::string> decode_session_grants(std::string_view body, std::string_view grant_type,
                                                          std::string_view resource_type) {
    std::optional<json::Document> holder;
    const auto elements = parse_array(body, holder);
    if (!elements) return std::unexpected(std::string(kGrantsNotArray));
    TextSet ids;
    for (const json::DocNode& element : *elements) {
        const auto type = text_at(element, "grantType");
        const auto resource = text_at(element, "resourceType");
        const auto id = text_at(element, "resourceId");
        if (type && resource && id && *type == grant_type && *resource == resource_type) ids.insert(std::string(*id));
    }
    return ids;
}

IdSet granted_ids(std::span<const GrantRow> rows, std::string_view grant_type, std::string_view resource_type) {
    IdSet ids;
    for (const GrantRow& row : rows) {
        // The test for a missing id must stay ahead of the dereference below.
        if (row.grant_type != grant_type || row.resource_type != resource_type || !row.resource_id) continue;
        // An id that is not a decimal is dropped silently: matching rows with "12", "+12" and
        // "abc" give the set {12}.
        if (auto id = parse_decimal_id(*row.resource_id)) ids.insert(*id);
    }
    return ids;
}

std::expected<IdSet, std::string> decode_granted_ids(std::string_view body, std::string_view grant_type,
                                                     std::string_view resource_type) {
    auto rows = decode_grants(body);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return granted_ids(*rows, grant_type, resource_type);
}

std::expected<IdSet, std::string> readable_dashboard_ids(std::string_view body) {
    return decode_granted_ids(body, "READ", "ASSET_DASHBOARD");
}

// Has three outcomes: an error for a body that is not an array, an empty optional when no id was
// found, and the id itself. Callers must test both layers.
std::expected<std::optional<std::int64_t>, std::string> decode_role_list(std::string_view body) {
    std::optional<json::Document> holder;
    const auto elements = parse_array(body, holder);
    if (!elements) return std::unexpected(std::string("role list body is not a JSON array"));
    for (const json::DocNode& element : *elements) {
        const auto name = text_at(element, "displayName");
        // A role without a name compares unequal too, so it is passed over here.
        if (name != "PUBLIC ACCESS") continue;
        const json::DocNode* id = element.find("id");
        // The first match settles the result even when its id is absent or not an integer; a later
        // role of the same name is not tried.
        return id != nullptr ? id->as_i64() : std::nullopt;
    }
    return std::optional<std::int64_t>{};
}

bool grant_reads_channel(std::span<const GrantRow> rows, std::string_view channel_id) {
    return any_row(rows, "READ", "CHANNEL", channel_id);
}

bool grant_reads_session(std::span<const GrantRow> rows, std::string_view session_id) {
    return any_row(rows, "READ", "SESSION", session_id);
}

bool grant_deletes_channel(std::span<const GrantRow> rows, std::string_view channel_id) {
    return any_row(rows, "DELETE", "CHANNEL", channel_id);
}

std::expected<std::vector<DirectoryUser>, std::string> decode_user_directory(std::string_view body) {
    std::optional<json::Document> holder;
    const auto elements = parse_array(body, holder);
    if (!elements) return std::unexpected(std::string("user directory body is not a JSON array"));
    std::vector<DirectoryUser> users;
    for (const json::DocNode& element : *elements) {
        const json::DocNode* id = element.find("id");
        const auto user_id = id != nullptr ? id->as_i64() : std::nullopt;
        if (!user_id) continue;
        const auto email = text_at(element, "email");
        // The marker is looked for in the email, not the name. A user without an email is kept.
        if (email == "system_user") continue;
        const auto name = text_at(element, "name");
        // An absent email or name becomes an empty string, while an absent display name stays
        // distinct from an empty one.
        users.push_back({*user_id, std::string(email.value_or(std::string_view())),
                         std::string(name.value_or(std::string_view())), optional_text_at(element, "displayName")});
    }
    return users;
}

}  // namespace velmar::protocol
