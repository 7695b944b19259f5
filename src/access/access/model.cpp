/*
 * Works on plain access records: it prints and hashes resource keys, checks whether a list of
 * grants covers a request, lists the grant types behind a level, and orders teams. Nothing here
 * keeps state or calls a backend; results depend on the object and arguments alone. The words the
 * level functions return are the kind of text the coverage check compares, so a level can be
 * tested against a role's grants word by word.
 */
#include "access/access/model.hpp"

#include <algorithm>
#include <functional>

#include "base/quoted.hpp"
#include "base/unicode.hpp"

namespace velmar::access {

std::string debug_form(const ResourceKind& kind) {
    switch (kind.type) {
    case ResourceKind::Type::kChannel: return "Channel";
    case ResourceKind::Type::kSession: return "Session";
    case ResourceKind::Type::kAsset: break;
    }
    return "Asset { tag: " + quoted(kind.tag) + ", body: " + (kind.body == AssetBody::kWritable ? "true" : "false") + " }";
}

std::string debug_form(const ResourceKey& key) {
    return "ResourceKey { kind: " + debug_form(key.kind) + ", id: " + quoted(key.id) + " }";
}

// Each value mixed in is also compared by key equality, so equal keys hash alike. Mixing in
// something equality ignores would make a hash container miss keys it holds.
std::size_t ResourceKeyHash::operator()(const ResourceKey& key) const noexcept {
    std::size_t seed = std::hash<std::string>{}(key.id);
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    mix(static_cast<std::size_t>(key.kind.type));
    mix(std::hash<std::string>{}(key.kind.tag));
    mix(static_cast<std::size_t>(key.kind.body));
    return seed;
}

bool Grant::is_in(std::span<const Grant> grants) const {
    return std::find(grants.begin(), grants.end(), *this) != grants.end();
}

bool grants_hold(std::span<const Grant> grants, std::string_view grant_type, std::string_view resource_type,
                 std::string_view resource_id) {
    // Asked for READ on VIEW 7, a bare READ grant covers it and so does READ on VIEW, but READ on
    // VIEW 8 does not.
    return std::any_of(grants.begin(), grants.end(), [&](const Grant& grant) {
        if (grant.grant_type != grant_type) return false;
        if (!grant.resource_type) return !grant.resource_id;  // a bare id names nothing
        return *grant.resource_type == resource_type && (!grant.resource_id || *grant.resource_id == resource_id);
    });
}

bool grants_hold(const std::optional<std::vector<Grant>>& grants, std::string_view grant_type,
                 std::string_view resource_type, std::string_view resource_id) {
    // The explicit span selects the overload above, since a plain vector would convert equally
    // well to either parameter type.
    return grants && grants_hold(std::span<const Grant>(*grants), grant_type, resource_type, resource_id);
}

std::vector<std::string_view> level_grant_types(const ResourceKind& kind, AccessLevel level) {
    // The type must be tested as well, because channels and sessions also carry the versioned body
    // by default and would otherwise give their editors VERSION in place of WRITE.
    const bool versioned = kind.type == ResourceKind::Type::kAsset && kind.body == AssetBody::kVersioned;
    const bool writable_asset = kind.type == ResourceKind::Type::kAsset && kind.body == AssetBody::kWritable;
    switch (level) {
        case AccessLevel::kViewer:
            return {"READ"};
        case AccessLevel::kEditor:
            return {"READ", versioned ? "VERSION" : "WRITE"};
        case AccessLevel::kOwner:
            if (versioned) return {"READ", "VERSION", "DELETE", "RESOURCE_PERMISSION"};
            if (writable_asset) return {"READ", "WRITE", "VERSION", "DELETE", "RESOURCE_PERMISSION"};
            return {"READ", "WRITE", "DELETE", "RESOURCE_PERMISSION"};
        case AccessLevel::kNoLevel:
            break;
    }
    return {};
}

std::vector<std::string_view> organisation_grant_types(const ResourceKind& kind) {
    if (kind.type == ResourceKind::Type::kAsset) return {"READ"};
    return {"READ", "WRITE"};
}

bool Team::has_member(const PrincipalId& who) const {
    return std::find(members.begin(), members.end(), who) != members.end();
}

bool Team::has_manager(const PrincipalId& who) const {
    return std::find(managers.begin(), managers.end(), who) != managers.end();
}

std::weak_ordering Team::cmp(const Team& other) const {
    if (admin != other.admin) return admin ? std::weak_ordering::less : std::weak_ordering::greater;
    // Names that differ only in case fall through to the id, so "Sales" with id 7 sorts after
    // "sales" with id 3.
    if (const int names = unicode::to_lower(name).compare(unicode::to_lower(other.name)); names != 0)
        return names < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    return id <=> other.id;
}

void sort_teams(std::vector<Team>& teams) {
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.cmp(b) < 0; });
}

}  // namespace velmar::access
