// What the pane keeps of a picked row as the rows change under it: another sort or filter of the
// same page, a new read that replaces the page or fails and leaves it; and the rows' filter strip
// across a new look and filters it reports twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

constexpr std::string_view kPeople = "SELECT id, name, team FROM person ORDER BY id";

void run_query(PaneRig& rig, std::string_view text) {
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type(text);
    rig.press(Key::kEnter, true);
}

// A click on the shown row `shown` of the result (a 28 px header, 24 px rows at the middle size).
void click_row(PaneRig& rig, int shown, PressMods mods = {}) {
    const Rect table = rig.pane.table_rect();
    rig.click_at(table.x + 150.0f, table.y + 28.0f + 24.0f * (static_cast<float>(shown) + 0.5f), mods);
}

// Asks the model for another order or filter (of the team column) of the current tab's rows,
// as the header and the strip do.
void set_view(PaneRig& rig, std::optional<sql_workspace::ResultSort> sort, std::string team) {
    table::FilterSpec spec;
    if (!team.empty()) spec.columns["team"] = std::move(team);
    rig.apply({action::SetTabView{std::move(sort), std::move(spec), *rig.workspace.current_tab()}});
}

// Runs `text` as the shortcut does, with one frame of the pane while the read is on its way
// (what that frame asks of the model is applied before the reply comes), then lets it land.
void run_with_a_frame_in_flight(PaneRig& rig, std::string_view text) {
    rig.click(rig.pane.control_rect(Control::kEditor));
    rig.press(Key::kSelectAll);
    rig.type(text);
    for (const SqlPaneAction& run : rig.pane.key({Key::kEnter, true})) apply_to_workspace(rig.workspace, run);
    ASSERT_TRUE(rig.current_run().busy);
    rig.pane.sync(rig.workspace);
    rig.pane.layout({0.0f, 0.0f, PaneRig::kWidth, PaneRig::kHeight});
    rig.pane.build(rig.theme, 1.0f);
    for (const SqlPaneAction& asked : rig.pane.take_actions()) apply_to_workspace(rig.workspace, asked);
    rig.settle();
}

// One build of the pane: the SetTabView actions it queued, which are then applied.
std::vector<action::SetTabView> views_from_build(PaneRig& rig) {
    rig.pane.sync(rig.workspace);
    rig.pane.layout({0.0f, 0.0f, PaneRig::kWidth, PaneRig::kHeight});
    rig.pane.build(rig.theme, 1.0f);
    std::vector<SqlPaneAction> queued = rig.pane.take_actions();
    std::vector<action::SetTabView> views;
    for (const SqlPaneAction& queued_action : queued)
        if (const auto* view = std::get_if<action::SetTabView>(&queued_action)) views.push_back(*view);
    rig.apply(std::move(queued));
    return views;
}

