// The split's sizing and divider drag, proportional sizing, and the split pane's drag threshold,
// minimums, collapse and settle.
#include <gtest/gtest.h>

#include "ui/ui_splits/split.hpp"
#include "ui/ui_splits/split_pane.hpp"

using namespace velmar::ui_splits;
using velmar::ui_paint::Point;
using velmar::ui_paint::Rect;

namespace {
Split horizontal(float width, float divider, float min_first, float min_second) {
    Split split;
    split.rect = {0, 0, width, 50};
    split.divider = divider;
    split.grab_thickness = divider;
    split.min_first = min_first;
    split.min_second = min_second;
    return split;
}
}  // namespace

TEST(Split, FirstSizeHonoursMinimumsAndPinning) {
    constexpr std::tuple<float, float, float, float, float> kCases[] = {
        // extent  fraction  min_first  min_second  first
        {100, 0.5f, 60, 10, 60},  // the minimum beats the fraction
        {100, 0.9f, 0, 30, 66},   // the second side keeps its minimum
        {50, 0.5f, 40, 40, 40},   // minimums past the length: min_first
        {30, 0.5f, 40, 40, 26},   // ... limited to the available length
    };
    for (auto [extent, fraction, min_first, min_second, first] : kCases) {
        SCOPED_TRACE(testing::Message() << "extent=" << extent << " fraction=" << fraction);
        Split split = horizontal(extent, 4, min_first, min_second);
        split.fraction = fraction;
        EXPECT_FLOAT_EQ(split.first_size(), first);
    }
    Split pinned = horizontal(100, 4, 60, 10);
    pinned.pinned = 500.0f;
    EXPECT_FLOAT_EQ(pinned.first_size(), 96.0f);
    EXPECT_FLOAT_EQ(pinned.second_rect().width, 0.0f);
}

TEST(Split, CollapseEasesTowardTheCollapseSize) {
    Split split = horizontal(104, 4, 0, 0);
    split.collapse_size = 20.0f;
    split.collapsed = true;
    split.progress_duration = 0.2f;
    EXPECT_FLOAT_EQ(split.first_size(), 50.0f);
    EXPECT_TRUE(split.tick(0.1f));  // halfway in time is halfway in the eased size
    EXPECT_FLOAT_EQ(split.first_size(), 35.0f);
    EXPECT_FALSE(split.tick(0.2f));
    EXPECT_FLOAT_EQ(split.first_size(), 20.0f);
}

TEST(Split, DragStartsOnlyOnAStillOpenDivider) {
    Split split = horizontal(204, 4, 0, 0);
    split.grab_thickness = 10;
    EXPECT_TRUE(split.press({97, 10}));  // 3 px left of the divider: inside the widened grab
    ASSERT_TRUE(split.drag.has_value());
    EXPECT_FLOAT_EQ(*split.drag, -3.0f);
    split.drag_to({147, 10});
    EXPECT_FLOAT_EQ(split.first_size(), 150.0f);
    EXPECT_FALSE(split.press({10, 10}));

    for (auto setup : {+[](Split& s) { s.collapsed = true; }, +[](Split& s) { s.collapse_progress = 0.5f; },
                       +[](Split& s) { s.locked = true; }}) {
        Split held = horizontal(204, 4, 0, 0);
        setup(held);
        const Rect bar = held.divider_rect();
        EXPECT_TRUE(held.press({bar.x + 1, 10}));  // the press is taken ...
        EXPECT_FALSE(held.drag.has_value());       // ... but nothing drags
    }

    Split empty = horizontal(4, 4, 0, 0);
    empty.drag = 0.0f;
    empty.fraction = 0.2f;
    empty.drag_to({3, 0});
    EXPECT_FLOAT_EQ(empty.fraction, 0.5f);
}

