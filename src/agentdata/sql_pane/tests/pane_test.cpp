// The pane driven by scripted input over the offline database, the rig applying its actions as
// the Data section does: a typed query run with the shortcut, paging, sorting by the header, a
// large write confirmed in the bar, copying a row and exporting the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

// Replaces the current editor's text the way a user does: click in it, select all, type.
void type_query(PaneRig& rig, std::string_view text) {
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type(text);
}

float header_x(const SqlPane& pane, std::string_view column) {
    const table::Table& table = pane.result_table();
    for (float x = 0.0f; x < table.rect.width; x += 4.0f) {
        const auto leaf = table.header_leaf_at(x);
        if (leaf && leaf->second == column) return pane.table_rect().x + x + 2.0f;
    }
    ADD_FAILURE() << "no header " << column;
    return 0.0f;
}

// The second column's texts in the order the table shows them.
std::vector<std::string> shown_names(const PaneRig& rig) {
    const sql_workspace::TabRun& run = rig.current_run();
    std::vector<std::string> names;
    const auto& rows = run.raw_page->page.rows;
    if (run.view) {
        for (const std::uint32_t row : run.view->order) names.push_back(rows[row][1].to_display_text());
    } else {
        for (const agentdata::ValueRow& row : rows) names.push_back(row[1].to_display_text());
    }
    return names;
}

TEST(SqlPaneInput, ATypedQueryRunsWithTheShortcutAndPagesWithLoadMore) {
    PaneRig rig;
    rig.workspace.set_page_size_override(5);
    rig.settle();
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    EXPECT_EQ(rig.pane.editor_text(), "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown());
    EXPECT_EQ(rig.pane.shown_row_count(), 5u);
    EXPECT_EQ(rig.pane.status_text(), "5 rows · 1 ms · as timelog_browser");

    rig.click(rig.pane.control_rect(Control::kLoadMore));
    EXPECT_EQ(rig.pane.shown_row_count(), 10u);
    rig.click(rig.pane.control_rect(Control::kLoadMore));
    EXPECT_EQ(rig.pane.shown_row_count(), 12u);
    EXPECT_EQ(rig.pane.control_rect(Control::kLoadMore).width, 0.0f) << "the last page offers no more";
    EXPECT_GE(rig.retired, 4u) << "each replaced page goes back from both the pane and the workspace";
    EXPECT_EQ(rig.current_run().raw_page->page.rows.back()[0], agentdata::Value::integer(12));
}

// The toolbar's commands by id: each acts only while its tool is enabled, whoever asks (the
// toolbar or a menu).
TEST(SqlPaneInput, ResultCommandsActOnlyWhileTheirToolIsEnabled) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, name, team FROM person ORDER BY id LIMIT 3");
    rig.press(Key::kEnter, true);
    const auto kind_of = [&](std::string_view id) -> std::optional<std::size_t> {
        const std::optional<SqlPaneAction> made = rig.pane.result_command(id);
        return made ? std::optional<std::size_t>(made->index()) : std::nullopt;
    };
    EXPECT_FALSE(kind_of("copy"));         // nothing selected
    EXPECT_FALSE(kind_of("delete-rows"));  // nothing selected
    EXPECT_FALSE(kind_of("load-more"));    // the LIMIT left no more rows
    EXPECT_FALSE(kind_of("nosuch"));
    ASSERT_TRUE(kind_of("export"));
    EXPECT_TRUE(std::holds_alternative<action::ExportCsv>(*rig.pane.result_command("export")));

    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    ASSERT_EQ(rig.pane.selected_rows(), (std::vector<std::size_t>{1}));
    const std::optional<SqlPaneAction> copied = rig.pane.result_command("copy");
    ASSERT_TRUE(copied && std::holds_alternative<action::CopyText>(*copied));
    EXPECT_EQ(std::get<action::CopyText>(*copied).text, "2\tBruno Castell\tPlatform");
    const std::optional<SqlPaneAction> deleted = rig.pane.result_command("delete-rows");
    ASSERT_TRUE(deleted && std::holds_alternative<action::OpenAuthoredTab>(*deleted));
    EXPECT_EQ(std::get<action::OpenAuthoredTab>(*deleted).title, "Delete 1 row");
    const std::size_t rows[] = {0, 2};
    const std::optional<SqlPaneAction> two = rig.pane.author_delete_rows(rows);
    ASSERT_TRUE(two);
    EXPECT_EQ(std::get<action::OpenAuthoredTab>(*two).title, "Delete 2 rows");
}

// The row dock belongs to the tab it was filled from: another tab must never author a write with
// a key read from a different relation's rows.
TEST(SqlPaneInput, ATabSwitchEmptiesTheRowDock) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const TabId people = *rig.pane.current_tab();
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.row_dock().is_open());
    ASSERT_EQ(rig.pane.row_dock().relation, "person");

    rig.click(rig.pane.control_rect(Control::kNewTab));
    ASSERT_NE(*rig.pane.current_tab(), people);
    type_query(rig, "SELECT id, code FROM project ORDER BY id");
    rig.press(Key::kEnter, true);
    EXPECT_FALSE(rig.pane.row_dock().is_open());
    EXPECT_FALSE(rig.pane.control_enabled(Control::kDeleteRow));
    EXPECT_FALSE(rig.pane.control_enabled(Control::kRestoreRow));

    // Back on the first tab the dock waits for a row again.
    rig.workspace.focus_tab(people);
    rig.frame();
    EXPECT_FALSE(rig.pane.row_dock().is_open());

    // A new read on the same tab replaces the rows the docked row came from.
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.row_dock().is_open());
    type_query(rig, "SELECT id, code FROM project ORDER BY id");
    rig.press(Key::kEnter, true);
    EXPECT_FALSE(rig.pane.row_dock().is_open());
    EXPECT_FALSE(rig.pane.control_enabled(Control::kDeleteRow));
}

TEST(SqlPaneInput, HeaderClicksSortAscendingDescendingThenOff) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, team FROM person");
    rig.press(Key::kEnter, true);
    std::vector<std::string> sorted = shown_names(rig);
    const std::vector<std::string> original = sorted;
    std::ranges::sort(sorted);
    ASSERT_NE(sorted, original);

    const float x = header_x(rig.pane, "team");
    const float y = rig.pane.table_rect().y + 10.0f;
    rig.click_at(x, y);
    EXPECT_EQ(shown_names(rig), sorted);
    rig.click_at(x, y);
    EXPECT_EQ(shown_names(rig), std::vector<std::string>(sorted.rbegin(), sorted.rend()));
    rig.click_at(x, y);
    EXPECT_EQ(shown_names(rig), original);
    EXPECT_FALSE(rig.current_run().view);
}

