// The query tabs' header strip kept in step with the model's tabs, a drag the pointer takes away,
// the pointer state cleared when the pointer leaves, and the row dock's values as a table whose
// selected row is the field "Edit row…" acts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

std::vector<std::string> titles(const SqlPane& pane) {
    std::vector<std::string> shown;
    for (const TabChip& chip : pane.tab_chips()) shown.push_back(chip.title);
    return shown;
}

std::vector<std::string> model_titles(const sql_workspace::SqlWorkspace& workspace) {
    std::vector<std::string> shown;
    for (const sql_workspace::SqlTab& tab : workspace.tabs()) shown.push_back(tab.title);
    return shown;
}

// The strip's own ids of its headers: a header that survives a change keeps its id.
std::vector<std::uint64_t> header_ids(const SqlPane& pane) {
    std::vector<std::uint64_t> ids;
    for (const auto& item : pane.tab_strip().strip().items) ids.push_back(item.id);
    return ids;
}

TEST(SqlPaneTabStrip, HeadersFollowTheModelsTabs) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    rig.click(rig.pane.control_rect(Control::kNewTab));
    ASSERT_EQ(rig.pane.tab_chips().size(), 3u);
    EXPECT_EQ(titles(rig.pane), model_titles(rig.workspace));
    const std::vector<std::uint64_t> before = header_ids(rig.pane);
    // The current tab's header is the strip's selected one.
    ASSERT_TRUE(rig.pane.tab_strip().selected_index());
    EXPECT_EQ(rig.pane.tab_chips()[*rig.pane.tab_strip().selected_index()].id, rig.pane.current_tab());

    // Closing the last tab takes its header alone: the others keep theirs.
    rig.close_tab(2);
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);
    EXPECT_EQ(header_ids(rig.pane), (std::vector<std::uint64_t>{before[0], before[1]}));
    EXPECT_EQ(titles(rig.pane), model_titles(rig.workspace));

    // A new order in the model is a new strip in that order.
    rig.workspace.move_tab(rig.workspace.tabs()[1].id, 0);
    rig.frame();
    EXPECT_EQ(titles(rig.pane), model_titles(rig.workspace));
    ASSERT_TRUE(rig.pane.tab_strip().selected_index());
    EXPECT_EQ(rig.pane.tab_chips()[*rig.pane.tab_strip().selected_index()].id, rig.pane.current_tab());

    // A single tab's header has no close mark.
    rig.close_tab(1);
    ASSERT_EQ(rig.pane.tab_chips().size(), 1u);
    EXPECT_EQ(rig.pane.tab_chips()[0].close.width, 0.0f);
}

TEST(SqlPaneTabStrip, ADragThePointerTakesAwayLeavesTheOrder) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    rig.click(rig.pane.control_rect(Control::kNewTab));
    const std::vector<std::string> before = titles(rig.pane);
    ASSERT_EQ(before.size(), 3u);
    const Rect first = rig.pane.tab_chips()[0].rect, last = rig.pane.tab_chips()[2].rect;
    const float y = first.y + first.height / 2.0f;
    rig.pane.pointer_press(first.x + 10.0f, y, 1);
    for (float x = first.x + 16.0f; x < last.x + last.width; x += 6.0f) rig.pane.pointer_move(x, y);
    ASSERT_TRUE(rig.pane.dragging_tab());
    EXPECT_NE(titles(rig.pane), before) << "the dragged header should have traded places on the way";
    (void)rig.pane.clear_pointer_state();
    EXPECT_FALSE(rig.pane.dragging_tab());
    EXPECT_EQ(titles(rig.pane), before);
    EXPECT_EQ(model_titles(rig.workspace), before);
    rig.frame();
    EXPECT_EQ(titles(rig.pane), before);
}