// A list laid out again in place gives what a fresh one does, whatever it held before.
TEST(ProportionalSizes, ALayoutInPlaceMatchesAFreshOne) {
    const float wanted[] = {100, 200, 300};
    std::vector<std::pair<float, float>> placed = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    for (const float total : {300.0f, 1000.0f, 100.0f, 0.0f}) {
        SCOPED_TRACE(total);
        proportional_sizes_into(placed, total, wanted, 80, 2);
        EXPECT_EQ(placed, proportional_sizes(total, wanted, 80, 2));
    }
}

TEST(ProportionalSizes, ShrinksWithFloorsAndTilesWithoutGaps) {
    const float wanted[] = {100, 200, 300};
    const auto placed = proportional_sizes(300, wanted, 80, 1);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_FLOAT_EQ(placed[0].first, 0);
    EXPECT_FLOAT_EQ(placed[0].second, 80);
    EXPECT_FLOAT_EQ(placed[1].first, 80);
    EXPECT_FLOAT_EQ(placed[1].second, 88);
    EXPECT_FLOAT_EQ(placed[2].first, 168);
    EXPECT_FLOAT_EQ(placed[2].second, 132);

    const auto roomy = proportional_sizes(1000, wanted, 80, 1);
    EXPECT_FLOAT_EQ(roomy[2].first, 300);
    EXPECT_FLOAT_EQ(roomy[2].second, 300);
    const auto crushed = proportional_sizes(100, wanted, 80, 1);  // floors alone overflow
    EXPECT_FLOAT_EQ(crushed[1].second, 80);
    EXPECT_TRUE(proportional_sizes(100, {}, 10, 1).empty());
    const float thirds[] = {10, 10, 10};
    const auto snapped = proportional_sizes(20, thirds, 0, 1);  // 6.67 each, snapped edge to edge
    EXPECT_FLOAT_EQ(snapped[0].second + snapped[1].second + snapped[2].second, 20);
    EXPECT_FLOAT_EQ(snapped[1].first, snapped[0].second);
}

namespace {
// A 400 px high area, divider 4, the header pane on top at 150 px and at least 100 px.
class PaneFixture : public testing::Test {
protected:
    void SetUp() override {
        style.divider = 4;
        style.grab_thickness = 8;
        style.min_first = 100;
        style.min_second = 50;
        style.pane_size = 150;
        style.collapse_duration = 0.2f;
        pane.emplace(style, "Results");
        pane->layout({0, 0, 300, 404}, 1.0f, {});
    }
    SplitPaneStyle style;
    std::optional<SplitPane> pane;
};
}  // namespace

TEST_F(PaneFixture, KeepsItsPixelHeightWhenTheHostResizes) {
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 150);
    pane->layout({0, 0, 300, 804}, 1.0f, {});
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 150);
    EXPECT_FLOAT_EQ(pane->split.second_rect().height, 650);
}

TEST_F(PaneFixture, DragFollowsOnlyFromThreePixels) {
    ASSERT_TRUE(pane->press({100, 10}, 0));  // on the header strip
    EXPECT_FALSE(pane->pointer_move({100, 12}));
    EXPECT_EQ(pane->press_state(), SplitPane::Press::Pressed);
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 150);
    EXPECT_TRUE(pane->pointer_move({100, 13}));  // the host repaints as the pane follows
    EXPECT_EQ(pane->press_state(), SplitPane::Press::Dragging);
    EXPECT_TRUE(pane->pointer_move({100, 60}));
    EXPECT_FALSE(pane->pointer_move({160, 60}));  // sideways: the pane stays where it is
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 200);
    pane->pointer_move({100, 900});  // the other side keeps its minimum
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 350);
    EXPECT_EQ(pane->click({100, 900}).kind, SplitPaneEvent::Kind::None);
    EXPECT_FLOAT_EQ(pane->pane_size(), 350);
    EXPECT_FALSE(pane->split.pinned.has_value());
}

