/*
 * Folds the answers of a user source into a principal directory and a tile store, and asks the
 * source for photos. ingest takes in one batch, while prefetch and request_tiles send their
 * requests through ask, which records the returned ticket with the wanted key and side in
 * pending_. A tile clears its entry by key and side; a failure finds its entry by ticket. Refusals
 * are held per key, so one failed side holds back every side of that photo until a listing or a
 * tile lifts it.
 */
#include "access/identity/avatar_feed.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/log.hpp"

namespace velmar::identity {
namespace {

constexpr std::string_view kLog = "identity::avatar_feed";

// Joins the call operators of the lambdas into one overload set, so std::visit picks the handler
// by the answer's type. Without the using line the inherited operators would be ambiguous.
template <class... Ts>
struct Visit : Ts... {
    using Ts::operator()...;
};

}  // namespace

std::string describe(const principals::UserError& error) {
    using Code = principals::UserError::Code;
    switch (error.code) {
        case Code::kNotAuthenticated: return "NotAuthenticated";
        case Code::kPermissionDenied: return "PermissionDenied";
        case Code::kUnavailable: return fmt::format("Unavailable(\"{}\")", error.text);
        case Code::kMalformed: return fmt::format("Malformed(\"{}\")", error.text);
    }
    return "Unavailable";
}

bool AvatarFeed::ingest(UserSource& source) {
    source.drain();
    bool changed = false;
    for (principals::UserAnswer& answer : source.take_answers()) {
        // The directory reads the answer before the visit below, which moves the tile's image out.
        // Only directory changes raise change_count_, so a tile can make ingest return true while
        // the count stands still.
        if (directory_.apply(answer)) {
            ++change_count_;
            changed = true;
        }
        std::visit(Visit{
                       [](principals::MeAnswer&) {},
                       [&](principals::UsersAnswer&) { refused_.clear(); },
                       [&](principals::TileAnswer& tile) {
                           const SizedKey stored{tile.key.value, tile.px};
                           tiles_.insert_or_assign(stored, std::move(tile.image));
                           no_photo_.erase(stored.key);
                           refused_.erase(stored.key);
                           std::erase_if(pending_, [&](const Pending& entry) { return entry.wanted == stored; });
                           changed = true;
                       },
                       [&](principals::NoPhotoAnswer& none) { no_photo_.insert(none.key.value); },
                       [&](principals::FailedAnswer& failed) {
                           const auto entry = std::ranges::find_if(pending_, [&](const Pending& pending) {
                               return pending.ticket == failed.ticket;
                           });
                           // The ticket belongs to no pending photo, as with a failed refresh or a
                           // request whose entry was already dropped. It is logged and no key is
                           // refused.
                           if (entry == pending_.end()) {
                               log::debug(kLog, "[avatars] the user service refused a request: {}",
                                          describe(failed.error));
                               return;
                           }
                           log::debug(kLog, "[avatars] the photo for {} at {}px failed ({}); initials until the next directory",
                                      principals::describe(principals::AvatarKey{entry->wanted.key}), entry->wanted.side,
                                      describe(failed.error));
                           refused_.insert(entry->wanted.key);
                           pending_.erase(entry);
                       },
                   },
                   answer);
    }
    // Runs on the sets as the whole batch left them, and drops sides that got no answer of their
    // own: with one key pending at 24 and 48, a single NoPhoto answer clears both.
    std::erase_if(pending_, [&](const Pending& entry) {
        return no_photo_.contains(entry.wanted.key) || refused_.contains(entry.wanted.key);
    });
    return changed;
}

void AvatarFeed::prefetch(UserSource& source, std::uint32_t side) {
    std::vector<principals::AvatarKey> unknown;
    for (const principals::User& user : directory_.entries())
        if (user.principal.kind == principals::PrincipalKind::kUser && user.photo == principals::PhotoState::kUnknown)
            unknown.push_back(principals::AvatarKey::of(user.principal));
    // The source answers each pair once, so pending pairs need no check here.
    for (const principals::AvatarKey key : unknown)
        if (!refused_.contains(key.value)) ask(source, key, side);
}

bool AvatarFeed::request_tiles(UserSource& source, std::span<const TileRequest> requests) {
    bool asked = false;
    for (const TileRequest& request : requests) {
        // ask adds to pending_ at once, so a pair repeated within `requests` is skipped the second
        // time. Neither tiles_ nor no_photo_ is consulted, so a listed pair whose tile is already
        // held is asked for again.
        if (refused_.contains(request.key.value) || is_pending({request.key.value, request.side})) continue;
        ask(source, request.key, request.side);
        asked = true;
    }
    return asked;
}

bool AvatarFeed::is_pending(SizedKey wanted) const {
    return std::ranges::any_of(pending_, [&](const Pending& entry) { return entry.wanted == wanted; });
}

void AvatarFeed::ask(UserSource& source, principals::AvatarKey key, std::uint32_t side) {
    const std::uint64_t ticket = source.request_photo(key, side);
    pending_.push_back({ticket, {key.value, side}});
}

}  // namespace velmar::identity
