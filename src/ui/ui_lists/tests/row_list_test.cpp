#include <gtest/gtest.h>

#include <numeric>

#include "ui/ui_lists/row_list.hpp"

namespace velmar::ui_lists {
namespace {

std::vector<std::uint64_t> ids(std::size_t count) {
    std::vector<std::uint64_t> out(count);
    std::iota(out.begin(), out.end(), 100);
    return out;
}

// Rows 20 high in a 100-high rect at (10, 10); the track is the rightmost 12 px.
class RowListTest : public testing::Test {
protected:
    RowList list;
    void SetUp() override {
        list.layout({10.0f, 10.0f, 200.0f, 100.0f}, {198.0f, 10.0f, 12.0f, 100.0f}, 20.0f);
    }
};

TEST_F(RowListTest, EmptyList) {
    EXPECT_TRUE(list.visible_range().empty());
    EXPECT_FALSE(list.row_at(20.0f, 20.0f).has_value());
    list.select_id(7);
    list.move_selection(3);
    list.set_rows({});
    EXPECT_EQ(list.selected(), 0u);
}

TEST_F(RowListTest, VisibleRangeClipsToTheView) {
    list.set_rows(ids(1000));
    list.scroll_by(30.0f);
    EXPECT_EQ(list.visible_range().first, 1u);
    EXPECT_EQ(list.visible_range().last, 7u);
    EXPECT_EQ(list.row_rect(1).y, 10.0f + 20.0f - 30.0f);
    list.set_rows(ids(3));  // content shorter than the view
    EXPECT_EQ(list.offset(), 0.0f);
    EXPECT_EQ(list.visible_range().last, 3u);
    EXPECT_EQ(list.scroll_by(50.0f), 0.0f);
    list.drag_scrollbar(50.0f);
    EXPECT_EQ(list.offset(), 0.0f);
}

TEST_F(RowListTest, HitTestingEdgesAndTrack) {
    list.set_rows(ids(4));  // rows end at y 90
    constexpr std::tuple<float, float, int> kCases[] = {
        {10.0f, 10.0f, 0},    // top-left corner
        {197.9f, 29.9f, 0},
        {198.0f, 30.0f, -1},  // on the track
        {150.0f, 89.0f, 3},
        {150.0f, 95.0f, -1},  // below the last row, inside the rect
        {9.9f, 30.0f, -1},
        {150.0f, 110.0f, -1}, // bottom edge: inside, but no row there
    };
    for (auto [x, y, row] : kCases) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const auto hit = list.row_at(x, y);
        EXPECT_EQ(hit.has_value() ? static_cast<int>(*hit) : -1, row);
    }
    list.set_rows(ids(10));
    EXPECT_EQ(list.row_at(150.0f, 110.0f), 5u);  // the bottom edge hits
}

TEST_F(RowListTest, ClickIsPressAndReleaseOnOneRow) {
    list.set_rows(ids(10));
    EXPECT_TRUE(list.hover(50.0f, 15.0f));
    EXPECT_FALSE(list.hover(50.0f, 16.0f));
    EXPECT_TRUE(list.press(50.0f, 35.0f));
    const RowClick click = list.release(60.0f, 45.0f);  // moved, but within the same row
    EXPECT_TRUE(click.clicked);
    EXPECT_EQ(click.row, 1u);
    list.press(50.0f, 35.0f);
    EXPECT_FALSE(list.release(50.0f, 55.0f).clicked);
    EXPECT_FALSE(list.pressed().has_value());
}

TEST_F(RowListTest, KeyboardSelectionScrollsIntoView) {
    list.set_rows(ids(20));
    list.move_selection(7);
    EXPECT_EQ(list.selected(), 7u);
    EXPECT_EQ(list.offset(), 60.0f);  // row 7's bottom at the view's bottom
    list.move_selection(100);
    EXPECT_EQ(list.selected(), 19u);
    list.move_selection(-1000);
    EXPECT_EQ(list.selected(), 0u);
    EXPECT_EQ(list.offset(), 0.0f);
    list.select_id(112);
    EXPECT_EQ(list.selected(), 12u);
    list.select_id(5);  // not listed: the first row, scrolled to the top
    EXPECT_EQ(list.selected(), 0u);
    EXPECT_EQ(list.offset(), 0.0f);
    list.select_id(119);
    list.set_rows(ids(5));
    EXPECT_EQ(list.selected(), 4u);
}

TEST_F(RowListTest, ScrollbarFadesInAndOut) {
    list.set_fade_target(true);
    EXPECT_TRUE(list.tick(0.12f));
    EXPECT_FLOAT_EQ(list.scrollbar().fade, 0.5f);
    EXPECT_FALSE(list.tick(0.2f));
    EXPECT_EQ(list.scrollbar().fade, 1.0f);
    list.set_fade_target(false);
    EXPECT_TRUE(list.tick(0.3f));
    EXPECT_FALSE(list.tick(0.3f));
    EXPECT_EQ(list.scrollbar().fade, 0.0f);
}

}  // namespace
}  // namespace velmar::ui_lists
