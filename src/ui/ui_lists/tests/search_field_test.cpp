#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.hpp"
#include "ui/ui_lists/search_field.hpp"

namespace velmar::ui_lists {
namespace {

struct Rows {
    float row_height() const { return 20.0f; }
};

// The field at (0, 0), 200 x 28; the drop-down starts at y 32 (gap 4) with padding 4, so row i
// spans y 36 + 20 i .. 56 + 20 i; action buttons sit at x 176..196 of each row.
class SearchFieldTest : public testing::Test {
protected:
    platform::FontSystem fonts;
    Rows source;
    ui_edit::FieldStyle style{"sans-serif", 10.0f, 18.0f, 28.0f, 6.0f, {}};
    SearchMetrics metrics{3, 4.0f, 4.0f, 32.0f, 24.0f, 28.0f, 4.0f, true};
    SearchField<std::string, Rows> search{
        source, ui_edit::TextField("Search", "", ui_edit::printable_char, style, fonts), metrics};

    void SetUp() override { search.field.rect = {0.0f, 0.0f, 200.0f, 28.0f}; }
    void type(std::string_view text) {
        search.field.insert_text(text, fonts);
        search.refresh_query();
    }
};

TEST_F(SearchFieldTest, QueryFollowsTextAndFocus) {
    EXPECT_FALSE(search.query().has_value());
    search.set_focus(true);
    EXPECT_EQ(search.query(), "");
    type("   ");
    EXPECT_EQ(search.query(), "");  // spaces only: empty, not absent
    type("sales ");
    EXPECT_EQ(search.query(), "sales");
    search.set_results({"a", "b"});
    search.set_focus(false);  // text stays: query and results stay
    EXPECT_EQ(search.query(), "sales");
    EXPECT_TRUE(search.results().has_value());
    search.clear(fonts);
    EXPECT_FALSE(search.query().has_value());
    EXPECT_FALSE(search.results().has_value());
    search.set_focus(true);
    search.clear(fonts);
    EXPECT_EQ(search.query(), "");
}

TEST_F(SearchFieldTest, CutResultsAreHitTestedToMaxRows) {
    search.set_focus(true);
    type("q");
    search.set_results({"r0", "r1", "r2", "r3", "r4"});
    EXPECT_EQ(search.shown(), 3u);
    EXPECT_EQ(search.drop_area().height, 8.0f + 60.0f + 24.0f);  // footer added
    EXPECT_FALSE(search.row_rect(3).has_value());
    EXPECT_TRUE(search.hover(50.0f, 40.0f));
    EXPECT_EQ(search.hovered(), 0u);
    search.hover(50.0f, 100.0f);  // the footer, below the shown rows
    EXPECT_FALSE(search.hovered().has_value());
    const auto picked = search.press(50.0f, 60.0f, fonts);
    EXPECT_EQ(picked.kind, SearchOutcome<std::string>::Kind::Picked);
    EXPECT_EQ(picked.result, "r1");
    EXPECT_EQ(search.results()->size(), 4u);
    EXPECT_EQ(search.press(50.0f, 10.0f, fonts).kind, SearchOutcome<std::string>::Kind::FieldPressed);
    EXPECT_EQ(search.press(50.0f, 300.0f, fonts).kind, SearchOutcome<std::string>::Kind::NotHandled);
    search.set_results({});
    EXPECT_EQ(search.drop_area().height, 8.0f + 32.0f);  // the empty message area
}

TEST_F(SearchFieldTest, ActionButtonPicksOnReleaseInsideOnly) {
    search.set_focus(true);
    type("q");
    search.set_results({"r0", "r1"});
    search.hover(180.0f, 45.0f);
    EXPECT_EQ(search.button_row(), 0u);
    EXPECT_TRUE(search.button_hot());
    EXPECT_EQ(search.press(180.0f, 65.0f, fonts).kind, SearchOutcome<std::string>::Kind::Consumed);
    EXPECT_TRUE(search.button_pressed());
    search.hover(100.0f, 65.0f);  // off the button while pressed: the row stays, not hot
    EXPECT_EQ(search.button_row(), 1u);
    EXPECT_FALSE(search.button_hot());
    EXPECT_EQ(search.release(100.0f, 65.0f).kind, SearchOutcome<std::string>::Kind::Consumed);
    EXPECT_EQ(search.results()->size(), 2u);
    search.press(180.0f, 65.0f, fonts);
    const auto picked = search.release(181.0f, 66.0f);
    EXPECT_EQ(picked.kind, SearchOutcome<std::string>::Kind::Picked);
    EXPECT_EQ(picked.result, "r1");
    EXPECT_EQ(search.release(181.0f, 66.0f).kind, SearchOutcome<std::string>::Kind::NotHandled);
}

TEST_F(SearchFieldTest, KeyboardSelection) {
    search.select_next();  // no rows: nothing
    EXPECT_FALSE(search.selected().has_value());
    search.set_focus(true);
    type("q");
    search.set_results({"r0", "r1", "r2", "r3"});
    search.select_prev();
    EXPECT_FALSE(search.selected().has_value());
    for (int step = 0; step < 5; ++step) search.select_next();
    EXPECT_EQ(search.selected(), 2u);  // stops at the last shown row
    EXPECT_EQ(search.first_shown(), 0u);
    search.select_prev();
    EXPECT_EQ(search.take_selected(), "r1");
    EXPECT_FALSE(search.selected().has_value());
    EXPECT_FALSE(search.take_selected().has_value());
}

TEST_F(SearchFieldTest, NewResultsStartOverAtTheTop) {
    search.set_focus(true);
    type("q");
    search.set_results({"r0", "r1", "r2", "r3", "r4"});
    for (int step = 0; step < 4; ++step) search.select_next();
    search.hover(20.0f, 40.0f);
    ASSERT_EQ(search.selected(), 2u);
    search.set_results({"s0", "s1", "s2", "s3"});
    EXPECT_FALSE(search.selected().has_value());
    EXPECT_FALSE(search.hovered().has_value());
    EXPECT_EQ(search.first_shown(), 0u);
    EXPECT_FALSE(search.take_selected().has_value());
}

// An owner whose drop-down scrolls through every result: Down goes on to the last one, and the
// row the still pointer lit goes with the scroll instead of staying lit on another result.
TEST_F(SearchFieldTest, ScrollingThroughTheResultsDropsWhatTheStillPointerLit) {
    SearchMetrics through = metrics;
    through.scroll_through = true;
    SearchField<std::string, Rows> scrolling{
        source, ui_edit::TextField("Search", "", ui_edit::printable_char, style, fonts), through};
    scrolling.field.rect = {0.0f, 0.0f, 200.0f, 28.0f};
    scrolling.set_focus(true);
    scrolling.field.insert_text("q", fonts);
    scrolling.refresh_query();
    scrolling.set_results({"r0", "r1", "r2", "r3", "r4"});
    scrolling.hover(20.0f, 40.0f);
    ASSERT_EQ(scrolling.hovered(), 0u);
    for (int step = 0; step < 3; ++step) scrolling.select_next();  // r0..r2: still in view
    EXPECT_EQ(scrolling.hovered(), 0u);
    for (int step = 0; step < 4; ++step) scrolling.select_next();
    EXPECT_EQ(scrolling.selected(), 4u);
    EXPECT_EQ(scrolling.first_shown(), 2u);
    EXPECT_FALSE(scrolling.hovered().has_value());
    EXPECT_EQ(scrolling.take_selected(), "r4");
}

}  // namespace
}  // namespace velmar::ui_lists
