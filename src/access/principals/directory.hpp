#pragma once
// The principal directory: known users with display names and photo states, looked up by
// principal, avatar key or numeric id, plus the signed-in user's own record. Filled by the answers
// of a user source; a plain value used on one thread at a time.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::principals {

class Directory {
public:
    Directory() = default;

    // The entry of `principal`, or null. The key finds the entry; kind and id are then checked,
    // so two principals whose keys collide are never confused.
    const User* get(const PrincipalId& principal) const;
    // The entry's display text, else the principal's id text.
    std::string display_or_id(const PrincipalId& principal) const;
    // The entry of the signed-in user, else the last `Me` record, else null.
    const User* me() const;
    const User* entry_by_id(UserId id) const;
    // The entry of the `User` principal with this id text, or null.
    const User* user(std::string_view id) const;

    // Folds one answer in; true when anything a reader could see changed.
    bool apply(const UserAnswer& answer);
    // Sets the photo state of the key's entry and of the me record; true when either changed.
    bool set_photo(std::uint64_t key, PhotoState state);

    const std::optional<PrincipalId>& me_principal() const { return me_principal_; }
    std::span<const User> entries() const { return entries_; }

    // Same length and, position by position, equal records.
    static bool users_equal(std::span<const User> a, std::span<const User> b);

private:
    const User* find(std::uint64_t key, PrincipalKind kind, std::string_view id) const;
    bool apply_users(const std::vector<User>& users);
    bool apply_me(const User& user);

    std::optional<PrincipalId> me_principal_;
    std::optional<User> me_record_;
    std::vector<User> entries_;
    std::unordered_map<std::uint64_t, std::size_t> key_index_;  // rebuilt with entries_
    std::unordered_map<UserId, std::size_t> id_index_;          // rebuilt with entries_
};

}  // namespace velmar::principals
