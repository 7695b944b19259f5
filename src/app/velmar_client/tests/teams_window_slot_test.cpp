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

namespace velmar::velmar_client {
namespace {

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
    const auto pump_and_step = [&] {
        for (int pass = 0; pass < 4; ++pass) {
            access.pump_team();
            teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
        }
    };
    pump_and_step();
    const std::size_t listed = teams.view().list_rows().size();
    ASSERT_GT(listed, 0u) << "the slot's teams reach the window";

    teams.view().open_new_team();
    teams.view().prompt_type("Night desk");
    teams.view().prompt_choose(1);
    teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    EXPECT_EQ(wakes, 1) << "the queued change asks for the App's pump";
    EXPECT_FALSE(teams_window_lists(teams, "Night desk")) << "nothing is sent before the pump";
    pump_and_step();
    EXPECT_TRUE(teams_window_lists(teams, "Night desk"));
    const access::AccessPane& shared = app.team->handle()->read("test")->access;
    EXPECT_TRUE(std::any_of(shared.teams.begin(), shared.teams.end(),
                            [](const access::Team& team) { return team.name == "Night desk"; }));
}

}  // namespace
}  // namespace velmar::velmar_client
