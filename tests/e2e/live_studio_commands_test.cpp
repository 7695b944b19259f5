// A person gives the Studio's own commands in the real client on its live arm, and the answer of
// each is lost on its way back: a feed's "publish now" and its cancel, an agent's pause, a new
// team and a change of a team's members. The backend's record shows what it carried out, and the
// client says what happened: asked after (the schedule list, the session's state, the role
// list, the members) where the protocol lets it ask, "not confirmed" where it does not; never
// "failed" for a command the backend carried out.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/service_world.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::HttpSeen;
using test_support::RestFault;

std::string listed_schedule(std::string_view id, std::string_view topic) {
    return R"({"scheduledCall":{"scheduleId":")" + std::string(id) +
           R"(","call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"name":"Book","dataSpec":)"
           R"({"type":"Position"},"rowGroupings":[],"columns":[],"columnGroupings":[],"pivotColumns":[]}}},)"
           R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 * * * ?"},"destinationChannelId":"c-ops",)"
           R"("eventProperties":{"topic":")" + std::string(topic) +
           R"("}},"nextTriggerTimestamp":1800000000000,"infoStatus":"OK","infoText":""})";
}

constexpr std::int64_t kDesk = 5;

// A scheduled feed "prices" on ops, an agent session "desk/pricer" that Ana may operate, and the
// team desk (Ana and Bo) that Ana manages, with the right to create teams; REST faults stand in
// front of the routes.
struct StudioWorld {
    StudioWorld() {
        services.add_channel("c-ops", "ops");
        services.add_schedule("s1", listed_schedule("s1", "prices"));
        services.add_session({"s-1", "desk/pricer", 7, "c-s1"});
        services.add_table({"desk", "trades", {{"id", "int8"}, {"book", "text"}}, {{"1", "Credit"}, {"2", "Rates"}}});
        services.add_grant(R"({"grantType":"READ","resourceType":"SESSION","resourceId":"s-1"})");
        services.add_grant(R"({"grantType":"WRITE","resourceType":"SESSION","resourceId":"s-1"})");
        services.add_grant(R"({"grantType":"CREATE","resourceType":"ROLE"})");
        services.add_role({1, "user/ana@example.com", {{7, "ana@example.com"}}, {}});
        services.add_role({2, "user/bo@example.org", {{9, "bo@example.org"}}, {}});
        services.add_role({3, "PUBLIC ACCESS", {}, {}});
        services.add_role({kDesk, "group/desk", {{7, "ana@example.com"}, {9, "bo@example.org"}}, {}});
        for (const char* type : {"ROLE_MEMBERSHIP", "DELETE", "RESOURCE_PERMISSION"})
            services.add_grant(std::string(R"({"grantType":")") + type + R"(","resourceType":"ROLE","resourceId":"5"})");
        world.set_override([this](const HttpSeen& seen) {
            if (on_request) on_request(seen);
            if (auto answer = rest.answer(seen)) return answer;
            return services.serve(seen);
        });
    }
    ~StudioWorld() { world.set_override({}); }

    // The requests of `method` to `target` the backend took in.
    std::size_t asked(std::string_view method, std::string_view target) const {
        const auto requests = world.rest->requests();
        return std::ranges::count_if(requests, [&](const HttpSeen& seen) { return seen.method == method && seen.target == target; });
    }

    test_support::DashboardWorld world;
    test_support::ServiceWorld services;
    std::function<void(const HttpSeen&)> on_request;  // set before the client starts
    test_support::RestFaults rest{[this](const HttpSeen& seen) {
        return services.serve(seen).value_or(test_support::HttpAnswer{.status = 404});
    }};
    test_support::FaultScript faults{*world.socket, services.socket_script({.redirect_empty = false})};
};

// Where the person points: the Wire section of the 1280x720 main window, and the 900x620 Teams
// window (the screen is taller than the main window so that all of it shows).
constexpr int kFeedRowX = 110, kFeedRowY = 180;
constexpr int kPublishNowX = 770, kPublishNowY = 690;
constexpr int kCancelX = 889, kCancelY = 690;
constexpr int kConfirmX = 820, kConfirmY = 424;  // the confirmation's "Publish now" or "Cancel schedule"
constexpr int kAgentRowX = 145, kAgentRowY = 112;
constexpr int kPauseItemX = 196, kPauseItemY = 131;  // the agent menu's first item, "Pause"
constexpr int kEditorX = 600, kEditorY = 200;  // the Data section's statement editor
constexpr int kPeopleButtonX = 637, kPeopleButtonY = 455;  // Settings' "Teams & people…"
constexpr int kNewTeamX = 140, kNewTeamY = 590;
constexpr int kCreateTeamX = 603, kCreateTeamY = 388;
constexpr int kDeskRowX = 60, kDeskRowY = 141;
constexpr int kRemoveBoX = 868, kRemoveBoY = 234;  // the second member row's remove button

std::string last_line(const std::string& err, std::string_view prefix) {
    const std::size_t at = err.rfind(prefix);
    if (at == std::string::npos) return {};
    return err.substr(at, err.find('\n', at) - at);
}

class LiveStudioCommands : public testing::Test {
protected:
    void SetUp() override {
        if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
        if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    }
    void start() {
        client = std::make_unique<LiveClient>(
            home.path(), std::map<std::string, std::optional<std::string>>{
                             {"CHAT_URL", backend.world.socket->url()},
                             {"REST_URL", backend.world.rest->base_url()},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"DISPLAY", x_server.name()},
                             {"DASH_WINDOW", "1280x720"},
                             {"RECONNECT_DELAY_MS", "300"},
                             {"SPDLOG_LEVEL", "info,velmar_client::ui=debug,velmar_client::live=debug"}});
        ASSERT_TRUE(client->wait_for(kSignedInLine)) << client->err();
        ASSERT_TRUE(client->wait_for("[app] first frame presented")) << client->err();
        ASSERT_TRUE(client->wait_for("[live] feeds: s1; notice -")) << client->err();
        ASSERT_TRUE(client->wait_for("[live] access: teams desk (2 members)")) << client->err();
        ASSERT_TRUE(client->wait_for("[live] agents: s-1 desk/pricer")) << client->err();
        ASSERT_TRUE(test_support::wait_until([&] { return rail_places(client->err()).contains("Studio"); }, 90s));
        ASSERT_TRUE(test_support::wait_until([&] { return person.find_window(std::string(kMainWindowTitle)); }, 30s));
    }
    void TearDown() override {
        if (client) EXPECT_EQ(client->close(), 0) << client->err();
        if (HasFailure() && client) ADD_FAILURE() << "the client's log:\n" << client->err();
    }

