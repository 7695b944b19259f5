// The Teams window over the App's team slot: it shows what the slot's access model holds, and a
// team created in it goes through the slot (the App's pump sends it) and comes back to the window
// and to the Share room's model alike. Every action done as a person does it, by clicks where the
// window painted its parts and by typing, reaches the slot, with its busy marks and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/slots/access_step.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "tests/support/paint/recording_sink.hpp"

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
            access.pump_team(0);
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

// The focused field's caret, drawn as a 1-wide bar one body line high.
std::size_t teams_carets_painted(TeamsWindow& teams) {
    teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    test_support::RecordingSink sink;
    teams.paint_body(sink, {0, 0, 900, 620});
    std::size_t carets = 0;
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
    teams.form_key(FormKey{FormKey::Kind::kText, "res"});
    EXPECT_TRUE(teams.caret_owner()) << "typing into it again";
    teams.close_window();
    EXPECT_FALSE(teams.caret_owner());
}

// The Teams window on the App's team slot, driven by clicks at the parts it painted and by typing.
class TeamsByPointer : public ::testing::Test {
protected:
    static constexpr ui_paint::Rect kHost{0, 0, 900, 620};

    TeamsByPointer() {
        app.say = [this](std::string_view line) { lines.emplace_back(line); };
        teams.use_team_slot(app.team->handle(), [] {});
        teams.open();
        frame(true);
    }
    // One frame of the window; with `pump`, the App's access step first, a few times: the mock
    // answers on a later pump.
    void frame(bool pump) {
        if (pump)
            for (int pass = 0; pass < 4; ++pass) {
                step.run(ports);
                teams.step({0, 0, kHost.width, kHost.height}, 0.0f, 1.0f);
            }
        teams.step({0, 0, kHost.width, kHost.height}, 0.0f, 1.0f);
        test_support::RecordingSink body, overlay;
        teams.paint_body(body, kHost);
        teams.paint_overlay(overlay, kHost);
    }
    void click(ui_paint::Rect rect) {
        ASSERT_GT(rect.width, 0.0f);
        const float x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
        teams.press(x, y, false);
        teams.release(x, y, 0);
        frame(false);
    }
    void type(std::string text) {
        teams.form_key(FormKey{FormKey::Kind::kText, std::move(text)});
        frame(false);
    }
    static ui_paint::Rect rect_of(const std::vector<std::pair<ui_paint::Rect, std::size_t>>& rows, std::size_t index) {
        for (const auto& [rect, at] : rows)
            if (at == index) return rect;
        return {};
    }
    void click_list_row(std::string_view name) {
        const auto& rows = teams.view().list_rows();
        for (std::size_t index = 0; index < rows.size(); ++index)
            if (std::visit([](const auto& row) { return std::string_view(row.name); }, rows[index]) == name)
                return click(rect_of(teams.hits().list_rows, index));
        FAIL() << "no list row " << name;
    }
    std::optional<std::size_t> member_index(std::string_view name) {
        const auto& rows = teams.view().detail_rows();
        for (std::size_t index = 0; index < rows.size(); ++index)
            if (const auto* member = std::get_if<access_pane::MemberRow>(&rows[index]); member && member->name == name)
                return index;
        return std::nullopt;
    }
    const access_pane::MemberRow& member(std::string_view name) {
        return std::get<access_pane::MemberRow>(teams.view().detail_rows().at(member_index(name).value()));
    }
    // Types into the add-people field and clicks the first person it offers.
    void add_person(std::string query) {
        click(teams.hits().add_field);
        type(std::move(query));
        ASSERT_FALSE(teams.hits().candidates.empty()) << "the add-people list is painted";
        click(teams.hits().candidates.front().first);
    }
    bool said(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    App app{platform::Waker{}, nullptr, nullptr};
    AppAccessPorts ports{app};
    AccessStep step;
    TeamsWindow teams{satellite_fixtures::fonts(), satellite_fixtures::icons()};
    std::vector<std::string> lines;
};

TEST_F(TeamsByPointer, EachActionReachesTheSlotWithItsBusyMarks) {
    // "New team…", a typed name and "Create team".
    click(teams.hits().new_team);
    ASSERT_EQ(teams.view().prompt().mode, access_pane::PromptMode::kCreate);
    type("Night desk");
    ASSERT_EQ(teams.hits().prompt_buttons.size(), 2u);
    click(teams.hits().prompt_buttons[1]);
    EXPECT_EQ(teams.view().prompt().mode, access_pane::PromptMode::kNone);
    EXPECT_FALSE(teams_window_lists(teams, "Night desk")) << "not before the pump";
    frame(true);
    ASSERT_TRUE(teams_window_lists(teams, "Night desk"));
    click_list_row("Night desk");
    EXPECT_EQ(teams.view().title(), "Night desk");

    // A person added from the add-people list shows "adding…" until the slot answers.
    add_person("Dev");
    ASSERT_TRUE(member_index("Dev Patel"));
    EXPECT_EQ(member("Dev Patel").pending, "adding\u2026");
    frame(true);
    EXPECT_EQ(member("Dev Patel").pending, "");

    // Make and remove manager, "saving…" in between.
    click(rect_of(teams.hits().detail_rows, *member_index("Dev Patel")));
    EXPECT_EQ(teams.view().manager_button().text, "Make manager");
    click(teams.hits().manager);
    EXPECT_EQ(teams.view().manager_button().text, "saving\u2026");
    EXPECT_FALSE(teams.view().manager_button().enabled);
    frame(true);
    EXPECT_TRUE(member("Dev Patel").manager);
    EXPECT_EQ(teams.view().manager_button().text, "Remove manager");
    click(teams.hits().manager);
    frame(true);
    EXPECT_FALSE(member("Dev Patel").manager);

    // The remove cross: "removing…", then the row is gone.
    click(rect_of(teams.hits().removes, *member_index("Dev Patel")));
    EXPECT_EQ(member("Dev Patel").pending, "removing\u2026");
    frame(true);
    EXPECT_FALSE(member_index("Dev Patel"));

    // Make and remove admin in the people list.
    click(teams.hits().segments[1]);
    click_list_row("Dev Patel");
    EXPECT_EQ(teams.view().admin_button().text, "Make admin");
    click(teams.hits().admin);
    EXPECT_EQ(teams.view().admin_button().text, "saving\u2026");
    frame(true);
    EXPECT_EQ(teams.view().admin_button().text, "Remove admin");
    click(teams.hits().admin);
    frame(true);
    EXPECT_EQ(teams.view().admin_button().text, "Make admin");

    // "Delete team" and the prompt's "Delete"; a person added to the team before the pump sent
    // the delete is refused, and the App says so.
    click(teams.hits().segments[0]);
    click_list_row("Night desk");
    click(teams.hits().delete_team);
    ASSERT_EQ(teams.view().prompt().mode, access_pane::PromptMode::kDelete);
    click(teams.hits().new_team);  // under the prompt: it takes the press and nothing happens
    EXPECT_EQ(teams.view().prompt().mode, access_pane::PromptMode::kDelete);
    click(teams.hits().prompt_buttons[1]);
    EXPECT_EQ(teams.view().prompt().mode, access_pane::PromptMode::kNone);
    add_person("Chiara");
    frame(true);
    EXPECT_FALSE(teams_window_lists(teams, "Night desk"));
    EXPECT_TRUE(said("[access] refused -- That no longer exists."));
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// A team picked in a dashboard's Teams & people section is selected in the Teams view even when
// the session has no Teams window to show it in.
TEST(TeamsWindowSlot, APickedTeamIsSelectedWithoutAWindowOfItsOwn) {
    App app{platform::Waker{}, nullptr, nullptr};
    auto& slot = tool_panes_of(app)[kTeamsWindowSlot];
    slot = std::make_unique<TeamsWindow>(satellite_fixtures::fonts(), satellite_fixtures::icons());
    auto& teams = static_cast<TeamsWindow&>(*slot);
    AppAccessPorts access(app);
    teams.use_team_slot(app.team->handle(), [] {});
    for (int pass = 0; pass < 4; ++pass) {
        access.pump_team(0);
        teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    }
    const access::AccessPane& shared = app.team->handle()->read("test")->access;
    ASSERT_FALSE(shared.teams.empty());
    ASSERT_FALSE(satellites_of(app)[kTeamsWindowSlot]);
    access.show_team(shared.teams.back().id);
    for (int pass = 0; pass < 2; ++pass) teams.step({0, 0, 900, 620}, 0.0f, 1.0f);
    EXPECT_EQ(teams.view().title(), shared.teams.back().name) << "the detail column shows the picked team";
}

}  // namespace
}  // namespace velmar::velmar_client
