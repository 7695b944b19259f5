/*
 * Checks what a Table keeps, clears or animates when set_view hands it a new tree. The fixture
 * adopts forty groups of one row each, and the later tests change table state, adopt another tree
 * and compare. Nodes are looked up by path again after each adoption, since node numbers belong to
 * one tree.
 */
#include <gtest/gtest.h>

#include "src/ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

// Groups named G<k> in the given order, each with one row "r".
std::shared_ptr<const TreeArena> groups_in_order(const std::vector<int>& order) {
    // Grouping by the outer name makes one group and one leaf per number, so forty numbers give
    // the 80 rows that the layout test expects.
    auto tree = std::make_shared<TreeRows<Row>>(
        std::vector<Grouping<Row>>{{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}},
        testing_rows::name_and_value());
    for (const int k : order) tree->insert_row(Row{"G" + std::to_string(k), "", "r", {}});
    return tree;
}

std::vector<int> count_up(int n) {
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k) order[k] = k;
    return order;
}

class ViewAdoption : public ::testing::Test {
protected:
    ViewAdoption() {
        table.rect = {0.0f, 0.0f, 600.0f, 300.0f};
        adopt(count_up(40));
    }
    void adopt(const std::vector<int>& order) {
        table.set_view(TableView{groups_in_order(order), testing_header::columns_of({"name", "value"})});
    }
    // Looks in the rows adopted last and dereferences unchecked, so the path must exist there.
    NodeId node(const std::string& path) const { return *table.rows()->row_by_path(path); }

    Table table;
};

TEST_F(ViewAdoption, LayoutSizesTheScrolls) {
    EXPECT_FLOAT_EQ(table.vertical.view, 300.0f - 28.0f);
    EXPECT_FLOAT_EQ(table.vertical.content, 80 * 26.0f);
    table.scroll_by(1e6f);
    // Scrolling stops at content minus view: 2080 - 272 = 1808.
    EXPECT_FLOAT_EQ(table.vertical.offset, 80 * 26.0f - 272.0f);
    table.scroll_by(-1e6f);
    EXPECT_FLOAT_EQ(table.vertical.offset, 0.0f);
}

TEST_F(ViewAdoption, SameRowsStayPut) {
    table.state().set_selection("G5");
    table.selection_anchor() = Table::SelectionAnchor{node("G5"), 3.0f};
    table.row_fades()[node("G2")] = 0.25f;
    table.set_rows_generation(7);
    adopt(count_up(40));
    EXPECT_TRUE(table.row_offsets().empty());  // old and new places agree
    EXPECT_EQ(table.state().selected(), "G5");
    ASSERT_TRUE(table.selection_anchor());
    EXPECT_EQ(table.selection_anchor()->node, node("G5"));
    EXPECT_FLOAT_EQ(table.selection_anchor()->offset, 3.0f);
    EXPECT_EQ(table.row_fades().at(node("G2")), 0.25f);
    EXPECT_FALSE(table.rows_generation());  // fits sampled on the old rows are stale
}

TEST_F(ViewAdoption, MovedRowsSlideFromTheirOldPlaces) {
    table.row_offsets()[node("G30")] = 5.0f;  // a slide still running far below the window
    std::vector<int> order = count_up(40);
    std::swap(order[0], order[1]);
    std::swap(order[30], order[31]);
    adopt(order);
    // A slide starts at old y minus new y. G1 goes from row 2 to row 0, so it starts 2 x 26 = 52
    // lower; G30 goes from row 60 to row 62 and keeps its unfinished 5, giving -47.
    const std::map<std::string, float> expected = {
        {"G1", 52.0f}, {"G1\x1fr", 52.0f}, {"G0", -52.0f}, {"G0\x1fr", -52.0f},
        {"G30", 5.0f - 52.0f},  // its slide goes on from where it is drawn
    };
    std::map<std::string, float> got;
    for (const auto& [at, slide] : table.row_offsets()) got[table.rows()->path_of(at)] = slide;
    EXPECT_EQ(got, expected);  // G31 moved too, but outside the remembered window
}

TEST_F(ViewAdoption, AnchorOfAVanishedRowIsCleared) {
    // G39 is the last group, so counting up to 39 leaves its path without a row.
    table.selection_anchor() = Table::SelectionAnchor{node("G39"), 0.0f};
    adopt(count_up(39));
    EXPECT_FALSE(table.selection_anchor());
    adopt({});
    EXPECT_FLOAT_EQ(table.vertical.content, 0.0f);
}

}  // namespace
}  // namespace velmar::table
