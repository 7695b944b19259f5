/*
 * Drives the offline user source by hand: tests queue requests, drain, take the answers and
 * compare them as short words. A shared fixture gives one person a stored photo, one person none,
 * and adds an agent. The last test lets an avatar feed do the pumping and checks the directory and
 * tiles it ends up with.
 */
#include "access/identity/mock_users.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "access/identity/avatar_feed.hpp"

namespace velmar::identity::mock_users_tests {

using principals::AvatarKey;
using principals::PhotoState;
using principals::PrincipalId;

principals::User mock_person(std::string email, std::string name) {
    // People made here all share the numeric id 7, so only the principal tells them apart.
    return {PrincipalId::user(std::move(email)), name, 7, name, PhotoState::kUnknown};
}

// One word an answer, enough to compare sequences: "Users ada:Present,bo:Unknown", "Tile <key> 24".
std::string mock_word(const principals::UserAnswer& answer) {
    if (const auto* users = std::get_if<principals::UsersAnswer>(&answer)) {
        std::string text = "Users";
        // Photo states print as enum numbers: 0 unknown, 1 absent, 2 present.
        for (const principals::User& user : users->users)
            text += fmt::format(" {}:{}", user.principal.id, static_cast<int>(user.photo));
        return text;
    }
    if (const auto* me = std::get_if<principals::MeAnswer>(&answer)) return "Me " + me->user.principal.id;
    // Prints the image's own side, then the `px` the answer carries, so a tile of the wrong size
    // shows as two different numbers. The key is left out.
    if (const auto* tile = std::get_if<principals::TileAnswer>(&answer))
        return fmt::format("Tile {} {}", tile->image.side, tile->px);
    if (std::holds_alternative<principals::NoPhotoAnswer>(answer)) return "NoPhoto";
    // The other four alternatives are handled above; `std::get` would throw if the variant gained
    // another one and this function did not.
    const auto& failed = std::get<principals::FailedAnswer>(answer);
    return fmt::format("Failed {} {}", describe(failed.error), failed.ticket);
}

std::vector<std::string> mock_take(MockUsers& users) {
    std::vector<std::string> words;
    for (const auto& answer : users.take_answers()) words.push_back(mock_word(answer));
    return words;
}

class OfflineUsers : public ::testing::Test {
protected:
    // The members declared below are initialised before this body runs, so `ada` and `users` are
    // ready to use here.
    OfflineUsers() {
        users.upsert_user(mock_person("ada@x.org", "Ada"));
        users.upsert_user(mock_person("bo@x.org", "Bo"));
        users.upsert_user({PrincipalId::agent("desk"), "Desk", std::nullopt, "Desk", PhotoState::kUnknown});
        users.set_photo(ada.principal, principals::AvatarTile::make(240, 0x102030));
    }
    principals::User ada = mock_person("ada@x.org", "Ada");
    principals::User bo = mock_person("bo@x.org", "Bo");
    MockUsers users;
};

TEST_F(OfflineUsers, AnswersAfterTheThirdDrainAndStaysBusyUntilTaken) {
    EXPECT_EQ(users.request_photo(AvatarKey::of(ada.principal), 24), 1u);
    // With the mock's default delay the first two drains give nothing, yet the request must still
    // count as pending.
    for (int drain = 1; drain <= 2; ++drain) {
        users.drain();
        EXPECT_TRUE(mock_take(users).empty()) << "drain " << drain;
        EXPECT_TRUE(users.busy());
    }
    users.drain();
    // The answer is ready by now, but the source stays busy until it is taken. A caller that
    // stopped on ready answers alone would lose it.
    EXPECT_TRUE(users.busy());
    EXPECT_EQ(mock_take(users), std::vector<std::string>{"Tile 24 24"});
    EXPECT_FALSE(users.busy());

    // The same pair again: a ticket, no answer.
    EXPECT_EQ(users.request_photo(AvatarKey::of(ada.principal), 24), 2u);
    EXPECT_FALSE(users.busy());
}

TEST_F(OfflineUsers, ListsPhotoStatesFromWhatWasAnswered) {
    // With no delay a single drain answers everything queued below.
    users.set_delay(0);
    users.set_me(PrincipalId::user("nobody@x.org"));  // not among the users: no Me answer
    users.refresh();
    users.request_photo(AvatarKey::of(ada.principal), 40);
    users.request_photo(AvatarKey::of(bo.principal), 40);
    // Set before the drain, yet the first refresh still brings no Me answer: the signed-in user
    // counts as of the refresh, not of the drain.
    users.set_me(bo.principal);
    users.refresh();
    users.drain();
    // The photo requests sit between the two refreshes, so ada goes from 0 to 2 and bo from 0 to 1
    // between the listings.
    EXPECT_EQ(mock_take(users), (std::vector<std::string>{"Users ada@x.org:0 bo@x.org:0 desk:1", "Tile 40 40", "NoPhoto",
                                                          "Users ada@x.org:2 bo@x.org:1 desk:1", "Me bo@x.org"}));
}

TEST_F(OfflineUsers, InjectedFailureAnswersOnceAndARefusedResampleCanBeAskedAgain) {
    users.set_delay(0);
    // The failure is used up by the first refresh; the second one lists users as usual.
    users.inject_failure({principals::UserError::Code::kUnavailable, "down"});
    users.refresh();
    users.refresh();
    // A broken stored photo: the resample is refused and the pair forgotten.
    users.set_photo(bo.principal, principals::AvatarImage{{}, 3});
    // Unlike the repeated pair in the first test, both requests are answered. Their tickets are 3
    // and 4 because the two refreshes took 1 and 2.
    users.request_photo(AvatarKey::of(bo.principal), 8);
    users.request_photo(AvatarKey::of(bo.principal), 8);
    users.drain();
    EXPECT_EQ(mock_take(users),
              (std::vector<std::string>{"Failed Unavailable(\"down\") 1", "Users ada@x.org:0 bo@x.org:0 desk:1",
                                        "Failed Malformed(\"resample refused\") 3",
                                        "Failed Malformed(\"resample refused\") 4"}));
}

}  // namespace velmar::identity::mock_users_tests

