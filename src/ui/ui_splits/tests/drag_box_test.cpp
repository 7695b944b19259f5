// The drag box's pointer rules: selection on press, the 3 px threshold, one exchange per move,
// drag-out past the 8 px band, sliding offsets, overflow hiding, ids and the switch record.
#include <gtest/gtest.h>

#include <string>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/ui_splits/drag_box.hpp"

using namespace velmar::ui_splits;
using velmar::ui_paint::Rect;
using velmar::ui_paint::testing_fonts::fonts;

namespace {
// Three 100 px items "A", "B", "C" at rest in a 600 px strip that is the whole header.
class Strip : public testing::Test {
protected:
    void SetUp() override {
        box.strip = box.header = {0, 0, 600, 30};
        for (const char* name : {"A", "B", "C"}) box.push(name, name[0], fonts());
        settle();
    }
    void settle() {
        for (auto& item : box.items) {
            item.natural = 100;
            item.offset = 0;
        }
        box.appear.reset();
    }
    std::string order() const {
        std::string names;
        for (const auto& item : box.items) names += item.payload;
        return names;
    }
    DragBox<char> box;
};
}  // namespace

TEST_F(Strip, PressWithoutTravelSelectsAndMovesNothing) {
    ASSERT_EQ(box.press({150, 15}, true), 1u);
    box.apply_switch_rule();
    box.drag_to({151, 16});
    box.end_drag();
    EXPECT_EQ(box.selected, box.items[1].id);
    EXPECT_EQ(order(), "ABC");
    for (const auto& item : box.items) EXPECT_EQ(item.offset, 0.0f);
    EXPECT_FALSE(box.drag.has_value());
}

TEST_F(Strip, DragStartsAtThreePixels) {
    box.press({50, 15}, true);
    box.drag_to({52.9f, 15});
    EXPECT_FALSE(box.dragging());
    box.drag_to({50, 18});
    EXPECT_TRUE(box.dragging());
    box.end_drag();
    box.press({50, 15}, false);  // a press that may not drag arms nothing
    EXPECT_FALSE(box.drag.has_value());
}

TEST_F(Strip, ExchangesOnePlacePerMoveAtTheMiddleOfTheNeighbour) {
    box.press({50, 15}, true);  // grabbed 50 px into "A"
    box.drag_to({100, 15});     // right edge at 150: exactly the middle of "B"
    EXPECT_EQ(order(), "ABC");
    box.drag_to({101, 15});
    EXPECT_EQ(order(), "BAC");
    EXPECT_EQ(box.items[0].offset, 100.0f);  // "B" slides from where it stood
    box.drag_to({400, 15});                  // a fast sweep still moves one place
    EXPECT_EQ(order(), "BCA");
    box.drag_to({400, 15});
    EXPECT_EQ(order(), "BCA");
    box.drag_to({199, 15});  // left edge at 149 passes the middle of "C" (150)
    EXPECT_EQ(order(), "BAC");
}

TEST_F(Strip, TheDraggedItemStaysInsideTheStrip) {
    box.press({50, 15}, true);
    box.drag_to({-300, 15});
    EXPECT_EQ(box.item_position(0), 0.0f);
    box.press({250, 15}, true);
    box.drag_to({2000, 15});
    EXPECT_EQ(box.item_position(*box.index_of(*box.selected)), 500.0f);
}

TEST_F(Strip, ReleasedItemSlidesHomeAndOffsetsReachZero) {
    box.press({50, 15}, true);
    box.drag_to({130, 15});  // swaps with "B"; "A" drawn at 80, laid out at 100
    ASSERT_EQ(order(), "BAC");
    box.end_drag();
    EXPECT_EQ(box.items[1].offset, -20.0f);
    EXPECT_FALSE(box.drag.has_value());
    int frames = 0;
    while (box.tick(1.0f / 60, {-50, -50}) && frames < 600) ++frames;
    EXPECT_LT(frames, 600);
    for (const auto& item : box.items) EXPECT_EQ(item.offset, 0.0f);
}

TEST_F(Strip, DragOutNeedsTwoItemsAndMoreThanEightPixels) {
    box.press({50, 15}, true);
    box.drag_to({50, 38});  // 8 px below the header's bottom
    EXPECT_FALSE(box.drag_out({50, 38}).has_value());
    box.drag_to({50, 39});
    auto taken = box.drag_out({50, 39});
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->payload, 'A');
    EXPECT_EQ(order(), "BC");
    EXPECT_EQ(box.selected, box.items[0].id);  // "A" was first: the new first item

    DragBox<char> single;
    single.strip = single.header = {0, 0, 600, 30};
    single.push("Only", 'O', fonts());
    single.press({10, 15}, true);
    single.drag_to({10, 300});
    EXPECT_FALSE(single.drag_out({10, 300}).has_value());
    EXPECT_EQ(single.items.size(), 1u);
}

