// The "Teams & people" window's add-people drop-down by keyboard: typing narrows the candidates,
// Down highlights the first, Enter adds the highlighted person to the team.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

// Runs a TeamsWindow in the app's own tool pane slot and steps it through frame_tool_window, while
// clicks and keys go straight to the window. install() has to come before frames(), which works on
// the pane and satellite record that it puts in the slot. The test then opens a team, types a
// query and watches the member rows, with frames in between so that answers and painted rects
// catch up.
struct TeamsKeysFixture : WindowsFixture {
    TeamsWindow& install() {
        auto content = std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
        // Taken before the move, which leaves `content` null; the pane itself stays at the same
        // address and belongs to the app from then on.
        TeamsWindow& held = *content;
        app.tool_panes[kTeamsWindowSlot] = std::move(content);
        SatelliteSlot record;
        auto window = std::make_shared<FakeWindow>(100 + kTeamsWindowSlot);
        window->size = {900, 620};
        record.window = window;
        record.window_id = 100 + kTeamsWindowSlot;
        record.shown = true;
        app.satellites[kTeamsWindowSlot] = std::move(record);
        return held;
    }
    void frames(int count) {
        for (int frame = 0; frame < count; ++frame) frame_tool_window(app, kTeamsWindowSlot, 1.0f / 60.0f, services);
    }
    ToolFrameServices services;
};

}  // namespace

TEST(TeamsWindowAddPeopleKeys, DownHighlightsAndEnterAddsThePerson) {
    TeamsKeysFixture f;
    TeamsWindow& teams = f.install();
    teams.open();
    f.frames(12);
    // 0 stands for "not found", which the assertion after the loop relies on.
    access::TeamId quant = 0;
    for (const auto& row : teams.view().list_rows())
        if (const auto* team = std::get_if<access_pane::TeamRow>(&row); team && team->name == "quant") quant = team->team;
    ASSERT_NE(quant, 0u);
    teams.open_team(quant);
    f.frames(4);
    ASSERT_TRUE(teams.view().add_people_shown());

    // A click in the add-people field, where the view painted it, gives it the keyboard.
    const ui_paint::Rect field = teams.hits().add_field;
    // An empty rect would mean the field was not painted, and the click below would prove nothing.
    ASSERT_GT(field.width, 0.0f);
    teams.press(field.x + field.width / 2, field.y + field.height / 2, false);
    teams.release(field.x + field.width / 2, field.y + field.height / 2, 0);
    ASSERT_EQ(teams.view().focus(), access_pane::Focus::kAddPeople);
    teams.form_key(FormKey{FormKey::Kind::kText, "a"});
    f.frames(2);
    ASSERT_FALSE(teams.view().candidates().empty());
    EXPECT_EQ(teams.view().candidate_highlight(), std::nullopt);

    teams.form_key(FormKey{FormKey::Kind::kDown});
    EXPECT_EQ(teams.view().candidate_highlight(), 0u);
    // Copied before Enter, which empties the candidates; a reference into them would dangle. The
    // highlight is 0, so front() is the person Enter takes.
    const principals::PrincipalId chosen = teams.view().candidates().front();
    teams.form_key(FormKey{FormKey::Kind::kSubmit});
    EXPECT_TRUE(teams.view().candidates().empty());

    // The offline world takes the change: the person shows among the team's members.
    bool member = false;
    // Waits at most 120 frames of 1/60 s, two seconds of window time, and stops at the first frame
    // that lists the person.
    for (int frame = 0; frame < 120 && !member; ++frame) {
        f.frames(1);
        member = std::any_of(teams.view().detail_rows().begin(), teams.view().detail_rows().end(), [&](const auto& row) {
            const auto* shown = std::get_if<access_pane::MemberRow>(&row);
            return shown && shown->member == chosen;
        });
    }
    EXPECT_TRUE(member) << chosen.id << " was not added to quant";
}