TEST(SqlPaneInput, TheFilterFieldKeepsMatchingRowsAndFollowsTheTab) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, team FROM person");
    rig.press(Key::kEnter, true);
    // Typing over the rows opens the filter strip; with no field under the pointer the text
    // goes to the global query, which reads the tree column: the row ids 1, 10, 11 and 12.
    const Rect rows = rig.pane.table_rect();
    rig.press(Key::kEscape);  // out of the editor
    rig.pane.pointer_move(rows.x + rows.width / 2.0f, rows.y + rows.height / 2.0f);
    rig.type("1");
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kResultFilter);
    EXPECT_EQ(rig.pane.result_filter_text(), "1");
    // The status line tells what the query fetched; the filter only narrows what is shown.
    EXPECT_EQ(rig.pane.status_text(), "12 rows · 1 ms · as timelog_browser");
    EXPECT_EQ(rig.pane.shown_row_count(), 4u);
    rig.press(Key::kBackspace);
    rig.type("^1$ | 2");  // either term: 1, 2 and 12
    EXPECT_EQ(shown_names(rig).size(), 3u);

    // A switch to another tab asks the model to drop the filter of the tab left, once, and
    // empties the field; coming back finds every row of the tab again.
    const TabId filtered = *rig.pane.current_tab();
    rig.workspace.new_tab(rig.workspace.find_tab(filtered)->schema);
    rig.pane.sync(rig.workspace);
    const std::vector<SqlPaneAction> asked = rig.pane.take_actions();
    const auto views = std::ranges::count_if(asked, [](const SqlPaneAction& a) { return std::holds_alternative<action::SetTabView>(a); });
    ASSERT_EQ(views, 1);
    const auto& dropped = std::get<action::SetTabView>(*std::ranges::find_if(
        asked, [](const SqlPaneAction& a) { return std::holds_alternative<action::SetTabView>(a); }));
    EXPECT_EQ(dropped.tab, filtered);
    EXPECT_EQ(dropped.filter, table::FilterSpec{});
    rig.apply(asked);
    ASSERT_NE(*rig.pane.current_tab(), filtered);
    EXPECT_TRUE(rig.pane.result_filter_text().empty());
    EXPECT_TRUE(rig.workspace.tab_run(filtered)->filter.text.empty());
    rig.click(rig.pane.tab_chips()[0].rect);
    ASSERT_EQ(*rig.pane.current_tab(), filtered);
    EXPECT_TRUE(rig.current_run().filter.text.empty());
    EXPECT_EQ(rig.pane.shown_row_count(), 12u);
    // Switching between tabs without filters asks nothing of the rows.
    rig.click(rig.pane.tab_chips()[1].rect);
    EXPECT_FALSE(std::ranges::any_of(rig.pane.take_actions(), [](const SqlPaneAction& a) {
        return std::holds_alternative<action::SetTabView>(a);
    }));
}

TEST(SqlPaneInput, ALargeWriteWaitsForTheConfirmBar) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "UPDATE entry SET note = 'reviewed'");
    ASSERT_TRUE(rig.pane.control_enabled(Control::kRun));
    rig.click(rig.pane.control_rect(Control::kRun));
    ASSERT_TRUE(rig.workspace.pending_confirm());
    const Rect confirm = rig.pane.control_rect(Control::kConfirm);
    ASSERT_GT(confirm.width, 0.0f) << "the bar asks before anything is written";

    // Pressing in the bar and letting go elsewhere does nothing.
    rig.pane.pointer_press(confirm.x + 4.0f, confirm.y + 4.0f, 1);
    rig.apply(rig.pane.pointer_release(confirm.x - 40.0f, confirm.y + 4.0f));
    EXPECT_TRUE(rig.workspace.pending_confirm());

    rig.click(confirm);
    EXPECT_FALSE(rig.workspace.pending_confirm());
    EXPECT_EQ(rig.pane.control_rect(Control::kConfirm).width, 0.0f);
    EXPECT_EQ(rig.pane.status_text(), "400 rows affected");
}

TEST(SqlPaneInput, RunIsOffForAViewersWriteButOnForReads) {
    PaneRig rig;
    rig.backend.database().set_level(agentdata::SchemaAccess::kViewer);
    rig.settle();
    type_query(rig, "DELETE FROM entry");
    EXPECT_FALSE(rig.pane.control_enabled(Control::kRun));
    EXPECT_TRUE(rig.pane.control_enabled(Control::kExplain));
    type_query(rig, "SELECT 1");
    EXPECT_TRUE(rig.pane.control_enabled(Control::kRun));
    type_query(rig, "  ");
    EXPECT_FALSE(rig.pane.control_enabled(Control::kRun));
    EXPECT_FALSE(rig.pane.control_enabled(Control::kExplain));
}

TEST(SqlPaneInput, CopyPutsTheSelectedRowOnTheClipboardAndExportWritesTheFile) {
    PaneRig rig;
    const test_support::TempDir export_folder;  // its own: runs side by side never share it
    const std::filesystem::path& folder = export_folder.path();
    rig.export_folder = folder;
    // A link planted under the export's name must be replaced, never written through.
    const std::filesystem::path victim = folder / "victim.txt";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, folder / kExportFileName);

    rig.settle();
    type_query(rig, "SELECT id, name, team FROM person ORDER BY id LIMIT 3");
    rig.press(Key::kEnter, true);
    EXPECT_FALSE(rig.pane.control_enabled(Control::kCopy));
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    ASSERT_EQ(rig.pane.selected_rows(), (std::vector<std::size_t>{1}));
    rig.click(rig.pane.control_rect(Control::kCopy));
    ASSERT_EQ(rig.clipboard.size(), 1u);
    EXPECT_EQ(rig.clipboard[0], "2\tBruno Castell\tPlatform");
    rig.press(Key::kCopy);  // the table has the focus: the same row again
    EXPECT_EQ(rig.clipboard.back(), rig.clipboard.front());

    rig.click(rig.pane.control_rect(Control::kExport));
    ASSERT_EQ(rig.exported.size(), 1u);
    EXPECT_FALSE(std::filesystem::is_symlink(rig.exported[0]));
    std::stringstream written;
    written << std::ifstream(rig.exported[0]).rdbuf();
    EXPECT_EQ(written.str(), "id,name,team\n1,Ada Lindqvist,Quant\n2,Bruno Castell,Platform\n3,Chiara Okafor,Quant\n");
    std::stringstream kept;
    kept << std::ifstream(victim).rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "no temporary left behind";
}

