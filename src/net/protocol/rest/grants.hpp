#pragma once
// The bodies that change a role's grants, members and name.
//
// The grant and member changes are JSON Patch documents in the backend's own dialect: one "add"
// or "remove" operation on the append position ("/grants/-", "/members/-") whose value is the
// whole list of entries. Standard RFC 6902 would append one value per operation and remove by
// index; the backend expects this form, so it is written exactly so.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace velmar::protocol {

// A grant as the client writes it: grant type, resource type, resource id.
struct GrantEntry {
    std::string grant_type;
    std::string resource_type;
    std::string resource_id;

    friend bool operator==(const GrantEntry&, const GrantEntry&) = default;
};

// Appends one {"grantType","resourceType","resourceId"} object per entry, in order.
void append_grant_entries(std::span<const GrantEntry> entries, json::Array& out);

// PATCH /api/auth/role/<id>: [{"op":"add"|"remove","path":"/grants/-","value":[<grant>,...]}]
std::string role_grants_patch(std::span<const GrantEntry> grants, bool add);
// PATCH /api/auth/role/<id>: [{"op":"add"|"remove","path":"/members/-","value":[<user id>,...]}]
std::string role_members_patch(std::span<const std::int64_t> user_ids, bool add);
// Shows a dashboard to everyone (add) or hides it again, on the PUBLIC ACCESS role.
std::string dashboard_read_grant_patch(std::int64_t dashboard_id, bool add);
// POST /api/auth/role: {"displayName":<name>}
std::string display_name_body(std::string_view name);

}  // namespace velmar::protocol
