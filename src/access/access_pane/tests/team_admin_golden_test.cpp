// The "Teams & people" view offline, end to end: the access mock's world through the pane
// model, scripted input, then painted on SDL's offscreen driver and compared with a golden.
#include "access/access_pane/team_admin_paint.hpp"

#include <algorithm>

#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::golden_tests {

// Gives the shared golden scene the access icons, so that the two fixture tests below paint
// through sink() and finish with compare() on one canvas size.
class TeamAdminScene : public ui_edit::GoldenScene {
protected:
    TeamAdminScene() : GoldenScene(scene::access_icons()) {}
};

// Pumps until the mock has answered everything the pane asked for.
void pump_offline(access::AccessPane& pane, velmar_access::AccessMock& mock) {
    // The count is fixed and nothing here tests whether a request is still outstanding, so a flow
    // that needs more round trips than eight needs a larger number.
    for (int pump = 0; pump < 8; ++pump) pane.pump(mock, 0);
}

TEST_F(TeamAdminScene, ResearchTeamOfflineMatchesTheGolden) {
    scene::OfflineWorld world;
    // The names bind by position and by reference to the members of the world, so pumping through
    // them changes the world itself.
    auto& [mock, pane, directory] = world;
    pump_offline(pane, mock);
    ASSERT_FALSE(pane.teams.empty());

    TeamAdminView view;
    view.sync(pane, directory);
    // The team is looked up by name because the list mixes row kinds. The holds_alternative test
    // has to come first: std::get throws on a row of another kind.
    const auto research = std::ranges::find_if(view.list_rows(), [](const ListRow& row) {
        return std::holds_alternative<TeamRow>(row) && std::get<TeamRow>(row).name == "research";
    });
    ASSERT_NE(research, view.list_rows().end());
    view.select_list_row(static_cast<std::size_t>(research - view.list_rows().begin()));
    // The selection is followed by a sync before the detail rows are used, so that row 1 below
    // belongs to this team.
    view.sync(pane, directory);

    // Select the second member and ask to make them a manager: the button shows "saving…"
    // until the mock answers, then "Remove manager".
    view.select_detail_row(1);
    view.sync(pane, directory);
    ASSERT_EQ(view.manager_button().text, "Make manager");
    view.press_manager_button();
    view.release_manager_button(true);
    // Nothing pumps the mock between this submit and the sync after it. That gap is what makes the
    // "saving…" state visible; a pump here would let the answer land first.
    for (const access::AccessAction& action : view.take_actions()) pane.submit(action);
    view.sync(pane, directory);
    EXPECT_EQ(view.manager_button().text, "saving…");
    pump_offline(pane, mock);
    view.sync(pane, directory);
    EXPECT_EQ(view.manager_button().text, "Remove manager");

    // A removal in flight: the row fades and reads "removing…" until the next pump.
    view.press_remove(3);
    view.release_remove(true);
    for (const access::AccessAction& action : view.take_actions()) pane.submit(action);
    view.sync(pane, directory);
    // The row keeps its index, the 3 given to press_remove, while its removal is pending. The
    // picture is painted in this state, so no pump may come before the paint.
    ASSERT_EQ(std::get<MemberRow>(view.detail_rows()[3]).pending, "removing…");

    const ui_paint::Theme theme = ui_paint::Theme::light();
    TeamAdminPainter painter;
    painter.paint(sink(), theme, ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, kWidth, kHeight});
    compare(theme, "access_team_admin.png");
}

}  // namespace velmar::access_pane::golden_tests