TEST(SqlPaneInput, TabsOpenFocusAndClose) {
    PaneRig rig;
    rig.settle();
    ASSERT_EQ(rig.pane.tab_chips().size(), 1u);  // the first table, opened by the workspace
    rig.click(rig.pane.control_rect(Control::kNewTab));
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);
    EXPECT_EQ(rig.pane.tab_chips()[1].title, "Query 1");
    EXPECT_EQ(rig.pane.current_tab(), rig.pane.tab_chips()[1].id);
    EXPECT_EQ(rig.pane.editor_text(), "");

    rig.click(rig.pane.tab_chips()[0].rect);
    EXPECT_EQ(rig.pane.current_tab(), rig.pane.tab_chips()[0].id);
    rig.click(rig.pane.tab_chips()[0].close);
    ASSERT_EQ(rig.pane.tab_chips().size(), 1u);
    EXPECT_EQ(rig.pane.tab_chips()[0].title, "Query 1");
    EXPECT_EQ(rig.pane.current_tab(), rig.pane.tab_chips()[0].id);
    // The last tab left has no close mark.
    EXPECT_EQ(rig.pane.tab_chips()[0].close.width, 0.0f);
}

TEST(SqlPaneInput, DraggingATabMovesItAndAWobbleStaysAClick) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    rig.click(rig.pane.control_rect(Control::kNewTab));
    const auto titles = [&] {
        std::vector<std::string> shown;
        for (const TabChip& chip : rig.pane.tab_chips()) shown.push_back(chip.title);
        return shown;
    };
    const std::vector<std::string> before = titles();
    ASSERT_EQ(before.size(), 3u);
    const Rect first = rig.pane.tab_chips()[0].rect;
    const float y = first.y + first.height / 2.0f;

    // Two pixels off is still a click on the first tab.
    if (auto pressed = rig.pane.pointer_press(first.x + 10.0f, y, 1)) rig.apply({std::move(*pressed)});
    rig.pane.pointer_move(first.x + 12.0f, y);
    EXPECT_FALSE(rig.pane.dragging_tab());
    rig.apply(rig.pane.pointer_release(first.x + 12.0f, y));
    EXPECT_EQ(titles(), before);
    EXPECT_EQ(rig.pane.current_tab(), rig.pane.tab_chips()[0].id);

    // Past the last tab's middle: it lands last and is the current tab.
    const Rect last = rig.pane.tab_chips()[2].rect;
    const TabId moved = rig.pane.tab_chips()[0].id;
    if (auto pressed = rig.pane.pointer_press(first.x + 10.0f, y, 2)) rig.apply({std::move(*pressed)});
    // The pointer travels as a hand moves it, a few pixels an event; the headers trade places on the way.
    for (float x = first.x + 16.0f; x < last.x + last.width; x += 6.0f) rig.pane.pointer_move(x, y);
    rig.pane.pointer_move(last.x + last.width, y);
    EXPECT_TRUE(rig.pane.dragging_tab());
    rig.apply(rig.pane.pointer_release(last.x + last.width, y));
    EXPECT_FALSE(rig.pane.dragging_tab());
    EXPECT_EQ(titles(), (std::vector<std::string>{before[1], before[2], before[0]}));
    EXPECT_EQ(rig.workspace.tabs().back().id, moved);
    EXPECT_EQ(rig.pane.current_tab(), moved);

    // The model clamps a place past the end.
    rig.workspace.move_tab(moved, 0);
    rig.workspace.move_tab(rig.workspace.tabs()[1].id, 99);
    rig.frame();
    EXPECT_EQ(titles(), (std::vector<std::string>{before[0], before[2], before[1]}));
}

TEST(SqlPaneInput, ShiftAndCtrlClicksSelectSeveralRows) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    // Shown by name descending, so shown places and page rows differ.
    rig.click_at(header_x(rig.pane, "name"), rig.pane.table_rect().y + 14.0f);
    rig.click_at(header_x(rig.pane, "name"), rig.pane.table_rect().y + 14.0f);
    const std::vector<std::string> names = shown_names(rig);
    const Rect table = rig.pane.table_rect();
    const auto row_y = [&](int shown) { return table.y + 28.0f + 24.0f * (static_cast<float>(shown) + 0.5f); };
    const auto page_row_of = [&](int shown) { return static_cast<std::size_t>(rig.current_run().view->order[shown]); };

    rig.click_at(table.x + 150.0f, row_y(1));
    rig.click_at(table.x + 150.0f, row_y(3), {.shift = true});  // shown rows 1 to 3
    EXPECT_EQ(rig.pane.selected_rows(), (std::vector{page_row_of(1), page_row_of(2), page_row_of(3)}));
    rig.click_at(table.x + 150.0f, row_y(5), {.ctrl = true});  // one more
    rig.click_at(table.x + 150.0f, row_y(2), {.ctrl = true});  // one out
    EXPECT_EQ(rig.pane.selected_rows(), (std::vector{page_row_of(1), page_row_of(3), page_row_of(5)}));
    EXPECT_EQ(rig.pane.row_dock().key.size(), 1u);

    // The context gesture on a selected row keeps the selection and offers to delete them all.
    rig.pane.context_click(table.x + 150.0f, row_y(3));
    ASSERT_TRUE(rig.pane.menu_open());
    EXPECT_EQ(rig.pane.menu_items()[1].label, "Delete 3 rows");
    rig.apply(rig.pane.pointer_release(table.x + 150.0f, row_y(3)));
    rig.click_at(table.x + 150.0f + 20.0f, row_y(3) + 14.0f);  // "Copy"
    ASSERT_EQ(rig.clipboard.size(), 1u);
    std::vector<std::string> copied_names;
    std::istringstream lines(rig.clipboard[0]);
    for (std::string line; std::getline(lines, line);) copied_names.push_back(line.substr(line.find('\t') + 1));
    EXPECT_EQ(copied_names, (std::vector<std::string>{names[1], names[3], names[5]}));

    // A plain click starts again from one row.
    rig.click_at(table.x + 150.0f, row_y(4));
    EXPECT_EQ(rig.pane.selected_rows(), (std::vector{page_row_of(4)}));

    // The result toolbar's delete authors the same statement as the menu's, unrun.
    const std::size_t tabs = rig.pane.tab_chips().size();
    rig.click(rig.pane.control_rect(Control::kDeleteRows));
    ASSERT_EQ(rig.pane.tab_chips().size(), tabs + 1);
    EXPECT_EQ(rig.pane.tab_chips().back().title, "Delete 1 row");
    EXPECT_FALSE(rig.current_run().raw_page);
}