    // Opens the Studio from the rail and one of its sections from the tabs the "[ui] studio" line
    // places, once the deck has settled on the Studio.
    void open_section(const std::string& name) {
        if (!last_line(client->err(), "[ui] section=").starts_with("[ui] section=Studio docked=")) {
            const auto rail = rail_places(client->err());
            person.click(rail.at("Studio").first, rail.at("Studio").second);
            ASSERT_TRUE(test_support::wait_until(
                [&] { return last_line(client->err(), "[ui] section=").starts_with("[ui] section=Studio docked="); }, 60s))
                << last_line(client->err(), "[ui] section=");
        }
        // The Studio's tabs are placed in the frame that shows the section, which may tell its
        // line after the section's own.
        std::smatch place;
        std::string tabs;
        const std::regex tab(" " + name + R"(@(\d+),(\d+))");
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                tabs = last_line(client->err(), "[ui] studio ");
                return std::regex_search(tabs, place, tab);
            },
            30s))
            << "no place for the " << name << " tab in: " << tabs;
        person.click(std::stoi(place[1]), std::stoi(place[2]));
        // A section has painted once its part of the line shows; Run's list, once it is placed.
        static const std::map<std::string, std::string> kShownPart{
            {"Wire", " | wire "}, {"Run", " | run "}, {"Data", " | sql "}};
        const std::string& part = kShownPart.at(name);
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                const std::string line = studio_line();
                return line.find(part) != std::string::npos && line.find(" list@none") == std::string::npos;
            },
            30s))
            << "the " << name << " section never showed: " << studio_line();
    }
    std::string studio_line() const { return last_line(client->err(), "[ui] studio "); }
    // Waits until the Wire section's line holds `shown` (" confirm=publish", ...).
    void wait_wire_shows(std::string_view shown) {
        ASSERT_TRUE(test_support::wait_until([&] { return studio_line().find(shown) != std::string::npos; }, 30s))
            << "the Wire section never showed" << shown << ": " << studio_line();
    }
    // Presses the confirmation's button, and waits until the backend took the request in.
    void confirm_and_wait(std::string_view method, std::string_view target) {
        person.click(kConfirmX, kConfirmY);
        ASSERT_TRUE(test_support::wait_until([&] { return backend.asked(method, target) >= 1; }, 30s))
            << method << " " << target << " never reached the backend";
    }
    void open_teams_window() {
        const auto rail = rail_places(client->err());
        person.click(rail.at("Settings").first, rail.at("Settings").second);
        ASSERT_TRUE(test_support::wait_until(
            [&] { return last_line(client->err(), "[ui] section=").find(" layers=settings") != std::string::npos; }, 60s))
            << "the settings never opened: " << last_line(client->err(), "[ui] section=");
        person.click(kPeopleButtonX, kPeopleButtonY);
        ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("Teams & people"); }, 60s))
            << testing::PrintToString(person.window_names());
        ASSERT_TRUE(test_support::wait_until([&] { return client->said("[ui] teams painted "); }, 60s))
            << "the Teams window never painted";
    }

    VirtualDisplay x_server{"1280x800x24"};
    Person person{x_server.name()};
    StudioWorld backend;
    test_support::TempDir home;
    std::unique_ptr<LiveClient> client;
};

