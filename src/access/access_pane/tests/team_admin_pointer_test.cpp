// Scripted pointer input on the painted "Teams & people" view, offline: presses and releases
// at the places the painter put the controls.
#include "access/access_pane/team_admin_paint.hpp"

#include <gtest/gtest.h>

#include "fmt/format.h"

#include "access/access_pane/tests/access_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::pointer_tests {

ui_paint::Point centre_of(const ui_paint::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

class PointerOnTeamAdmin : public ::testing::Test {
protected:
    PointerOnTeamAdmin() {
        for (int pump = 0; pump < 8; ++pump) world.pane.pump(world.mock);
        frame();
    }
    // One host frame: the view syncs, the model takes its actions, the view is painted.
    void frame() {
        for (const access::AccessAction& action : view.take_actions()) {
            world.pane.submit(action);
            ++submitted;
        }
        world.pane.pump(world.mock);
        view.sync(world.pane, world.directory);
        test_support::RecordingSink sink;
        painter.paint(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, 900, 600});
        painter.paint_candidates(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, world.directory,
                                 TeamAdminLook::medium(), {0, 0, 900, 600});
    }
    void click(ui_paint::Point down, ui_paint::Point up) {
        pointer.press(view, painter.hits(), down);
        pointer.release(view, painter.hits(), up);
        frame();
    }
    void click(const ui_paint::Rect& rect) { click(centre_of(rect), centre_of(rect)); }

    scene::OfflineWorld world;
    TeamAdminView view;
    TeamAdminPainter painter;
    TeamAdminPointer pointer;
    int submitted = 0;
};

TEST_F(PointerOnTeamAdmin, ClicksSelectSwitchAndActOnlyOnReleaseInside) {
    ASSERT_EQ(painter.hits().list_rows.size(), 3u);
    click(painter.hits().list_rows[2].first);  // research
    ASSERT_EQ(view.title(), "research");
    const Selection research = view.selection();
    click(painter.hits().detail_rows[1].first);  // Bruno
    ASSERT_EQ(view.manager_button().text, "Make manager");

    const ui_paint::Rect manager = painter.hits().manager;
    click(centre_of(manager), {manager.x - 40, manager.y - 40});  // released outside
    EXPECT_EQ(submitted, 0);
    click(manager);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(view.manager_button().text, "Remove manager");  // the mock answered on the frame's pump

    click(painter.hits().removes[0].first);
    EXPECT_EQ(submitted, 2);

    click(painter.hits().new_team);
    EXPECT_EQ(view.prompt().mode, PromptMode::kCreate);
    view.prompt_choose(0);

    click(painter.hits().segments[1]);
    EXPECT_EQ(view.mode(), ListMode::kPeople);
    EXPECT_EQ(view.selection(), research);  // switching lists keeps the team in the detail
}

TEST_F(PointerOnTeamAdmin, APersonFromTheAddListJoinsOnReleaseOverTheirRow) {
    click(painter.hits().list_rows[2].first);  // research
    ASSERT_TRUE(view.add_people_shown());
    click(painter.hits().add_field);
    EXPECT_EQ(view.focus(), Focus::kAddPeople);
    view.set_add_query("a");
    frame();
    ASSERT_FALSE(painter.hits().candidates.empty());
    const ui_paint::Rect first = painter.hits().candidates[0].first;

    click(centre_of(first), {first.x - 60, first.y - 60});  // released off the list
    EXPECT_EQ(submitted, 0);
    ASSERT_FALSE(view.candidates().empty());
    const std::size_t members = view.detail_rows().size();
    click(first);
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(painter.hits().candidates.empty());  // the list closed
    for (int pump = 0; pump < 4; ++pump) frame();
    EXPECT_EQ(view.detail_rows().size(), members + 1);
}

TEST(TeamAdminPrompt, CreateTeamIsFadedUntilTheNameIsValid) {
    access::AccessPane pane;
    principals::Directory directory;
    pane.teams = {{"research", {}, {}, 12, false, true, true}};
    pane.is_admin = true;
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    view.open_new_team();
    TeamAdminPainter painter;
    const auto create_alpha = [&] {
        test_support::RecordingSink sink;
        painter.paint_prompt(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(),
                             {0, 0, 900, 600});
        for (const test_support::PaintOp& op : sink.ops)
            if (op.kind == test_support::PaintOp::Kind::kText && op.text == "Create team") return op.colour.a;
        ADD_FAILURE() << "no \"Create team\" label";
        return 0.0f;
    };
    const float blank = create_alpha();
    view.prompt_type("research");  // taken already
    EXPECT_FLOAT_EQ(create_alpha(), blank);
    view.prompt_backspace();
    view.prompt_type("x");  // "researcx"
    EXPECT_GT(create_alpha(), blank);
}

TEST(TeamAdminScroll, TheWheelMovesTheListByWholeRowsAndSelectionStaysInView) {
    access::AccessPane pane;
    principals::Directory directory;
    for (TeamId id = 1; id <= 30; ++id) pane.teams.push_back({fmt::format("team {:02}", id), {}, {}, id});
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    TeamAdminPainter painter;
    const auto paint = [&] {
        test_support::RecordingSink sink;
        painter.paint(sink, ui_paint::Theme::light(), ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, 900, 400});
    };
    paint();
    const std::size_t visible = painter.hits().list_rows.size();
    ASSERT_GT(visible, 2u);
    ASSERT_LT(visible, 30u);
    const ui_paint::Point over = centre_of(painter.hits().list_rows[0].first);

    EXPECT_FALSE(painter.scroll(over, 1.0f)) << "already at the top";
    EXPECT_TRUE(painter.scroll(over, -1.0f));
    paint();
    EXPECT_EQ(painter.list_first(), 3u);
    EXPECT_EQ(painter.hits().list_rows[0].second, 3u);  // hits carry the row's own index
    view.select_list_row(painter.hits().list_rows[0].second);
    view.sync(pane, directory);
    EXPECT_EQ(view.title(), "team 04");
    paint();

    // The selected row may scroll away; only a new selection brings the window back to it.
    for (int notch = 0; notch < 20; ++notch) painter.scroll(over, -1.0f);
    paint();
    EXPECT_EQ(painter.list_first(), 30u - visible) << "never past the last row";

    // A selection outside the window brings it into view.
    view.select_list_row(0);
    view.sync(pane, directory);
    paint();
    EXPECT_EQ(painter.list_first(), 0u);
}

}  // namespace velmar::access_pane::pointer_tests
