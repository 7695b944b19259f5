#pragma once
// Turns the auth REST replies into access records and back: judging a reply, reading each body
// shape, classifying role names, the grant vocabulary of resources, and levels from grant types.
// Stateless: the REST workers decode replies here inside the pool's finish step.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "access/access/backend.hpp"
#include "access/access/model.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_access {

using access::AccessError;
using access::Grant;
using access::RoleMember;

struct UserIdentity {
    std::int64_t id = 0;
    std::string email;  // lower case
    friend bool operator==(const UserIdentity&, const UserIdentity&) = default;
};

struct RoleSummary {
    std::int64_t id = 0;
    std::string name;
    friend bool operator==(const RoleSummary&, const RoleSummary&) = default;
};

// One decoded reply, shaped by the kind of job it answers.
struct JobReply {
    struct Identity { std::expected<UserIdentity, AccessError> value; };
    struct RoleList { std::expected<std::vector<RoleSummary>, AccessError> value; };
    struct MemberList { std::expected<std::vector<RoleMember>, AccessError> value; };
    struct Grants { std::expected<std::vector<Grant>, AccessError> value; };
    struct CreatedRole { std::expected<std::int64_t, AccessError> value; };
    struct StatusOnly { std::expected<void, AccessError> value; };
    std::variant<Identity, RoleList, MemberList, Grants, CreatedRole, StatusOnly> value;
};

std::expected<std::string, AccessError> check_reply(const session::RestReply& reply);
AccessError error_for_status(std::uint16_t status, std::string_view body);
// The trimmed "message" of a JSON error body, else empty.
std::string reply_message(std::string_view body);

std::expected<UserIdentity, AccessError> read_identity(const session::RestReply& reply);
std::expected<std::vector<RoleSummary>, AccessError> read_role_list(const session::RestReply& reply);
std::expected<std::vector<RoleMember>, AccessError> read_member_list(const session::RestReply& reply);
std::expected<std::vector<Grant>, AccessError> read_grants(const session::RestReply& reply);
std::expected<std::int64_t, AccessError> read_created_role(const session::RestReply& reply);

JobReply decode_job_reply(const access::AccessJob& job, const session::RestReply& reply);

access::RoleName classify_role_name(std::string_view name);
std::string resource_type_word(const access::ResourceKind& kind);
bool grant_applies_to(const Grant& grant, const access::ResourceKey& key);
Grant make_grant(std::string_view grant_type, std::string_view resource_type, std::string_view resource_id);
void grants_for_resource(std::span<const std::string_view> types, const access::ResourceKey& key,
                         std::vector<Grant>& out);
// The grants on one team's role: resource type "ROLE" and resource id `role_id`.
std::vector<Grant> role_grants_of(std::span<const Grant> grants, std::string_view role_id);
std::vector<Grant> grants_not_in(std::span<const Grant> grants, std::span<const Grant> other);
std::vector<Grant> grants_in(std::span<const Grant> grants, std::span<const Grant> other);
// kNoLevel when the set of types matches no level of the kind.
access::AccessLevel level_for_grant_types(const access::ResourceKind& kind, std::span<const std::string> types);

std::string i64_to_decimal(std::int64_t value);

// The debug form used in log lines: the variant and its payload.
std::string debug_text(const AccessError& error);
std::string debug_text(const access::AccessJob& job);

}  // namespace velmar::velmar_access
