/*
 * Holds the users in one list, with two indexes that store positions in it, and the signed-in
 * user's record beside it. `apply` sends each answer on: a listing replaces the list and both
 * indexes together, while photo answers only update states in place. Lookups return pointers into
 * this storage, so don't keep them across a listing that changes it.
 */
#include "access/principals/directory.hpp"

#include <type_traits>

namespace velmar::principals {

const User* Directory::find(std::uint64_t key, PrincipalKind kind, std::string_view id) const {
    const auto found = key_index_.find(key);
    // Each entry's key is indexed, so a missing key proves there is no such entry and no scan is
    // needed.
    if (found == key_index_.end()) return nullptr;
    if (found->second < entries_.size()) {
        const User& entry = entries_[found->second];
        if (entry.principal.kind == kind && entry.principal.id == id) return &entry;
    }
    // The key matched another principal (a hash collision): the latest exact match, if any.
    for (std::size_t at = entries_.size(); at-- > 0;) {
        const PrincipalId& principal = entries_[at].principal;
        if (principal.kind == kind && principal.id == id) return &entries_[at];
    }
    return nullptr;
}

const User* Directory::get(const PrincipalId& principal) const {
    return find(AvatarKey::hash(principal), principal.kind, principal.id);
}

std::string Directory::display_or_id(const PrincipalId& principal) const {
    const User* entry = get(principal);
    return entry ? entry->display : principal.id;
}

const User* Directory::me() const {
    if (me_principal_) {
        if (const User* entry = get(*me_principal_)) return entry;
    }
    return me_record_ ? &*me_record_ : nullptr;
}

const User* Directory::entry_by_id(UserId id) const {
    const auto found = id_index_.find(id);
    if (found == id_index_.end() || found->second >= entries_.size()) return nullptr;
    return &entries_[found->second];
}

const User* Directory::user(std::string_view id) const {
    // The seed already has the user kind mixed in, so this yields the same key as hashing a full
    // principal, without building one.
    return find(AvatarKey::hash_bytes(AvatarKey::kUserSeed, id), PrincipalKind::kUser, id);
}

bool Directory::users_equal(std::span<const User> a, std::span<const User> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at)
        if (!(a[at] == b[at])) return false;
    return true;
}

bool Directory::apply_users(const std::vector<User>& users) {
    std::vector<User> copy = users;
    // `get` reads the old list and indexes, so this merge has to finish before they are cleared.
    for (User& entry : copy) {
        if (entry.photo != PhotoState::kUnknown) continue;
        // A fresh listing does not know photos yet; keep what earlier answers told.
        if (const User* known = get(entry.principal)) entry.photo = known->photo;
    }
    // Compared after the merge: a repeated listing with unknown photos would otherwise differ from
    // entries already marked present and report a change.
    if (users_equal(copy, entries_)) return false;
    key_index_.clear();
    id_index_.clear();
    for (std::size_t at = 0; at < copy.size(); ++at) {
        key_index_[AvatarKey::hash(copy[at].principal)] = at;  // a later duplicate wins
        // Entries without a numeric id can't be found through this index; when two share an id,
        // the later one is found.
        if (copy[at].id) id_index_[*copy[at].id] = at;
    }
    // Moving the vector keeps the order, so the positions just indexed stay right.
    entries_ = std::move(copy);
    return true;
}

bool Directory::apply_me(const User& user) {
    // Must be worked out before the assignments below overwrite the old record.
    const bool unchanged = me_principal_ && *me_principal_ == user.principal && me_record_ && *me_record_ == user;
    me_principal_ = user.principal;
    me_record_ = user;
    return !unchanged;
}

bool Directory::apply(const UserAnswer& answer) {
    return std::visit(
        [this](const auto& item) -> bool {
            using Answer = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Answer, UsersAnswer>) {
                return apply_users(item.users);
            } else if constexpr (std::is_same_v<Answer, MeAnswer>) {
                return apply_me(item.user);
            } else if constexpr (std::is_same_v<Answer, TileAnswer>) {
                return set_photo(item.key.value, PhotoState::kPresent);
            } else if constexpr (std::is_same_v<Answer, NoPhotoAnswer>) {
                return set_photo(item.key.value, PhotoState::kAbsent);
            } else {
                // A failure leaves the directory as it was. A new answer type would also land here
                // and be ignored until it gets its own branch.
                return false;
            }
        },
        answer);
}

bool Directory::set_photo(std::uint64_t key, PhotoState state) {
    bool changed = false;
    const auto found = key_index_.find(key);
    if (found != key_index_.end() && found->second < entries_.size()) {
        User& entry = entries_[found->second];
        if (entry.photo != state) {
            entry.photo = state;
            changed = true;
        }
    }
    // The signed-in user may be in the listing, only in this record, or in both, so the two are
    // updated independently. Setting the same state again reports no change.
    if (me_principal_ && me_record_ && AvatarKey::hash(*me_principal_) == key && me_record_->photo != state) {
        me_record_->photo = state;
        changed = true;
    }
    return changed;
}

}  // namespace velmar::principals
