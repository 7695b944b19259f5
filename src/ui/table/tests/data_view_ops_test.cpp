// The table's operations a data view leans on: the hand cursor over header grips, closing every
// group, the leading top-level column keys, and the row a drop just put down carried by path
// into the rows of another build.
#include <gtest/gtest.h>

#include "ui/table/tests/gesture_fixtures.hpp"
#include "ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_gestures::Gestures;
using testing_gestures::path;

TEST_F(Gestures, TheHandCursorShowsOnlyOverAHeaderGripThatResizes) {
    // Columns: tree 0..220, name 220..320, value 320..420; the header band is 28 high.
    table_.settings.header_gestures = false;  // set: the header takes gestures, labels do not drag
    table_.settings.resizable_columns = true;
    struct Case {
        double x, y;
        bool hand;
    };
    const Case cases[] = {
        {316.0, 10.0, true},   // the last 8 px of "name"
        {312.5, 10.0, true},
        {312.0, 10.0, false},  // exactly 8 px from the edge: the label
        {320.0, 10.0, false},  // the edge itself starts "value"
        {316.0, 30.0, false},  // below the header band
        {316.0, -1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(table_.hand_cursor_at(c.x, c.y), c.hand);
    }

    table_.settings.resizable_columns = false;
    EXPECT_FALSE(table_.hand_cursor_at(316.0, 10.0)) << "columns that do not resize show no grip";
    table_.settings.resizable_columns = true;
    table_.settings.header_gestures.reset();
    EXPECT_FALSE(table_.hand_cursor_at(316.0, 10.0)) << "header cells that take only clicks";
    table_.settings.header_gestures = false;

    // With the vertical scroll bar showing, its strip is the bar's: "value"'s grip (412..420)
    // reaches into the last 10 px of a 425 px table.
    table_.rect = {0, 0, 425, 100};
    table_.layout();
    ASSERT_GT(table_.vertical.max_offset(), 0.0f);
    EXPECT_TRUE(table_.hand_cursor_at(414.0, 10.0));
    EXPECT_FALSE(table_.hand_cursor_at(416.0, 10.0));
    table_.rect = {0, 0, 600, 400};
    table_.layout();

    // A resize under way keeps the hand anywhere.
    (void)table_.press(316, 14, 0, false);
    ASSERT_TRUE(table_.pointer_move(330, 14));
    ASSERT_TRUE(table_.resizing_column());
    EXPECT_TRUE(table_.hand_cursor_at(5.0, 300.0));
    (void)table_.release();
}

TEST_F(Gestures, CollapseAllClosesEveryGroupOnce) {
    Table empty;
    const std::uint64_t fresh = empty.state().collapse_revision();
    empty.collapse_all();
    EXPECT_EQ(empty.state().collapse_revision(), fresh) << "no rows: nothing to close";

    const std::uint64_t before = table_.state().collapse_revision();
    table_.collapse_all();
    EXPECT_EQ(table_.state().collapse_revision(), before + 2) << "groups A and B";
    table_.layout();
    EXPECT_EQ(table_.row_index()->visible(), 2u) << "only the top-level rows show";
    table_.collapse_all();
    EXPECT_EQ(table_.state().collapse_revision(), before + 2) << "closed already: nothing recorded";
}

TEST(TableLeadingColumns, StopAtTheFirstNestedOrPivotColumn) {
    Table table;
    table.rect = {0.0f, 0.0f, 1000.0f, 400.0f};
    table.set_view(TableView{testing_header::group_rows(3), testing_header::columns_of({"a", "b"})});
    const std::vector<std::string> flat = table.leading_column_keys();
    ASSERT_EQ(flat.size(), 3u) << "the tree column and both columns";
    EXPECT_EQ(flat[1], "a");
    EXPECT_EQ(flat[2], "b");

    table.set_view(TableView{testing_header::group_rows(3), testing_header::pivot_columns()});
    EXPECT_EQ(table.leading_column_keys().size(), 2u) << "the tree column and book; the years hold pivot columns";

    HeaderTree grouped;
    const HeaderNodeId group = grouped.add_node(kHeaderRoot, "g", ColumnRef::group());
    grouped.add_node(group, "a", ColumnRef::column(0));
    grouped.add_node(kHeaderRoot, "b", ColumnRef::column(1));
    table.install_header(std::move(grouped));
    EXPECT_TRUE(table.leading_column_keys().empty()) << "the first leaf sits under a group";
}

TEST_F(Gestures, TheRowJustDroppedIsCarriedByPathIntoAnotherBuildsRows) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    ASSERT_TRUE(drag(300, row_y(1), 300, row_y(3) + 10));  // A0 let go below A1, sliding home
    ASSERT_TRUE(table_.landed_row());
    const std::string landed = rows_->path_of(*table_.landed_row());
    EXPECT_EQ(landed, path("A", "A0"));

    // Another build of the same rows in another order: the row is found by its path.
    auto rebuilt = std::make_shared<TreeRows<testing_rows::Row>>(testing_rows::flat_groups({{"B", 2}, {"A", 3}}));
    table_.adopt_tree_rows(TableView{rebuilt, table_.view()->columns}, 41);
    ASSERT_TRUE(table_.landed_row());
    EXPECT_EQ(rebuilt->path_of(*table_.landed_row()), landed);

    // Rows without that path: there is no landed row.
    auto other = std::make_shared<TreeRows<testing_rows::Row>>(testing_rows::flat_groups({{"C", 2}}));
    table_.adopt_tree_rows(TableView{other, table_.view()->columns}, 42);
    EXPECT_FALSE(table_.landed_row());
}

}  // namespace
}  // namespace velmar::table