namespace velmar::access_pane::golden_tests {

TEST_F(TeamAdminScene, NewTeamPromptMatchesTheGolden) {
    access::AccessPane pane;
    principals::Directory directory;
    pane.teams = {{"research", {}, {}, 12, false, true, true}};
    pane.is_admin = true;
    // The teams were written straight into the pane with no mock behind it, so their revision is
    // raised by hand as well, to mark the list as changed for the sync.
    ++pane.rev_teams;
    TeamAdminView view;
    view.sync(pane, directory);
    view.open_new_team();
    view.prompt_type("Rates desk");

    const ui_paint::Theme theme = ui_paint::Theme::light();
    TeamAdminPainter painter;
    // The first paint opens the prompt, which then fades in over the frames that follow.
    test_support::RecordingSink opening;
    // The opening goes to a throwaway sink, so the prompt's first, still faded frame leaves
    // nothing in the picture.
    painter.paint_prompt(opening, theme, ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, kWidth, kHeight});
    // The body is empty because animate does the work and returns false once the fade has settled.
    // The cap of 100 steps, 5.0 in all at 0.05 each, keeps a fade that never settles from hanging
    // the test.
    for (int frame = 0; frame < 100 && painter.animate(0.05f); ++frame) {
    }
    // The view goes down first and the prompt after it, so that the prompt covers what lies
    // beneath.
    painter.paint(sink(), theme, ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, kWidth, kHeight});
    painter.paint_prompt(sink(), theme, ui_edit::fonts(), view, TeamAdminLook::medium(), {0, 0, kWidth, kHeight});
    compare(theme, "access_team_admin_prompt.png");
}

TEST(TeamAdminCandidates, AddPeopleListMatchesTheGolden) {
    constexpr int kListWidth = 760, kListHeight = 460;
    // This scene is built by hand instead of through the fixture, because the test needs its own
    // size and two separate layers.
    auto scene = gl_test::GlyphScene::create("access add people", kListWidth, kListHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    scene::OfflineWorld world;
    auto& [mock, pane, directory] = world;
    pump_offline(pane, mock);
    TeamAdminView view;
    view.sync(pane, directory);
    view.select_list_row(2);  // research, which the signed-in user manages
    view.sync(pane, directory);
    ASSERT_TRUE(view.add_people_shown());
    view.set_focus(Focus::kAddPeople);
    // The query is set after the field has the focus, and the sync that follows fills the
    // candidates that are checked next.
    view.set_add_query("a");
    view.sync(pane, directory);
    ASSERT_FALSE(view.candidates().empty());

    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ui_paint::Rect bounds{0, 0, kListWidth, kListHeight};
    ui_paint::Painter painter, overlay_painter;
    ui_paint::Records records, overlay_records;
    ui_paint::PainterSink sink(painter, records, scene::access_icons(), {0, 0}, bounds);
    // The drop-down list gets a painter and records of its own, so it can be composed as a layer
    // over the view instead of mixing with the view's drawing.
    ui_paint::PainterSink overlay(overlay_painter, overlay_records, scene::access_icons(), {0, 0}, bounds);
    TeamAdminPainter admin;
    admin.paint(sink, theme, ui_edit::fonts(), view, TeamAdminLook::medium(), bounds);
    admin.paint_candidates(overlay, theme, ui_edit::fonts(), view, directory, TeamAdminLook::medium(), bounds);
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&overlay_painter, &overlay_records}};
    (*scene)->expect_matches_golden(layers, theme.clear, "access_add_people.png");
}

TEST(WrapLines, BreaksAtWhiteSpaceAndKeepsEmptyPieces) {
    auto& fonts = ui_edit::fonts();
    // The widths are measured, not written as constants, so the two boundary cases stay on the
    // boundary whatever the font's metrics are.
    const float word = ui_paint::text_width("alpha", 13, 18, fonts);
    const float pair = ui_paint::text_width("alpha beta", 13, 18, fonts);
    // Runs of white space, the no-break space included, shrink to one space and vanish at the ends
    // of a line. A newline still ends a piece, so "alpha\n" gives "alpha" and an empty line, and
    // empty text gives one empty line.
    const struct {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } kCases[] = {
        {"", 100, {""}},
        {"alpha\n", 1000, {"alpha", ""}},
        {"  alpha \u00a0  beta  ", 1000, {"alpha beta"}},
        {"alpha beta gamma", word - 1, {"alpha", "beta", "gamma"}},  // a wider word stands alone
        {"alpha beta", pair, {"alpha beta"}},                        // exactly as wide stays
        {"alpha\n\nbeta", 1000, {"alpha", "", "beta"}},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.text);
        // The 13 and 18 must equal those used to measure the widths above, or "alpha beta" would
        // no longer be exactly as wide as its limit.
        EXPECT_EQ(wrap_lines(test.text, 13, 18, test.width, fonts), test.lines);
    }
}

}  // namespace velmar::access_pane::golden_tests
