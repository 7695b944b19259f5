// Tooltips: the wait before they show, and where their box goes inside the host.
#include <gtest/gtest.h>

#include "ui/ui_core/tooltip.hpp"

namespace velmar::ui_core {
namespace {

TEST(TooltipWait, ShowsAfterHalfASecondOnTheSameAnchor) {
    Tooltip tooltip;
    EXPECT_TRUE(tooltip.set("Run", {10, 10, 20, 20}));
    EXPECT_TRUE(tooltip.tick(0.3f));
    EXPECT_FALSE(tooltip.set("Run", {10, 10, 20, 20}));  // resting on the same anchor keeps the wait
    EXPECT_FALSE(tooltip.tick(0.25f));
    EXPECT_TRUE(tooltip.shown());
    EXPECT_TRUE(tooltip.set("Stop", {40, 10, 20, 20}));  // another anchor waits again
    EXPECT_FALSE(tooltip.shown());
    EXPECT_FALSE(tooltip.clear());  // it was only waiting
}

TEST(TooltipPlacement, StaysInsideThePane) {
    const Rect pane{0, 0, 400, 300};
    struct Case {
        Rect anchor;
        float x, y;
    };
    const Case cases[] = {
        {{100, 100, 20, 20}, 128, 100},   // right of the anchor, centred on it
        {{360, 100, 20, 20}, 252, 100},   // no room on the right: left of it
        {{20, 100, 20, 20}, 48, 100},
        {{100, 290, 20, 20}, 128, 280},   // pushed up from the bottom
        {{100, -10, 20, 10}, 128, 0},     // and down from the top
    };
    for (const Case& c : cases) {
        const Rect box = tooltip_box(c.anchor, 100, 20, pane);
        EXPECT_FLOAT_EQ(box.x, c.x) << c.anchor.x;
        EXPECT_FLOAT_EQ(box.y, c.y) << c.anchor.y;
    }
    // Wider than the room on either side: pinned to the pane's left edge.
    EXPECT_FLOAT_EQ(tooltip_box({200, 100, 20, 20}, 390, 20, pane).x, 0.0f);
}

}  // namespace
}  // namespace velmar::ui_core