TEST(SqlPaneInput, EmptyRunShowsTheNoticeAndDismissRemovesIt) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    rig.apply({action::Run{"", *rig.pane.current_tab()}});  // the shortcut is off, the model still says why
    ASSERT_EQ(rig.workspace.notices().size(), 1u);
    ASSERT_GT(rig.pane.control_rect(Control::kDismiss).width, 0.0f);
    rig.click(rig.pane.control_rect(Control::kDismiss));
    EXPECT_TRUE(rig.workspace.notices().empty());
    EXPECT_EQ(rig.pane.control_rect(Control::kDismiss).width, 0.0f);
}

TEST(SqlPaneInput, SelectingARowDocksItAndTheCloseButtonAndToggleShutAndReopenIt) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    // Before a row is picked the dock stands beside the rows and says how to fill it.
    const float docked_width = rig.pane.table_rect().width;
    ASSERT_GT(rig.pane.dock_rect().width, 0.0f);
    EXPECT_EQ(rig.pane.control_rect(Control::kDeleteRow).width, 0.0f);
    {
        test_support::RecordingSink sink;
        rig.pane.paint_body(sink, rig.theme);
        EXPECT_EQ(std::ranges::count(sink.texts(), "Select a row to inspect it."), 1);
    }
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.row_dock().is_open());
    EXPECT_EQ(rig.pane.row_dock().relation, "person");
    EXPECT_EQ(rig.pane.row_dock().key, (std::vector{agentdata::Value::integer(1)}));
    EXPECT_EQ(rig.pane.table_rect().width, docked_width);
    EXPECT_GT(rig.pane.control_rect(Control::kDeleteRow).width, 0.0f);
    const std::uint64_t docked = rig.workspace.generations().dock;
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);  // the same row: nothing new asked
    EXPECT_EQ(rig.workspace.generations().dock, docked);

    // Closing hides the dock but keeps its row: the toggle brings the same row back.
    rig.click(rig.pane.control_rect(Control::kCloseDock));
    EXPECT_TRUE(rig.pane.dock_closed());
    EXPECT_TRUE(rig.pane.row_dock().is_open());
    EXPECT_GT(rig.pane.table_rect().width, docked_width);
    EXPECT_EQ(rig.pane.control_rect(Control::kCloseDock).width, 0.0f);
    rig.click(rig.pane.control_rect(Control::kDockToggle));
    EXPECT_FALSE(rig.pane.dock_closed());
    EXPECT_EQ(rig.pane.table_rect().width, docked_width);
    rig.click(rig.pane.control_rect(Control::kDockToggle));
    EXPECT_TRUE(rig.pane.dock_closed());
    // Picking a row opens it again.
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    EXPECT_FALSE(rig.pane.dock_closed());
    EXPECT_EQ(rig.pane.row_dock().key, (std::vector{agentdata::Value::integer(2)}));
}

TEST(SqlPaneInput, TheDocksDividerDragsWithinItsMinimumsAndTakesNoPointerWhileClosed) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    // The query column runs from the catalogue's divider to the dock's.
    const float card_margin = rig.pane.look().space_l + 1.0f;
    const float column_x = rig.pane.control_rect(Control::kEditor).x - card_margin;
    const Rect dock = rig.pane.dock_rect();
    const float right = dock.x + dock.width;
    const auto column_width = [&] { return rig.pane.dock_rect().x - 1.0f - column_x; };
    EXPECT_NEAR(column_width(), std::round(0.72f * (right - column_x - 1.0f)), 1.0f);
    const float mid_y = dock.y + dock.height / 2.0f;
    EXPECT_EQ(rig.pane.cursor_kind_at(dock.x - 0.5f, mid_y), 0);
    // Dragged far to the right the dock keeps 180; far to the left the query column keeps 320.
    const auto drag_to = [&](float x) {
        const float divider_x = rig.pane.dock_rect().x - 0.5f;
        rig.pane.pointer_move(divider_x, mid_y);
        rig.pane.pointer_press(divider_x, mid_y, 0);
        rig.pane.pointer_move(x, mid_y);
        rig.apply(rig.pane.pointer_release(x, mid_y));
    };
    drag_to(right);
    EXPECT_EQ(rig.pane.dock_rect().width, 180.0f);
    drag_to(column_x);
    EXPECT_EQ(column_width(), 320.0f);
    // Closed, the results take the whole width after the slide and the divider is no longer there.
    const float narrow = rig.pane.table_rect().width;
    rig.click(rig.pane.control_rect(Control::kCloseDock));
    EXPECT_EQ(rig.pane.dock_rect().width, 0.0f);
    EXPECT_NEAR(rig.pane.table_rect().width, right - column_x - 1.0f - 2.0f * card_margin, 1.0f);
    EXPECT_GT(rig.pane.table_rect().width, narrow);
    EXPECT_EQ(rig.pane.cursor_kind_at(column_x + 320.5f, mid_y), 2);
}

TEST(SqlPaneInput, EscapeTakesBackOneThingAtATime) {
    PaneRig rig;
    rig.settle();
    EXPECT_FALSE(rig.pane.control_enabled(Control::kDockToggle)) << "no row to show yet";
    type_query(rig, "SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.row_dock().is_open());
    rig.click(rig.pane.control_rect(Control::kMore));
    ASSERT_TRUE(rig.pane.menu_open());

    rig.press(Key::kEscape);  // the menu first
    EXPECT_FALSE(rig.pane.menu_open());
    EXPECT_FALSE(rig.pane.selected_rows().empty());
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kResultTable);
    rig.press(Key::kEscape);  // then the selected row, and with it the dock's row
    EXPECT_TRUE(rig.pane.selected_rows().empty());
    EXPECT_FALSE(rig.pane.row_dock().is_open());
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kResultTable);
    rig.press(Key::kEscape);  // then the focus
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
    EXPECT_TRUE(rig.pane.key_used());
    rig.press(Key::kEscape);  // nothing left: the host's to use
    EXPECT_FALSE(rig.pane.key_used());
    rig.press(Key::kDown);  // with no focus an arrow is the host's too
    EXPECT_FALSE(rig.pane.key_used());
    rig.press(Key::kRun);
    EXPECT_TRUE(rig.pane.key_used());

    // A write waiting for its confirmation is cancelled before anything else.
    type_query(rig, "UPDATE entry SET note = 'reviewed'");
    rig.click(rig.pane.control_rect(Control::kRun));
    ASSERT_TRUE(rig.workspace.pending_confirm());
    rig.press(Key::kEscape);
    EXPECT_FALSE(rig.workspace.pending_confirm());
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kEditor);
}

