// The pane painted end to end on SDL's offscreen driver: the catalogue of the offline database,
// two query tabs, the editor holding a coloured query over people and its first page in the result
// grid, sorted by the query, with "Load more" offered and the selected row in the row dock, its
// email chosen for "Edit row…" and its history holding the edit made just before.
#include <gtest/gtest.h>

#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/dark_theme.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/painter.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

const ui_icons::IconSet& sql_pane_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

// The pane, then its table through a sink moved to the table's corner; the overlay (menu,
// tooltip, a dragged tab) as a layer of its own over them, as the client draws it.
void expect_pane_matches(PaneRig& rig, const char* png) {
    auto scene = gl_test::GlyphScene::create("sql pane golden", static_cast<int>(PaneRig::kWidth),
                                             static_cast<int>(PaneRig::kHeight), ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(scene) << scene.error();
    ui_paint::Painter painter;
    ui_paint::Records records;
    const Rect whole{0.0f, 0.0f, PaneRig::kWidth, PaneRig::kHeight};
    ui_paint::PainterSink chrome(painter, records, sql_pane_icons(), {0.0f, 0.0f}, whole);
    rig.pane.paint_body(chrome, rig.theme);
    const Rect table = rig.pane.table_rect();
    ui_paint::PainterSink grid(painter, records, sql_pane_icons(), {table.x, table.y}, table);
    rig.pane.paint_table(grid);
    ui_paint::Painter overlay_painter;
    ui_paint::Records overlay_records;
    ui_paint::PainterSink overlay(overlay_painter, overlay_records, sql_pane_icons(), {0.0f, 0.0f}, whole);
    rig.pane.paint_overlay(overlay, rig.theme);
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&overlay_painter, &overlay_records}};
    (*scene)->expect_matches_golden(layers, rig.theme.clear, png);
}

TEST(SqlPaneGolden, ResultGridMatchesTheGolden) {
    PaneRig rig;
    rig.workspace.set_page_size_override(8);
    rig.settle();
    const auto person = std::ranges::find_if(rig.pane.catalogue_lines(), [](const CatalogueLine& line) {
        return line.relation == std::optional<std::string>("person");
    });
    ASSERT_NE(person, rig.pane.catalogue_lines().end());
    rig.click(person->rect);
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("UPDATE person SET email = 'farid.n@example.com' WHERE id = 6");  // for the row's history
    rig.press(Key::kEnter, true);
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, name, email, team\nFROM person\nWHERE active = true  -- still logging time\nORDER BY team, name");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown()) << rig.pane.status_text();
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 120.0f, table.y + 28.0f + 24.0f * 2.5f);  // the third row
    ASSERT_EQ(rig.pane.selected_rows().size(), 1u);
    ASSERT_EQ(rig.pane.row_dock().history.size(), 1u);
    ASSERT_GE(rig.pane.dock_field_rects().size(), 3u);
    rig.click(rig.pane.dock_field_rects()[2]);  // the email, the field "Edit row…" would edit
    ASSERT_EQ(rig.pane.dock_field(), std::optional<std::string>("email"));
    rig.pane.pointer_move(-100.0f, -100.0f);
    rig.frame();
    expect_pane_matches(rig, "sql_pane_result.png");
}

// The filter strip opened by typing over the rows: the global query over the "#" column and a
// condition in the team column's field, the rows narrowed to both.
TEST(SqlPaneGolden, TheOpenFilterStripMatchesTheGolden) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, name, team FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown()) << rig.pane.status_text();
    rig.press(Key::kEscape);  // out of the editor
    const Rect table = rig.pane.table_rect();
    rig.pane.pointer_move(table.x + table.width / 2.0f, table.y + table.height / 2.0f);
    rig.type("1");  // the row ids 1, 10, 11 and 12
    ASSERT_TRUE(rig.pane.handle_key(input::Indent{}));
    ASSERT_TRUE(rig.pane.handle_key(input::Indent{}));
    ASSERT_TRUE(rig.pane.handle_key(input::Indent{}));  // the team column's field
    ASSERT_TRUE(rig.pane.handle_key(input::Text{"plat"}));
    rig.apply(rig.pane.take_actions());
    EXPECT_EQ(rig.pane.shown_row_count(), 1u);  // 11 alone is on the Platform team
    for (int step = 0; step < 20; ++step) (void)rig.pane.advance(0.05f);  // the strip opens over 0.28 s
    ASSERT_EQ(rig.pane.result_filter().open_fraction(), 1.0f);
    rig.pane.pointer_move(-100.0f, -100.0f);
    rig.frame();
    expect_pane_matches(rig, "sql_pane_filter_strip.png");
}

// Several rows picked with Shift and Ctrl, and the second query tab dragged halfway over the first.
TEST(SqlPaneGolden, SelectedRowsAndADraggedTabMatchTheGolden) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.type("SELECT id, name, team FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown()) << rig.pane.status_text();
    const Rect table = rig.pane.table_rect();
    const auto row_y = [&](float shown) { return table.y + 28.0f + 24.0f * (shown + 0.5f); };
    rig.click_at(table.x + 120.0f, row_y(1));
    rig.click_at(table.x + 120.0f, row_y(3), {.shift = true});
    rig.click_at(table.x + 120.0f, row_y(6), {.ctrl = true});
    ASSERT_EQ(rig.pane.selected_rows().size(), 4u);
    rig.pane.pointer_move(-100.0f, -100.0f);
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);
    const Rect second = rig.pane.tab_chips()[1].rect;
    const float y = second.y + second.height / 2.0f;
    rig.pane.pointer_press(second.x + 20.0f, y, 99'000);
    rig.pane.pointer_move(second.x - 30.0f, y);
    ASSERT_TRUE(rig.pane.dragging_tab());
    rig.pane.build(rig.theme, 1.0f);
    expect_pane_matches(rig, "sql_pane_selection_drag.png");
}

// The dark look: a result with an error under a query whose text stays coloured.
TEST(SqlPaneGolden, DarkErrorMatchesTheGolden) {
    PaneRig rig;
    rig.theme = test_support::dark_pane_theme();
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, 'open' AS state, 42.5 AS hours\nFROM no_such_table\nWHERE id > $1");
    rig.press(Key::kEnter, true);
    rig.frame();
    expect_pane_matches(rig, "sql_pane_dark.png");
}

// The large text size: a result, then a write waiting for its confirmation over it.
TEST(SqlPaneGolden, LargeLookWithAWaitingWriteMatchesTheGolden) {
    PaneRig rig;
    rig.pane.set_look(SqlPaneLook::for_size(2));
    rig.workspace.set_page_size_override(8);
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, name, team FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    ASSERT_TRUE(rig.pane.table_shown()) << rig.pane.status_text();
    rig.press(Key::kSelectAll);
    rig.type("UPDATE entry SET note = 'reviewed'");
    rig.click(rig.pane.control_rect(Control::kRun));
    ASSERT_TRUE(rig.workspace.pending_confirm());
    rig.pane.pointer_move(-100.0f, -100.0f);
    rig.frame();
    expect_pane_matches(rig, "sql_pane_large_confirm.png");
}

}  // namespace
}  // namespace velmar::sql_pane
