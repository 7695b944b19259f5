#pragma once
// The user source of the offline arms: users and photos held in memory, answered with the same
// records as the live service. Every answer waits a few drains (2 by default) so panes see it
// arrive some pumps after the question, as over a network. Tiles are resampled inline: the demo
// photos are few and small.
//
//   MockUsers users;
//   users.upsert_user(user); users.set_photo(user.principal, AvatarTile::make(240, 0x3B6EA8));
//   users.set_me(user.principal); users.refresh();
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/identity/user_source.hpp"

namespace velmar::identity {

class MockUsers final : public UserSource {
public:
    void set_me(principals::PrincipalId me) { me_ = std::move(me); }
    // Used once: the next refresh or photo request answers `Failed` with it.
    void inject_failure(principals::UserError error) { injected_ = std::move(error); }
    // Replaces the user with the same principal, else appends.
    void upsert_user(principals::User user);
    void set_photo(const principals::PrincipalId& principal, principals::AvatarImage image);
    void set_delay(std::uint32_t drains) { delay_ = drains; }

    const std::vector<principals::User>& users() const { return users_; }
    // The stored user with an `Unknown` photo resolved from what has been answered so far.
    principals::User user_record(const principals::User& user) const;

    void refresh() override;
    std::uint64_t request_photo(principals::AvatarKey key, std::uint32_t px) override;
    void drain() override;
    std::vector<principals::UserAnswer> take_answers() override { return std::exchange(ready_, {}); }
    bool busy() const override { return !delayed_.empty() || !ready_.empty(); }

private:
    void queue(principals::UserAnswer answer) { delayed_.emplace_back(std::move(answer), delay_); }

    std::optional<principals::PrincipalId> me_;
    std::optional<principals::UserError> injected_;
    std::vector<principals::User> users_;
    std::vector<std::pair<principals::UserAnswer, std::uint32_t>> delayed_;  // with drains still to wait
    std::vector<principals::UserAnswer> ready_;
    std::unordered_map<std::uint64_t, principals::AvatarImage> photos_;  // by avatar key
    std::set<std::pair<std::uint64_t, std::uint32_t>> requested_;
    std::unordered_set<std::uint64_t> answered_;
    std::uint64_t next_ticket_ = 1;
    std::uint32_t delay_ = 2;
};

}  // namespace velmar::identity