TEST(SqlPaneHost, SchemaActionsAreTheHostsAndLeaveTheWorkspaceAlone) {
    // The Studio's Data section routes them (its own test covers the routing).
    PaneRig rig;
    rig.settle();
    ASSERT_TRUE(rig.workspace.catalogue().has_value());
    const std::string listed = rig.workspace.catalogue()->schemas.front().name;
    const SqlPaneAction kCases[] = {action::OpenInDefine{listed}, action::ShareSchema{listed}, action::DropSchema{"gone"},
                                    action::OpenInDefine{"gone"}, action::ShareSchema{"gone"}};
    for (const SqlPaneAction& pane_action : kCases) {
        SCOPED_TRACE(pane_action.index());
        EXPECT_FALSE(apply_to_workspace(rig.workspace, pane_action));
    }
}

TEST(SqlPaneInput, ExplainShowsThePlanInPlaceOfTheRowsUntilTheNextRun) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT name FROM person WHERE id = 3");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown());
    rig.click(rig.pane.control_rect(Control::kExplain));
    ASSERT_TRUE(rig.current_run().plan);
    EXPECT_FALSE(rig.pane.table_shown());
    EXPECT_EQ(rig.pane.status_text(), "Plan");
    rig.click(rig.pane.control_rect(Control::kRun));
    EXPECT_TRUE(rig.pane.table_shown());
    EXPECT_EQ(rig.pane.shown_row_count(), 1u);
}

TEST(SqlPaneInput, BrowsingARelationRunsItsTabAsEdited) {
    PaneRig rig;
    rig.settle();
    const auto line_of = [&](std::string_view relation) {
        for (const CatalogueLine& line : rig.pane.catalogue_lines())
            if (line.relation == std::optional<std::string>(relation)) return line.rect;
        ADD_FAILURE() << "no line " << relation;
        return Rect{};
    };
    rig.click(line_of("person"));
    const TabId person = *rig.pane.current_tab();
    type_query(rig, "SELECT name FROM person WHERE id = 2");
    rig.click(line_of("task"));
    rig.click(line_of("person"));  // back to its tab, which runs what it holds now
    EXPECT_EQ(*rig.pane.current_tab(), person);
    EXPECT_EQ(rig.pane.shown_row_count(), 1u);

    type_query(rig, "DELETE FROM person WHERE id = 2");
    rig.click(line_of("task"));
    rig.click(line_of("person"));
    const std::string advice = "person's tab holds a write — Run it yourself, or edit it back to a read.";
    EXPECT_EQ(rig.workspace.notices().back(), advice);
    // The tab keeps the advice in its status line, as a warning, until it runs.
    EXPECT_EQ(rig.workspace.tab_phase(person), sql_workspace::TabPhase::kAdvisory);
    EXPECT_EQ(rig.pane.status_text(), advice);
    EXPECT_TRUE(rig.pane.status_warning());
    rig.press(Key::kEnter, true);
    EXPECT_NE(rig.workspace.tab_phase(person), sql_workspace::TabPhase::kAdvisory);
    EXPECT_NE(rig.pane.status_text(), advice);
}

TEST(SqlPaneInput, TheDockAuthorsDeleteAndRestoreIntoNewTabs) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "UPDATE person SET team = 'Risk' WHERE id = 2");
    rig.press(Key::kEnter, true);
    type_query(rig, "SELECT * FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    ASSERT_EQ(rig.pane.row_dock().history.size(), 1u);
    const std::size_t tabs = rig.pane.tab_chips().size();

    rig.click(rig.pane.control_rect(Control::kRestoreRow));
    ASSERT_EQ(rig.pane.tab_chips().size(), tabs + 1);
    EXPECT_EQ(rig.pane.tab_chips().back().title, "Restore row");
    EXPECT_NE(rig.pane.editor_text().find("\"team\" = 'Platform'"), std::string::npos) << rig.pane.editor_text();
    EXPECT_FALSE(rig.current_run().raw_page) << "authored statements never run by themselves";

    // Back on the result's tab the dock is empty again (it follows the current tab): pick the row anew.
    rig.click(rig.pane.tab_chips()[tabs - 1].rect);
    EXPECT_FALSE(rig.pane.row_dock().is_open());
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    rig.click(rig.pane.control_rect(Control::kDeleteRow));
    EXPECT_EQ(rig.pane.tab_chips().back().title, "Delete 1 row");
    EXPECT_NE(rig.pane.editor_text().find("DELETE FROM \"timelog\".\"person\""), std::string::npos) << rig.pane.editor_text();

    // "Edit row…" waits for a field, then writes the field's current value for the user to change.
    rig.click(rig.pane.tab_chips()[tabs - 1].rect);
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 1.5f);
    EXPECT_FALSE(rig.pane.control_enabled(Control::kEditRow));
    ASSERT_GE(rig.pane.dock_field_rects().size(), 2u);
    rig.click(rig.pane.dock_field_rects()[1]);  // name
    rig.click(rig.pane.control_rect(Control::kEditRow));
    EXPECT_EQ(rig.pane.tab_chips().back().title, "Edit name");
    EXPECT_NE(rig.pane.editor_text().find("SET \"name\" = 'Bruno Castell'\nWHERE \"id\" IN (2)"), std::string::npos)
        << rig.pane.editor_text();
}

