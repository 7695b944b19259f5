/*
 * Builds the role bodies as JSON trees and serialises them at the end, so the writer does the
 * escaping. Grant and member changes share one helper that wraps their list of values in a single
 * operation.
 */
#include "net/protocol/rest/grants.hpp"

namespace velmar::protocol {
namespace {

// The outer array holds exactly one operation, however many values there are; an empty list still
// gives an operation, with "value":[].
std::string patch(std::string_view op, std::string_view path, json::Array values) {
    json::Object operation;
    operation.insert("op", std::string(op));
    operation.insert("path", std::string(path));
    operation.insert("value", std::move(values));
    return json::write(json::Value(json::Array{json::Value(std::move(operation))}));
}

}  // namespace

void append_grant_entries(std::span<const GrantEntry> entries, json::Array& out) {
    for (const GrantEntry& entry : entries) {
        json::Object object;
        object.insert("grantType", entry.grant_type);
        object.insert("resourceType", entry.resource_type);
        object.insert("resourceId", entry.resource_id);
        out.emplace_back(std::move(object));
    }
}

std::string role_grants_patch(std::span<const GrantEntry> grants, bool add) {
    json::Array values;
    append_grant_entries(grants, values);
    return patch(add ? "add" : "remove", "/grants/-", std::move(values));
}

std::string role_members_patch(std::span<const std::int64_t> user_ids, bool add) {
    json::Array values;
    values.reserve(user_ids.size());
    // User ids are written as JSON numbers, whereas a grant's resourceId is a string.
    for (const std::int64_t id : user_ids) values.emplace_back(id);
    return patch(add ? "add" : "remove", "/members/-", std::move(values));
}

std::string dashboard_read_grant_patch(std::int64_t dashboard_id, bool add) {
    const GrantEntry grant{"READ", "ASSET_DASHBOARD", std::to_string(dashboard_id)};
    // The span points at the local grant without copying it, which works because the patch text is
    // complete before this function returns.
    return role_grants_patch(std::span<const GrantEntry>(&grant, 1), add);
}

std::string display_name_body(std::string_view name) {
    json::Object body;
    body.insert("displayName", std::string(name));
    return json::write(json::Value(std::move(body)));
}

}  // namespace velmar::protocol