// "Publish now" whose answer is lost: the backend published once, and as a publication leaves
// nothing to ask for, the person reads that it is not confirmed. A cancel whose answer is lost:
// the schedule list read after it no longer holds the feed, so the person reads "Cancelled".
TEST_F(LiveStudioCommands, FeedCommandsWhoseAnswerWasLost) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open_section("Wire"));
    person.click(kFeedRowX, kFeedRowY);
    ASSERT_NO_FATAL_FAILURE(wait_wire_shows(" selected=s1"));

    backend.rest.arm("POST", "/api/mcp/scheduled", RestFault::cut_body());
    person.click(kPublishNowX, kPublishNowY);
    ASSERT_NO_FATAL_FAILURE(wait_wire_shows(" confirm=publish"));
    ASSERT_NO_FATAL_FAILURE(confirm_and_wait("POST", "/api/mcp/scheduled"));
    EXPECT_TRUE(client->wait_for("[live] feeds: s1; notice Publishing 'prices' now is not confirmed: no reply from the "
                                 "server, and a publication cannot be asked for",
                                 60s))
        << last_line(client->err(), "[live] feeds:");
    EXPECT_EQ(backend.services.publications().size(), 1u);
    EXPECT_EQ(backend.rest.applied(), 1);

    backend.rest.arm("DELETE", "/api/mcp/scheduled/s1", RestFault::cut_body());
    const std::size_t listings = backend.asked("GET", "/api/mcp/scheduled");
    person.click(kCancelX, kCancelY);
    ASSERT_NO_FATAL_FAILURE(wait_wire_shows(" confirm=cancel"));
    ASSERT_NO_FATAL_FAILURE(confirm_and_wait("DELETE", "/api/mcp/scheduled/s1"));
    EXPECT_TRUE(client->wait_for("[live] feeds: none; notice Cancelled", 60s)) << last_line(client->err(), "[live] feeds:");
    EXPECT_TRUE(client->said("[velmar-wire] cancel s1: the reply was lost; the listing no longer holds it -- cancelled"));
    EXPECT_GT(backend.asked("GET", "/api/mcp/scheduled"), listings) << "the schedule list was not asked after the cancel";
    EXPECT_TRUE(backend.services.schedule_ids().empty());
    EXPECT_EQ(backend.asked("DELETE", "/api/mcp/scheduled/s1"), 1u);
    EXPECT_EQ(client->err().find("The service is unavailable"), std::string::npos) << "a lost answer was told as failed";
}

