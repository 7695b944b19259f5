// The stage's avatar photos: which directory picture stands for an asked-for avatar, and the
// round from the chrome's ask through the cache to the renderer and the photo drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/velmar_client/slots/avatar_cache.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/viewer/avatar_photos.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

std::uint64_t avatar_hash_of(std::string_view id) { return dashboard_view::user_avatar_hash(id); }

TEST(AvatarPictureKey, OwnPictureElseTheSignedInUserForAnArmIdentity) {
    const DemoUsers users = seed_demo_users();
    const std::uint64_t morgan = avatar_hash_of("morgan.hale@velmar.example");
    const std::uint64_t chiara = avatar_hash_of("chiara.rossi@velmar.example");
    const std::uint64_t lena = avatar_hash_of("lena.brandt@velmar.example");
    const std::uint64_t mock = avatar_hash_of("mock");
    struct Case {
        std::uint64_t hash;
        std::optional<std::string_view> identity;
        std::optional<std::uint64_t> picture;
    };
    const Case cases[] = {
        {chiara, std::nullopt, chiara},                      // a hub person's photo, whoever is signed in
        {mock, "mock", morgan},                              // the arm names the signed-in user
        {mock, std::nullopt, std::nullopt},                  // no identity: the hash names nobody
        {lena, "lena.brandt@velmar.example", std::nullopt},  // known, no picture: initials stay
        {avatar_hash_of("nobody"), "mock", std::nullopt},    // not the identity's hash
    };
    for (const Case& c : cases)
        EXPECT_EQ(avatar_picture_key(users, c.hash, c.identity), c.picture) << c.identity.value_or("(none)");
    // Without a signed-in user in the directory the arm's identity has no picture either.
    EXPECT_EQ(avatar_picture_key(DemoUsers{}, mock, "mock"), std::nullopt);
}

TEST(AvatarPhotoDelivery, TheChromesAskReachesTheRendererOnceAndEveryWindowDrawsThePhoto) {
    std::ostringstream lines;
    const auto make_viewer = [&] {
        auto viewer = std::make_unique<RootViewer>(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                                                   dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines);
        viewer->set_identity("mock", "desk.head");
        return viewer;
    };
    // The root window's viewer, and a second dashboard window's that has not painted yet.
    const auto viewer = make_viewer(), other = make_viewer();
    std::vector<dashboard_view::Stage*> stages = {&viewer->stage(), &other->stage()};
    const DemoUsers users = seed_demo_users();
    AvatarCache cache;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const dashboard_gfx::ImageBlob>>> posted;
    const ImagePost post = [&](std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image) {
        posted.emplace_back(id, std::move(image));
    };
    const auto frame = [](RootViewer& shown) {
        shown.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        shown.build_frame(7, 1280, 720, 1.0f, true);
    };

    frame(*viewer);
    EXPECT_EQ(viewer->stage().chrome().avatar_slot.state, 0) << "the first pass asks for the photo";
    EXPECT_EQ(deliver_avatar_photos(stages, cache, users, post), 1u);
    const std::uint64_t hash = avatar_hash_of("mock");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, hash);
    // At the 40-pixel square's own size, in the signed-in user's picture.
    const std::uint32_t side = 40;
    EXPECT_EQ(posted[0].second->side, side);
    const principals::AvatarImage expected =
        users.avatar(principals::AvatarKey::of(principals::PrincipalId::user("morgan.hale@velmar.example")), side);
    EXPECT_EQ(posted[0].second->pixels, expected.rgba);
    // The directory's tile for them is 0x3B6EA8, red first.
    EXPECT_EQ(std::vector<std::uint8_t>(posted[0].second->pixels.begin(), posted[0].second->pixels.begin() + 4),
              (std::vector<std::uint8_t>{0x3B, 0x6E, 0xA8, 0xFF}));

    // The delivery was announced to both windows: the second draws the photo without asking.
    for (RootViewer* shown : {viewer.get(), other.get()}) {
        frame(*shown);
        const dashboard_view::AvatarSlot& slot = shown->stage().chrome().avatar_slot;
        EXPECT_EQ(slot.state, 1) << "the next pass draws the delivered photo";
        EXPECT_EQ(slot.hash, hash);
    }
    // Nothing is asked again, and a second round posts nothing.
    EXPECT_EQ(deliver_avatar_photos(stages, cache, users, post), 0u);
    EXPECT_EQ(posted.size(), 1u);

    // The people let the picture go (another user signed in): every chrome hears of it once, and
    // the avatar is drawn with its initials again.
    std::uint64_t seen = users.revision;
    EXPECT_EQ(evict_avatar_photos(stages, users, seen), 0u) << "nothing moved";
    DemoUsers without = users;
    without.avatars.clear();
    ++without.revision;
    EXPECT_EQ(evict_avatar_photos(stages, without, seen), 1u);
    EXPECT_EQ(evict_avatar_photos(stages, without, seen), 0u) << "one hand-over, one eviction";
    for (RootViewer* shown : {viewer.get(), other.get()}) {
        EXPECT_FALSE(shown->stage().chrome().avatar_marks.contains(hash));
        frame(*shown);
        EXPECT_EQ(shown->stage().chrome().avatar_slot.state, 0);
    }
}

TEST(AvatarPhotoDelivery, ASignedInPersonWithoutAPictureKeepsTheInitials) {
    std::ostringstream lines;
    RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                      dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr,
                      lines);
    viewer.set_identity("lena.brandt@velmar.example", "Lena Brandt");
    const DemoUsers users = seed_demo_users();
    AvatarCache cache;
    int posts = 0;
    viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
    viewer.build_frame(7, 1280, 720, 1.0f, true);
    dashboard_view::Stage* const stages[] = {&viewer.stage()};
    EXPECT_EQ(deliver_avatar_photos(stages, cache, users, [&](std::uint64_t, auto) { ++posts; }), 0u);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(viewer.stage().chrome().avatar_slot.state, 0);
}

}  // namespace
}  // namespace velmar::velmar_client
