/*
 * Checks the path from a query reply to the rows a tab shows: a page is built into a snapshot,
 * later pages are appended to it, and a sort or filter is projected over it as a view. Building
 * and projecting are preparation steps, which rig.answer() has run by the time a test looks, while
 * pushing an outcome and pumping stops before them. The last tests call the snapshot functions
 * directly, to check cell text and row keys without a workspace.
 */
#include <gtest/gtest.h>

#include "agentdata/sql_workspace/tests/workspace_fixture.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::sql_workspace {
namespace {

using testing_fake::WorkspaceRig;
using testing_fake::page_of;
namespace out = agentdata::outcome;

// With a view, order holds row indexes into the page, so the page itself need not be rearranged;
// without one the page's own order counts. The run must already have a page whose first column is
// an integer.
std::vector<std::int64_t> shown_ids(const TabRun& run) {
    std::vector<std::int64_t> ids;
    const ResultSnapshot& page = *run.raw_page;
    if (run.view) {
        for (const std::uint32_t row : run.view->order) ids.push_back(*page.page.rows[row][0].as_int());
    } else {
        for (const agentdata::ValueRow& row : page.page.rows) ids.push_back(*row[0].as_int());
    }
    return ids;
}

TEST(SqlWorkspaceResults, LoadMoreMergesTheNextPageAndStopsAtTheEnd) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT * FROM t");
    rig.workspace.load_more(tab);  // busy: nothing
    rig.pump();
    EXPECT_EQ(rig.backend.calls.back().statement.limit, SqlWorkspace::kPageSize);
    rig.answer(out::Page{page_of(0, 500, true), rig.backend.last("query")});
    EXPECT_EQ(rig.run(tab).executed_as, "analyst");
    EXPECT_EQ(rig.run(tab).elapsed_ms, 7u);

    rig.workspace.load_more(tab);
    rig.pump();
    // The offset is the number of rows held: 500 after the first page, so the next read starts at
    // id 500.
    EXPECT_EQ(rig.backend.calls.back().statement.offset, 500u);
    rig.answer(out::Page{page_of(500, 20, false), rig.backend.last("query")});
    const TabRun& run = rig.run(tab);
    ASSERT_TRUE(run.raw_page);
    EXPECT_EQ(run.raw_page->page.rows.size(), 520u);
    EXPECT_EQ(run.raw_page->arena->size(table::kRootNode), 521u);  // the root and a leaf a row
    EXPECT_EQ(run.page_offset, 500u);
    EXPECT_EQ(rig.workspace.take_retired().size(), 1u);  // the first page, dropped off the frame thread

    const std::size_t calls = rig.backend.calls.size();
    rig.workspace.load_more(tab);  // no more rows
    rig.pump();
    EXPECT_EQ(rig.backend.calls.size(), calls);
}

TEST(SqlWorkspaceResults, ANextPageWithOtherColumnsKeepsTheFirst) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    rig.answer(out::Page{page_of(0, 3, true), rig.backend.last("query")});
    rig.workspace.load_more(tab);
    rig.pump();
    agentdata::QueryPage other = page_of(3, 1, false);
    // Only the name of one column differs, which is enough to reject the page: the 3 rows stay and
    // the fourth is not merged.
    other.columns[1].name = "title";
    rig.answer(out::Page{other, rig.backend.last("query")});
    EXPECT_EQ(rig.run(tab).raw_page->page.rows.size(), 3u);
    EXPECT_EQ(rig.run(tab).error, (TabError{"the next page's columns differ from the first — re-run the query", 0}));
}

TEST(SqlWorkspaceResults, SortAndFilterProjectThePageAndClearingDropsTheView) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.set_projection(tab, {}, ResultSort{"id", true});  // before any page: nothing queued
    EXPECT_TRUE(rig.workspace.take_prepare_jobs().empty());
    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    rig.answer(out::Page{page_of(1, 12, false), rig.backend.last("query")});
    // The sort asked for before the page arrived applies once it is adopted.
    EXPECT_EQ(shown_ids(rig.run(tab)).front(), 12);

    table::FilterSpec filter;
    // The global query reads the tree column, the row id: #1, #10, #11, #12; not the names.
    filter.text = "1";
    rig.workspace.set_projection(tab, filter, ResultSort{"id", false});
    rig.workspace.prepare_pending();
    EXPECT_EQ(shown_ids(rig.run(tab)), (std::vector<std::int64_t>{1, 10, 11, 12}));
    // r1 occurs in names only and no row label contains it, so nothing is left.
    filter.text = "r1";
    rig.workspace.set_projection(tab, filter, ResultSort{"id", false});
    rig.workspace.prepare_pending();
    EXPECT_TRUE(shown_ids(rig.run(tab)).empty());
    filter.text.clear();
    // Names are matched here, with ! negating the pattern: of r1 to r12, the four r1, r10, r11 and
    // r12 go and 8 rows stay.
    filter.columns["name"] = "!^r1";
    rig.workspace.set_projection(tab, filter, std::nullopt);
    rig.workspace.prepare_pending();
    EXPECT_EQ(shown_ids(rig.run(tab)).size(), 8u);

    // Nothing is left to project, so the view goes at once and no preparation is queued.
    rig.workspace.set_projection(tab, {}, std::nullopt);
    EXPECT_TRUE(rig.workspace.take_prepare_jobs().empty());
    EXPECT_FALSE(rig.run(tab).view);
}