// Presses on a header, its close mark, the "+" and a relation's row act at once.
TEST(SqlPanePointer, PressesOnTheStripAndTheCatalogueAct) {
    PaneRig bare;
    bare.frame();  // nothing loaded: no catalogue, nothing picked in it
    const Rect plus = bare.pane.control_rect(Control::kNewTab);
    ASSERT_GT(plus.width, 0.0f);
    EXPECT_FALSE(bare.pane.pointer_press(plus.x + plus.width / 2.0f, plus.y + plus.height / 2.0f, 1));

    PaneRig rig;
    rig.settle();
    ASSERT_TRUE(rig.workspace.selected_relation());
    const auto press_on = [&](const Rect& rect) {
        return rig.pane.pointer_press(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, 1);
    };
    std::optional<SqlPaneAction> opened = press_on(rig.pane.control_rect(Control::kNewTab));
    ASSERT_TRUE(opened && std::holds_alternative<action::NewTab>(*opened));
    EXPECT_EQ(std::get<action::NewTab>(*opened).schema, rig.workspace.selected_relation()->schema);
    rig.apply({std::move(*opened)});
    rig.apply(rig.pane.pointer_release(-1.0f, -1.0f));
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);

    const TabId first = rig.pane.tab_chips()[0].id;
    std::optional<SqlPaneAction> focused = press_on(rig.pane.tab_chips()[0].rect);
    ASSERT_TRUE(focused && std::holds_alternative<action::FocusTab>(*focused));
    EXPECT_EQ(std::get<action::FocusTab>(*focused).tab, first);
    rig.apply(rig.pane.pointer_release(-1.0f, -1.0f));

    // The close mark (the current tab's, once the pointer rests on it) takes its header out of
    // the strip with the press, before the model hears of it.
    const TabId second = rig.pane.tab_chips()[1].id;
    rig.apply({*press_on(rig.pane.tab_chips()[1].rect)});
    rig.apply(rig.pane.pointer_release(-1.0f, -1.0f));
    rig.rest_on(rig.pane.tab_chips()[1].close);
    std::optional<SqlPaneAction> closed = press_on(rig.pane.tab_chips()[1].close);
    ASSERT_TRUE(closed && std::holds_alternative<action::CloseTab>(*closed));
    EXPECT_EQ(std::get<action::CloseTab>(*closed).tab, second);
    EXPECT_EQ(rig.pane.tab_chips().size(), 1u);
    rig.apply({std::move(*closed)});
    EXPECT_EQ(rig.workspace.tabs().size(), 1u);

    // A relation's row browses it; a schema's own row only opens or closes.
    const auto line = std::ranges::find_if(rig.pane.catalogue_lines(), [](const CatalogueLine& l) {
        return l.relation == std::optional<std::string>("task") && l.rect.height > 0.0f;
    });
    ASSERT_NE(line, rig.pane.catalogue_lines().end());
    std::optional<SqlPaneAction> browsed = press_on(line->rect);
    ASSERT_TRUE(browsed && std::holds_alternative<action::BrowseRelation>(*browsed));
    EXPECT_EQ(std::get<action::BrowseRelation>(*browsed).relation, "task");
    rig.apply(rig.pane.pointer_release(-1.0f, -1.0f));
    const auto schema = std::ranges::find_if(rig.pane.catalogue_lines(), [](const CatalogueLine& l) { return !l.relation; });
    ASSERT_NE(schema, rig.pane.catalogue_lines().end());
    EXPECT_FALSE(press_on(schema->rect));
    rig.apply(rig.pane.pointer_release(-1.0f, -1.0f));
}

TEST(SqlPanePointer, LeavingClearsPressesAndHoversOnce) {
    PaneRig rig;
    rig.settle();
    const Rect run = rig.pane.control_rect(Control::kRun);
    rig.pane.pointer_move(run.x + 4.0f, run.y + 4.0f);
    rig.pane.pointer_press(run.x + 4.0f, run.y + 4.0f, 1);
    EXPECT_TRUE(rig.pane.clear_pointer_state());
    EXPECT_EQ(rig.pane.pointer().x, -10000.0f);
    EXPECT_EQ(rig.pane.pointer().y, -10000.0f);
    EXPECT_FALSE(rig.pane.clear_pointer_state()) << "nothing was left to clear";
    // The press went with it: a release over Run runs nothing.
    EXPECT_TRUE(rig.pane.pointer_release(run.x + 4.0f, run.y + 4.0f).empty());

    // An open menu takes the pointer: no divider cursor under it.
    const Rect table = rig.pane.table_rect();
    const float x = table.x + table.width / 2.0f;
    float divider = -1.0f;
    for (float y = 0.0f; y < PaneRig::kHeight && divider < 0.0f; y += 1.0f)
        if (rig.pane.cursor_kind_at(x, y) == 1) divider = y;
    ASSERT_GE(divider, 0.0f) << "no stacked divider under the query column";
    rig.click(rig.pane.control_rect(Control::kMore));
    ASSERT_TRUE(rig.pane.menu_open());
    EXPECT_EQ(rig.pane.cursor_kind_at(x, divider), 2u);
}

// The pane takes keyboard text in its editor and its two fields, never on the result table.
TEST(SqlPanePointer, TheEditorAndTheFieldsHoldTheKeyboard) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id FROM person ORDER BY id");
    EXPECT_TRUE(rig.pane.holds_focus());
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 60.0f, table.y + 28.0f + 12.0f);
    ASSERT_EQ(rig.pane.focus(), PaneFocus::kResultTable);
    EXPECT_FALSE(rig.pane.holds_focus());
    rig.click(rig.pane.control_rect(Control::kRelationFilter));
    ASSERT_EQ(rig.pane.focus(), PaneFocus::kRelationFilter);
    EXPECT_TRUE(rig.pane.holds_focus());
}

TEST(SqlPaneDockTable, ARowAValueKeyedByItsColumn) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, name, team FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    const auto pick = [&](float shown) { rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * (shown + 0.5f)); };
    pick(0);
    ASSERT_EQ(rig.pane.row_dock().values.size(), 3u);
    const table::TreeArena* rows = rig.pane.dock_table().rows();
    ASSERT_NE(rows, nullptr);
    for (const char* column : {"id", "name", "team"}) EXPECT_TRUE(rows->row_by_path(column).has_value()) << column;
    EXPECT_FALSE(rig.pane.dock_field());
    EXPECT_FALSE(rig.pane.control_enabled(Control::kEditRow));

    // A press on a value's row selects it: that column is the field "Edit row…" edits.
    ASSERT_EQ(rig.pane.dock_field_rects().size(), 3u);
    rig.click(rig.pane.dock_field_rects()[2]);
    EXPECT_EQ(rig.pane.dock_field(), std::optional<std::string>("team"));
    EXPECT_TRUE(rig.pane.control_enabled(Control::kEditRow));

    // Another row in the dock starts without a chosen field.
    pick(1);
    EXPECT_FALSE(rig.pane.dock_field());
    EXPECT_FALSE(rig.pane.control_enabled(Control::kEditRow));
}

}  // namespace
}  // namespace velmar::sql_pane