TEST(DragBox, IdsAreNeverReusedAndRemovalReselects) {
    DragBox<int> box;
    box.strip = box.header = {0, 0, 600, 30};
    box.push("one", 1, fonts());
    EXPECT_EQ(box.items[0].id, 0u);
    EXPECT_EQ(box.selected, 0u);
    box.remove(0);
    EXPECT_FALSE(box.selected.has_value());  // the only item gone: no selection
    box.push("two", 2, fonts());
    EXPECT_EQ(box.items[0].id, 1u);
    box.push("three", 3, fonts());
    box.remove(1);  // the selected last item: the new last is selected
    EXPECT_EQ(box.selected, 1u);
}

TEST(DragBox, AnimationDurationZeroShowsAtOnceAndRecordsNoSwitch) {
    for (float duration : {0.0f, 0.18f}) {
        SCOPED_TRACE(duration);
        DragBox<int> box(StripStyle{.animation_duration = duration});
        box.strip = box.header = {0, 0, 600, 30};
        box.push("one", 1, fonts());
        box.push("two", 2, fonts());
        EXPECT_EQ(box.appear.has_value(), duration > 0.0f);
        EXPECT_EQ(box.item_alphas()[1], duration > 0.0f ? 0.0f : 1.0f);
        box.select_index(0);
        EXPECT_EQ(box.switch_state().state == DragSwitch::State::Running, duration > 0.0f);
        if (duration > 0.0f) {
            EXPECT_EQ(box.switch_state().from, 1u);
            EXPECT_EQ(box.select_fade->id, 1u);
        }
    }
}

TEST(DragBox, GrowInAndFadesEndAtTheirFinalValues) {
    DragBox<int> box;
    box.strip = box.header = {0, 0, 600, 30};
    box.push("one", 1, fonts());
    box.push("two", 2, fonts());
    const float extent = box.layout()[1].second;
    EXPECT_FLOAT_EQ(box.visible_rect(1).width, 0.0f);  // grows in from nothing
    box.select_index(0);
    ASSERT_TRUE(box.select_fade.has_value());
    box.tick(0.09f, {-1, -1});
    EXPECT_GT(box.visible_rect(1).width, 0.0f);
    EXPECT_LT(box.visible_rect(1).width, extent);
    box.tick(0.1f, {-1, -1});
    EXPECT_FALSE(box.appear.has_value());
    EXPECT_FALSE(box.select_fade.has_value());
    EXPECT_EQ(box.item_alphas(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(box.visible_rect(1).width, extent);
}

TEST_F(Strip, SlidesUnderHalfAPixelAreDroppedAtOnce) {
    box.scale = 4.0f;  // quarter-pixel positions
    box.set_natural(0, 100.25f);  // moves "B" and "C" by 0.25 px: nothing to animate
    for (const auto& item : box.items) EXPECT_EQ(item.offset, 0.0f);
    box.set_natural(0, 140.0f);
    EXPECT_FLOAT_EQ(box.items[1].offset, -39.75f);
    EXPECT_FALSE(box.tick(10.0f, {-1, -1}));
    EXPECT_EQ(box.items[1].offset, 0.0f);
}

TEST(DragBox, OverflowHidingKeepsTheSelectedItemVisible) {
    StripStyle style{.max_item_width = 100, .header_buttons_width = 40, .header_margins = 10, .overflow_button = 24,
                     .overflow_gap = 4, .animation_duration = 0};
    DragBox<int> box(style);
    box.overflow_hiding = true;
    box.strip = box.header = {0, 0, 330, 30};  // room 280: two items and the overflow button
    for (int tab = 0; tab < 5; ++tab) box.push("a rather long tab title " + std::to_string(tab), tab, fonts());
    box.select_index(4);
    box.measure_all(fonts());
    // The selected fifth counts first, then the first fits; the second does not, nor any after it.
    EXPECT_EQ(box.hidden, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(box.items[2].natural, 0.0f);
    EXPECT_EQ(box.items[4].natural, 100.0f);
    const Rect shown = box.visible_rect(4);
    EXPECT_LE(shown.x + shown.width, 280.0f - 28.0f + 0.01f);
}

TEST_F(Strip, HoverFollowsThePointerOverTheSelectedItem) {
    box.select_index(2);
    for (int frame = 0; frame < 30; ++frame) box.tick(1.0f / 60, {250, 15});
    EXPECT_EQ(box.hover, 1.0f);
    EXPECT_TRUE(box.close_button_live());
    box.tick(0.1f, {50, 15});
    EXPECT_FALSE(box.close_button_live());  // the pointer left the selected item
}

TEST_F(Strip, FingerprintFollowsOrderSelectionAndTitles) {
    const auto print = [](const char& payload) -> std::optional<std::uint64_t> { return payload; };
    const auto first = box.fingerprint(print);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(box.fingerprint(print), first);
    box.select_index(0);
    const auto selected = box.fingerprint(print);
    EXPECT_NE(selected, first);
    box.items[1].label.set_text("Renamed");
    EXPECT_NE(box.fingerprint(print), selected);
    EXPECT_FALSE(box.fingerprint([](const char&) -> std::optional<std::uint64_t> { return std::nullopt; }));
}

TEST(SipHash13, MatchesTheReferenceVectorsWithZeroKeys) {
    // Reference outputs of SipHash-1-3 with both keys 0.
    EXPECT_EQ(detail::siphash13(""), 0xd1fba762150c532cull);
}