// A record with more values than the dock's rows: the wheel over the dock scrolls them in and
// stops at either end.
TEST(SqlPaneInput, TheWheelOverTheDockScrollsItsValuesIn) {
    PaneRig rig;
    rig.settle();
    std::string query = "SELECT id";
    for (int column = 0; column < 24; ++column) query += ", name AS c" + std::to_string(column);
    type_query(rig, query + " FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_EQ(rig.pane.row_dock().values.size(), 25u);
    const auto shown = [&] {
        std::vector<std::size_t> fields;
        for (std::size_t field = 0; field < rig.pane.dock_field_rects().size(); ++field)
            if (rig.pane.dock_field_rects()[field].height > 0.0f) fields.push_back(field);
        return fields;
    };
    const std::vector<std::size_t> first = shown();
    ASSERT_FALSE(first.empty());
    ASSERT_LT(first.size(), 25u) << "the dock should be too short for every value";
    EXPECT_EQ(first.front(), 0u);
    const Rect over = rig.pane.dock_field_rects()[0];
    // A wheel line down is a negative one.
    const auto wheel = [&](float lines, int steps) {
        for (int step = 0; step < steps; ++step) EXPECT_TRUE(rig.pane.scroll(over.x + 4.0f, over.y + 4.0f, lines));
        rig.frame();
        return shown();
    };
    EXPECT_GT(wheel(-1.0f, 1).front(), 0u);
    const std::vector<std::size_t> end = wheel(-1.0f, 50);
    EXPECT_EQ(end.back(), 24u);
    EXPECT_EQ(end.size(), first.size());
    EXPECT_EQ(wheel(1.0f, 50).front(), 0u);
}

TEST(SqlPaneInput, TheDockWritesNothingForAViewOrAViewer) {
    struct Case { const char* query; agentdata::SchemaAccess level; };
    const Case cases[] = {
        {"SELECT * FROM report_month", agentdata::SchemaAccess::kEditor},  // a view
        {"SELECT * FROM person", agentdata::SchemaAccess::kViewer},
        {"SELECT 1 AS one", agentdata::SchemaAccess::kEditor},  // no relation, no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        PaneRig rig;
        rig.backend.database().set_level(c.level);
        rig.settle();
        type_query(rig, c.query);
        rig.press(Key::kEnter, true);
        const Rect table = rig.pane.table_rect();
        rig.click_at(table.x + 100.0f, table.y + 28.0f + 24.0f * 0.5f);
        ASSERT_TRUE(rig.pane.row_dock().is_open());
        EXPECT_FALSE(rig.pane.control_enabled(Control::kDeleteRow));
        EXPECT_FALSE(rig.pane.control_enabled(Control::kDeleteRows));
        EXPECT_FALSE(rig.pane.control_enabled(Control::kRestoreRow));
    }
}

TEST(SqlPaneInput, TheRelationFilterNarrowsTheCatalogue) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kRelationFilter));
    rig.type("PRO");
    std::vector<std::string> shown;
    for (const CatalogueLine& line : rig.pane.catalogue_lines()) shown.push_back(line.relation.value_or("schema " + line.schema));
    EXPECT_EQ(shown, (std::vector<std::string>{"schema timelog", "project"}));
    rig.type("x");
    EXPECT_TRUE(rig.pane.catalogue_lines().empty()) << "a schema with nothing left shows no line";
}

// The catalogue is a tree grid: a press on a schema's row closes it after the table's motion and
// a second press opens it again; a picked relation is the table's selected row; the wheel scrolls it.
TEST(SqlPaneInput, SchemasOpenAndCloseInTheCatalogueTree) {
    PaneRig rig;
    rig.settle();
    const auto line_of = [&](std::optional<std::string> relation) {
        for (const CatalogueLine& line : rig.pane.catalogue_lines())
            if (line.relation == relation) return line;
        ADD_FAILURE() << "no line " << relation.value_or("(schema)");
        return CatalogueLine{};
    };
    const Rect schema = line_of(std::nullopt).rect, person = line_of("person").rect, task = line_of("task").rect;
    ASSERT_GT(person.height, 0.0f);
    EXPECT_EQ(person.y - schema.y, 2.0f * rig.pane.look().table_row_height) << "entry, then person, under the schema";

    rig.click(person);
    EXPECT_EQ(rig.pane.catalogue_table().state().selected(), std::optional<std::string>(table::join_path("timelog", "person")));
    rig.click(schema);  // closes, with the table's motion run out by the rig
    EXPECT_EQ(line_of("person").rect.height, 0.0f);
    rig.click(task);
    EXPECT_EQ(rig.workspace.selected_relation()->relation, "person") << "a closed schema's rows take no press";
    rig.click(schema);
    EXPECT_EQ(line_of("person").rect.y, person.y);

    // Short of room, the wheel moves the rows up under the filter: a pane as low as leaves the
    // catalogue three rows above its versions box.
    const float row = rig.pane.look().table_row_height;
    for (float height = schema.y; height < PaneRig::kHeight; height += 1.0f) {
        rig.pane.layout({0.0f, 0.0f, PaneRig::kWidth, height});
        rig.pane.build(rig.theme, 1.0f);
        if (rig.pane.catalogue_table().rect.height >= 3.0f * row) break;
    }
    ASSERT_GE(rig.pane.catalogue_table().rect.height, 3.0f * row);
    ASSERT_GT(line_of("person").rect.height, 0.0f);
    EXPECT_TRUE(rig.pane.scroll(schema.x + 20.0f, schema.y + 4.0f, -1.0f));  // a wheel line down
    rig.pane.build(rig.theme, 1.0f);
    const Rect scrolled = line_of("person").rect;
    EXPECT_TRUE(scrolled.height == 0.0f || scrolled.y < person.y) << "the person row should have moved up or out";
    EXPECT_GT(line_of("task").rect.height, 0.0f) << "a later row should have come into view";
}

TEST(SqlPaneInput, DraggingTheDividersResizesTheAreas) {
    PaneRig rig;
    rig.settle();
    const Rect editor = rig.pane.control_rect(Control::kEditor);
    const float card_margin = rig.pane.look().space_l + 1.0f;  // the cards' margin and frame
    // The dividers run between the cards: above the results card, left of the query column.
    const float divider_y = rig.pane.table_rect().y - card_margin - 0.5f;
    const float divider_x = editor.x - card_margin - 0.5f;
    EXPECT_EQ(rig.pane.cursor_kind_at(editor.x + 40.0f, divider_y), 1);
    EXPECT_EQ(rig.pane.cursor_kind_at(divider_x, editor.y + 40.0f), 0);
    EXPECT_EQ(rig.pane.cursor_kind_at(editor.x + 40.0f, editor.y + 40.0f), 2);

    rig.pane.pointer_press(editor.x + 40.0f, divider_y, 1);
    rig.pane.pointer_move(editor.x + 40.0f, divider_y + 60.0f);
    rig.apply(rig.pane.pointer_release(editor.x + 40.0f, divider_y + 60.0f));
    EXPECT_NEAR(rig.pane.control_rect(Control::kEditor).height, editor.height + 60.0f, 1.0f);

    // The catalogue keeps its minimum however far it is dragged.
    rig.pane.pointer_press(divider_x, editor.y + 40.0f, 2);
    rig.pane.pointer_move(10.0f, editor.y + 40.0f);
    rig.apply(rig.pane.pointer_release(10.0f, editor.y + 40.0f));
    EXPECT_NEAR(rig.pane.control_rect(Control::kEditor).x, 161.0f + card_margin, 1.0f);
}

