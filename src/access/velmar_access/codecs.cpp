/*
 * Turns REST replies into typed results, and compares and builds the grants that describe access
 * to a resource. Each reader first passes its reply through `check_reply`, which yields the body
 * of a successful text reply or an `AccessError`, and then picks the fields it needs from the
 * JSON. `decode_job_reply` selects the reader by the job that was sent, since the reply does not
 * say what it answers. The grant helpers work on plain lists and keep their order, while
 * `level_for_grant_types` maps held types back to a level.
 */
#include "access/velmar_access/codecs.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_access {
namespace {

constexpr std::string_view kCodecsLog = "velmar_access";

// Integers only as written: "7.0" or "7e0" is no id.
std::optional<std::int64_t> integer_of(const json::DocNode* value) {
    // A null pointer stands for a missing field, so callers can pass the result of `find` straight
    // in.
    if (value == nullptr || !value->is_integer()) return std::nullopt;
    return value->as_i64();
}

// The result is a view, not a copy, so callers copy the text before the parsed document goes away.
std::optional<std::string_view> string_of(const json::DocNode* value) {
    return value ? value->as_string() : std::nullopt;
}

// Replies are read in place: the document holds the array the caller walks.
std::expected<json::Document, AccessError> read_json_array(std::string_view body, std::string_view label) {
    // A body that does not parse and one that is not an array give the same error, told apart from
    // others only by the label.
    auto parsed = json::Document::parse(body);
    if (parsed && parsed->root().is_array()) return std::move(*parsed);
    return std::unexpected(AccessError::rejected(fmt::format("{} body is not a JSON array", label)));
}

}  // namespace

std::expected<std::string, AccessError> check_reply(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestTextReply>(&reply.value)) {
        if (text->status >= 200 && text->status <= 299) return text->body;
        return std::unexpected(error_for_status(text->status, text->body));
    }
    // A binary reply is an error whatever its status, since the readers need text; status 200 ends
    // as a rejection reading "server answered HTTP 200".
    if (const auto* binary = std::get_if<session::RestBinaryReply>(&reply.value))
        return std::unexpected(error_for_status(binary->status, {}));
    log::info(kCodecsLog, "[velmar-access] transport failure: {}", reply.failed()->text);
    AccessError lost = AccessError::unavailable();
    // The flag marks that no answer arrived at all, as opposed to an answer that reports a
    // failure.
    lost.lost = true;
    return std::unexpected(std::move(lost));
}

// For 401, 403 and 404 the status alone decides and the body is not read. Other statuses prefer
// the server's own message and fall back to the number.
AccessError error_for_status(std::uint16_t status, std::string_view body) {
    if (status == 401 || status == 403) return AccessError::permission_denied();
    if (status == 404) return AccessError::not_found();
    std::string message = reply_message(body);
    // Only status 400 is searched for a name clash. "Name must be Unique" becomes `name_exists`
    // once lower-cased, while the same text under 409 stays a rejection with that message.
    if (status == 400) {
        const std::string lower = unicode::to_lower_simple(message);
        for (std::string_view hint : {"unique", "duplicate", "already exists"})
            if (lower.find(hint) != std::string::npos) return AccessError::name_exists();
    }
    if (!message.empty()) return AccessError::rejected(std::move(message));
    return AccessError::rejected(fmt::format("server answered HTTP {}", status));
}

// An empty result means there is no usable message: the body is not a JSON object, has no text
// under "message", or holds only white space there.
std::string reply_message(std::string_view body) {
    auto parsed = json::Document::parse(body);
    if (!parsed || !parsed->root().is_object()) return {};
    const auto message = string_of(parsed->root().find("message"));
    if (!message) return {};
    // The text is copied because the view belongs to `parsed`, which ends with this function.
    return std::string(protocol::trim_unicode_space(*message));
}

