// Golden runs of the real client: each scene the ring plays on its own is driven to its end on the
// mock arm under SDL's offscreen driver, and the PNG it writes is compared with the reference in
// tests/golden within the rasteriser's tolerance (VELMAR_UPDATE_GOLDEN=1 writes the references).
// A bad scene name ends with status 2.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gl/offscreen_gpu.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct GoldenOutcome {
    int exit_code = -1;
    std::string err;
    std::filesystem::path folder;
};

// Runs the client with DASH_GOLDEN set to `scene` until it ends by itself (two minutes at most).
GoldenOutcome run_golden(const std::string& scene) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velmar-golden-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (const auto equals = text.find('='); equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DASH_WINDOW", "DASH_GOLDEN_HOLD", "SPDLOG_LEVEL"})
        variables.erase(name);
    variables["SDL_VIDEODRIVER"] = "offscreen";
    variables["XDG_DATA_HOME"] = folder.string();
    variables["VELMAR_LIVE"] = "0";
    variables["DASH_TODAY"] = "20240315";  // the mock rows follow the date
    variables["TZ"] = "UTC";
    variables["DASH_GOLDEN"] = scene;
    variables["DASH_GOLDEN_DIR"] = folder.string();
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string err_file = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string program = VELMAR_CLIENT_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    GoldenOutcome outcome;
    outcome.folder = folder;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the golden run of " << scene << " did not end";
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(err_file);
    outcome.err.assign(std::istreambuf_iterator<char>(in), {});
    return outcome;
}

class GoldenScenes : public testing::TestWithParam<const char*> {};

TEST_P(GoldenScenes, WritesThePictureOfTheScene) {
    const std::string scene = GetParam();
    const GoldenOutcome run = run_golden(scene);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::filesystem::path png = run.folder / (scene + "@1.00.png");
    // "browser-win" is pictured in the browser's own window, "pop-out" in the dashboard window it
    // opens, the others in the root window.
    const char* size = scene == "browser-win" || scene == "pop-out" ? "900x560" : "1600x900";
    EXPECT_NE(run.err.find("[golden] " + png.string() + " written: " + size + " @ 1.00 (rgba)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("[golden] done: " + png.string()), std::string::npos) << run.err;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << "no picture at " << png;
    velmar::gl_test::expect_matches_golden({pixels.get(), static_cast<std::size_t>(width) * height * 4}, width, height,
                                           "client_" + scene + ".png");
    std::filesystem::remove_all(run.folder);
}

INSTANTIATE_TEST_SUITE_P(RingScenes, GoldenScenes, testing::Values("ring", "flat", "segue", "spin", "flat-path", "rail-tip"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');  // test names take no hyphen
                             return name;
                         });

// The dashboard browser over the ring: open, then with its first row selected; in its own window
// with its first row selected. The docked browser (Ctrl+B) joins the ring as a panel of its own.
INSTANTIATE_TEST_SUITE_P(BrowserScenes, GoldenScenes, testing::Values("browser", "browser-row", "browser-win", "browser-docked"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The first dashboard popped out into a window of its own, docked flat there, with the workspace
// menu its caption button opens (the custody line, "Bring home", the save group); a pane carried
// over a docked dashboard as from another window, with its drop slot and the layout thumbnail.
INSTANTIATE_TEST_SUITE_P(WindowScenes, GoldenScenes, testing::Values("pop-out", "carry"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The widget gallery (Y): the sample drawer with its seven dashboards under the sample dialog.
INSTANTIATE_TEST_SUITE_P(GalleryScenes, GoldenScenes, testing::Values("dialog"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The deck's pages on the root frame (the Hub, the Studio) and the settings pop-over over a docked
// dashboard.
// F12 then takes the deck away: the ring again where the Hub was.
INSTANTIATE_TEST_SUITE_P(DeckScenes, GoldenScenes, testing::Values("hub", "studio", "modal", "deck-off"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(GoldenRun, RefusesWhatItCannotPlay) {
    struct Case {
        const char* scene;
        int exit_code;
        const char* line;
    };
    const Case cases[] = {
        {"flat path", 2,
         "[golden] DASH_GOLDEN=\"flat path\" is not a scene (ring | spin | flat | segue | flip | flat-return | browser | "
         "browser-row | hub | studio | flat-path | modal | rail-tip | dialog | browser-win | flat-focus | pop-out | deck-off | "
         "browser-docked | carry | save)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const GoldenOutcome run = run_golden(c.scene);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("[golden] done"), std::string::npos) << run.err;
        std::filesystem::remove_all(run.folder);
    }
}

}  // namespace
