// A person edits a dashboard and quits the real client on its live arm, under an X server of the
// test's own against the loopback backend: the quit asks about the unsaved change, Save writes it
// to the backend as the next version over the one the client loaded, and the client then ends
// cleanly by itself.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::DashboardBackend;
namespace dp = dashboard_persist;
namespace fs = std::filesystem;

constexpr std::int64_t kRisk = 101;
constexpr int kWidth = 1280, kHeight = 720;

std::string risk_layout() {
    dp::MockStore corpus = dp::seed_corpus();
    for (const dp::StoredDoc& doc : corpus.store().docs)
        if (doc.name == "Risk") return doc.versions.back().doc.to_json_pretty();
    return {};
}

std::optional<std::pair<int, int>> place_in(const std::string& line, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("[ =]" + name + R"(@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

std::optional<std::string> docked_after(const std::string& err, std::size_t from) {
    const std::optional<std::string> line = last_line(err, "[ui] section=", from);
    if (!line) return std::nullopt;
    std::smatch match;
    static const std::regex pattern(R"( docked='([^']*)')");
    if (!std::regex_search(*line, match, pattern)) return std::nullopt;
    return match[1];
}

TEST(LiveQuitSave, AnEditSavedAtTheQuitReachesTheBackendAndTheClientEnds) {
    VirtualDisplay x_server("1280x720x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    test_support::DashboardWorld world;
    world.assets.add_dashboard({.id = kRisk, .name = "Risk", .owner = DashboardBackend::kMe, .layouts = {risk_layout()}});
    test_support::TempDir home;
    // The person moved Risk's divider in an earlier session: a position of their own, which A
    // adopts into the dashboard as an edit.
    {
        dp::DashboardUserState record;
        record.open.push_back({std::to_string(kRisk), dp::VersionRef::latest()});
        record.overlays[std::to_string(kRisk)].fractions[""] = 0.35f;
        const fs::path folder = home.path() / "VELMAR_UAT" / dp::user_folder_name("ana@example.com");
        fs::create_directories(folder);
        ASSERT_TRUE(dp::DashboardUserState::save(dp::workspace_file(folder), record));
    }
    LiveClient client(home.path(), {{"CHAT_URL", world.socket->url()},
                                    {"REST_URL", world.rest->base_url()},
                                    {"SDL_VIDEODRIVER", "x11"},
                                    {"DISPLAY", x_server.name()},
                                    {"DASH_WINDOW", "1280x720"},
                                    {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return rail_places(client.err()).contains("Dashboard"); }, 60s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s));
    ASSERT_TRUE(test_support::wait_until(
        [&] { return last_line(client.err(), "[ui] ring ").value_or("").find("'Risk'") != std::string::npos; }, 60s))
        << "the ring never showed Risk: " << client.err();
    const int rail_width = rail_places(client.err()).at("Dashboard").first * 2;

    // A click on the front dashboard docks it; a click while the ring is still busy opening is
    // pressed again, as a person would.
    std::size_t mark = client.err().size();
    const auto docked_risk = [&](std::chrono::seconds limit) {
        return test_support::wait_until([&] { return docked_after(client.err(), mark) == "Risk"; }, limit);
    };
    person.click((kWidth + rail_width) / 2, kHeight / 2);
    if (!docked_risk(6s)) {
        person.click((kWidth + rail_width) / 2, kHeight / 2);
        ASSERT_TRUE(docked_risk(30s)) << "Risk never docked: " << ui_trace(client.err(), mark);
    }

    // A adopts the divider position: the dashboard now differs from its stored version.
    mark = client.err().size();
    person.key(XK_a);
    ASSERT_TRUE(client.wait_for("[persist] adopted your divider positions into 'Risk'", 30s)) << client.err().substr(mark);
    ASSERT_TRUE(world.seen("/api/asset/101/save-version", "POST").empty()) << "saved before the quit asked";

    // The quit asks about the change; Save writes it and the client ends by itself.
    mark = client.err().size();
    ::kill(client.pid(), SIGTERM);
    const std::optional<std::string> asked = wait_line(
        client, "[ui] dialog title=", mark,
        [](const std::string& line) { return line.starts_with("'Save changes to 'Risk'?'"); }, 10s);
    ASSERT_TRUE(asked) << "no question within 10 s of the quit: " << client.err().substr(mark);
    const auto save = place_in(*asked, "'Save'");
    ASSERT_TRUE(save) << *asked;
    person.click(save->first, save->second);
    EXPECT_EQ(client.wait_exit(30s), 0) << client.err().substr(mark);

    const auto saves = world.seen("/api/asset/101/save-version", "POST");
    ASSERT_EQ(saves.size(), 1u) << client.err().substr(mark);
    const auto body = json::parse(saves.front().body);
    ASSERT_TRUE(body) << saves.front().body;
    const json::Value* base = body->pointer("/baseVersion");
    EXPECT_TRUE(base && base->as_i64() == 1) << saves.front().body;
    const json::Value* divider = body->pointer("/payload/layout/child/divider");
    ASSERT_TRUE(divider && divider->as_f64()) << saves.front().body;
    EXPECT_NEAR(*divider->as_f64(), 0.35, 1e-6);
    ASSERT_TRUE(world.assets.dashboard(kRisk));
    EXPECT_EQ(world.assets.dashboard(kRisk)->layouts.size(), 2u);
    EXPECT_TRUE(client.said("[persist] saved 'Risk' as v2")) << client.err().substr(mark);
}

}  // namespace
}  // namespace velmar::e2e