std::expected<UserIdentity, AccessError> read_identity(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (!body) return std::unexpected(body.error());
    auto parsed = json::Document::parse(*body);
    if (!parsed) return std::unexpected(AccessError::rejected("undecodable user reply: " + parsed.error().text()));
    const auto id = integer_of(parsed->root().find("id"));
    const auto email = string_of(parsed->root().find("email"));
    if (!id || !email) return std::unexpected(AccessError::rejected("the identity reply named no id"));
    // The address is lower-cased as in `read_member_list`, so the two can be compared directly.
    return UserIdentity{*id, unicode::to_lower_simple(*email)};
}

std::expected<std::vector<RoleSummary>, AccessError> read_role_list(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (!body) return std::unexpected(body.error());
    auto elements = read_json_array(*body, "role list");
    if (!elements) return std::unexpected(elements.error());
    std::vector<RoleSummary> roles;
    for (const json::DocNode& element : elements->root().elements()) {
        const auto id = integer_of(element.find("id"));
        // An element without an integer id is skipped and does not fail the whole list. A missing
        // display name is tolerated and becomes an empty name.
        if (!id) continue;
        const auto name = string_of(element.find("displayName"));
        roles.push_back(RoleSummary{*id, std::string(name.value_or(std::string_view()))});
    }
    return roles;
}

std::expected<std::vector<RoleMember>, AccessError> read_member_list(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (!body) return std::unexpected(body.error());
    auto elements = read_json_array(*body, "member list");
    if (!elements) return std::unexpected(elements.error());
    std::vector<RoleMember> members;
    for (const json::DocNode& element : elements->root().elements()) {
        const auto id = integer_of(element.find("id"));
        if (!id) continue;
        const auto email = string_of(element.find("email"));
        // A member without an email is kept with an empty one, since the id is enough to identify
        // them.
        std::string lower = email ? unicode::to_lower_simple(*email) : std::string();
        // The test follows the lower-casing, so "System_User" is left out as well.
        if (lower == "system_user") continue;
        members.push_back(RoleMember{*id, std::move(lower)});
    }
    // Ordering by id and then email makes the result independent of the server's order, so two
    // readings of the same members compare equal. Duplicates are kept.
    std::stable_sort(members.begin(), members.end(), [](const RoleMember& a, const RoleMember& b) {
        if (a.user_id != b.user_id) return a.user_id < b.user_id;
        return a.email < b.email;
    });
    return members;
}

std::expected<std::vector<Grant>, AccessError> read_grants(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (!body) return std::unexpected(body.error());
    auto elements = read_json_array(*body, "grants");
    if (!elements) return std::unexpected(elements.error());
    std::vector<Grant> grants;
    for (const json::DocNode& element : elements->root().elements()) {
        const auto type = string_of(element.find("grantType"));
        // The type is the one required field. Absent resource fields stay empty, and
        // `grant_applies_to` then never matches such a grant to a resource.
        if (!type) continue;
        Grant grant{std::string(*type), std::nullopt, std::nullopt};
        if (const auto resource_type = string_of(element.find("resourceType"))) grant.resource_type = std::string(*resource_type);
        if (const auto resource_id = string_of(element.find("resourceId"))) grant.resource_id = std::string(*resource_id);
        grants.push_back(std::move(grant));
    }
    return grants;
}

std::expected<std::int64_t, AccessError> read_created_role(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (!body) return std::unexpected(body.error());
    auto parsed = json::Document::parse(*body);
    if (parsed)
        if (const auto id = integer_of(parsed->root().find("roleId"))) return *id;
    return std::unexpected(AccessError::rejected("the create reply carried no roleId"));
}

