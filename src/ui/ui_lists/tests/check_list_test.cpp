/*
 * Drives a check list with presses, wheel turns, hovers and key moves at fixed pixel positions,
 * then reads the result back as the names of the checked items. The fixture fills in ten items and
 * lays the list out before each test, so the coordinates below hold for that layout. Check marks
 * belong to items and not to rows: they outlast a change of filter but not a new set of items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.hpp"
#include "ui/ui_lists/check_list.hpp"

namespace velmar::ui_lists {
namespace {

struct Column {
    std::string name;
};

// Rect (0, 0, 300, 400); field 0..28; header 34..56; list from 62, rows 28 high; the header's
// right-hand strip starts at x 190.
class CheckListTest : public testing::Test {
protected:
    platform::FontSystem fonts;
    CheckList<Column> list{"Filter", [](const Column& column) { return column.name; }, kDataViewCheckList,
                           ui_edit::FieldStyle{"sans-serif", 10.0f, 18.0f, 28.0f, 6.0f, {}}, fonts};

    void SetUp() override {
        std::vector<Column> columns;
        for (const char* name : {"region", "Revenue", "cost", "REGION code", "margin", "units", "price", "date",
                                 "week", "shop"})
            columns.push_back({name});
        list.set_items(std::move(columns));
        list.layout({0.0f, 0.0f, 300.0f, 400.0f}, {0.0f, 0.0f, 300.0f, 28.0f}, 28.0f, 1.0f);
    }
    // Select-all and backspace empty the field first, so a second call in one test replaces the
    // earlier text instead of adding to it. The rows follow at refilter, which runs once, on the
    // final text.
    void filter(std::string_view text) {
        list.filter_field.edit.select_all(fonts);
        list.filter_field.edit.backspace(fonts);
        list.filter_field.insert_text(text, fonts);
        list.refilter();
    }
    // Names come in item order, not in the order of pressing: "margin" (item 4) is pressed first
    // in the header test, yet is expected after "REGION code" (item 3).
    std::vector<std::string> checked_names() const {
        std::vector<std::string> names;
        for (const Column& column : list.checked()) names.push_back(column.name);
        return names;
    }
    CheckPress toggle_all() { return list.press(20.0f, 40.0f, fonts); }
};

TEST_F(CheckListTest, FilterIgnoresCaseAndBlank) {
    filter("REG");
    // Row ids are indexes into the full item list, so the second match is 3 and not 1.
    EXPECT_EQ(list.rows().rows(), (std::vector<std::uint64_t>{0, 3}));
    filter("   ");
    EXPECT_EQ(list.rows().count(), 10u);
    filter("re");
    EXPECT_EQ(list.rows().count(), 3u);  // region, Revenue, REGION code
}

TEST_F(CheckListTest, HeaderTogglesOnlyListedItems) {
    // Row 4 spans y 174 to 202 (62 + 4 * 28 = 174), and the press lands at 179.
    list.press(20.0f, 62.0f + 28.0f * 4 + 5.0f, fonts);  // "margin"
    filter("re");
    EXPECT_EQ(toggle_all(), CheckPress::Changed);
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"region", "Revenue", "REGION code", "margin"}));
    EXPECT_EQ(toggle_all(), CheckPress::Changed);  // all three checked: unchecks them
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"margin"}));
    EXPECT_EQ(list.press(200.0f, 40.0f, fonts), CheckPress::NotHandled);  // the right-hand strip
    filter("nothing matches");
    // With no rows listed the press still reports Changed, though no mark moves; the hidden
    // "margin" stays checked.
    EXPECT_EQ(toggle_all(), CheckPress::Changed);
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"margin"}));
}

TEST_F(CheckListTest, RowPressesFlipAtOnce) {
    EXPECT_EQ(list.press(20.0f, 62.0f + 5.0f, fonts), CheckPress::Changed);
    EXPECT_EQ(list.press(20.0f, 62.0f + 28.0f + 5.0f, fonts), CheckPress::Changed);
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"region", "Revenue"}));
    EXPECT_EQ(list.press(20.0f, 62.0f + 5.0f, fonts), CheckPress::Changed);
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"Revenue"}));
    // Ten rows end at 62 + 280 = 342, so y 390 hits none of them.
    EXPECT_EQ(list.press(20.0f, 390.0f, fonts), CheckPress::Consumed);  // in the area, below the rows
    EXPECT_EQ(list.press(20.0f, 10.0f, fonts), CheckPress::Field);
    list.move_selection(2);
    EXPECT_TRUE(list.toggle_selected());
    EXPECT_EQ(checked_names(), (std::vector<std::string>{"Revenue", "cost"}));
    list.set_items(list.items());  // new items: no check marks survive
    EXPECT_TRUE(checked_names().empty());
}

TEST_F(CheckListTest, SameFilterKeepsTheScroll) {
    std::vector<Column> many;
    // Fifty rows are 1400 high, which leaves room to scroll by 90 without clamping.
    for (int item = 0; item < 50; ++item) many.push_back({"item " + std::to_string(item)});
    list.set_items(std::move(many));
    filter("item");
    EXPECT_TRUE(list.wheel(20.0f, 100.0f, 90.0f));
    EXPECT_EQ(list.rows().offset(), 90.0f);
    // Trimmed and lowered, this is the same query as before, so the offset must not jump back to
    // the top.
    filter(" ITEM ");
    EXPECT_EQ(list.rows().offset(), 90.0f);
    EXPECT_FALSE(list.wheel(20.0f, 10.0f, 90.0f));
    EXPECT_TRUE(list.hover(20.0f, 100.0f));
    EXPECT_TRUE(list.rows().fade_target());
}

}  // namespace
}  // namespace velmar::ui_lists
