// The Share room over the offline people with the App's photo states: a person found by the
// search whose photo is ready shows their initials until the renderer holds the photo at the
// size the row draws it, then the photo.
#include <gtest/gtest.h>

#include <algorithm>

#include "access/access_pane/share_items.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using test_support::PaintOp;

// Layout, paint and input all get this same rectangle, so a point taken from the room's hit areas
// can be sent back as an event position unchanged.
constexpr ui_paint::Rect kHost{0, 0, 1000, 760};

TEST(ShareRoomPhotos, AFoundPersonsReadyPhotoReplacesTheInitialsOnceTheRendererHoldsIt) {
    ShareRoom room(offline_access_directory());
    room.take_photo_states(seed_demo_users().directory);
    access::AccessPane pane;
    velmar_access::AccessMock mock;
    ASSERT_TRUE(room.open(access_pane::dashboard_audience_choices("1001", "Rates desk")));
    room.animate(1.0f);
    // Sync and pump alternate because an answer from one pump reaches the room only at a sync,
    // which may in turn leave the pane something new to send. The last sync hands over what the
    // final pump brought.
    const auto settle = [&] {
        for (int pass = 0; pass < 4; ++pass) {
            room.sync(pane);
            pane.pump(mock, 0);
        }
        room.sync(pane);
    };
    // Layout runs before painting at scale 2, and the returned sink holds the operations of this
    // one paint, so two calls can be compared.
    const auto paint = [&] {
        test_support::RecordingSink sink;
        room.layout(kHost, ui_paint::Theme::light(), 2.0f, ui_paint::testing_fonts::fonts());
        room.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kHost);
        room.paint_overlay(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), kHost);
        return sink;
    };
    settle();
    // The recorded operations are dropped here; the call is made for its layout, which gives the
    // search field the rectangle the press below aims at.
    paint();
    ui_shell_gfx::RunnerEvent event;
    event.x = room.hits().search.x + 8;
    event.y = room.hits().search.y + room.hits().search.height / 2;
    event.kind = ui_shell_gfx::RunnerKind::kPressed;
    room.input(event, kHost);
    event.kind = ui_shell_gfx::RunnerKind::kReleased;
    room.input(event, kHost);
    event.kind = ui_shell_gfx::RunnerKind::kText;
    event.text = "chiara";
    room.input(event, kHost);
    settle();
    ASSERT_EQ(room.view().results().size(), 1u);

    // The asks and the painted image's texture are both checked against this one hash of the
    // principal.
    const std::uint64_t hash = principals::AvatarKey::hash(access::PrincipalId::user("chiara.rossi@velmar.example"));
    test_support::RecordingSink before = paint();
    EXPECT_EQ(before.count(PaintOp::Kind::kImage), 0u);
    // Taken after the paint, since the size asked for is the size the row draws: a side of 14
    // units would be asked for as 28 pixels.
    const std::vector<access_pane::PhotoShelf::Ask> asks = room.take_photo_asks();
    ASSERT_FALSE(asks.empty());
    for (const auto& [asked, pixels] : asks) {
        EXPECT_EQ(asked, hash) << "only the person with a photo is asked for";
        EXPECT_EQ(pixels % 2, 0u) << "in device pixels at scale 2";
    }

    // Clears any repaint left over from the typing and the syncs, so the true result below can
    // come only from the deliveries.
    room.take_repaint();
    for (const auto& [asked, pixels] : asks) room.photo_delivered(asked, pixels);
    EXPECT_TRUE(room.take_repaint());
    test_support::RecordingSink after = paint();
    const std::vector<const PaintOp*> images = after.of(PaintOp::Kind::kImage);
    ASSERT_EQ(images.size(), asks.size());
    for (const PaintOp* image : images) EXPECT_EQ(image->texture, hash);
    EXPECT_TRUE(room.take_photo_asks().empty());
}

}  // namespace
}  // namespace velmar::velmar_client