// The agent's pause goes out, its answer is cut off and the backend restarts: the session's state
// replayed on the new connection says the agent is paused, so the pause is done, not failed.
// The menu the person picks it from is painted over the Run section.
TEST_F(LiveStudioCommands, APauseWhoseAnswerWasLostIsReadFromTheAgentsState) {
    std::atomic<bool> restarted = false;
    backend.on_request = [&](const HttpSeen& seen) {
        if (seen.method == "PATCH" && seen.target == "/api/session/s-1" && !restarted.exchange(true))
            backend.faults.restart(1s);
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open_section("Run"));
    ASSERT_TRUE(test_support::wait_until([&] { return studio_line().find(" agents=s-1 ") != std::string::npos; }, 30s))
        << "the Run section does not list the agent: " << studio_line();
    // The rows without the menu, once the window shows the same picture on two reads in a row.
    std::vector<std::uint32_t> before;
    ASSERT_TRUE(test_support::wait_until(
        [&] {
            std::vector<std::uint32_t> now = person.grab(150, 130, 200, 110);
            const bool same = !now.empty() && now == before;
            before = std::move(now);
            if (!same) std::this_thread::sleep_for(100ms);
            return same;
        },
        30s))
        << "the Run section's rows never held still";
    person.click(kAgentRowX, kAgentRowY, 3);
    // The menu paints more colours over the rows than they had: read the place again until it does.
    const std::size_t colours_before = std::set<std::uint32_t>(before.begin(), before.end()).size();
    std::size_t colours = 0;
    EXPECT_TRUE(test_support::wait_until(
        [&] {
            const std::vector<std::uint32_t> menu = person.grab(150, 130, 200, 110);
            colours = std::set<std::uint32_t>(menu.begin(), menu.end()).size();
            return colours > colours_before + 2;
        },
        30s))
        << "the agent's menu is not painted: " << colours << " colours where the rows had " << colours_before;

    backend.rest.arm("PATCH", "/api/session/s-1", RestFault::cut_body());
    const std::size_t signed_in = occurrences(client->err(), kSignedInLine);
    person.click(kPauseItemX, kPauseItemY);
    ASSERT_TRUE(test_support::wait_until([&] { return backend.asked("PATCH", "/api/session/s-1") >= 1; }, 30s))
        << "the pause never reached the backend";
    EXPECT_TRUE(client->wait_for("[velmar-agent] pause of s-1: the reply was lost; the session shows it -- done", 90s))
        << client->err();
    EXPECT_GT(occurrences(client->err(), kSignedInLine), signed_in);
    EXPECT_EQ(backend.services.session_state("s-1"), "PAUSED");
    EXPECT_EQ(backend.asked("PATCH", "/api/session/s-1"), 1u);
    EXPECT_FALSE(client->said("Failed to pause"));
    EXPECT_FALSE(client->said("is not confirmed"));
}

// A write statement run from the Data section whose answer is lost: the backend carried it out,
// and since no request tells whether a statement ran, the person reads that it is not confirmed.
TEST_F(LiveStudioCommands, AStatementWhoseAnswerWasLostIsNotConfirmed) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open_section("Data"));
    ASSERT_TRUE(client->wait_for("[live] data: catalogue desk(trades)", 60s)) << last_line(client->err(), "[live] data:");
    backend.rest.arm_body("POST", "/api/mcp", "seamExecute", RestFault::cut_body());
    person.click(kEditorX, kEditorY);
    person.chord({XK_Control_L}, XK_a);
    for (const char letter : std::string_view("update trades set book = 'fx' where id = 1"))
        person.key(letter == ' ' ? XK_space : static_cast<KeySym>(letter));
    person.chord({XK_Control_L}, XK_Return);
    EXPECT_TRUE(test_support::wait_until(
        [&] {
            return last_line(client->err(), "[live] data:")
                .ends_with("; error Running the statement is not confirmed: no reply from the server, and whether it "
                           "changed the data cannot be asked; the history shows what ran");
        },
        60s))
        << last_line(client->err(), "[live] data:");
    EXPECT_EQ(backend.services.executed(), std::vector<std::string>{"update trades set book = 'fx' where id = 1"});
    EXPECT_EQ(backend.rest.applied(), 1);
}

// A new team whose answer is lost, then a member removed whose answer is lost: the role list and
// the team's members read after each show that the backend carried it out, and the Teams window
// shows the backend's teams.
TEST_F(LiveStudioCommands, TeamCommandsWhoseAnswerWasLostAreReadBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open_teams_window());

    backend.rest.arm("POST", "/api/auth/role", RestFault::cut_body());
    const std::vector<std::uint32_t> before_form = person.grab(kCreateTeamX - 20, kCreateTeamY - 8, 40, 16);
    person.click(kNewTeamX, kNewTeamY);
    ASSERT_TRUE(person.wait_box_changes(kCreateTeamX - 20, kCreateTeamY - 8, 40, 16, before_form, 20s))
        << "no new team form with its Create button";
    person.key(XK_q);
    person.key(XK_a);
    person.click(kCreateTeamX, kCreateTeamY);
    EXPECT_TRUE(client->wait_for("[velmar-access] create team 'qa': the reply was lost; the team list shows it -- created", 60s))
        << client->err();
    EXPECT_TRUE(client->wait_for("[live] access: teams desk (2 members), qa (0 members); notice -", 60s))
        << last_line(client->err(), "[live] access:");
    EXPECT_EQ(backend.asked("POST", "/api/auth/role"), 1u);
    const std::vector<std::string> roles = backend.services.role_names();
    EXPECT_EQ(std::ranges::count(roles, "group/qa"), 1) << testing::PrintToString(roles);

    person.click(kDeskRowX, kDeskRowY);
    ASSERT_TRUE(client->wait_for("[ui] teams painted detail='desk'", 30s)) << last_line(client->err(), "[ui] teams painted");
    backend.rest.arm("PATCH", "/api/auth/role/5", RestFault::cut_body());
    person.click(kRemoveBoX, kRemoveBoY);
    EXPECT_TRUE(client->wait_for(
        "[velmar-access] members of role 5: the reply was lost; the members show the change -- changed", 60s))
        << client->err();
    EXPECT_TRUE(client->wait_for("[live] access: teams desk (1 members), qa (0 members); notice -", 60s))
        << last_line(client->err(), "[live] access:");
    EXPECT_EQ(backend.services.role_members(kDesk), std::vector<std::string>{"ana@example.com"});
    EXPECT_EQ(backend.services.role_patches(kDesk).size(), 1u);
    EXPECT_EQ(backend.rest.applied(), 2);
}

