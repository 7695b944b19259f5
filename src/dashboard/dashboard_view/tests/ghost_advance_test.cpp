// Ghost panels animate in the advance like live panels, and only the one the browser previews
// keeps the frames coming.
#include <gtest/gtest.h>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;

TEST(GhostAdvance, OnlyThePreviewedGhostKeepsTheStageLive) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    const SurfaceRect window{0, 0, 1280, 800};
    // Slots are filled in install order, so dashboard 5 sits in slot 0 and dashboard 8 in slot 1;
    // the accessor below relies on it.
    for (std::uint64_t dashboard : {5, 8})
        stage.install_ghost(ui_paint::testing_fonts::fonts(), GhostRecord{.dashboard = dashboard, .surface = std::make_unique<FakeSurface>()});
    stage.set_browser_preview(BrowserPreview{5, 300.0f});
    // The downcast holds because both ghosts were installed with a FakeSurface.
    auto surface = [&](std::size_t slot) { return static_cast<FakeSurface*>(stage.ghost_panels()[slot].record->surface.get()); };
    // Runs the stage's own animations out, for at most 100 steps. Without this, a stage still
    // moving would report live whatever the ghosts do, and the second and third cases would fail.
    for (int settle = 0; settle < 100 && stage.advance(0.016f, window); ++settle) {
    }
    ASSERT_FALSE(stage.advance(0.016f, window)) << "a still stage";

    struct Case {
        bool previewed_animates, other_animates, live;
    };
    // The second row is the telling one: the ghost of dashboard 8 animates, yet advance returns
    // false because the browser previews dashboard 5.
    constexpr Case kCases[] = {{true, false, true}, {false, true, false}, {false, false, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.previewed_animates << c.other_animates);
        surface(0)->animating = c.previewed_animates;
        surface(1)->animating = c.other_animates;
        EXPECT_EQ(stage.advance(0.016f, window), c.live);
        EXPECT_EQ(stage.ghost_panels()[1].record->animating, c.other_animates) << "the other ghost is ticked too";
    }
}

TEST(GhostAdvance, APreviewThatStopsIsRecordedAgainAndStandsWhilePaused) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    const SurfaceRect window{0, 0, 1280, 800};
    stage.install_ghost(ui_paint::testing_fonts::fonts(), GhostRecord{.dashboard = 5, .surface = std::make_unique<FakeSurface>()});
    stage.set_browser_preview(BrowserPreview{5, 300.0f});
    GhostRecord& record = *stage.ghost_panels()[0].record;
    auto& surface = static_cast<FakeSurface&>(*record.surface);
    surface.moved = false;
    stage.advance(0.016f, window);
    // Set by hand because no frame runs in this test: with planned true and stale false, the ghost
    // looks like one whose preview has been recorded and is current.
    record.planned = true;  // a preview job recorded it
    record.stale = false;

    surface.animating = true;
    stage.advance(0.016f, window);
    EXPECT_FALSE(record.stale) << "moving without a change keeps the recorded preview";
    // Going from animating to still is what makes the preview stale, so that the recorded picture
    // can catch up with the position where the motion ended.
    surface.animating = false;
    const float stepped = surface.stepped;
    stage.advance(0.016f, window);
    EXPECT_FLOAT_EQ(surface.stepped, stepped + 0.016f) << "one step a advance";
    EXPECT_TRUE(record.stale) << "the advance where it stops records it again";

    // Cleared again so the last check can tell whether the paused advance marks it. The surface is
    // set animating too, so that pausing alone explains the missing step and the false result.
    record.stale = false;
    surface.animating = true;
    stage.set_paused(true);
    const float held = surface.stepped;
    EXPECT_FALSE(stage.advance(0.016f, window)) << "a paused stage is not kept live by its previews";
    EXPECT_FLOAT_EQ(surface.stepped, held);
    EXPECT_FALSE(record.stale);
}

}  // namespace
}  // namespace velmar::dashboard_view
