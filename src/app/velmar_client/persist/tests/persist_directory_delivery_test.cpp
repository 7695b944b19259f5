// The people directory delivered once a pump on the offline arm: nothing is asked before the
// signed-in user is known, a directory change reaches its readers once, a user switch tells the
// source once, and the avatar tiles are asked at the root window's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/velmar_client/persist/directory_delivery.hpp"
#include "app/velmar_client/slots/demo_users.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

constexpr const char* kDeliveryMe = "morgan.hale@velmar.example";
constexpr const char* kDeliveryOther = "desk.bot@velmar.example";

struct DeliveryTally {
    int pumps = 0, new_directories = 0, deliveries = 0;
};

// Pumps until the source has nothing on its way (a dozen pumps at most).
DeliveryTally pump_delivery_until_quiet(DirectoryDelivery& delivery, const std::optional<std::string>& user, float scale) {
    DeliveryTally tally;
    for (; tally.pumps < 12; ++tally.pumps) {
        const DeliveryStep step = delivery.step(user, scale);
        tally.new_directories += step.new_directory ? 1 : 0;
        tally.deliveries += step.delivered ? 1 : 0;
        if (!step.busy && tally.pumps > 0) break;
    }
    return tally;
}

}  // namespace

TEST(DirectoryDelivery, TileSideFollowsTheRootScale) {
    constexpr std::pair<float, std::uint32_t> kCases[] = {
        {1.0f, 40}, {1.5f, 60}, {1.25f, 50}, {2.0f, 80},
        {0.0f, 1},  {-2.0f, 1}, {0.0126f, 1},  // 0.504 rounds up; anything below 1 is 1
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {1.0e9f, std::numeric_limits<std::uint32_t>::max()},
    };
    for (const auto& [scale, px] : kCases) EXPECT_EQ(avatar_tile_px(scale), px) << "scale " << scale;
}

TEST(DirectoryDelivery, WaitsForTheSignedInUserThenDeliversOnce) {
    const DemoUsers people = seed_demo_users();
    DirectoryDelivery delivery(offline_user_source(&people));

    // No user yet: nothing is asked, so nothing arrives.
    const DeliveryTally before = pump_delivery_until_quiet(delivery, std::nullopt, 1.0f);
    EXPECT_EQ(before.new_directories, 0);
    EXPECT_TRUE(delivery.directory().entries().empty());
    EXPECT_FALSE(delivery.known_principal());

    const DeliveryTally signed_in = pump_delivery_until_quiet(delivery, kDeliveryMe, 1.5f);
    EXPECT_EQ(signed_in.new_directories, 1) << "one change of records, one delivery";
    EXPECT_GE(signed_in.deliveries, 1);
    EXPECT_EQ(delivery.directory().entries().size(), people.directory.entries().size());
    ASSERT_NE(delivery.directory().me(), nullptr);
    EXPECT_EQ(delivery.directory().me()->principal.id, kDeliveryMe);
    EXPECT_EQ(delivery.known_principal(), kDeliveryMe);
    // The photos were asked at 60 px a side, and those the demo people have arrived.
    bool tile_at_60 = false;
    for (const principals::User& user : people.directory.entries())
        tile_at_60 = tile_at_60 || delivery.feed().tiles().contains({principals::AvatarKey::of(user.principal).value, 60});
    EXPECT_TRUE(tile_at_60);

    // Quiet pumps hand nothing on again.
    EXPECT_EQ(pump_delivery_until_quiet(delivery, kDeliveryMe, 1.5f).new_directories, 0);
}

TEST(DirectoryDelivery, AUserSwitchChangesThePrincipalOnce) {
    const DemoUsers people = seed_demo_users();
    DirectoryDelivery delivery(offline_user_source(&people));
    pump_delivery_until_quiet(delivery, kDeliveryMe, 1.0f);

    const DeliveryTally switched = pump_delivery_until_quiet(delivery, kDeliveryOther, 1.0f);
    EXPECT_EQ(delivery.known_principal(), kDeliveryOther);
    EXPECT_EQ(switched.new_directories, 1);  // the me record moved
    ASSERT_NE(delivery.directory().me(), nullptr);
    EXPECT_EQ(delivery.directory().me()->principal.id, kDeliveryOther);
}

// The windows draw from the App's people: the tiles the delivery's feed receives go there (the
// largest side asked for), a window's ask for another side is requested from the source, and
// while answers are on their way the people say so, for the pump's deadline.
TEST(DirectoryDelivery, TilesAndTheWindowsAsksGoThroughThePeople) {
    const DemoUsers seed = seed_demo_users();
    DemoUsers people;
    DirectoryDelivery delivery(offline_user_source(&seed), &people);
    delivery.step(kDeliveryMe, 1.0f);
    EXPECT_TRUE(people.source_busy) << "the answers come some pumps after the question";
    pump_delivery_until_quiet(delivery, kDeliveryMe, 1.0f);
    EXPECT_FALSE(people.source_busy);

    // The people the seed lists with a photo; the demo's plain tiles stand for no photo.
    std::optional<std::uint64_t> with_photo;
    std::size_t listed_photos = 0;
    for (const principals::User& user : seed.directory.entries())
        if (user.photo == principals::PhotoState::kPresent) {
            with_photo = principals::AvatarKey::of(user.principal).value;
            ++listed_photos;
        }
    ASSERT_TRUE(with_photo);
    ASSERT_TRUE(people.avatars.contains(*with_photo));
    EXPECT_EQ(people.avatars.at(*with_photo).side, 40u) << "a tile at the root window's size";
    EXPECT_EQ(people.avatars.size(), listed_photos) << "every listed person with a photo";

    people.tile_asks.emplace_back(*with_photo, 80);
    pump_delivery_until_quiet(delivery, kDeliveryMe, 1.0f);
    EXPECT_TRUE(people.tile_asks.empty());
    EXPECT_EQ(people.avatars.at(*with_photo).side, 80u);
}

// The App's people start with the demo's pictures; a smaller tile a window asks for must not take
// their place, or every larger avatar drawn from the people is an upscale of it.
TEST(DirectoryDelivery, ASmallerTileLeavesTheLargerPictureThePeopleHold) {
    DemoUsers people = seed_demo_users();
    const auto largest = std::ranges::max_element(
        people.avatars, [](const auto& one, const auto& other) { return one.second.side < other.second.side; });
    ASSERT_NE(largest, people.avatars.end());
    const std::uint64_t key = largest->first;
    const std::uint32_t full = largest->second.side;
    ASSERT_GT(full, 60u);
    DirectoryDelivery delivery(offline_user_source(&people), &people);
    pump_delivery_until_quiet(delivery, kDeliveryMe, 1.0f);

    people.tile_asks.emplace_back(key, 60);
    pump_delivery_until_quiet(delivery, kDeliveryMe, 1.0f);
    EXPECT_TRUE(people.tile_asks.empty());
    EXPECT_EQ(people.avatars.at(key).side, full);
}
