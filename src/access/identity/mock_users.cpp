/*
 * Answers directory and photo requests from memory, with a delay counted in drains. refresh and
 * request_photo work out their answer at once and queue it in delayed_; drain moves the due ones
 * to ready_, where take_answers collects them. Both draw tickets from one counter, and an injected
 * failure goes to whichever is called first.
 */
#include "access/identity/mock_users.hpp"

#include <algorithm>


namespace velmar::identity {

using principals::PhotoState;

void MockUsers::upsert_user(principals::User user) {
    const auto same = std::ranges::find_if(users_, [&](const principals::User& known) {
        return known.principal == user.principal;
    });
    if (same != users_.end()) *same = std::move(user);
    else users_.push_back(std::move(user));
}

// Set a photo before it is asked for: a pair already in requested_ is not answered again, so a
// replacement picture reaches only sides not yet requested.
void MockUsers::set_photo(const principals::PrincipalId& principal, principals::AvatarImage image) {
    photos_.insert_or_assign(principals::AvatarKey::hash(principal), std::move(image));
}

principals::User MockUsers::user_record(const principals::User& user) const {
    principals::User record = user;
    if (record.photo != PhotoState::kUnknown) return record;
    if (record.principal.kind == principals::PrincipalKind::kAgent) {
        record.photo = PhotoState::kAbsent;
        return record;
    }
    const std::uint64_t key = principals::AvatarKey::hash(record.principal);
    // A key enters answered_ when its answer is queued, not when it is delivered, so a refresh in
    // between already lists the photo as present or absent.
    if (answered_.contains(key)) record.photo = photos_.contains(key) ? PhotoState::kPresent : PhotoState::kAbsent;
    return record;
}

void MockUsers::refresh() {
    const std::uint64_t ticket = next_ticket_++;
    if (auto failure = std::exchange(injected_, std::nullopt)) {
        queue(principals::FailedAnswer{std::move(*failure), ticket});
        return;
    }
    std::vector<principals::User> listed;
    listed.reserve(users_.size());
    for (const principals::User& user : users_) listed.push_back(user_record(user));
    queue(principals::UsersAnswer{std::move(listed)});
    // A signed-in principal missing from the users gets no Me answer.
    const auto me = std::ranges::find_if(users_, [&](const principals::User& user) {
        return principals::PrincipalId::matches(me_, user);
    });
    if (me != users_.end()) queue(principals::MeAnswer{user_record(*me)});
}

std::uint64_t MockUsers::request_photo(principals::AvatarKey key, std::uint32_t px) {
    const std::uint64_t ticket = next_ticket_++;
    // Checked before the pair is recorded in requested_, so a request that draws the injected
    // failure can be repeated and then gets a real answer.
    if (auto failure = std::exchange(injected_, std::nullopt)) {
        queue(principals::FailedAnswer{std::move(*failure), ticket});
        return ticket;
    }
    // A repeated pair gets a fresh ticket but no second answer.
    if (!requested_.emplace(key.value, px).second) return ticket;
    const auto photo = photos_.find(key.value);
    if (photo == photos_.end()) {
        answered_.insert(key.value);
        queue(principals::NoPhotoAnswer{key});
        return ticket;
    }
    auto tile = photo->second.resized(px);
    if (!tile) {
        // Forgotten, so the pair can be asked for again.
        requested_.erase({key.value, px});
        queue(principals::FailedAnswer{{principals::UserError::Code::kMalformed, "resample refused"}, ticket});
        return ticket;
    }
    answered_.insert(key.value);
    queue(principals::TileAnswer{std::move(*tile), key, px});
    return ticket;
}

void MockUsers::drain() {
    std::vector<std::pair<principals::UserAnswer, std::uint32_t>> waiting;
    for (auto& [answer, remaining] : delayed_) {
        // An answer queued with 2 goes to 1, then 0, and becomes ready on the third drain; with a
        // delay of 0 the next drain releases it. Answers of equal delay keep their order.
        if (remaining > 0) waiting.emplace_back(std::move(answer), remaining - 1);
        else ready_.push_back(std::move(answer));
    }
    delayed_ = std::move(waiting);
}

}  // namespace velmar::identity
