// The Teams window over the App's team slot: it shows what the slot's access model holds, and a
// team created in it goes through the slot (the App's pump sends it) and comes back to the window
// and to the Share room's model alike.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/windows/keys.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

// A list row holds one of several row types, and get_if gives null for the others, so a row of
// another kind with the same text does not count as a match.
bool teams_window_lists(TeamsWindow& teams, std::string_view name) {
    const auto& rows = teams.view().list_rows();
    return std::any_of(rows.begin(), rows.end(), [&](const access_pane::ListRow& row) {
        const auto* team = std::get_if<access_pane::TeamRow>(&row);
        return team != nullptr && team->name == name;
    });
}

TEST(TeamsWindowSlot, ReadsAndChangesTheAppsTeamSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppAccessPorts access(app);
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    int wakes = 0;
    teams.use_team_slot(app.team->handle(), [&wakes] { ++wakes; });
    teams.open();
    teams.view().set_mode(access_pane::ListMode::kTeams);
    // Each pass pumps before it steps, so the window steps over what the slot has just taken in.
    // Four passes leave room for a change that needs more than one round trip.
    const auto pump_and_step = [&] {
        for (int pass = 0; pass < 4; ++pass) {
            access.pump_team();
            teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
        }
    };
    pump_and_step();
    // A list that is empty here would make the later checks on a missing name pass for the wrong
    // reason, hence the assertion that stops the test.
    const std::size_t listed = teams.view().list_rows().size();
    ASSERT_GT(listed, 0u) << "the slot's teams reach the window";

    teams.view().open_new_team();
    teams.view().prompt_type("Night desk");
    teams.view().prompt_choose(1);
    // Steps without pumping. This keeps the queued change apart from the sent one: the wake is
    // counted here, while the name must still be missing from the list.
    teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    EXPECT_EQ(wakes, 1) << "the queued change asks for the App's pump";
    EXPECT_FALSE(teams_window_lists(teams, "Night desk")) << "nothing is sent before the pump";
    pump_and_step();
    EXPECT_TRUE(teams_window_lists(teams, "Night desk"));
    // Reads the model through the App's slot instead of the window, which shows that the new team
    // did not stay in the window's own state.
    const access::AccessPane& shared = app.team->handle()->read("test")->access;
    EXPECT_TRUE(std::any_of(shared.teams.begin(), shared.teams.end(),
                            [](const access::Team& team) { return team.name == "Night desk"; }));
}

// The focused field's caret, drawn as a 1-wide bar one body line high.
std::size_t teams_carets_painted(TeamsWindow& teams) {
    // The step comes first so that the paint reflects the latest key or focus change.
    teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    test_support::RecordingSink sink;
    teams.paint_body(sink, {0, 0, 900, 620});
    std::size_t carets = 0;
    // The width and height are compared exactly, so a change to the caret's shape makes this count
    // zero and fails the tests that expect one.
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
        carets += op->rect.width == 1.0f && op->rect.height == teams.look().body_line ? 1 : 0;
    return carets;
}

TEST(TeamsWindowCaret, BlinksOnlyWhileAFieldHasTheKeyboard) {
    TeamsWindow teams(satellite_fixtures::fonts(), satellite_fixtures::icons());
    teams.open();
    EXPECT_FALSE(teams.caret_owner()) << "no field has focus: nothing to blink, no frames asked";
    EXPECT_EQ(teams_carets_painted(teams), 0u);

    teams.form_key(FormKey{FormKey::Kind::kTab, ""});  // focus to the list search
    // Kept to compare with the value after typing: the field stays the same, yet its owner value
    // must change, which is how a restarted blink is noticed.
    const std::optional<std::uint64_t> focused = teams.caret_owner();
    ASSERT_TRUE(focused);
    EXPECT_EQ(teams_carets_painted(teams), 1u) << "a blink starts lit";
    teams.show_caret(false);
    EXPECT_EQ(teams_carets_painted(teams), 0u) << "the dark half of the blink";
    teams.show_caret(true);
    teams.form_key(FormKey{FormKey::Kind::kText, "re"});
    ASSERT_TRUE(teams.caret_owner());
    EXPECT_NE(*teams.caret_owner(), *focused) << "typing restarts the blink";

    teams.focus_lost();
    EXPECT_FALSE(teams.caret_owner()) << "a window without the keyboard stays idle";
    EXPECT_EQ(teams_carets_painted(teams), 0u);
    // No Tab is sent here: text alone must bring the caret back after the focus was lost.
    teams.form_key(FormKey{FormKey::Kind::kText, "res"});
    EXPECT_TRUE(teams.caret_owner()) << "typing into it again";
    teams.close_window();
    EXPECT_FALSE(teams.caret_owner());
}

}  // namespace
}  // namespace velmar::velmar_client