JobReply decode_job_reply(const access::AccessJob& job, const session::RestReply& reply) {
    using namespace access::job;
    // Each job kind fixes the alternative that comes back, and errors travel inside it, so the
    // caller can tell what failed.
    return std::visit(
        [&](const auto& kind) -> JobReply {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Me>) return {JobReply::Identity{read_identity(reply)}};
            else if constexpr (std::is_same_v<K, Roles>) return {JobReply::RoleList{read_role_list(reply)}};
            else if constexpr (std::is_same_v<K, Members>) return {JobReply::MemberList{read_member_list(reply)}};
            else if constexpr (std::is_same_v<K, access::job::Grants> || std::is_same_v<K, MyGrants>)
                return {JobReply::Grants{read_grants(reply)}};
            else if constexpr (std::is_same_v<K, Create>) return {JobReply::CreatedRole{read_created_role(reply)}};
            else {
                // The remaining kinds report only success or failure and ignore the body. A new
                // job kind that returns data needs its own branch above, or its body is dropped
                // here.
                auto body = check_reply(reply);
                if (!body) return {JobReply::StatusOnly{std::unexpected(body.error())}};
                return {JobReply::StatusOnly{}};
            }
        },
        job);
}

access::RoleName classify_role_name(std::string_view name) {
    using Kind = access::RoleName::Kind;
    // The exact names must be tested before the prefixes, or "user/system_user" would be classed
    // as an ordinary user.
    if (name == "user/system_user") return {Kind::kSystemUser, {}};
    if (name == "group/superuser") return {Kind::kSuperuser, {}};
    if (name == "PUBLIC ACCESS") return {Kind::kPublicAccess, {}};
    if (name.size() < 5) return {Kind::kOther, {}};
    // The prefix is cut off: "user/ada@x" gives "ada@x" and "group/quant" gives "quant". A bare
    // "user/" counts as a user with an empty name. Matching is case-sensitive.
    if (name.starts_with("user/")) return {Kind::kUser, std::string(name.substr(5))};
    if (name.starts_with("group/")) return {Kind::kGroup, std::string(name.substr(6))};
    return {Kind::kOther, {}};
}

std::string resource_type_word(const access::ResourceKind& kind) {
    switch (kind.type) {
        case access::ResourceKind::Type::kChannel: return "CHANNEL";
        case access::ResourceKind::Type::kSession: return "SESSION";
        case access::ResourceKind::Type::kAsset: break;
    }
    // Assets leave the switch by `break` and carry their tag in the word: the tag DASHBOARD gives
    // "ASSET_DASHBOARD".
    return "ASSET_" + kind.tag;
}

bool grant_applies_to(const Grant& grant, const access::ResourceKey& key) {
    // Both optional fields must be present before they are dereferenced, so a grant without a
    // resource applies to none.
    return grant.resource_type && grant.resource_id && *grant.resource_type == resource_type_word(key.kind) &&
           *grant.resource_id == key.id;
}

Grant make_grant(std::string_view grant_type, std::string_view resource_type, std::string_view resource_id) {
    return Grant{std::string(grant_type), std::string(resource_type), std::string(resource_id)};
}

// Appends one grant per type and leaves what `out` already holds, so calls for several resources
// can share one list.
void grants_for_resource(std::span<const std::string_view> types, const access::ResourceKey& key,
                         std::vector<Grant>& out) {
    const std::string word = resource_type_word(key.kind);
    for (std::string_view type : types) out.push_back(make_grant(type, word, key.id));
}

std::vector<Grant> role_grants_of(std::span<const Grant> grants, std::string_view role_id) {
    std::vector<Grant> kept;
    // An empty optional is unequal to any text, so grants without a resource type or id drop out
    // without a separate check.
    for (const Grant& grant : grants)
        if (grant.resource_type == "ROLE" && grant.resource_id == role_id) kept.push_back(grant);
    return kept;
}

// Together with `grants_in` this splits a list in two. For held {A, B} and wanted {B, C},
// `grants_not_in(held, wanted)` gives {A}, the reverse call gives {C}, and `grants_in` gives {B}.
std::vector<Grant> grants_not_in(std::span<const Grant> grants, std::span<const Grant> other) {
    std::vector<Grant> kept;
    for (const Grant& grant : grants)
        if (!grant.is_in(other)) kept.push_back(grant);
    return kept;
}