TEST(SqlPaneInput, MenusActOnlyOnTheirItems) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT * FROM person ORDER BY id");
    rig.press(Key::kEnter, true);

    // The context gesture on a row selects it and offers Copy and Delete row.
    const Rect table = rig.pane.table_rect();
    rig.pane.context_click(table.x + 150.0f, table.y + 28.0f + 24.0f * 2.5f);
    ASSERT_TRUE(rig.pane.menu_open());
    ASSERT_EQ(rig.pane.menu_items().size(), 2u);
    EXPECT_TRUE(rig.pane.menu_items()[1].enabled);
    rig.frame();
    // A press outside the menu closes it; nothing under it reacts.
    const Rect run = rig.pane.control_rect(Control::kRun);
    rig.click(run);
    EXPECT_FALSE(rig.pane.menu_open());
    EXPECT_FALSE(rig.current_run().busy);
    EXPECT_EQ(rig.pane.selected_rows(), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(rig.pane.row_dock().is_open());

    rig.pane.context_click(table.x + 150.0f, table.y + 28.0f + 24.0f * 2.5f);
    rig.click_at(table.x + 150.0f + 20.0f, table.y + 28.0f + 24.0f * 2.5f + 14.0f);  // the first item
    ASSERT_EQ(rig.clipboard.size(), 1u);
    EXPECT_EQ(rig.clipboard[0].substr(0, 15), "3\tChiara Okafor");

    // "More…": sharing and dropping are for Owners; the seed makes the user an Editor.
    rig.click(rig.pane.control_rect(Control::kMore));
    ASSERT_TRUE(rig.pane.menu_open());
    std::vector<std::pair<std::string, bool>> items;
    for (const ui_core::MenuItem& item : rig.pane.menu_items()) items.emplace_back(item.label, item.enabled);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"Refresh catalogue", true},
                                                                 {"Export CSV", true},
                                                                 {"Share… (Owners only)", false},
                                                                 {"Drop schema… (Owners only)", false}}));
}

TEST(SqlPaneInput, TheHostsMoreEntriesFollowThePanesAndHandBackTheirIds) {
    PaneRig rig;
    rig.settle();
    rig.pane.set_host_entries({{"pin", "Pin to rail"}});
    rig.click(rig.pane.control_rect(Control::kMore));
    ASSERT_EQ(rig.pane.menu_items().size(), 5u);
    EXPECT_EQ(rig.pane.menu_items()[4].id, "host:pin");
    EXPECT_EQ(rig.pane.menu_items()[4].label, "Pin to rail");
    EXPECT_TRUE(rig.pane.menu_items()[4].enabled);
    const Rect item = rig.pane.menu_item_rect(4);
    const float x = item.x + item.width / 2.0f, y = item.y + item.height / 2.0f;
    rig.pane.pointer_move(x, y);
    rig.pane.pointer_press(x, y, 1);
    const std::vector<SqlPaneAction> chosen = rig.pane.pointer_release(x, y);
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<action::HostMenuEntry>(chosen[0]));
    EXPECT_EQ(std::get<action::HostMenuEntry>(chosen[0]).id, "pin");
    EXPECT_FALSE(rig.pane.menu_open());
}

TEST(SqlPaneInput, EditorKeysCutOutdentUndoAndRedo) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT 1");
    rig.press(Key::kEnter);
    rig.press(Key::kTab);
    rig.type("FROM t");
    ASSERT_EQ(rig.pane.editor_text(), "SELECT 1\n  FROM t");
    struct Step {
        Key key;
        bool shift;
        const char* text;
    };
    const Step steps[] = {
        {Key::kOutdent, true, "SELECT 1\nFROM t"},
        {Key::kOutdent, true, "SELECT 1\nFROM t"},      // nothing left to take off
        {Key::kUndo, false, "SELECT 1\n  FROM t"},
        {Key::kUndo, false, "SELECT 1\n  "},            // the typed run goes as one step
        {Key::kUndo, false, "SELECT 1\n"},
        {Key::kRedo, false, "SELECT 1\n  "},
        {Key::kRedo, false, "SELECT 1\n  FROM t"},
        {Key::kRedo, false, "SELECT 1\nFROM t"},
        {Key::kRedo, false, "SELECT 1\nFROM t"},        // nothing left to redo
    };
    for (const Step& step : steps) {
        rig.press(step.key, step.key != Key::kOutdent, step.shift);
        EXPECT_EQ(rig.pane.editor_text(), step.text) << static_cast<int>(step.key);
        EXPECT_EQ(rig.workspace.find_tab(*rig.pane.current_tab()) != nullptr, true);
    }
    // Cut takes the selection to the clipboard; with nothing selected it leaves both alone.
    rig.press(Key::kSelectAll);
    rig.press(Key::kCut, true);
    EXPECT_EQ(rig.pane.editor_text(), "");
    ASSERT_EQ(rig.clipboard, std::vector<std::string>{"SELECT 1\nFROM t"});
    rig.press(Key::kCut, true);
    EXPECT_EQ(rig.clipboard.size(), 1u);
    rig.press(Key::kUndo, true);
    EXPECT_EQ(rig.pane.editor_text(), "SELECT 1\nFROM t");
}

TEST(SqlPaneInput, ExplainKeyAndTypingOverTheRowsStartsTheirFilter) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "SELECT id, team FROM person");
    rig.press(Key::kExplain);
    EXPECT_EQ(rig.pane.status_text(), "Plan");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown());
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + table.width / 2.0f, table.y + table.height - 4.0f);  // below the rows
    rig.press(Key::kEscape);
    rig.press(Key::kEscape);
    ASSERT_EQ(rig.pane.focus(), PaneFocus::kNone);
    rig.type("1");
    EXPECT_EQ(rig.current_run().filter.text, "1");
    EXPECT_EQ(rig.pane.shown_row_count(), 4u);  // the row ids 1, 10, 11 and 12
    // Escape empties and closes the strip; away from the rows, text typed without a focus goes nowhere.
    rig.press(Key::kEscape);
    EXPECT_TRUE(rig.current_run().filter.text.empty());
    EXPECT_EQ(rig.pane.shown_row_count(), 12u);
    rig.pane.pointer_move(table.x + 4.0f, 4.0f);
    rig.type("x");
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
    EXPECT_TRUE(rig.current_run().filter.text.empty());
}

TEST(SqlPaneStatus, RunningAuthoredAndCrampedTexts) {
    PaneRig rig;
    rig.settle();
    type_query(rig, "DELETE FROM entry WHERE id = 1");
    EXPECT_EQ(rig.pane.status_text(), "Statement authored — Run to apply.");
    rig.click(rig.pane.control_rect(Control::kNewTab));  // a tab with no result yet
    type_query(rig, "SELECT id FROM person");
    EXPECT_EQ(rig.pane.status_text(), "");
    // Between the Run and its reply the line says the tab runs, then "refreshing…" over a result.
    for (const char* expected : {"running…", "refreshing…"}) {
        for (SqlPaneAction& action : rig.pane.key({Key::kRun})) apply_to_workspace(rig.workspace, action);
        rig.pane.sync(rig.workspace);
        EXPECT_EQ(rig.pane.status_text(), expected);
        rig.settle();
        EXPECT_EQ(rig.pane.status_text(), "12 rows · 1 ms · as timelog_browser");
    }
    // A pane too narrow for its buttons says so where they would be.
    EXPECT_TRUE(rig.pane.cramped_areas().empty());
    rig.pane.layout({0.0f, 0.0f, 240.0f, PaneRig::kHeight});
    rig.pane.build(rig.theme, 1.0f);
    // Run and Explain have no room beside the tabs nor under them, nor the result's tools in their row.
    EXPECT_EQ(rig.pane.cramped_areas().size(), 2u);
    EXPECT_EQ(rig.pane.control_rect(Control::kRun).width, 0.0f);
    EXPECT_EQ(rig.pane.control_rect(Control::kExport).width, 0.0f);
}

