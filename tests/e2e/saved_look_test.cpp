// The look a user saved is the look the client shows them: the real client, its workspace record
// holding a theme, size, font, motion and the grid layout other than the defaults. Over the mock
// store the first look the window reports already carries all of them, and the record the quit
// writes back still holds them; on the live arm, where the record is read once the service names
// the user, the look follows at sign-in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dashboard/dashboard_persist/user_state.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using velmar::e2e::field_of;
using velmar::e2e::LiveClient;
namespace dp = velmar::dashboard_persist;

constexpr std::string_view kSaved =
    R"({"open": [], "grid": true, "theme": "Dark", "size": "L", "font": "Geist", "motion": "Reduced"})";

void write_record(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(dp::workspace_file(folder)) << kSaved;
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first whole line at or after `from` that starts with `head`, without the head.
std::optional<std::string> first_line(const std::string& err, std::string_view head, std::size_t from = 0) {
    const std::size_t at = err.find(head, from);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = err.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    return err.substr(at + head.size(), end - at - head.size());
}

// The saved look as the "[ui] look" line gives it: Dark, L, Geist, reduced motion, the grid.
bool shows_saved_look(const std::string& look) {
    return field_of(look, "theme") == "1" && field_of(look, "size") == "2" && field_of(look, "font") == "1" &&
           field_of(look, "reduced") == "on" && field_of(look, "grid") == "on";
}

}  // namespace

TEST(SavedLook, StandsFromTheFirstFrameAndSurvivesTheQuit) {
    const velmar::test_support::TempDir home;
    // The mock store's user folder under the environment's data folder.
    const std::filesystem::path folder = home.path() / "VELMAR_UAT" / "desk.head";
    write_record(folder);
    {
        LiveClient client(home.path(), {{"VELMAR_LIVE", "0"}, {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
        ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
        ASSERT_TRUE(client.wait_for("[ui] look ", 30s)) << client.err();
        const std::optional<std::string> look = first_line(client.err(), "[ui] look");
        ASSERT_TRUE(look) << client.err();
        EXPECT_TRUE(shows_saved_look(*look)) << *look;
        EXPECT_EQ(client.close(), 0) << client.err();
    }
    const std::string saved = file_text(dp::workspace_file(folder));
    EXPECT_NE(saved.find(R"("grid": true)"), std::string::npos) << saved;
    for (const char* word : {R"("theme": "Dark")", R"("size": "L")", R"("font": "Geist")", R"("motion": "Reduced")"})
        EXPECT_NE(saved.find(word), std::string::npos) << word << " in " << saved;
}

TEST(SavedLook, ComesBackAtSignInOnTheLiveArm) {
    velmar::test_support::DashboardWorld world;
    const velmar::test_support::TempDir home;
    write_record(home.path() / "VELMAR_UAT" / dp::user_folder_name("ana@example.com"));
    LiveClient client(home.path(), {{"CHAT_URL", world.socket->url()},
                                    {"REST_URL", world.rest->base_url()},
                                    {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[persist] signed in as ana@example.com", 90s)) << client.err();
    const std::optional<std::string> look = velmar::e2e::wait_line(client, "[ui] look", 0, shows_saved_look, 30s);
    EXPECT_TRUE(look) << "the last look reads " << velmar::e2e::last_line(client.err(), "[ui] look").value_or("(none)");
    EXPECT_EQ(client.close(), 0) << client.err();
}
