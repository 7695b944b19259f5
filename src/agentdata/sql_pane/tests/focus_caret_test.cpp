// Where the focus lands the caret shows at once, a failed run's message keeps its first line as
// the server wrote it, a new page clears the selection, and catalogue rows know the user's level.
#include <gtest/gtest.h>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

TEST(SqlPaneFocus, EveryFocusChangeShowsTheCaret) {
    PaneRig rig;
    rig.settle();
    struct Case {
        const char* what;
        Control target;
        PaneFocus focus;
    };
    const Case cases[] = {
        {"editor", Control::kEditor, PaneFocus::kEditor},
        {"relation filter", Control::kRelationFilter, PaneFocus::kRelationFilter},
        {"editor again", Control::kEditor, PaneFocus::kEditor},
    };
    for (const Case& c : cases) {
        rig.pane.set_caret_visible(false);
        rig.click(rig.pane.control_rect(c.target));
        EXPECT_EQ(rig.pane.focus(), c.focus) << c.what;
        EXPECT_TRUE(rig.pane.caret_visible()) << c.what;
    }
    // A press on nothing takes the focus away, and the caret phase starts over.
    rig.pane.set_caret_visible(false);
    rig.click_at(1.0f, 1.0f);
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
    EXPECT_TRUE(rig.pane.caret_visible());

    // Escape leaving the editor does the same; a press that keeps the focus leaves the phase alone.
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.pane.set_caret_visible(false);
    rig.click(rig.pane.control_rect(Control::kEditor));
    EXPECT_FALSE(rig.pane.caret_visible());
    rig.press(Key::kEscape);
    EXPECT_EQ(rig.pane.focus(), PaneFocus::kNone);
    EXPECT_TRUE(rig.pane.caret_visible());
}

TEST(SqlPaneFocus, TheErrorStatusIsTheMessagesFirstLineUntrimmed) {
    struct Case {
        std::string_view message;
        std::string_view shown;
    };
    const Case cases[] = {
        {"syntax error at \"FROM\"", "syntax error at \"FROM\""},
        {"  relation missing  \r\nhint: check the schema", "  relation missing  "},
        {"first\nsecond\nthird", "first"},
        {"ends with two\r\r\nmore", "ends with two\r"},
        {"\nafter an empty line", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(error_status_line(c.message), c.shown) << c.message;
    EXPECT_EQ(error_status_line(std::string(250, 'x') + "\nrest"), std::string(200, 'x') + "…");
}

// A new page of rows leaves nothing selected: neither the rows nor the dock's row carry over.
TEST(SqlPaneFocus, ANewRunDropsTheSelectionAndTheDocksRow) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type("SELECT id, name FROM person ORDER BY id");
    rig.press(Key::kEnter, true);
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * 0.5f);
    ASSERT_TRUE(rig.pane.dock_row().has_value());
    ASSERT_FALSE(rig.pane.selected_rows().empty());

    rig.click(rig.pane.control_rect(Control::kRun));
    EXPECT_FALSE(rig.pane.dock_row().has_value());
    EXPECT_TRUE(rig.pane.selected_rows().empty());
}

// The offline schema is one the user edits: its own row and each relation under it say so.
TEST(SqlPaneFocus, CatalogueRowsCarryTheSchemasLevel) {
    PaneRig rig;
    rig.settle();
    ASSERT_FALSE(rig.pane.catalogue_lines().empty());
    for (const CatalogueLine& line : rig.pane.catalogue_lines())
        EXPECT_EQ(line.level, agentdata::SchemaAccess::kEditor) << line.relation.value_or(line.schema);
}

}  // namespace
}  // namespace velmar::sql_pane
