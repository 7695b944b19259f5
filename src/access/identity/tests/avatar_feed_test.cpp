/*
 * Drives AvatarFeed through a scripted source, with no real service or delay. Each test queues
 * answers, calls ingest, and then checks the feed's state, its log lines or the requests that
 * reached the source. The source records requests without answering them, so a photo stays pending
 * until the test queues an answer that clears it.
 */
#include "access/identity/avatar_feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace velmar::identity::avatar_feed_tests {

using principals::AvatarKey;
using principals::PhotoState;
using principals::PrincipalId;

// A source that hands out whatever the test queued and records the photo requests.
class ScriptedSource final : public UserSource {
public:
    void refresh() override {}
    // Tickets count up from 1, which lets a test name the ticket of an earlier request when it
    // queues a failure.
    std::uint64_t request_photo(AvatarKey key, std::uint32_t px) override {
        asked.push_back({key, px});
        return ++ticket;
    }
    void drain() override { ++drains; }
    std::vector<principals::UserAnswer> take_answers() override { return std::exchange(queued, {}); }
    bool busy() const override { return !queued.empty(); }

    std::vector<principals::UserAnswer> queued;
    std::vector<TileRequest> asked;
    std::uint64_t ticket = 0;
    int drains = 0;
};

const PrincipalId kAda = PrincipalId::user("ada@x.org");
const PrincipalId kBo = PrincipalId::user("bo@x.org");
// The keys are computed from the principals above and must stay below them, since constants in one
// file are initialized in order of declaration.
const AvatarKey kAdaKey = AvatarKey::of(kAda);
const AvatarKey kBoKey = AvatarKey::of(kBo);

// The agent's photo is unknown too, so a prefetch that leaves it out shows the check on the
// principal's kind and not the one on the photo state.
principals::UsersAnswer feed_listing() {
    return {{{kAda, "Ada", 1, "Ada", PhotoState::kUnknown},
             {kBo, "Bo", 2, "Bo", PhotoState::kUnknown},
             {PrincipalId::agent("desk"), "Desk", std::nullopt, "Desk", PhotoState::kUnknown}}};
}

std::vector<std::uint64_t> asked_keys(const ScriptedSource& source) {
    std::vector<std::uint64_t> keys;
    for (const TileRequest& request : source.asked) keys.push_back(request.key.value);
    return keys;
}

TEST(AvatarFeed, IngestFoldsAnswersIntoTheDirectoryAndTheTiles) {
    AvatarFeed feed;
    ScriptedSource source;
    EXPECT_FALSE(feed.ingest(source));  // nothing came
    // The source is drained even when it has nothing to hand out.
    EXPECT_EQ(source.drains, 1);

    source.queued = {feed_listing()};
    EXPECT_TRUE(feed.ingest(source));
    EXPECT_EQ(feed.change_count(), 1u);
    source.queued = {feed_listing()};  // the same listing changes nothing
    EXPECT_FALSE(feed.ingest(source));

    // Users only, and only those whose photo is unknown.
    feed.prefetch(source, 40);
    EXPECT_EQ(asked_keys(source), (std::vector<std::uint64_t>{kAdaKey.value, kBoKey.value}));

    source.queued = {principals::TileAnswer{principals::AvatarTile::make(40, 1), kAdaKey, 40},
                     principals::NoPhotoAnswer{kBoKey}};
    EXPECT_TRUE(feed.ingest(source));
    EXPECT_NE(feed.tiles().begin(), feed.tiles().end());
    // The feed does not set photo states itself; they come from the directory applying the same
    // tile and NoPhoto answers.
    EXPECT_EQ(feed.directory().get(kAda)->photo, PhotoState::kPresent);
    EXPECT_EQ(feed.directory().get(kBo)->photo, PhotoState::kAbsent);
    EXPECT_TRUE(feed.no_photo_keys().contains(kBoKey.value));
}

