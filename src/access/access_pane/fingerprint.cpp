/*
 * Hashes the directory's entries in their order, then the signed-in principal, so a change of
 * order moves the fingerprint too.
 */
#include "access/access_pane/fingerprint.hpp"

#include "access/principals/directory.hpp"
#include "base/hash.hpp"

namespace velmar::access_pane {

std::uint64_t directory_fingerprint(const principals::Directory& directory) {
    SipHasher13 hasher(0, 0);
    for (const principals::User& user : directory.entries()) {
        hasher.write_u64(static_cast<std::uint64_t>(user.principal.kind));
        hasher.write(user.principal.id);
        // The byte 0xFF never occurs in UTF-8, so it ends each text: "ab" then "c" cannot hash
        // like "a" then "bc".
        hasher.write_u8(0xFF);
        hasher.write(user.display);
        hasher.write_u8(0xFF);
        hasher.write_u8(user.photo == principals::PhotoState::kPresent ? 1 : 0);
    }
    if (const auto& me = directory.me_principal()) {
        // The leading 1 or 0 tells a signed-in principal from none.
        hasher.write_u64(1);
        hasher.write_u64(static_cast<std::uint64_t>(me->kind));
        hasher.write(me->id);
        hasher.write_u8(0xFF);
    } else {
        hasher.write_u64(0);
    }
    return hasher.finish();
}

}  // namespace velmar::access_pane
