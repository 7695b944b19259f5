#include <gtest/gtest.h>

#include "src/ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

// Fixed widths: the tree column 0..220, a 220..330, b 330..440, c 440..550.
class ColumnReorder : public ::testing::Test {
protected:
    ColumnReorder() {
        table.rect = {0.0f, 0.0f, 1000.0f, 300.0f};
        table.settings.horizontal_scroll = true;
        table.set_view(TableView{testing_header::group_rows(2), testing_header::columns_of({"a", "b", "c"})});
    }
    HeaderNodeId top(std::size_t position) const { return table.header().node(kHeaderRoot).children[position]; }
    std::vector<std::string> order() const { return table.header().keys_of(table.header().node(kHeaderRoot).children); }

    Table table;
};

TEST_F(ColumnReorder, SwapsPastTheNeighboursMiddle) {
    const HeaderNodeId a = top(1);
    const HeaderNodeId b = top(2);
    ASSERT_TRUE(table.begin_reorder(a, 250.0, 10.0));  // grabbed 30 from its left edge
    table.reorder_motion(305.0, 10.0);  // right edge exactly on b's middle
    EXPECT_EQ(order(), (std::vector<std::string>{"desk", "a", "b", "c"}));
    table.reorder_motion(306.0, 10.0);
    EXPECT_EQ(order(), (std::vector<std::string>{"desk", "b", "a", "c"}));
    EXPECT_EQ(table.state().order_of(""), order());  // stored at once, under the root's empty key
    EXPECT_FLOAT_EQ(table.column_offsets().at(b), 110.0f);  // b slides left from where it was drawn
    EXPECT_FALSE(table.column_offsets().contains(a));

    table.reorder_motion(900.0, 10.0);  // a long way in one move: one swap only
    EXPECT_EQ(order(), (std::vector<std::string>{"desk", "b", "c", "a"}));
    EXPECT_EQ(table.finish_header_drag(false), (TableEvent{ColumnMoved{"a", 3}}));
}

TEST_F(ColumnReorder, TheTreeColumnStaysFirst) {
    EXPECT_FALSE(table.begin_reorder(top(0), 10.0, 10.0));
    ASSERT_TRUE(table.begin_reorder(top(1), 250.0, 10.0));
    table.reorder_motion(0.0, 10.0);
    EXPECT_EQ(order(), (std::vector<std::string>{"desk", "a", "b", "c"}));
}

// A cancelled drag keeps the order it reached, so it reports it.
TEST_F(ColumnReorder, CancelledDragReportsAChangedOrder) {
    struct Case {
        const char* name;
        std::vector<double> moves;
        std::optional<TableEvent> event;
        bool slides_into_place;  // the let-go column glides from the pointer to its slot
    };
    const Case cases[] = {
        {"two pixels", {252.0}, std::nullopt, false},
        {"moved", {252.0, 306.0}, ColumnMoved{"a", 2}, true},
        {"moved and back", {306.0, 250.0}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.state().set_order("", {"desk", "a", "b", "c"});
        table.apply_column_order();
        const HeaderNodeId a = top(1);
        ASSERT_TRUE(table.begin_reorder(a, 250.0, 10.0));
        for (const double x : c.moves) table.reorder_motion(x, 10.0);
        EXPECT_EQ(table.finish_header_drag(true), c.event);
        EXPECT_EQ(table.column_offsets().contains(a), c.slides_into_place);
        EXPECT_FALSE(table.finish_header_drag(false));  // the gesture is over
    }
}

TEST(ColumnReorderPivot, AMeasureMovesUnderEveryPivotPath) {
    Table table;
    table.rect = {0.0f, 0.0f, 1000.0f, 300.0f};
    table.settings.horizontal_scroll = true;
    table.set_view(TableView{nullptr, testing_header::pivot_columns()});
    const HeaderTree& tree = table.header();
    const HeaderNodeId year = tree.node(kHeaderRoot).children[2];
    const HeaderNodeId amt = tree.node(year).children[0];  // 330..440, qty 440..550
    ASSERT_TRUE(table.begin_reorder(amt, 340.0, 40.0));
    table.reorder_motion(396.0, 40.0);  // its right edge passes qty's middle, 495
    EXPECT_EQ(table.state().pivot_order(), (std::vector<std::string>{"qty", "amt"}));
    std::vector<std::string> keys;
    for (const HeaderNodeId leaf : tree.leaves()) keys.push_back(tree.path_key(leaf));
    EXPECT_EQ(keys, (std::vector<std::string>{"desk", "book", "2024\x1f" "qty", "2024\x1f" "amt",
                                              "2025\x1f" "qty", "2025\x1f" "amt"}));
    // Written into a kept string, whatever it held, the keys read the same.
    std::string into = "left over from before";
    for (std::size_t at = 0; at < keys.size(); ++at) {
        tree.path_key_into(tree.leaves()[at], into);
        EXPECT_EQ(into, keys[at]);
    }
}

}  // namespace
}  // namespace velmar::table
