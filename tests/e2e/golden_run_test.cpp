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
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/support/dashboard_backend.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/service_world.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct GoldenOutcome {
    int exit_code = -1;
    std::string err;
    std::filesystem::path folder;
};

// Runs the client with DASH_GOLDEN set to `scene` until it ends by itself (two minutes at most);
// `extra` is laid over the run's own environment. `kept` is the data folder of an earlier run to
// go on from (none: a fresh one).
GoldenOutcome run_golden(const std::string& scene, const std::map<std::string, std::string>& extra = {},
                         const std::filesystem::path& kept = {}) {
    const auto folder = !kept.empty() ? kept
                                      : std::filesystem::temp_directory_path() /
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
    for (const auto& [name, value] : extra) variables[name] = value;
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
    const auto deadline = std::chrono::steady_clock::now() + 280s;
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
    // opens, "teams" in the "Teams & people" window, the others in the root window.
    const bool elsewhere = scene == "browser-win" || scene == "pop-out" || scene == "teams";
    const char* size = scene == "teams" ? "900x620" : elsewhere ? "900x560" : "1600x900";
    EXPECT_NE(run.err.find("[golden] " + png.string() + " written: " + size + " @ 1.00 (rgba)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("[golden] done: " + png.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(") -> " + png.string() + " (fixed dt 0.0167 s;"), std::string::npos) << run.err;
    // The report names each extent the root window drew, as "DashboardId(n): WxH @ density d".
    if (!elsewhere)
        EXPECT_NE(run.err.find("[golden]   extent DashboardId("), std::string::npos) << run.err;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << "no picture at " << png;
    velmar::gl_test::expect_matches_golden({pixels.get(), static_cast<std::size_t>(width) * height * 4}, width, height,
                                           "client_" + scene + ".png");
    std::filesystem::remove_all(run.folder);
}

INSTANTIATE_TEST_SUITE_P(RingScenes, GoldenScenes,
                         testing::Values("ring", "flat", "segue", "spin", "flat-path", "rail-tip", "flip", "flat-return",
                                         "flat-focus", "pane-menu"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');  // test names take no hyphen
                             return name;
                         });

// The first dashboard docked flat in narrow windows: the tabs keep readable titles (or go behind
// the caret), the rail keeps its settings gear clear of the sections, the footers stay whole.
class NarrowFlat : public testing::TestWithParam<const char*> {};

TEST_P(NarrowFlat, WritesThePictureOfTheDockedDashboard) {
    const std::string size = GetParam();
    const GoldenOutcome run = run_golden("flat", {{"DASH_WINDOW", size}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::filesystem::path png = run.folder / "flat@1.00.png";
    EXPECT_NE(run.err.find("[golden] " + png.string() + " written: " + size + " @ 1.00 (rgba)"), std::string::npos)
        << run.err;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << "no picture at " << png;
    velmar::gl_test::expect_matches_golden({pixels.get(), static_cast<std::size_t>(width) * height * 4}, width, height,
                                           "client_flat_" + size + ".png");
    std::filesystem::remove_all(run.folder);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, NarrowFlat, testing::Values("900x600", "640x400"),
                         [](const testing::TestParamInfo<const char*>& info) { return "w" + std::string(info.param); });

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

// "Teams & people" with the people listed and a person selected whose demo photo stands in her
// badges in place of the initials.
INSTANTIATE_TEST_SUITE_P(TeamsScenes, GoldenScenes, testing::Values("teams"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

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

// The loopback backend of a live run: the sign-in of the explorer world's user, every subscription
// accepted; the world's assets, its people with the signed-in user's photo, and one dashboard of theirs.
class LiveBackend {
public:
    // `desk_layout` is the layout of the one dashboard, "Desk", which `desk_owner` owns.
    explicit LiveBackend(std::string desk_layout = R"({"child":{"type":"component","typeId":"Data View","instanceId":"dv"}})",
                         std::int64_t desk_owner = velmar::test_support::DashboardBackend::kMe) {
        namespace world = velmar::velmar_explorer::testing_world;
        services.add_channel("c-ops", "ops", {"ann@example.org", "bo@example.org"});
        services.add_channel("c-desk", "desk");
        services.add_history("c-ops", R"({"eventTypeId":"Input","routingDetails":{"sourceId":"user:bo@example.org",)"
                                      R"("targetId":"c-ops","timestamp":1699999999000,"eventId":"ev-h1"},"text":"Morning -- the credit book is in."})");
        services.add_history("c-ops", R"({"eventTypeId":"Input","routingDetails":{"sourceId":"user:ann@example.org",)"
                                      R"("targetId":"c-ops","timestamp":1699999999500,"eventId":"ev-h2"},"text":"Thanks, looking now."})");
        socket->set_on_text(services.socket_script({.user_email = std::string(world::kLogin)}));
        dashboards.set_me(R"({"id":7,"email":"ann@example.org","name":"Ann","displayName":"Ann Archer"})");
        dashboards.add_dashboard({.id = 42, .name = "Desk", .owner = desk_owner, .layouts = {std::move(desk_layout)}});
        dashboards.grant_me(42);
        services.add_grant(R"({"grantType":"VERSION","resourceType":"ASSET_ROLE","resourceId":"1"})");
        services.add_grant(R"({"grantType":"READ","resourceType":"ASSET_PROMPT","resourceId":"3"})");
        services.add_grant(R"({"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"42"})");
        rest = velmar::test_support::HttpBackend::start([this](const velmar::test_support::HttpSeen& seen) {
            const std::string& target = seen.target;
            if (target.starts_with("/api/asset?") && target != "/api/asset?filter=DASHBOARD") return answer(world::kListing);
            if (target == "/api/auth/user") return answer(world::kDirectory);
            // The world's grants, the channels' and the one on the dashboard.
            if (auto served = services.serve(seen)) return std::move(*served);
            if (target.starts_with("/api/auth/user/id/7/avatar/")) return answer(photo());
            if (seen.method == "GET" && target == "/api/mcp") return answer(world::kCatalogue);
            if (target == "/api/asset-payload?payloadURI=uri-w2") return answer(world::kWriterPayload);
            // The record of an asset the listing names: the listing never says more than its record.
            if (auto record = listed_record(target)) return answer(std::move(*record));
            if (target == "/api/mcp/scheduled") return answer("[]");
            return dashboards.serve(seen);
        });
    }
    // Whether the client follows the asset channel, where the backend tells of changed assets.
    bool follows_assets() const {
        return std::ranges::any_of(socket->received_texts(),
                                   [](const std::string& text) { return text.find("\"subscribe-asset-") != std::string::npos; });
    }
    // Desk's owner saves it again, and the backend says so on every open connection.
    void save_desk_again() {
        velmar::test_support::StoredDashboard desk = *dashboards.dashboard(42);
        desk.layouts.push_back(desk.layouts.back());
        dashboards.add_dashboard(std::move(desk));
        const std::string frame = velmar::test_support::asset_event_frame("DASHBOARD", 42);
        for (int connection = 1; connection <= socket->accepted(); ++connection) socket->send_text(connection, frame);
    }
    // Answers the dashboards' requests before the backend's own rules do (none: they decide).
    void override_dashboards(velmar::test_support::DashboardBackend::Override hook) { dashboards.set_override(std::move(hook)); }
    std::map<std::string, std::string> environment() const {
        return {{"VELMAR_LIVE", "1"}, {"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()}, {"REST_URL", rest->base_url()}};
    }

private:
    static velmar::test_support::HttpAnswer answer(std::string body) { return {.body = std::move(body)}; }
    // The listing's entry of "/api/asset/<id>", for the world's assets; none for any other target.
    static std::optional<std::string> listed_record(std::string_view target) {
        constexpr std::string_view kPrefix = "/api/asset/";
        if (!target.starts_with(kPrefix)) return std::nullopt;
        const std::string id(target.substr(kPrefix.size()));
        auto listing = velmar::json::parse(velmar::velmar_explorer::testing_world::kListing);
        const velmar::json::Array* assets = listing ? listing->as_array() : nullptr;
        for (const velmar::json::Value& asset : assets ? *assets : velmar::json::Array{}) {
            const velmar::json::Value* number = asset.find("id");
            if (number && number->as_i64() && std::to_string(*number->as_i64()) == id) return velmar::json::write(asset);
        }
        return std::nullopt;
    }
    // A 16 x 16 portrait: a green square on orange, as a PNG.
    static std::string photo();

    velmar::test_support::DashboardBackend dashboards;
    velmar::test_support::ServiceWorld services;
    std::unique_ptr<velmar::test_support::WsBackend> socket = velmar::test_support::WsBackend::start();
    std::unique_ptr<velmar::test_support::HttpBackend> rest;
};

std::string LiveBackend::photo() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inner = x >= 4 && x < 12 && y >= 4 && y < 12;
            rgba.insert(rgba.end(), {std::uint8_t(inner ? 40 : 240), std::uint8_t(inner ? 170 : 140), 40, 255});
        }
    std::string file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &file, 16, 16, 4, rgba.data(), 16 * 4);
    return file;
}

class LiveGoldenScenes : public testing::TestWithParam<const char*> {};

// The Hub and the Studio on the live arm: the rail names the signed-in user with their photo, and
// the Studio's Define section shows the server's assets rather than the built-in catalogue.
TEST_P(LiveGoldenScenes, WritesThePictureOfTheScene) {
    LiveBackend backend;
    const std::string scene = GetParam();
    const GoldenOutcome run = run_golden(scene, backend.environment());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("not built yet"), std::string::npos) << run.err;
    const std::filesystem::path png = run.folder / (scene + "@1.00.png");
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(png.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << "no picture at " << png << "\n" << run.err;
    velmar::gl_test::expect_matches_golden({pixels.get(), static_cast<std::size_t>(width) * height * 4}, width, height,
                                           "client_live_" + scene + ".png");
    std::filesystem::remove_all(run.folder);
}

// A flat-focus run over a dashboard that holds no pane finds nothing to press into: it ends with
// status 3 and the step's failure line, without a picture.
TEST(GoldenRun, FlatFocusOverADashboardWithoutPanesEndsWithStatus3) {
    LiveBackend backend(R"({"child":null})");
    const GoldenOutcome run = run_golden("flat-focus", backend.environment());
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_NE(run.err.find("ERROR [velmar_client] [golden] FAILED: flat-focus found no panel to latch"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("[golden] done"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(run.folder / "flat-focus@1.00.png"));
    std::filesystem::remove_all(run.folder);
}

// Flip and flat-focus runs over a dashboard someone else owns, saved again by them once it is
// selected: the ring follows the new version, the reload takes the dashboard off the flat view,
// and the scene's next act finds no flat selection. Each run ends with status 3 and the act's
// failure line, without a picture.
TEST(GoldenRun, AnActAfterTheSelectionLeftTheFlatViewEndsWithStatus3) {
    constexpr std::int64_t kBo = 9;
    const std::pair<std::string, std::string> cases[] = {
        {"flip", "flip found no settled flat selection to flip from"},
        {"flat-focus", "flat-focus found no settled flat selection to press in"},
    };
    for (const auto& [scene, line] : cases) {
        SCOPED_TRACE(scene);
        LiveBackend backend(R"({"child":{"type":"component","typeId":"Data View","instanceId":"dv"}})", kBo);
        const auto folder = std::filesystem::temp_directory_path() /
                            ("velmar-golden-" + std::to_string(::getpid()) + "-" + scene + "-" + std::to_string(std::rand()));
        std::filesystem::create_directories(folder);
        std::atomic<bool> finished{false};
        std::string stuck = "the scene's first act";
        std::thread saver([&] {
            const auto selected = [&] {
                std::ifstream in(folder / "stderr.txt");
                const std::string text{std::istreambuf_iterator<char>(in), {}};
                return text.find("act 1 = SelectFirst") != std::string::npos;
            };
            while (!finished && !selected()) std::this_thread::sleep_for(20ms);
            stuck = "the asset channel";
            while (!finished && !backend.follows_assets()) std::this_thread::sleep_for(20ms);
            if (finished) return;
            stuck.clear();
            backend.save_desk_again();
        });
        const GoldenOutcome run = run_golden(scene, backend.environment(), folder);
        finished = true;
        saver.join();
        EXPECT_EQ(stuck, "") << "the run ended before " << stuck << "\n" << run.err;
        EXPECT_EQ(run.exit_code, 3) << run.err;
        const std::size_t followed = run.err.find("[persist] 'Desk' changed upstream -- following: reloading Latest");
        EXPECT_NE(followed, std::string::npos) << run.err;
        const std::size_t failed = run.err.find("ERROR [velmar_client] [golden] FAILED: " + line);
        ASSERT_NE(failed, std::string::npos) << run.err;
        EXPECT_LT(followed, failed) << run.err;
        EXPECT_EQ(run.err.find("[golden] done"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(run.folder / (scene + "@1.00.png")));
        std::filesystem::remove_all(run.folder);
    }
}

// A browser-row run over the workspace an earlier run left ("Desk" on the ring) whose listing
// lands empty: the ring comes back from the workspace, but the browser has no row to select, so
// the run ends with status 3 and the step's failure line, without a picture.
TEST(GoldenRun, BrowserRowWithoutAListingEndsWithStatus3) {
    LiveBackend backend;
    const GoldenOutcome first = run_golden("ring", backend.environment());
    ASSERT_EQ(first.exit_code, 0) << first.err;
    backend.override_dashboards([](const velmar::test_support::HttpSeen& seen) -> std::optional<velmar::test_support::HttpAnswer> {
        if (seen.target != "/api/asset?filter=DASHBOARD") return std::nullopt;
        return velmar::test_support::HttpAnswer{.body = "[]"};
    });
    const GoldenOutcome run = run_golden("browser-row", backend.environment(), first.folder);
    EXPECT_EQ(run.exit_code, 3) << run.err;
    EXPECT_NE(run.err.find("act 2 = SelectBrowserRow"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ERROR [velmar_client] [golden] FAILED: browser-row found no row to select (the listing never "
                           "landed)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("[golden] done"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(run.folder / "browser-row@1.00.png"));
    std::filesystem::remove_all(run.folder);
}

INSTANTIATE_TEST_SUITE_P(LiveDeckScenes, LiveGoldenScenes, testing::Values("hub", "studio"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A bad scene name ends with status 2 before the client starts; a picture that cannot be written
// is said on a line of its own and the run still closes with its "done" line, without a path.
TEST(GoldenRun, RefusesWhatItCannotPlay) {
    struct Case {
        const char* scene;
        std::map<std::string, std::string> extra;
        int exit_code;
        const char* line;
    };
    const Case cases[] = {
        // The folder for the picture does not exist (the run starts in its own folder).
        {"ring", {{"DASH_GOLDEN_DIR", "missing/deeper"}}, 0,
         "\n[golden] FAILED to write missing/deeper/ring@1.00.png: the PNG encoder or the file "
         "system refused it"},
        {"flat path", {}, 2,
         "[golden] DASH_GOLDEN=\"flat path\" is not a scene (ring | spin | flat | segue | flip | flat-return | browser | "
         "browser-row | hub | studio | flat-path | modal | rail-tip | dialog | browser-win | flat-focus)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const GoldenOutcome run = run_golden(c.scene, c.extra);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        const bool closed = c.exit_code == 0;
        EXPECT_EQ(run.err.find("[golden] done\n") != std::string::npos, closed) << run.err;
        EXPECT_EQ(run.err.find("[golden] done:"), std::string::npos) << run.err;
        std::filesystem::remove_all(run.folder);
    }
}

}  // namespace