// Where the layout puts what comes and goes: the notice strip along the pane's foot, the
// confirmation's squares at the status line's right end, Run and Explain below the tabs when the
// strip is too narrow for them, and nothing of the dock while it is closed.
TEST(SqlPaneLayout, NoticesConfirmationsNarrowStripsAndAClosedDock) {
    PaneRig rig;
    rig.settle();
    const SqlPaneLook& look = rig.pane.look();
    EXPECT_EQ(rig.pane.control_rect(Control::kDismiss).width, 0.0f);
    rig.apply({action::Run{"", *rig.pane.current_tab()}});  // an empty run leaves a notice
    const Rect dismiss = rig.pane.control_rect(Control::kDismiss);
    EXPECT_EQ(dismiss.width, look.square_button);
    EXPECT_EQ(dismiss.x + dismiss.width, PaneRig::kWidth - look.space_l);
    EXPECT_NEAR(dismiss.y + dismiss.height / 2.0f, PaneRig::kHeight - look.header_height / 2.0f, 0.5f);
    rig.click(dismiss);

    type_query(rig, "UPDATE entry SET note = 'reviewed'");
    rig.click(rig.pane.control_rect(Control::kRun));
    ASSERT_TRUE(rig.workspace.pending_confirm());
    const Rect confirm = rig.pane.control_rect(Control::kConfirm), cancel = rig.pane.control_rect(Control::kCancel);
    const Rect editor = rig.pane.control_rect(Control::kEditor);
    EXPECT_EQ(confirm.width, look.square_button);
    EXPECT_EQ(cancel.height, look.square_button);
    EXPECT_EQ(cancel.x - (confirm.x + confirm.width), look.space_xs);
    EXPECT_EQ(cancel.x + cancel.width, editor.x + editor.width - look.space_s);
    EXPECT_GE(confirm.y, editor.y + editor.height) << "the squares stand in the status line under the editor";
    rig.click(rig.pane.control_rect(Control::kCancel));

    // Beside the tabs, then wrapped under them in a narrower pane.
    const Rect beside = rig.pane.control_rect(Control::kRun);
    EXPECT_LT(beside.y, editor.y);
    EXPECT_EQ(beside.height, look.button_height);
    rig.pane.layout({0.0f, 0.0f, 340.0f, PaneRig::kHeight});
    rig.pane.build(rig.theme, 1.0f);
    const Rect run = rig.pane.control_rect(Control::kRun), explain = rig.pane.control_rect(Control::kExplain);
    ASSERT_GT(run.width, 0.0f);
    EXPECT_EQ(run.height, std::round(look.button_line + 8.0f));
    EXPECT_GE(explain.y, rig.pane.tab_chips().front().rect.y + rig.pane.tab_chips().front().rect.height);
    EXPECT_GE(rig.pane.control_rect(Control::kEditor).y, std::max(run.y + run.height, explain.y + explain.height));

    // A closed dock shows none of its parts.
    rig.pane.layout({0.0f, 0.0f, PaneRig::kWidth, PaneRig::kHeight});
    rig.pane.build(rig.theme, 1.0f);
    rig.click(rig.pane.control_rect(Control::kCloseDock));
    ASSERT_TRUE(rig.pane.dock_closed());
    for (const Control control : {Control::kCloseDock, Control::kEditRow, Control::kRestoreRow, Control::kDeleteRow})
        EXPECT_EQ(rig.pane.control_rect(control).width, 0.0f);
    EXPECT_EQ(rig.pane.dock_rect().width, 0.0f);
}

TEST(SqlPaneText, StatusAndServerTexts) {
    EXPECT_EQ(result_status_line(1, 3, "analyst"), "1 row · 3 ms · as analyst");
    EXPECT_EQ(result_status_line(0, 0, "x"), "0 rows · 0 ms · as x");
}

TEST(SqlPaneText, HeaderSubtitleAndRowCountFollowTheCatalogue) {
    agentdata::Catalog catalog;
    agentdata::CatalogSchema schema;
    schema.name = "timelog";
    schema.relations = {{400, "entry", agentdata::SqlRelationKind::kTable},
                        {std::nullopt, "report_month", agentdata::SqlRelationKind::kView},
                        {3, "_audit", agentdata::SqlRelationKind::kSystem}};
    catalog.schemas.push_back(schema);
    using Ref = std::optional<sql_workspace::RelationRef>;
    struct Case { Ref relation; std::optional<std::string_view> selected; const char* subtitle; std::size_t shown; bool more; const char* count; };
    const Case cases[] = {
        {sql_workspace::RelationRef{"timelog", "entry"}, "timelog", "table · 400 rows", 200, true, "200 of 400 rows"},
        {sql_workspace::RelationRef{"timelog", "entry"}, std::nullopt, "table · 400 rows", 400, false, "400 rows"},
        {sql_workspace::RelationRef{"timelog", "report_month"}, "timelog", "view", 1, true, "1 row"},
        {sql_workspace::RelationRef{"timelog", "_audit"}, "timelog", "system table · 3 rows", 3, true, "3 rows"},
        // A relation the catalogue does not list counts as a view with no count.
        {sql_workspace::RelationRef{"timelog", "gone"}, "timelog", "view", 0, true, "0 rows"},
        {std::nullopt, "timelog", "timelog", 2, true, "2 rows"},
        {std::nullopt, std::nullopt, "", 2, false, "2 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        EXPECT_EQ(result_header_subtitle(&catalog, c.relation, c.selected), c.subtitle);
        EXPECT_EQ(result_row_count(c.shown, result_relation_facts(&catalog, c.relation), c.more), c.count);
    }
    EXPECT_EQ(delete_rows_label(0), "Delete row");
    EXPECT_EQ(delete_rows_label(1), "Delete row");
    EXPECT_EQ(delete_rows_label(3), "Delete 3 rows");
}

}  // namespace
}  // namespace velmar::sql_pane
