#include <gtest/gtest.h>

#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/slots/avatar_cache.hpp"
#include "app/velmar_client/slots/demo_seed.hpp"
#include "app/velmar_client/slots/demo_users.hpp"

namespace velmar::velmar_client {
namespace {

principals::AvatarKey demo_key(std::string_view email) {
    return principals::AvatarKey::of(principals::PrincipalId::user(std::string(email)));
}

TEST(DemoUsers, EveryoneOnceTheHubsEntryFirstAndTheLocalUserSet) {
    const DemoUsers demo = seed_demo_users();
    const auto& entries = demo.directory.entries();
    // Two fixed people, the demo content's two, three of the hub's, and the access mock's seven less
    // the one the hub has.
    EXPECT_EQ(entries.size(), 2u + 2u + 3u + velmar_access::AccessMock::seed_directory().size() - 1u);
    // The seeded store's authors are people of the directory too, by the ids their rows use.
    for (const auto& [id, name] : {std::pair{kDemoFirst.handle, kDemoFirst.name}, std::pair{kDemoSecond.email, kDemoSecond.name}}) {
        const principals::User* person = demo.directory.user(id);
        ASSERT_NE(person, nullptr) << id;
        EXPECT_EQ(person->display, name);
    }
    const principals::User* chiara = demo.directory.user("chiara.rossi@velmar.example");
    ASSERT_NE(chiara, nullptr);
    EXPECT_EQ(chiara->display, "Chiara Rossi (Rates)");
    EXPECT_EQ(chiara->id, 13u);
    ASSERT_NE(demo.directory.me(), nullptr);
    EXPECT_EQ(demo.directory.me()->principal.id, "morgan.hale@velmar.example");
}

TEST(DemoUsers, PhotosAreSquaredAndEveryoneElseGetsATile) {
    const DemoUsers demo = seed_demo_users();
    // The 6x4 photo becomes 4x4, the 3x5 one 3x3; the flagged fixed person has a 240 px tile.
    const std::pair<std::string_view, std::uint32_t> kPictures[] = {
        {"chiara.rossi@velmar.example", 4}, {"idris.mensah@velmar.example", 3}, {"morgan.hale@velmar.example", 240}};
    for (auto [email, side] : kPictures) {
        const auto found = demo.avatars.find(demo_key(email).value);
        ASSERT_NE(found, demo.avatars.end()) << email;
        EXPECT_EQ(found->second.side, side) << email;
    }
    // The fixed person without the flag, a hub person without a photo and the mock's people have none.
    for (std::string_view email : {"desk.bot@velmar.example", "lena.brandt@velmar.example", "avery.chen@velmar.example"})
        EXPECT_FALSE(demo.avatars.contains(demo_key(email).value)) << email;
    EXPECT_EQ(demo.avatars.size(), 3u);

    // Drawn at the asked size: the photo resampled, the others a plain opaque tile.
    AvatarCache cache;
    const auto fetch = [&](principals::AvatarKey key, std::uint32_t px) { return demo.avatar(key, px); };
    EXPECT_TRUE(cache.request_missing(fetch, {{demo_key("chiara.rossi@velmar.example"), 32},
                                              {demo_key("avery.chen@velmar.example"), 32}}));
    const principals::AvatarImage* photo = cache.find(demo_key("chiara.rossi@velmar.example"), 32);
    const principals::AvatarImage* tile = cache.find(demo_key("avery.chen@velmar.example"), 32);
    ASSERT_TRUE(photo && tile);
    EXPECT_EQ(photo->side, 32u);
    // The photo's top-left pixel is (0, 0, 200); its bottom-right one is not.
    EXPECT_EQ(std::vector<std::uint8_t>(photo->rgba.begin(), photo->rgba.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 200, 255}));
    EXPECT_NE(photo->rgba[photo->rgba.size() - 4], 0);
    EXPECT_EQ(tile->side, 32u);
    EXPECT_EQ(tile->rgba[3], 255);
    EXPECT_EQ(std::vector<std::uint8_t>(tile->rgba.begin(), tile->rgba.begin() + 4),
              std::vector<std::uint8_t>(tile->rgba.end() - 4, tile->rgba.end()));
}

TEST(DemoUsers, InitialsAndUndecodablePhotos) {
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"Avery Chen", "AC"}, {"  Grace  van Okafor ", "GO"}, {"Ops", "O"}, {"", ""}, {"Émile Zola", "ÉZ"}};
    for (auto [display, letters] : kCases) EXPECT_EQ(initials(display), letters) << display;
    constexpr unsigned char kNotAPicture[] = {'G', 'I', 'F', '8'};
    EXPECT_FALSE(decode_photo(kNotAPicture));
}

}  // namespace
}  // namespace velmar::velmar_client