namespace velmar::identity::mock_users_tests {

// The offline arm end to end: the feed pumps the mock as the frame loop would, people with a
// photo get tiles at the window's side, the others are marked for initials.
TEST_F(OfflineUsers, TheFeedTurnsOfflinePhotosIntoTilesAtTheWindowSide) {
    AvatarFeed feed;
    users.set_me(ada.principal);
    users.refresh();
    std::uint64_t seen_changes = 0;
    // Nothing here drains the mock directly, so `ingest` has to move it along. Twelve rounds leave
    // room for the delayed listing and then for the delayed tiles requested after it.
    for (int pump = 0; pump < 12; ++pump) {
        feed.ingest(users);
        if (feed.change_count() != seen_changes) {
            seen_changes = feed.change_count();
            feed.prefetch(users, 80);  // a window at scale 2
        }
    }
    EXPECT_FALSE(users.busy());
    ASSERT_NE(feed.directory().me(), nullptr);
    EXPECT_EQ(feed.directory().me()->photo, PhotoState::kPresent);
    EXPECT_EQ(feed.directory().get(bo.principal)->photo, PhotoState::kAbsent);
    EXPECT_TRUE(feed.no_photo_keys().contains(AvatarKey::hash(bo.principal)));
    // Ada's is the only stored photo, so the first tile must be hers.
    const principals::AvatarImage* tile = feed.tiles().begin() != feed.tiles().end() ? &feed.tiles().begin()->second : nullptr;
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->side, 80u);
    // The stored photo is one plain colour, so averaging 240 down to 80 must give exactly the
    // bytes of a tile made at 80.
    EXPECT_EQ(tile->rgba, principals::AvatarTile::make(80, 0x102030).rgba);
}

}  // namespace velmar::identity::mock_users_tests
