// The look a user saved is the look the client starts with: the real client over the mock store,
// its workspace record holding a theme, size, font, motion and the grid layout other than the
// defaults. The first look the window reports already carries all of them, and the record the
// quit writes back still holds them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"

namespace {

using namespace std::chrono_literals;
using velmar::e2e::field_of;
using velmar::e2e::LiveClient;

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first whole line that starts with `head`, without the head.
std::optional<std::string> first_line(const std::string& err, std::string_view head) {
    const std::size_t at = err.find(head);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = err.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    return err.substr(at + head.size(), end - at - head.size());
}

}  // namespace

TEST(SavedLook, StandsFromTheFirstFrameAndSurvivesTheQuit) {
    // Unique per process: the test may run beside copies of itself.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("velmar-saved-look-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    // The mock store's user folder under the environment's data folder.
    const std::filesystem::path record = home / "VELMAR_UAT" / "desk.head" / "workspace.json";
    std::filesystem::create_directories(record.parent_path());
    std::ofstream(record) << R"({"open": [], "grid": true, "theme": "Dark", "size": "L", "font": "Geist", "motion": "Reduced"})";
    {
        LiveClient client(home, {{"VELMAR_LIVE", "0"}, {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
        ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
        ASSERT_TRUE(client.wait_for("[ui] look ", 30s)) << client.err();
        const std::optional<std::string> look = first_line(client.err(), "[ui] look");
        ASSERT_TRUE(look) << client.err();
        SCOPED_TRACE(*look);
        EXPECT_EQ(field_of(*look, "theme"), "1");  // Dark
        EXPECT_EQ(field_of(*look, "size"), "2");   // L
        EXPECT_EQ(field_of(*look, "font"), "1");   // Geist
        EXPECT_EQ(field_of(*look, "reduced"), "on");
        EXPECT_EQ(field_of(*look, "grid"), "on");
        EXPECT_EQ(client.close(), 0) << client.err();
    }
    const std::string saved = file_text(record);
    EXPECT_NE(saved.find(R"("grid": true)"), std::string::npos) << saved;
    for (const char* word : {R"("theme": "Dark")", R"("size": "L")", R"("font": "Geist")", R"("motion": "Reduced")"})
        EXPECT_NE(saved.find(word), std::string::npos) << word << " in " << saved;
    std::filesystem::remove_all(home);
}