TEST(SqlWorkspaceResults, ALatePreparationIsStale) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    // Pushed by hand and pumped, because the test needs the page build still waiting as a job; it
    // then supersedes that build.
    rig.backend.outcomes.push_back(out::Page{page_of(0, 2, false), rig.backend.last("query")});
    rig.pump();
    std::vector<PrepareJob> jobs = rig.workspace.take_prepare_jobs();  // on a worker, say
    ASSERT_EQ(jobs.size(), 1u);
    rig.workspace.run(tab, "SELECT * FROM t");  // supersedes it while it runs
    EXPECT_FALSE(rig.workspace.adopt_prepared(SqlWorkspace::run_prepare_job(jobs.front())));
    EXPECT_EQ(rig.workspace.stale_results(), 1u);
    EXPECT_FALSE(rig.run(tab).raw_page);
    // A failure on a worker lands as the tab's error.
    rig.pump();
    rig.backend.outcomes.push_back(out::Page{page_of(0, 2, false), rig.backend.last("query")});
    rig.pump();
    const RowsJob rows = std::get<RowsJob>(rig.workspace.take_prepare_jobs().front());
    // The number ties a result to the preparation it belongs to; with the current one, even a
    // failure is adopted.
    EXPECT_TRUE(rig.workspace.adopt_prepared(prepared::Failed{tab, rows.number, "out of memory", false}));
    EXPECT_EQ(rig.run(tab).error, (TabError{"the result could not be prepared: out of memory", 5}));
}

TEST(SqlWorkspaceResults, CellValuesCutLongTextsAndKeepNumbers) {
    const std::string exact(kCellTextLimit, 'x');
    std::string longer(kCellTextLimit - 1, 'x');
    longer += "éé";  // 2049 characters, the last two of two bytes each
    EXPECT_EQ(result_cell_value(agentdata::Value::text(exact))->as_text(), exact);
    // The cut counts characters, not bytes: the limit's worth is kept, the first é whole, and the
    // ellipsis comes on top.
    EXPECT_EQ(result_cell_value(agentdata::Value::text(longer))->as_text(), std::string(kCellTextLimit - 1, 'x') + "é…");
    EXPECT_FALSE(result_cell_value(agentdata::Value::null()));
    EXPECT_EQ(result_cell_value(agentdata::Value::integer(-4))->kind(), table::TableValue::Kind::kInt);
    EXPECT_EQ(result_cell_value(agentdata::Value::numeric("1.50"))->as_text(), std::string("1.50"));

    // A short row shows empty cells, and the hidden key column falls back to the position.
    agentdata::QueryPage reply = page_of(1, 1, false);
    reply.rows.push_back({agentdata::Value::integer(9)});
    const SharedPage page = ResultSnapshot::build(reply, std::nullopt);
    // Node 2 is the second row, whose only cell is the id 9; column 0 is the row label, so name is
    // column 2.
    EXPECT_FALSE(page->arena->leaf_value(2, 2));
    EXPECT_EQ(page->arena->leaf_value(2, 0)->as_text(), std::string("#2"));
    const SharedPage keyed = ResultSnapshot::build(reply, std::vector<std::string>{"id", "name"});
    EXPECT_EQ(keyed->arena->leaf_value(1, 0)->as_text(), std::string("[1,\"r1\"]"));
}

// Keys that do not pin one row each must never reach an authored edit or delete.
TEST(SqlWorkspaceResults, KeysThatRepeatOrAreMissingLeaveTheSnapshotUnkeyed) {
    const std::vector<std::string> by_id{"id"};
    const SharedPage keyed = ResultSnapshot::build(page_of(1, 3, true), by_id);
    ASSERT_TRUE(keyed->key_of_row(2));
    EXPECT_EQ(keyed->key_of_row(2)->to_text(), "3");
    EXPECT_FALSE(keyed->key_of_row(3));  // past the last row
    EXPECT_EQ(keyed->arena->leaf_value(1, 0)->as_text(), std::string("1"));

    // A key column that the page lacks cannot be placed, so the page is unkeyed.
    EXPECT_FALSE(ResultSnapshot::build(page_of(1, 3, false), std::vector<std::string>{"missing"})->key_of_row(0));

    agentdata::QueryPage twice = page_of(1, 2, false);
    // The ids are now 1, 2, 1, so id no longer pins one row, and row 0 shows its position #1
    // instead of its key 1.
    twice.rows.push_back(twice.rows.front());
    const SharedPage repeated = ResultSnapshot::build(twice, by_id);
    EXPECT_FALSE(repeated->key_of_row(0));
    EXPECT_EQ(repeated->arena->leaf_value(1, 0)->as_text(), std::string("#1"));

    // A next page that repeats a key of the first drops the keys of the whole result.
    const SharedPage grown = ResultSnapshot::append(*keyed, page_of(3, 1, false));
    ASSERT_TRUE(grown);
    EXPECT_FALSE(grown->key_of_row(0));
    // Id 4 is new, so the keys survive and the appended row is found at index 3.
    EXPECT_TRUE(ResultSnapshot::append(*keyed, page_of(4, 1, false))->key_of_row(3));
}

}  // namespace
}  // namespace velmar::sql_workspace
