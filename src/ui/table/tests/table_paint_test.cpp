/*
 * Checks what a table draws by reading the records that paint leaves in ops(), or by replaying
 * them into a recording sink, with no picture compared. A typical test builds a trade table, lays
 * it out, changes the scroll offset, pointer or state, paints, and then reads the records. The
 * expected positions follow from a header 28 high and rows 26 high, so row n starts at 28 + 26 * n
 * while nothing is scrolled. Further tests cover the window plan that chooses the rows, the trace
 * lines on standard error and the fitting of a column.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/table/tests/paint_fixtures.hpp"

namespace velmar::table {
namespace {

using ui_paint::testing_fonts::fonts;

// Built once and shared, so the colours a test looks for in the records are those it painted with.
const TablePalette& light() {
    static const TablePalette palette = table_palette_for_theme(ui_paint::Theme::light());
    return palette;
}

// A row has a text for several cells, and the set counts it once. Group rows are counted as well
// as leaves.
std::set<std::uint64_t> painted_rows(const Table& table) {
    std::set<std::uint64_t> rows;
    for (const TableOp& op : table.ops()) {
        if (const auto* text = std::get_if<CellTextRecord>(&op)) rows.insert(text->label.row);
    }
    return rows;
}

// The pointers lead into the table's own list of operations, so they have to be read before the
// table is painted again.
template <class Record>
std::vector<const Record*> records_of(const Table& table) {
    std::vector<const Record*> out;
    for (const TableOp& op : table.ops()) {
        if (const auto* record = std::get_if<Record>(&op)) out.push_back(record);
    }
    return out;
}

// A 400-high table: a 28 header and a 372 body, 14.3 rows of 26.
TEST(TablePaint, WalksOnlyTheRowsAroundTheViewport) {
    // The same bounds have to hold at the top and 5000 rows further down, which shows that the
    // number of recorded rows does not depend on the scroll position.
    for (const float scroll : {0.0f, 26.0f * 5000.0f}) {
        SCOPED_TRACE(testing::Message() << "scroll=" << scroll);
        Table table = testing_paint::trade_table(20'000, {0, 0, 800, 400});
        table.layout();
        table.vertical.offset = scroll;
        table.paint(fonts(), light(), 1.0f);
        const std::set<std::uint64_t> rows = painted_rows(table);
        // Only rows meeting the body are recorded: 15 rows, one of them cut.
        EXPECT_GE(rows.size(), 14u);
        EXPECT_LE(rows.size(), 16u);
        for (const CellTextRecord* text : records_of<CellTextRecord>(table)) {
            // A row cut by the header may start up to one row above the body, at 28 - 26 = 2.
            EXPECT_GE(text->y, 28.0f - 26.0f);
            EXPECT_LE(text->y, 400.0f);
        }
    }
}

TEST(TablePaint, ZebraSelectionAndHover) {
    Table table = testing_paint::trade_table(200, {0, 0, 800, 400});
    table.settings.zebra = true;
    table.layout();
    const TreeArena& tree = *table.rows();
    const NodeId first_region = tree.children(kRootNode)[0];
    // Row 0 is the first region, and with all groups expanded its first child comes directly after
    // it.
    table.state().set_selection(tree.path_of(tree.children(first_region)[0]));  // row 1
    table.pointer = ui_paint::Point{100.0f, 28.0f + 26.0f * 3 + 5};             // row 3
    table.paint(fonts(), light(), 1.0f);

    std::vector<float> stripes, pills;
    std::vector<Rgba> pill_colours;
    for (const FillRecord* fill : records_of<FillRecord>(table)) {
        if (fill->colour == light().text_wash_faint) stripes.push_back(fill->rect.y);
    }
    for (const RoundedRectRecord* pill : records_of<RoundedRectRecord>(table)) {
        // Only blocks as wide as the table are row highlights; narrower rounded rectangles are
        // left out.
        if (pill->rect.width == 800.0f) {
            pills.push_back(pill->rect.y);
            pill_colours.push_back(pill->colour);
        }
    }
    ASSERT_GE(stripes.size(), 3u);
    EXPECT_EQ(stripes[0], 28.0f + 26.0f);  // rows 1, 3, 5: odd positions
    EXPECT_EQ(stripes[1], 28.0f + 3 * 26.0f);
    // The selected row 1 starts at 54 and the hovered row 3 at 106. The comparison is ordered, so
    // the selection has to be recorded before the hover.
    EXPECT_EQ(pills, (std::vector<float>{28.0f + 26.0f, 28.0f + 3 * 26.0f}));
    EXPECT_EQ(pill_colours, (std::vector<Rgba>{light().tone_3, light().text_wash}));

    // Hovering the selected row shows the selection alone.
    table.pointer = ui_paint::Point{100.0f, 28.0f + 26.0f + 5};
    table.paint(fonts(), light(), 1.0f);
    std::size_t hover_pills = 0;
    // The comparison adds 0 or 1. A result of zero also needs the second paint to replace the
    // records of the first, which held one hover pill.
    for (const RoundedRectRecord* pill : records_of<RoundedRectRecord>(table)) hover_pills += pill->colour == light().text_wash;
    EXPECT_EQ(hover_pills, 0u);
}

TEST(TablePaint, HeaderLabelsCaretsAndReplay) {
    Table table = testing_paint::trade_table(50, {0, 0, 900, 300});
    table.set_sort_column("pnl");
    table.set_sort_descending(true);
    table.paint(fonts(), light(), 1.0f);

    test_support::RecordingSink sink;
    // The overlay replays what was recorded, so the sink stays without texts and icons unless the
    // table was painted first.
    table.paint_overlay(sink);
    const std::vector<std::string> texts = sink.texts();
    for (const char* expected : {"Region / Desk", "book", "pnl", "notional", "Americas", "Credit"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.starts_with("B-1"); }));
    // These names must not appear as header labels or anywhere else among the drawn texts.
    for (const char* hidden : {"pnl#max", "notional#max"}) {
        EXPECT_EQ(std::find(texts.begin(), texts.end(), hidden), texts.end()) << hidden;
    }
    const std::vector<std::string> icons = sink.icons();
    for (const char* expected : {"minus-bold", "plus-bold", "caret-down"}) {
        EXPECT_NE(std::find(icons.begin(), icons.end(), expected), icons.end()) << expected;
    }
    // Group totals: the Americas row shows its P&L sum in two decimals.
    const TreeArena& tree = *table.rows();
    // The expected text is worked out from the tree's own value, so it follows the fixture's data.
    // Value columns count from 0, which makes pnl, after book, number 1.
    const std::string total = cell_number_text(tree.node_cell_value(tree.children(kRootNode)[0], 1), parse_number_format("DP2"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), total), texts.end()) << total;
}

TEST(TablePaint, CollapsedGroupsShowTheirCaretClosed) {
    Table table = testing_paint::trade_table(50, {0, 0, 900, 300});
    table.layout();
    const TreeArena& tree = *table.rows();
    // A fresh state has every path expanded, so one toggle closes each region.
    for (const NodeId region : tree.children(kRootNode)) table.state().toggle(tree.path_of(region));
    table.paint(fonts(), light(), 1.0f);
    test_support::RecordingSink sink;
    table.paint_overlay(sink);
    const std::vector<std::string> icons = sink.icons();
    EXPECT_EQ(std::count(icons.begin(), icons.end(), "caret-right"), 3);
    EXPECT_EQ(std::count(icons.begin(), icons.end(), "caret-down"), 0);
    // With the regions closed, only their own three rows are left to paint.
    EXPECT_EQ(painted_rows(table).size(), 3u);
}

TEST(TablePaint, LabelsShapedOnceAndPrunedPastTheirUse) {
    Table table = testing_paint::trade_table(5'000, {0, 0, 800, 400});
    table.paint(fonts(), light(), 1.0f);
    // The counter is not tied to one table, so the test compares two readings around the second
    // paint and expects no particular number.
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    table.paint(fonts(), light(), 1.0f);
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped);  // a steady view reshapes nothing

    std::size_t largest = 0;
    for (int page = 1; page < 40; ++page) {
        // Each page moves by 100 rows while the body shows about 14, so no two pages share a row
        // and each paint needs new labels.
        table.vertical.offset = 26.0f * 100.0f * static_cast<float>(page);
        table.paint(fonts(), light(), 1.0f);
        // LabelKey gets its order from a lambda given as a type. The lambda captures nothing, so
        // the set can construct the comparator itself.
        std::set<LabelKey, decltype([](const LabelKey& a, const LabelKey& b) {
                     return std::tie(a.row, a.column, a.slot) < std::tie(b.row, b.column, b.slot);
                 })> named;
        for (const CellTextRecord* text : records_of<CellTextRecord>(table)) named.insert(text->label);
        // The limit follows the labels in view: 60 distinct ones would allow 2 * (4 * 60 + 64) =
        // 608 cached labels, however many pages went by.
        EXPECT_LE(table.label_cache_size(), 2 * (4 * named.size() + 64));
        largest = std::max(largest, table.label_cache_size());
    }
    // Without this lower bound, a cache that never kept a label would also pass the limit above.
    EXPECT_GT(largest, 64u);
}

TEST(TablePaint, EmptyTablePaintsItsHeaderOnly) {
    Table table;
    table.rect = {0, 0, 400, 200};
    // The view has columns but a null tree: the header needs only the columns, and the body has no
    // cells to record.
    table.set_view(TableView{nullptr, testing_paint::trade_columns()});
    table.paint(fonts(), light(), 1.0f);
    EXPECT_TRUE(records_of<CellTextRecord>(table).empty());
    EXPECT_FALSE(records_of<HeaderTextRecord>(table).empty());
}

// Standard error sent to a temporary file while it lives (a death test already captures it).
class StderrFile {
public:
    // The flush comes first, so that text still in the buffer goes to the old destination and not
    // into the capture. Replacing descriptor 2 itself also catches output that does not go through
    // the stderr stream.
    StderrFile() : file_(std::tmpfile()) {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
    }
    // Returns everything written since the capture began. Descriptor 2 and the file share one
    // offset: the rewind moves both to the start, and reading up to the end leaves later output to
    // be appended.
    std::string text() {
        std::fflush(stderr);
        std::rewind(file_);
        std::string out;
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) out.push_back(static_cast<char>(c));
        return out;
    }

private:
    std::FILE* file_;
};

// Runs in a child process, so that its TABLE_TRACE is read first there.
TEST(TablePaintDeathTest, TraceLineOncePerChange) {
    // Four paints show only two different views, scroll 0 twice and scroll 52 twice, so two lines
    // are expected. The child reports the number of lines as its exit status, and 99 stands for a
    // wrong text.
    EXPECT_EXIT(
        {
            setenv("TABLE_TRACE", "1", 1);
            Table table = testing_paint::trade_table(500, {0, 0, 800, 400});
            StderrFile capture;
            table.paint(fonts(), light(), 1.0f);
            table.paint(fonts(), light(), 1.0f);
            table.vertical.offset = 52.0f;
            table.paint(fonts(), light(), 1.0f);
            table.paint(fonts(), light(), 1.0f);
            const std::string err = capture.text();
            const bool shaped = err.rfind("[table-trace] rows=", 0) == 0 && err.find("scroll=52.00") != std::string::npos;
            std::_Exit(shaped ? static_cast<int>(std::count(err.begin(), err.end(), '\n')) : 99);
        },
        testing::ExitedWithCode(2), "");
    // With the variable unset a paint has to write nothing at all; status 0 reports the empty
    // capture.
    EXPECT_EXIT(
        {
            unsetenv("TABLE_TRACE");
            Table table = testing_paint::trade_table(50, {0, 0, 800, 400});
            StderrFile capture;
            table.paint(fonts(), light(), 1.0f);
            std::_Exit(capture.text().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Presses and releases each leave one line.
    EXPECT_EXIT(
        {
            setenv("TABLE_TRACE", "1", 1);
            Table table = testing_paint::trade_table(50, {0, 0, 800, 400});
            table.layout();
            StderrFile capture;
            (void)table.press(300.0, 28.0 + 26.0 * 2 + 5.0, 0, false);
            (void)table.release();
            const std::string err = capture.text();
            const bool press = err.find("[table-trace] press at (300.0,85.0) row=2 ") != std::string::npos;
            const bool release = err.find("[table-trace] release pending_toggle=None drag=None\n") != std::string::npos;
            std::_Exit(press && release ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

TEST(WindowPlan, RowsAroundTheViewportWithTheirPlaces) {
    Table table = testing_paint::trade_table(2'000, {0, 0, 800, 288});  // a 260 body: 10 rows
    table.layout();
    table.vertical.offset = 26.0f * 100.0f;
    // Row 95 is drawn 13 below its place in the layout, at 2483 instead of 2470. The plan has to
    // give both values, the drawn one first.
    table.row_offsets()[table.row_index()->node_at(*table.rows(), 95)->node] = 13.0f;
    // No row has this path, so the visible rows stay the same, but the collapse log gains an
    // entry. The check at the end can then tell that the plan emptied it.
    table.state().toggle("no such group");
    const WindowPlan plan = table.window_plan();
    ASSERT_EQ(plan.rows.size(), 31u);  // a view above and below, plus one
    // Row 100 is the first in view and the body holds 10 rows, so the plan runs from 90 to 120,
    // both included: 31 rows.
    EXPECT_EQ(plan.rows.front().position, 90u);
    EXPECT_EQ(plan.rows.back().position, 120u);
    const NodeId slid = plan.rows[5].node;
    EXPECT_EQ(plan.row_y.at(slid), (std::pair{95.0f * 26.0f + 13.0f, 95.0f * 26.0f}));
    EXPECT_EQ(plan.scroll, 2600.0f);
    const auto log = table.state().take_armed_list();  // emptied and armed by the plan
    ASSERT_TRUE(log.has_value());
    EXPECT_TRUE(log->empty());
}

// An opening band pulls the rows after it up by what is not open yet, so rows from below the
// window are drawn in view: the plan takes them too, each once, and hides the children still
// under their parent.
TEST(WindowPlan, RowsABandPullsIntoViewArePlannedOnce) {
    Table table = testing_paint::trade_table(2'000, {0, 0, 800, 288});
    table.layout();
    // The last planned row while nothing moves, kept as the mark that the plan with an open band
    // has to pass.
    const std::uint64_t last = table.window_plan().rows.back().position;

    const TreeArena& tree = *table.rows();
    const NodeId group = tree.children(kRootNode).front();
    // The group is closed and laid out first, so that the toggle below is an expansion and starts
    // an opening band.
    table.state().set_expanded(tree.path_of(group), false);
    table.layout();
    ASSERT_TRUE(table.apply_toggle(tree.path_of(group)));
    ASSERT_EQ(table.sweeps().size(), 1u);
    // The part not yet open is taller than 31 rows, 806 in all, so the rows after the band move up
    // by more than a whole planned window.
    ASSERT_GT(table.sweeps().front().remaining, 26.0f * 31);
    const WindowPlan plan = table.window_plan();
    EXPECT_GT(plan.rows.back().position, last) << "the rows the band pulls up into view";
    std::set<NodeId> nodes;
    // The insertion reports false for a node already in the set, so a row planned twice fails here
    // with its position.
    for (const PlannedRow& row : plan.rows) EXPECT_TRUE(nodes.insert(row.node).second) << row.position;
    EXPECT_TRUE(std::is_sorted(plan.rows.begin(), plan.rows.end(),
                               [](const PlannedRow& a, const PlannedRow& b) { return a.position < b.position; }));
    // At scroll 0 the first planned row is the group itself and the next one its first child.
    EXPECT_TRUE(plan.hidden.contains(plan.rows[1].node)) << "the first child, still under its parent";
    EXPECT_EQ(plan.sweeps.size(), 1u);
}

// A table that was given no view can still be asked for a plan: it has no rows but keeps the
// default row height.
TEST(WindowPlan, NoRowsNoPlannedRows) {
    Table table;
    table.rect = {0, 0, 400, 200};
    const WindowPlan plan = table.window_plan();
    EXPECT_TRUE(plan.rows.empty());
    EXPECT_EQ(plan.row_height, 26.0f);
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

TEST(TablePaint, CellRangeAndHoveredCell) {
    Table table = testing_paint::trade_table(200, {0, 0, 800, 400});
    table.settings.cell_selection = true;
    table.layout();
    const TreeArena& tree = *table.rows();
    // Goes from a visible position through the row index to the path, so the table has to be laid
    // out before it is called.
    const auto path_at = [&](std::uint64_t row) { return tree.path_of(table.row_index()->node_at(tree, row)->node); };
    // The range is made backwards, from row 5 up to row 3 and from notional left to pnl. The
    // painted blocks still have to run from the lower row and column to the higher.
    table.state().select_cell(path_at(5), "notional");
    table.state().extend_cell_selection(path_at(3), "pnl");
    table.pointer = ui_paint::Point{0.0f, 28.0f + 26.0f * 8 + 5};  // row 8, over the tree column
    const std::vector<LeafSpan> spans = table.leaf_spans();
    table.pointer->x = spans[1].x + 5.0f;                         // over "book"
    table.paint(fonts(), light(), 1.0f);

    std::vector<const RoundedRectRecord*> range, hover;
    for (const RoundedRectRecord* block : records_of<RoundedRectRecord>(table)) {
        if (block->colour == light().tone_3) range.push_back(block);
        if (block->colour == light().text_wash) hover.push_back(block);
    }
    ASSERT_EQ(range.size(), 3u);  // rows 3 to 5, from pnl's left edge to notional's right edge
    // A corner is at most half a row high, 26 / 2 = 13, whatever radius the palette has.
    const float r = std::min(light().corner_radius, 13.0f);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(range[k]->rect.x, spans[2].x);
        EXPECT_EQ(range[k]->rect.x + range[k]->rect.width, spans[3].x + spans[3].width);
        EXPECT_EQ(range[k]->rect.y, 28.0f + 26.0f * static_cast<float>(3 + k));
        // Only the outer corners of the range are round: the first block has them at the top and
        // the last at the bottom, so the three blocks join into one shape.
        EXPECT_EQ(range[k]->radii[0], k == 0 ? r : 0.0f);
        EXPECT_EQ(range[k]->radii[3], k == 2 ? r : 0.0f);
    }
    ASSERT_EQ(hover.size(), 1u);  // the hovered cell only: no row pill while cells are selected
    EXPECT_EQ(hover[0]->rect.x, spans[1].x);
    EXPECT_EQ(hover[0]->rect.width, spans[1].width);
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

// A fitted column in a table whose columns share its width takes the width from its
// neighbours; a scrolling table stores the fitted width alone.
TEST(TablePaint, SingleColumnFitKeepsTheSharedTotal) {
    for (const bool scrolling : {false, true}) {
        SCOPED_TRACE(testing::Message() << "horizontal_scroll=" << scrolling);
        Table table = testing_paint::trade_table(50, {0, 0, 800, 400});
        table.settings.horizontal_scroll = scrolling;
        table.layout();
        const std::vector<LeafSpan> before = table.leaf_spans();
        const HeaderNodeId book = before[1].leaf;
        // This only asks for the fit. The widths are read after the next paint, which receives the
        // fonts needed to measure the texts.
        table.ask_fit(FitLeaves{{book}});
        table.paint(fonts(), light(), 1.0f);
        const std::vector<LeafSpan> after = table.leaf_spans();
        const auto total = [](const std::vector<LeafSpan>& spans) {
            float sum = 0.0f;
            for (const LeafSpan& span : spans) sum += span.width;
            return sum;
        };
        const std::size_t stored = table.state().column_widths().size();
        if (scrolling) {
            EXPECT_EQ(stored, 1u);
        } else {
            // The width the column gains or loses is made up by the others, so the sum stays the
            // same to within rounding.
            EXPECT_NEAR(total(after), total(before), 1.0f);
            EXPECT_EQ(stored, before.size());  // every leaf differed from its (absent) stored width
            EXPECT_NE(after[1].width, before[1].width);
        }
        // Widths are stored under the column's header path, not its position among the spans.
        const auto book_width = table.state().column_width(table.header().path_key(book));
        ASSERT_TRUE(book_width);
        EXPECT_GE(*book_width, kMinColumnWidth);
    }
}

}  // namespace
}  // namespace velmar::table