TEST(AvatarFeed, RequestsEachPairOnceAndDropsPendingForKeysWithoutPhoto) {
    AvatarFeed feed;
    ScriptedSource source;
    const TileRequest twice[] = {{kAdaKey, 24}, {kAdaKey, 24}, {kAdaKey, 48}};
    EXPECT_TRUE(feed.request_tiles(source, twice));
    // The repeated 24 is skipped because the first one is already pending, while 48 is a pair of
    // its own.
    EXPECT_EQ(source.asked.size(), 2u);
    EXPECT_FALSE(feed.request_tiles(source, twice));  // both pending

    // NoPhoto purges both pending sizes, so a pane asking again reaches the source again.
    source.queued = {principals::NoPhotoAnswer{kAdaKey}};
    feed.ingest(source);
    EXPECT_TRUE(feed.request_tiles(source, twice));
    // Two requests from the first call and two from this one: a key known to have no photo is not
    // held back by request_tiles.
    EXPECT_EQ(source.asked.size(), 4u);
}

TEST(AvatarFeed, AFailedPhotoIsRefusedUntilTheNextListing) {
    test_support::LogCapture logs;
    AvatarFeed feed;
    ScriptedSource source;
    source.queued = {feed_listing()};
    feed.ingest(source);
    const TileRequest ada[] = {{kAdaKey, 24}};
    feed.request_tiles(source, ada);
    // Ticket 1 is the request for Ada at 24, so this failure refuses her key. Ticket 99 matches
    // nothing pending and is only logged.
    source.queued = {principals::FailedAnswer{{principals::UserError::Code::kUnavailable, "HTTP 500"}, 1},
                     principals::FailedAnswer{{principals::UserError::Code::kNotAuthenticated, {}}, 99}};
    // Failures alone touch neither the directory nor the tiles, so there is nothing new to draw.
    EXPECT_FALSE(feed.ingest(source));
    EXPECT_TRUE(logs.contains(fmt::format("[avatars] the photo for AvatarKey({}) at 24px failed (Unavailable(\"HTTP "
                                          "500\")); initials until the next directory",
                                          kAdaKey.value)));
    EXPECT_TRUE(logs.contains("[avatars] the user service refused a request: NotAuthenticated"));

    source.asked.clear();
    EXPECT_FALSE(feed.request_tiles(source, ada));
    feed.prefetch(source, 40);
    // Ada failed at 24 but is skipped at 40 as well, because a refusal covers the key and not one
    // side.
    EXPECT_EQ(asked_keys(source), std::vector<std::uint64_t>{kBoKey.value});

    // A new listing lifts the refusal; a tile for a refused key is stored and lifts it too.
    source.asked.clear();
    source.queued = {feed_listing()};
    feed.ingest(source);
    feed.prefetch(source, 40);
    // The listing is the same as before, yet it still clears the refusals. Bo is asked for again
    // although the earlier request is pending, since prefetch leaves repeats to the source.
    EXPECT_EQ(asked_keys(source), (std::vector<std::uint64_t>{kAdaKey.value, kBoKey.value}));
}

TEST(AvatarFeed, KeepsEveryTileForTheRunAndReplacesOneAtTheSameSide) {
    AvatarFeed feed;
    ScriptedSource source;
    // None of these tiles was requested; the feed stores a tile whether or not an entry is pending
    // for it.
    for (std::uint32_t side : {10u, 20u, 30u})
        source.queued.push_back(principals::TileAnswer{principals::AvatarTile::make(side, 1), kAdaKey, side});
    feed.ingest(source);
    source.queued.push_back(principals::TileAnswer{principals::AvatarTile::make(20, 2), kAdaKey, 20});
    feed.ingest(source);
    std::vector<std::uint32_t> sides;
    for (const auto& [sized, image] : feed.tiles()) sides.push_back(sized.side);
    // The tile store is an unordered map, so the sides are sorted before they are compared.
    std::ranges::sort(sides);
    EXPECT_EQ(sides, (std::vector<std::uint32_t>{10, 20, 30}));
    // The second tile at side 20 took the place of the first, while the other sides of the same
    // key stayed.
    EXPECT_EQ(feed.tiles().at({kAdaKey.value, 20}).rgba, principals::AvatarTile::make(20, 2).rgba);
}

}  // namespace velmar::identity::avatar_feed_tests
