// The frame steps of the pane: where the mention popup opens, when the status dots animate,
// and the notice's hover once the notice goes.
#include <gtest/gtest.h>

#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;

// Steps a pane through simulated frames and checks where the mention popup lands, whether a tick
// still reports animation, and when a pointer move reports a changed highlight. Panes are built
// inside the tests because the composer is switched on or off in the configuration. A channel must
// be shown before rectangles are read, and text typed afterwards needs another layout before the
// popup's place is current.
struct PaneFrame : ::testing::Test {
    testing_hub::SampleHub hub;
    const Rect host{0, 0, 900, 520};

    HubPane make(bool composer) {
        HubPaneConfig config = testing_hub::sample_config();
        config.has_composer = composer;
        HubPane pane(config);
        const ui_paint::Theme theme = ui_paint::Theme::light();
        pane.set_theme(theme,
                       std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
        return pane;
    }
    void show(HubPane& pane, std::uint64_t channel) {
        pane.update(hub.model(channel));
        pane.tick(0.0f);
        (void)pane.take_outputs();
        pane.layout(host, fonts(), 1.0f);
    }
};

TEST_F(PaneFrame, TheMentionPopupOpensAtTheCaret) {
    HubPane pane = make(true);
    show(pane, 1);
    pane.insert_text("@");
    pane.layout(host, fonts(), 1.0f);
    const float at_start = pane.mention_rect().x;
    pane.insert_text(" and a longer line before @b");
    pane.layout(host, fonts(), 1.0f);
    ASSERT_TRUE(pane.mentions().open());
    // The second "@" stands 26 characters after the first, so the popup has to move well to the
    // right, yet its right edge may not pass 892 in the 900 wide host.
    EXPECT_GT(pane.mention_rect().x, at_start + 100.0f);
    EXPECT_LE(pane.mention_rect().x + pane.mention_rect().width, host.width - 8.0f);
}

TEST_F(PaneFrame, StatusDotsAnimateOnlyOverAComposer) {
    hub.activity = {hub::ChannelActivity{std::nullopt, 1, 1}};
    for (const bool composer : {true, false}) {
        SCOPED_TRACE(composer ? "with a composer" : "without a composer");
        HubPane pane = make(composer);
        show(pane, 1);
        // Forty steps of 0.05 make 2.0 of simulated time; whatever still animates after that does
        // not settle by itself.
        for (int step = 0; step < 40; ++step) pane.tick(0.05f);  // splits and fades settle
        EXPECT_EQ(pane.tick(0.05f), composer);
    }
}

TEST_F(PaneFrame, ANoticeThatGoesLeavesNoHover) {
    HubPane pane = make(true);
    show(pane, 1);
    pane.set_notice("Reconnecting…");
    // Half a unit of time in all, enough for the banner to finish fading in.
    for (int step = 0; step < 10; ++step) pane.tick(0.05f);
    const std::optional<Rect> banner = pane.notice_rect();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(pane.pointer_moved({banner->x + 40, banner->y + 5}));
    pane.set_notice(std::nullopt);
    // Still fading out: painted without the hover's fill.
    pane.tick(0.05f);
    // Aims at the rectangle copied before the notice went; false means the move lit nothing.
    EXPECT_FALSE(pane.pointer_moved({banner->x + 40, banner->y + 5}));
}

// The member list's rows light up under the pointer, as the table's rows do.
TEST_F(PaneFrame, TheMemberRowUnderThePointerFollowsIt) {
    HubPane pane = make(true);
    show(pane, 1);
    for (int step = 0; step < 40; ++step) pane.tick(0.05f);
    const std::optional<Rect> side = pane.side_rect();
    ASSERT_TRUE(side);
    // The first member row starts right below the side column's header.
    const float x = side->x + side->width * 0.5f, top = side->y + pane.metrics().header_height;
    const float row = pane.metrics().table_style.row_height();
    pane.pointer_moved({x, top + row * 0.5f});
    for (int step = 0; step < 40; ++step) pane.tick(0.05f);
    EXPECT_TRUE(pane.pointer_moved({x, top + row * 1.5f}));  // to the second member
    // The same point again leaves the same row lit, so no change is reported.
    EXPECT_FALSE(pane.pointer_moved({x, top + row * 1.5f}));
}

}  // namespace
}  // namespace velmar::hub_pane
