// "Teams & people" over the offline people with the App's photo states: a person whose photo is
// ready shows their initials until the renderer holds the photo at the size a badge draws it, then
// the photo in its place; people without a photo are never asked for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using test_support::PaintOp;

constexpr float kWidth = TeamsWindow::kWidth, kHeight = TeamsWindow::kHeight, kScale = 2.0f;
const access::PrincipalId kChiara = access::PrincipalId::user("chiara.rossi@velmar.example");

TEST(TeamsWindowPhotos, AReadyPhotoReplacesTheInitialsOnceTheRendererHoldsIt) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    teams.take_photo_states(seed_demo_users().directory);
    teams.open();
    const auto frame = [&] {
        for (int step = 0; step < 4; ++step) teams.step({0, 0, kWidth, kHeight}, 1.0f / 30.0f, kScale);
    };
    const auto paint = [&] {
        test_support::RecordingSink sink;
        teams.paint_body(sink, {0, 0, kWidth, kHeight});
        return sink;
    };
    frame();
    teams.view().set_mode(access_pane::ListMode::kPeople);
    frame();
    const auto& rows = teams.view().list_rows();
    const auto chiara = std::ranges::find_if(rows, [](const access_pane::ListRow& row) {
        return std::get<access_pane::PersonRow>(row).person == kChiara;
    });
    ASSERT_NE(chiara, rows.end());
    ASSERT_TRUE(std::get<access_pane::PersonRow>(*chiara).photo);
    teams.view().select_list_row(static_cast<std::size_t>(chiara - rows.begin()));
    frame();
    ASSERT_TRUE(teams.view().detail_photo());

    // Before the photo came: initials in her list row and her header, and an ask for each size,
    // in device pixels, only for her.
    const std::uint64_t hash = principals::AvatarKey::hash(kChiara);
    test_support::RecordingSink before = paint();
    EXPECT_EQ(before.count(PaintOp::Kind::kImage), 0u);
    EXPECT_EQ(std::ranges::count(before.texts(), "CR"), 2);
    EXPECT_TRUE(teams.photos_missing());
    const std::vector<access_pane::PhotoShelf::Ask> asks = teams.take_photo_asks();
    std::set<std::uint32_t> sides;
    for (const auto& [asked, pixels] : asks) {
        EXPECT_EQ(asked, hash);
        sides.insert(pixels);
    }
    EXPECT_EQ(sides, (std::set<std::uint32_t>{static_cast<std::uint32_t>(28 * kScale),
                                              static_cast<std::uint32_t>(teams.look().detail_avatar * kScale)}));
    EXPECT_EQ(sides.size(), asks.size()) << "each size is asked for once";

    // Still on its way: the next paint asks again and still shows the initials.
    paint();
    EXPECT_EQ(teams.take_photo_asks().size(), asks.size());

    for (const auto& [asked, pixels] : asks) teams.photo_delivered(asked, pixels);
    test_support::RecordingSink after = paint();
    const std::vector<const PaintOp*> images = after.of(PaintOp::Kind::kImage);
    ASSERT_EQ(images.size(), asks.size());
    for (const PaintOp* image : images) EXPECT_EQ(image->texture, hash);
    EXPECT_EQ(std::ranges::count(after.texts(), "CR"), 0);
    EXPECT_FALSE(teams.photos_missing());
    EXPECT_TRUE(teams.take_photo_asks().empty());
}

}  // namespace
}  // namespace velmar::velmar_client