TEST_F(PaneFixture, DraggedBelowItsMinimumCollapsesAndSettlesToTheHeader) {
    ASSERT_TRUE(pane->press({100, pane->divider_rect().y + 1}, 0));  // on the divider
    pane->pointer_move({100, 90});
    EXPECT_TRUE(pane->collapsed());  // below 100 px: collapsed at once
    EXPECT_EQ(pane->collapse_button->label, "caret-down");
    pane->pointer_move({100, 120});
    EXPECT_FALSE(pane->collapsed());
    pane->pointer_move({100, 60});
    pane->click({100, 60});
    EXPECT_TRUE(pane->collapsed());
    EXPECT_FLOAT_EQ(pane->pane_size(), 150);  // the size to reopen to
    EXPECT_TRUE(pane->tick(0.1f));
    const float midway = pane->pane_rect().height;
    EXPECT_GT(midway, 28);
    EXPECT_LT(midway, 60);
    while (pane->tick(0.05f)) {
    }
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 28);
    // Expanding restores the size from before the drag.
    ASSERT_TRUE(pane->press({pane->collapse_button->rect.x + 2, pane->collapse_button->rect.y + 2}, 1000));
    EXPECT_EQ(pane->click({pane->collapse_button->rect.x + 2, pane->collapse_button->rect.y + 2}).kind,
              SplitPaneEvent::Kind::CollapseToggled);
    while (pane->tick(0.05f)) {
    }
    EXPECT_FALSE(pane->collapsed());
    EXPECT_FLOAT_EQ(pane->pane_rect().height, 150);
}

TEST_F(PaneFixture, HeaderButtonsActOnlyOnReleaseOverThePressedButton) {
    pane->right_buttons.push_back({"gear", velmar::ui_core::Button{}});
    pane->layout({0, 0, 300, 404}, 1.0f, {});
    const Rect gear = pane->right_buttons[0].button.rect;
    EXPECT_FLOAT_EQ(gear.x, 300 - 10 - 20 - 25);  // left of the collapse button
    const Point on{gear.x + 5, gear.y + 5};
    ASSERT_TRUE(pane->press(on, 0));
    EXPECT_EQ(pane->click({gear.x - 30, gear.y + 5}).kind, SplitPaneEvent::Kind::None);
    EXPECT_FALSE(pane->right_buttons[0].button.pressed);
    ASSERT_TRUE(pane->press(on, 10));
    EXPECT_EQ(pane->click(on), (SplitPaneEvent{SplitPaneEvent::Kind::HeaderButton, "gear"}));
}

TEST_F(PaneFixture, DoublePressTogglesButADragInBetweenDoesNot) {
    pane->double_press_toggles = true;
    ASSERT_TRUE(pane->press({100, 10}, 1000));
    pane->click({100, 10});
    ASSERT_TRUE(pane->press({100, 10}, 1300));
    EXPECT_TRUE(pane->collapsed());
    pane->set_collapsed(false);

    ASSERT_TRUE(pane->press({100, 10}, 2000));
    pane->pointer_move({100, 40});
    pane->click({100, 40});
    ASSERT_TRUE(pane->press({100, 10}, 2100));
    EXPECT_FALSE(pane->collapsed());
}

TEST(SplitPane, HeaderOnTheSecondPaneCollapsesDownward) {
    SplitPaneStyle style;
    style.divider = 4;
    style.header_on_second = true;
    style.pane_size = 100;
    SplitPane pane(style, "Log");
    pane.layout({0, 0, 300, 404}, 1.0f, {});
    EXPECT_FLOAT_EQ(pane.pane_rect().y, 304);
    EXPECT_EQ(pane.collapse_button->label, "caret-down");
    pane.set_collapsed(true);
    EXPECT_FLOAT_EQ(pane.pane_rect().height, 28);
    EXPECT_FLOAT_EQ(pane.pane_rect().y, 376);
    EXPECT_EQ(pane.collapse_button->label, "caret-up");

    pane.layout({0, 0, 300, 1}, 1.0f, {});  // a header under 1 px hides its buttons
    EXPECT_FLOAT_EQ(pane.collapse_button->rect.width, 0);
}