// Person ids 2, 5, 6 and 11 (source rows 1, 4, 5 and 10) are on the Platform team.
TEST(SqlPaneRowsUnderSelection, TheSelectionFollowsAnotherSortOrFilterOfTheSameRows) {
    PaneRig rig;
    rig.settle();
    run_query(rig, kPeople);
    ASSERT_EQ(rig.pane.shown_row_count(), 12u);
    click_row(rig, 0);
    ASSERT_EQ(rig.pane.selected_rows(), std::vector<std::size_t>{0});
    const auto asked = rig.pane.last_dock_request();
    ASSERT_TRUE(rig.workspace.row_dock().is_open());

    struct Step {
        const char* what;
        std::optional<sql_workspace::ResultSort> sort;
        const char* filter;
        std::vector<std::size_t> selected;
        std::optional<std::size_t> dock_row;
    };
    const Step steps[] = {
        {"a new order keeps the row", sql_workspace::ResultSort{"id", true}, "", {0}, 0},
        {"a filter that hides it drops it", std::nullopt, "Platform", {}, std::nullopt},
        {"the row shown again is picked again", std::nullopt, "", {0}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        set_view(rig, step.sort, step.filter);
        EXPECT_EQ(rig.pane.selected_rows(), step.selected);
        EXPECT_EQ(rig.pane.dock_row(), step.dock_row);
        EXPECT_EQ(rig.pane.control_enabled(Control::kCopy), !step.selected.empty());
        // The dock keeps the row it was asked for: nothing new is asked of the model.
        EXPECT_EQ(rig.pane.last_dock_request(), asked);
        EXPECT_TRUE(rig.workspace.row_dock().is_open());
    }

    // Of several rows, those the filter hides leave the selection; the delete names the rest.
    click_row(rig, 3, {.shift = true});
    ASSERT_EQ(rig.pane.selected_rows().size(), 4u);
    set_view(rig, std::nullopt, "Platform");
    EXPECT_EQ(rig.pane.selected_rows(), std::vector<std::size_t>{1});
    EXPECT_EQ(rig.pane.shown_row_count(), 4u);
}

// A new read closes the dock as it starts. When it brings rows, the picked row went with the old
// ones; when it fails, the old rows and their picked row stand, and the dock shows that row again.
TEST(SqlPaneRowsUnderSelection, TheDockAsksAgainOnlyForARowOfTheRowsShown) {
    struct Case {
        const char* read;
        bool docked_after;
    };
    const Case cases[] = {
        {"SELECT code FROM project", false},
        {"SELECT id FROM no_such_table", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        PaneRig rig;
        rig.settle();
        run_query(rig, kPeople);
        click_row(rig, 2);
        ASSERT_TRUE(rig.workspace.row_dock().is_open());
        const agentdata::ImagePairs picked = rig.workspace.row_dock().values;

        run_with_a_frame_in_flight(rig, c.read);
        EXPECT_EQ(rig.workspace.row_dock().is_open(), c.docked_after);
        if (c.docked_after) {
            EXPECT_EQ(rig.workspace.row_dock().values, picked);
            EXPECT_EQ(rig.pane.selected_rows(), std::vector<std::size_t>{2});
        } else {
            EXPECT_TRUE(rig.pane.selected_rows().empty());
            EXPECT_FALSE(rig.pane.result_table().state().selected().has_value());
        }
    }
}

// A new look restyles the open strip where it stands: its texts stay, its fields take the small
// text and the square buttons' height, and the model hears nothing of it.
TEST(SqlPaneRowsUnderSelection, TheOpenFilterStripTakesANewLookWithItsText) {
    struct Case {
        std::uint64_t size;
        float field_height;
        float text_size;
    };
    for (const Case c : {Case{0, 18.0f, 10.0f}, Case{2, 22.0f, 12.0f}}) {
        SCOPED_TRACE(c.size);
        PaneRig rig;
        rig.settle();
        run_query(rig, kPeople);
        rig.press(Key::kEscape);  // out of the editor
        const Rect table = rig.pane.table_rect();
        rig.pane.pointer_move(table.x + table.width / 2.0f, table.y + table.height / 2.0f);
        rig.type("1");  // the row ids 1, 10, 11 and 12
        ASSERT_EQ(rig.current_run().filter.text, "1");

        rig.pane.set_look(SqlPaneLook::for_size(c.size));
        EXPECT_TRUE(views_from_build(rig).empty());
        const table::FilterStrip& strip = rig.pane.result_filter();
        EXPECT_TRUE(strip.is_open());
        EXPECT_EQ(rig.pane.result_filter_text(), "1");
        ASSERT_FALSE(strip.fields().empty());
        for (const table::FilterField& field : strip.fields()) {
            EXPECT_FLOAT_EQ(field.field->rect.height, c.field_height);
            EXPECT_FLOAT_EQ(field.field->edit.font_size(), c.text_size);
        }
        EXPECT_EQ(rig.current_run().filter.text, "1");
        EXPECT_EQ(rig.pane.shown_row_count(), 4u);
    }
}

// The build hands the model each filter the strip reports that differs from the tab's own, once.
TEST(SqlPaneRowsUnderSelection, AFilterEqualToTheTabsOwnIsNotSentAgain) {
    PaneRig rig;
    rig.settle();
    run_query(rig, kPeople);
    rig.press(Key::kEscape);  // out of the editor
    const Rect table = rig.pane.table_rect();
    rig.pane.pointer_move(table.x + table.width / 2.0f, table.y + table.height / 2.0f);

    ASSERT_TRUE(rig.pane.handle_key(input::Text{"x"}));
    std::vector<action::SetTabView> views = views_from_build(rig);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].filter.text, "x");
    EXPECT_TRUE(views_from_build(rig).empty());

    ASSERT_TRUE(rig.pane.handle_key(input::Backspace{}));
    views = views_from_build(rig);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0].filter.text.empty());
    // Escape closes the emptied strip; what it reports is already the tab's filter.
    ASSERT_TRUE(rig.pane.handle_key(input::Escape{}));
    EXPECT_FALSE(rig.pane.result_filter().is_open());
    EXPECT_TRUE(views_from_build(rig).empty());
    EXPECT_TRUE(rig.current_run().filter.text.empty());
}

}  // namespace
}  // namespace velmar::sql_pane
