/*
 * Checks the column geometry of the table header: how wide each leaf column is, where it lands
 * horizontally, and what a point over the header hits. The tests put a view or a hand-built header
 * into one table, change stored widths and settings, and compare the resulting spans with numbers
 * worked out by hand. Widths come first, then placement by scrolling, pinning and snapping, then
 * the hit tests, level buttons and filter cells that build on those spans. Scroll ranges and
 * offsets are read after a layout call, while leaf spans are also read straight after a setting
 * changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_header::columns_of;
using testing_header::group_rows;
using testing_header::lefts_of;
using testing_header::widths_of;

// gtest builds a new fixture for each test, so stored widths, settings and scroll offsets never
// leak between tests. Within a test they do persist.
class HeaderGeometry : public ::testing::Test {
protected:
    // Replaces the header along with the view but keeps the stored widths, which is why a width
    // set for "desk" still holds after a second adopt.
    void adopt(TableColumns columns) { table.set_view(TableView{group_rows(3), std::move(columns)}); }
    // Columns keep their own widths and may overflow the table. Without this, the widths are
    // scaled so that together they fill it.
    void fixed_mode() { table.settings.horizontal_scroll = true; }

    // With the origin at zero, the expected x values are plain sums of the column widths.
    Table table = [] {
        Table made;
        made.rect = {0.0f, 0.0f, 1000.0f, 400.0f};
        return made;
    }();
};

TEST_F(HeaderGeometry, WidthsResolveStoredThenDeclaredThenDefaults) {
    // No view is set yet, so the header alone must give the defaults: 220 for the tree column and
    // 110 for the others.
    table.install_header(build_flat_header(columns_of({"a", "b"})));
    const auto no_view = table.leaf_widths(table.header().leaves());
    EXPECT_EQ(no_view, (std::vector<float>{220.0f, 110.0f, 110.0f}));

    TableColumns declared = columns_of({"a", "b"});
    declared.columns[1].width = 75.0f;
    adopt(declared);
    // The 30 comes back unchanged below, because the minimum of 40 is applied in leaf_spans and
    // not in leaf_widths.
    table.state().set_column_width("a", 30.0f);
    table.state().set_column_width("desk", 150.0f);
    EXPECT_EQ(table.leaf_widths(table.header().leaves()), (std::vector<float>{150.0f, 30.0f, 75.0f}));

    // A measure's pivot width serves every pivot path unless the path key has its own width.
    adopt(testing_header::pivot_columns());
    // Serves 2024 amt, while the next line gives 2025 amt its own 60. Both qty leaves stay at 110.
    table.state().set_pivot_width("amt", 90.0f);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "a" of "amt" would be read as part of it.
    table.state().set_column_width("2025\x1f" "amt", 60.0f);
    EXPECT_EQ(table.leaf_widths(table.header().leaves()),
              (std::vector<float>{150.0f, 110.0f, 90.0f, 110.0f, 60.0f, 110.0f}));
}

TEST_F(HeaderGeometry, FixedModeClampsToTheMinimumAndSnapsEdges) {
    fixed_mode();
    adopt(columns_of({"a", "b", "c"}));
    table.state().set_column_width("a", 30.0f);
    table.state().set_column_width("b", 50.0f);
    table.state().set_column_width("c", 200.0f);
    auto spans = table.leaf_spans();
    EXPECT_EQ(widths_of(spans), (std::vector<float>{220.0f, 40.0f, 50.0f, 200.0f}));
    EXPECT_EQ(lefts_of(spans), (std::vector<float>{0.0f, 220.0f, 260.0f, 310.0f}));

    table.rect.x = 0.3f;
    table.settings.pixel_scale = 2.0f;
    table.state().set_column_width("b", 50.6f);
    // At a scale of 2, edges must fall on half units, even with the table starting at 0.3 and a
    // column 50.6 wide.
    for (const LeafSpan& span : table.leaf_spans()) {
        for (const float edge : {span.x, span.x + span.width}) {
            EXPECT_FLOAT_EQ(edge * 2.0f, std::round(edge * 2.0f)) << edge;
        }
    }
}

TEST_F(HeaderGeometry, StretchFillsAWiderTable) {
    fixed_mode();
    table.settings.stretch_columns = true;
    table.rect.width = 600.0f;
    adopt(columns_of({"a", "b"}));
    table.state().set_column_width("desk", 100.0f);
    table.state().set_column_width("a", 100.0f);
    table.state().set_column_width("b", 100.0f);
    EXPECT_EQ(widths_of(table.leaf_spans()), (std::vector<float>{200.0f, 200.0f, 200.0f}));
    // The stretched columns add up to exactly 600, so layout must leave nothing to scroll.
    table.layout();
    EXPECT_LE(table.horizontal.content, table.horizontal.view);
}

TEST_F(HeaderGeometry, SharedModeSharesTheWidth) {
    table.rect.width = 600.0f;
    adopt(columns_of({"a", "b"}));
    struct Case {
        float tree, a, b;
        std::vector<float> widths;
    };
    // In the last case 900 shrinks to 600, which would leave the tree column at 33.3. It is held
    // at 40, and the other two share the remaining 560 equally.
    const Case cases[] = {
        {100.0f, 100.0f, 100.0f, {200.0f, 200.0f, 200.0f}},  // narrower than the table: scaled up
        {300.0f, 300.0f, 300.0f, {200.0f, 200.0f, 200.0f}},  // wider: shrunk alike
        {50.0f, 425.0f, 425.0f, {40.0f, 280.0f, 280.0f}},    // shrunk, but none below 40
    };
    for (const Case& c : cases) {
        table.state().set_column_width("desk", c.tree);
        table.state().set_column_width("a", c.a);
        table.state().set_column_width("b", c.b);
        EXPECT_EQ(widths_of(table.leaf_spans()), c.widths);
    }
    table.horizontal.offset = 30.0f;
    table.layout();
    EXPECT_EQ(table.horizontal.offset, 0.0f);  // shared mode never scrolls
}

TEST_F(HeaderGeometry, PinnedColumnsStayWhileTheRestScrolls) {
    fixed_mode();
    table.rect.width = 500.0f;
    adopt(testing_header::pivot_columns());  // tree column, book, four measures: 770 wide
    table.layout();
    EXPECT_FLOAT_EQ(table.horizontal.content, 770.0f);

    for (const std::uint32_t pinned : {2u, 5u}) {  // measures can never be pinned
        SCOPED_TRACE(pinned);
        table.settings.pinned_columns = pinned;
        table.layout();
        // The tree column (220) and book (110) make a pinned block of 330 for either count. Both
        // the view and the content are measured without it, giving 170 and 440.
        EXPECT_FLOAT_EQ(table.horizontal.view, 500.0f - 330.0f);
        EXPECT_FLOAT_EQ(table.horizontal.content, 770.0f - 330.0f);
        // Set after layout, and leaf_spans picks it up directly: the first measure moves from 330
        // to 280, while the two pinned columns stay put.
        table.horizontal.offset = 50.0f;
        const auto spans = table.leaf_spans();
        EXPECT_EQ(lefts_of(spans), (std::vector<float>{0.0f, 220.0f, 280.0f, 390.0f, 500.0f, 610.0f}));
        // Clipped, the first scrolled column starts where the pinned block ends.
        const auto clipped = table.clip_spans(spans, false);
        // The column spans 280 to 390, and the pinned block covers it up to 330, so 60 remains.
        EXPECT_FLOAT_EQ(clipped[2].x, 330.0f);
        EXPECT_FLOAT_EQ(clipped[2].width, 60.0f);
        EXPECT_FLOAT_EQ(table.hscrollbar_rect().x, 332.0f);
    }

    // A pinned column moves only among the pinned ones, a scrolled one never into them.
    const auto spans = table.leaf_spans();
    // The last pass of the loop leaves five requested pins and the offset of 50 in force for these
    // checks.
    const HeaderNodeId book = table.header().node(kHeaderRoot).children[1];
    const HeaderNodeId group = table.header().node(kHeaderRoot).children[2];
    const auto pinned = table.sibling_spans(book, spans);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->extents.size(), 2u);
    EXPECT_EQ(pinned->first_movable, 1u);  // never before the tree column
    const auto scrolled = table.sibling_spans(group, spans);
    ASSERT_TRUE(scrolled);
    // All four root children are listed here, the pinned two included, so the first movable index
    // is 2.
    EXPECT_EQ(scrolled->extents.size(), 4u);
    EXPECT_EQ(scrolled->first_movable, 2u);
}

TEST_F(HeaderGeometry, NothingPinsWhenTheFirstLeafIsUnderAGroup) {
    fixed_mode();
    table.settings.pinned_columns = 2;
    adopt(columns_of({"a"}));
    // Installed after adopt, which would otherwise replace it with the view's own header. Its
    // first leaf sits under a group, so both leaves shift by the offset of 20 despite the two
    // requested pins.
    HeaderTree grouped;
    const HeaderNodeId group = grouped.add_node(kHeaderRoot, "g", ColumnRef::group());
    grouped.add_node(group, "a", ColumnRef::column(0));
    grouped.add_node(kHeaderRoot, "b", ColumnRef::column(1));
    table.install_header(std::move(grouped));
    table.reset_view_caches();
    table.horizontal.offset = 20.0f;
    EXPECT_EQ(lefts_of(table.leaf_spans()), (std::vector<float>{-20.0f, 90.0f}));
}

TEST_F(HeaderGeometry, HitTests) {
    adopt(columns_of({"a", "b"}));
    table.rect.width = 440.0f;  // 220, 110, 110 exactly
    EXPECT_FALSE(table.header_leaf_at(100.0f));  // the tree column
    // A leaf owns its left edge but not its right one, so 440, the end of the last column, hits
    // nothing.
    EXPECT_EQ(table.header_leaf_at(220.0f), std::pair(std::size_t{1}, std::string{"a"}));
    EXPECT_EQ(table.header_leaf_at(330.0f), std::pair(std::size_t{2}, std::string{"b"}));  // a's right edge
    EXPECT_FALSE(table.header_leaf_at(440.0f));
    EXPECT_TRUE(table.is_tree_column_at(0));
    EXPECT_FALSE(table.is_tree_column_at(1));
    EXPECT_FALSE(table.is_tree_column_at(3));

    adopt(testing_header::pivot_columns());
    table.rect.width = 1000.0f;
    // Keeps the natural 770 width; sharing the 1000 would widen the columns and shift the edges
    // used below.
    table.settings.horizontal_scroll = true;
    const auto spans = table.leaf_spans();  // 2024 over amt (330..440) and qty (440..550)
    const HeaderTree& tree = table.header();
    const HeaderNodeId year = tree.node(kHeaderRoot).children[2];
    const HeaderNodeId qty = tree.node(year).children[1];
    struct Case {
        float x, y;
        HeaderHitKind kind;
        HeaderNodeId node;
    };
    // Two header rows of 28 reach down to 56, so y 10 is in the group row, 40 in the leaf row and
    // 60 below both.
    const Case cases[] = {
        {400.0f, 10.0f, HeaderHitKind::kBody, year},
        {545.0f, 10.0f, HeaderHitKind::kEdge, year},  // a group's edge is its last leaf's
        {500.0f, 40.0f, HeaderHitKind::kBody, qty},
        {542.0f, 40.0f, HeaderHitKind::kBody, qty},  // exactly 8 from the edge: the label
        {542.5f, 40.0f, HeaderHitKind::kEdge, qty},
        {100.0f, 10.0f, HeaderHitKind::kBody, tree.node(kHeaderRoot).children[0]},  // leaves span all rows
        {500.0f, 60.0f, HeaderHitKind::kNothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const HeaderHit hit = Table::header_hit(tree, spans, 0.0f, 28.0f, c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind);
        if (c.kind != HeaderHitKind::kNothing) EXPECT_EQ(hit.node, c.node);
    }
}

TEST_F(HeaderGeometry, LevelButtonsNeedRoom) {
    adopt(columns_of({"a"}));
    // Holds the tree column at 220, from whose right edge the button positions are measured.
    table.settings.horizontal_scroll = true;
    auto buttons = table.level_buttons(table.leaf_spans());
    ASSERT_TRUE(buttons);
    EXPECT_FLOAT_EQ(buttons->second.x, 220.0f - 10.0f - 16.0f);
    EXPECT_FLOAT_EQ(buttons->first.x, 220.0f - 10.0f - 16.0f - 4.0f - 16.0f);
    EXPECT_FLOAT_EQ(buttons->first.y, 6.0f);
    table.settings.header_row_height = 9.5f;  // an 8-unit button does not fit
    EXPECT_FALSE(table.level_buttons(table.leaf_spans()));
    // Restores the room for the buttons, so that the missing grouping alone accounts for their
    // absence.
    table.settings.header_row_height = 28.0f;
    adopt(columns_of({"a"}, {}));
    EXPECT_FALSE(table.level_buttons(table.leaf_spans()));  // nothing to expand
}

TEST_F(HeaderGeometry, HeaderHeightAndFilterRow) {
    adopt(testing_header::pivot_columns());
    table.settings.filter_row_height = 20.0f;
    EXPECT_FLOAT_EQ(table.header_height(), 2 * 28.0f + 20.0f);
    const FilterRowCells row = table.filter_row_cells();
    ASSERT_EQ(row.cells.size(), 6u);
    // Cells follow leaf order, so index 2 comes after the tree column and book. Its key joins
    // pivot path and measure, and its top lies below both header rows, at 2 * 28.
    EXPECT_EQ(row.cells[2].first, "2024\x1f" "amt");
    EXPECT_FLOAT_EQ(row.cells[2].second.y, 56.0f);
    EXPECT_FLOAT_EQ(row.cells[2].second.height, 20.0f);
}

}  // namespace
}  // namespace velmar::table