// A grant change in the Teams window: Bo made a manager of desk reaches the backend as a patch of
// Bo's own role with the three grants on the team, in the form the backend reads; then Bo's
// manager grants are taken away and the answer is lost, and the grants read after it show the
// change, so the window shows Bo as no manager and nothing is told as failed.
TEST_F(LiveStudioCommands, AManagerGrantReachesTheBackendAndALostOneIsReadBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open_teams_window());
    // The newest "[ui] teams painted" line whose `field` places `name` ('name'@x,y), and where.
    const auto place = [&](const std::string& field, const std::string& name, std::size_t from) {
        std::optional<std::pair<int, int>> found;
        const std::regex pattern(" " + field + R"(=(?:'[^']*'@\d+,\d+\|)*')" + name + R"('@(\d+),(\d+))");
        test_support::wait_until(
            [&] {
                std::smatch match;
                const std::string line = last_line(client->err().substr(from), "[ui] teams painted ");
                if (std::regex_search(line, match, pattern)) found = std::pair{std::stoi(match[1]), std::stoi(match[2])};
                else found.reset();
                return found.has_value();
            },
            30s);
        return found;
    };
    const auto desk = place("list", "desk", 0);
    ASSERT_TRUE(desk) << last_line(client->err(), "[ui] teams painted ");
    person.click(desk->first, desk->second);
    const auto bo = place("members", "[^']*bo[^']*", 0);
    ASSERT_TRUE(bo) << last_line(client->err(), "[ui] teams painted ");
    person.click(bo->first, bo->second);
    const auto make = place("manager", "Make manager", 0);
    ASSERT_TRUE(make) << last_line(client->err(), "[ui] teams painted ");

    std::size_t mark = client->err().size();
    person.click(make->first, make->second);
    ASSERT_TRUE(test_support::wait_until([&] { return backend.services.role_patches(2).size() == 1; }, 30s))
        << "no grant patch of Bo's role reached the backend";
    EXPECT_EQ(backend.services.role_patches(2).front(),
              R"([{"op":"add","path":"/grants/-","value":[)"
              R"({"grantType":"ROLE_MEMBERSHIP","resourceType":"ROLE","resourceId":"5"},)"
              R"({"grantType":"DELETE","resourceType":"ROLE","resourceId":"5"},)"
              R"({"grantType":"RESOURCE_PERMISSION","resourceType":"ROLE","resourceId":"5"}]}])");
    const auto remove = place("manager", "Remove manager", mark);
    ASSERT_TRUE(remove) << "Bo is not shown as a manager: " << last_line(client->err(), "[ui] teams painted ");

    backend.rest.arm("PATCH", "/api/auth/role/2", RestFault::cut_body());
    const std::size_t reads = backend.asked("GET", "/api/auth/role/2/grant");
    mark = client->err().size();
    person.click(remove->first, remove->second);
    EXPECT_TRUE(client->wait_for(
        "[velmar-access] grants of role 2: the reply was lost; the grants show the change -- changed", 60s))
        << client->err().substr(mark);
    EXPECT_TRUE(place("manager", "Make manager", mark)) << last_line(client->err(), "[ui] teams painted ");
    EXPECT_GT(backend.asked("GET", "/api/auth/role/2/grant"), reads) << "the grants were not asked after the lost answer";
    ASSERT_EQ(backend.services.role_patches(2).size(), 2u);
    EXPECT_NE(backend.services.role_patches(2).back().find(R"("op":"remove")"), std::string::npos);
    EXPECT_EQ(backend.rest.applied(), 1);
    EXPECT_FALSE(client->said("is not confirmed")) << client->err().substr(mark);
    EXPECT_EQ(client->err().find("Rejected", mark), std::string::npos) << client->err().substr(mark);
}

}  // namespace
}  // namespace velmar::e2e