std::vector<Grant> grants_in(std::span<const Grant> grants, std::span<const Grant> other) {
    std::vector<Grant> kept;
    for (const Grant& grant : grants)
        if (grant.is_in(other)) kept.push_back(grant);
    return kept;
}

access::AccessLevel level_for_grant_types(const access::ResourceKind& kind, std::span<const std::string> types) {
    using access::AccessLevel;
    // Sets make the order and repetition of the types irrelevant. Their views point into `types`,
    // which outlives them.
    const std::set<std::string_view> held(types.begin(), types.end());
    if (held.empty()) return AccessLevel::kNoLevel;
    for (AccessLevel level : {AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner}) {
        const auto wanted = access::level_grant_types(kind, level);
        // The match must be exact, so a viewer's types plus one that belongs to no level do not
        // count as viewer.
        if (held == std::set<std::string_view>(wanted.begin(), wanted.end())) return level;
    }
    const auto owner = access::level_grant_types(kind, AccessLevel::kOwner);
    // Owner alone may hold extra types: if owner needs A and B, then {A, B, C} is still owner.
    // Other sets that match no level exactly end as no level.
    if (std::all_of(owner.begin(), owner.end(), [&](std::string_view type) { return held.contains(type); }))
        return AccessLevel::kOwner;
    return AccessLevel::kNoLevel;
}

std::string i64_to_decimal(std::int64_t value) {
    std::string text;
    // The longest values set these sizes: 9223372036854775807 has 19 digits, and the lowest value
    // adds a sign to make 20 characters.
    text.reserve(value < 0 ? 20 : 19);
    fmt::format_to(std::back_inserter(text), "{}", value);
    return text;
}

std::string debug_text(const AccessError& error) {
    using Code = AccessError::Code;
    switch (error.code) {
        case Code::kNotFound: return "NotFound";
        case Code::kPermissionDenied: return "PermissionDenied";
        case Code::kNameExists: return "NameExists";
        case Code::kDerived: return fmt::format("Derived({})", error.team);
        // The text is put between quotes as it is, so quotes inside it are not escaped.
        case Code::kRejected: return fmt::format("Rejected(\"{}\")", error.text);
        case Code::kUnavailable: return "Unavailable";
        case Code::kUnsupported: return "Unsupported";
        case Code::kNotConfirmed: return fmt::format("NotConfirmed(\"{}\")", error.text);
    }
    // Reached only for a value outside the listed codes.
    return "Unknown";
}

std::string debug_text(const access::AccessJob& job) {
    using namespace access::job;
    // Doubled braces are fmt's escape for a single one, so request 3 prints as "Create { req: 3
    // }". Follow-up lists appear only as their size. The last branch takes whatever is left, so a
    // new job kind needs its own branch before it.
    return std::visit(
        [](const auto& kind) -> std::string {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Me>) return "Me";
            else if constexpr (std::is_same_v<K, Roles>) return "Roles";
            else if constexpr (std::is_same_v<K, Members>) return fmt::format("Members({})", kind.role);
            else if constexpr (std::is_same_v<K, access::job::Grants>) return fmt::format("Grants({})", kind.role);
            else if constexpr (std::is_same_v<K, MyGrants>) return "MyGrants";
            else if constexpr (std::is_same_v<K, Create>) return fmt::format("Create {{ req: {} }}", kind.req);
            else if constexpr (std::is_same_v<K, Delete>) return fmt::format("Delete {{ req: {} }}", kind.req);
            else if constexpr (std::is_same_v<K, MembersPatch>)
                return fmt::format("MembersPatch {{ req: {}, role: {}, me: {} }}", kind.req, kind.role, kind.me);
            else if constexpr (std::is_same_v<K, GrantsPatch>)
                return fmt::format("GrantsPatch {{ req: {}, role: {}, then: {} }}", kind.req, kind.role, kind.then.size());
            else
                return fmt::format("ManagerPatch {{ req: {}, role: {}, then: {}, me: {} }}", kind.req, kind.role,
                                   kind.then.size(), kind.me);
        },
        job);
}

}  // namespace velmar::velmar_access
