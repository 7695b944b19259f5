// A capture on the live arm, then the replay of that folder with no backend: the replay shows the
// dashboards the live run showed, with the same access (one of them is readable only through a
// grant made to the signed-in user) and the same signed-in user on the rail. Compared on the
// picture of the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "dashboard/dashboard_persist/mock_store.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

namespace dp = dashboard_persist;
namespace fs = std::filesystem;
using test_support::DashboardBackend;
using test_support::HttpAnswer;
using test_support::HttpSeen;

constexpr std::int64_t kPm = 9;
// Three of the four are readable: kOwn through its owner, kShared and kPublic through grants.
// kHidden gets neither, which is why the replay is expected to report 3 dashboards.
constexpr std::int64_t kShared = 301, kOwn = 302, kPublic = 303, kHidden = 304;

// The defaults stand for a run without a result. An empty `rgba` is the sign that no picture was
// loaded; otherwise it holds width * height * 4 bytes, row by row.
struct Picture {
    int exit_code = -1;
    std::string err;
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
};

// Bytes of the two pictures that differ by more than the rasteriser's noise, and the worst
// difference.
std::pair<int, int> difference(const Picture& a, const Picture& b) {
    // Both pictures must have the same size: the loops and the index use a's width and height for
    // b as well, so a smaller b would be read past its end.
    int off = 0, worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                // The cast comes first so that the product is computed in size_t. At width 1280, x
                // = 2, y = 1 and channel 3 give (1280 + 2) * 4 + 3 = 5131.
                const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4 + channel;
                const int diff = std::abs(int(a.rgba[at]) - int(b.rgba[at]));
                worst = std::max(worst, diff);
                // The comparison adds 0 or 1. A difference of 6 is not counted, 7 is; `worst`
                // takes in both.
                off += diff > 6;
            }
    return {off, worst};
}

// The backend and the home folder are members, so both runs of a test share them: the capture
// written by the first is there for the second.
class LiveReplay : public testing::Test {
protected:
    LiveReplay() {
        const dp::MockStore corpus = dp::seed_corpus();
        // The four dashboards share this one layout, so they differ only in name, owner and
        // grants.
        const std::string layout = corpus.store().docs.front().versions.front().doc.to_json_pretty();
        world.assets.add_dashboard({.id = kOwn, .name = "Mine", .owner = DashboardBackend::kMe, .layouts = {layout}});
        world.assets.add_dashboard({.id = kPublic, .name = "Everyone's", .owner = kPm, .layouts = {layout}});
        world.assets.grant_public(kPublic);
        world.assets.add_dashboard({.id = kShared, .name = "Shared with me", .owner = kPm, .layouts = {layout}});
        world.assets.grant_me(kShared);
        world.assets.add_dashboard({.id = kHidden, .name = "Not for me", .owner = kPm, .layouts = {layout}});
        // These routes get fixed answers from the explorer's test world; nullopt leaves a request
        // to the backend. The dashboard listing is excluded by its exact target, because it must
        // come from the dashboards added above. On /api/mcp only GET is answered here, so requests
        // with another method pass through.
        world.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            namespace studio = velmar_explorer::testing_world;
            const std::string& target = seen.target;
            if (target.starts_with("/api/asset?") && target != "/api/asset?filter=DASHBOARD")
                return HttpAnswer{.body = studio::kListing};
            if (target == "/api/auth/user") return HttpAnswer{.body = studio::kDirectory};
            if (seen.method == "GET" && target == "/api/mcp") return HttpAnswer{.body = studio::kCatalogue};
            if (target == "/api/mcp/scheduled") return HttpAnswer{.body = "[]"};
            return std::nullopt;
        });
    }

    // `env` is taken by value because two entries are added to it. Each name has its own folder,
    // "golden-live" or "golden-replay", so a run that writes no picture can't pick up the other's.
    Picture play(const std::string& name, std::map<std::string, std::optional<std::string>> env) {
        const fs::path folder = home.path() / ("golden-" + name);
        fs::create_directories(folder);
        env["DASH_GOLDEN"] = "ring";
        env["DASH_GOLDEN_DIR"] = folder.string();
        LiveClient client(home.path(), env);
        Picture played;
        // The client quits by itself in a golden run. Its output and picture are read only after
        // that, when both are complete.
        played.exit_code = client.wait_exit();
        played.err = client.err();
        int channels = 0;
        // The last argument asks for 4 channels whatever the file has, which the size computed
        // below relies on; `channels` receives the file's own count and is not used. A missing or
        // unreadable file gives null and leaves `rgba` empty.
        if (stbi_uc* pixels = stbi_load((folder / "ring@1.00.png").c_str(), &played.width, &played.height, &channels, 4)) {
            played.rgba.assign(pixels, pixels + static_cast<std::size_t>(played.width) * played.height * 4);
            stbi_image_free(pixels);
        }
        return played;
    }

    test_support::DashboardWorld world;
    test_support::TempDir home;
};

TEST_F(LiveReplay, ACaptureReplaysTheSameDashboardsWithTheSameAccess) {
    const fs::path capture = home.path() / "capture";
    const Picture live = play("live", {{"CHAT_URL", world.socket->url()},
                                       {"REST_URL", world.rest->base_url()},
                                       {"DASH_CAPTURE", capture.string()}});
    ASSERT_EQ(live.exit_code, 0) << live.err;
    ASSERT_FALSE(live.rgba.empty()) << live.err;
    for (const char* name : {"Mine", "Everyone's", "Shared with me"})
        EXPECT_NE(live.err.find(std::string("[golden]   record '") + name + "'"), std::string::npos) << name << live.err;
    EXPECT_EQ(live.err.find("[golden]   record 'Not for me'"), std::string::npos) << live.err;

    // The live client has ended by now, so the count can only grow if the replay sends requests.
    const std::size_t asked_live = world.rest->request_count();
    // No backend address is passed, only the capture folder.
    const Picture replay = play("replay", {{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", capture.string()}});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    ASSERT_FALSE(replay.rgba.empty()) << replay.err;
    EXPECT_NE(replay.err.find("[persist] replay: 3 dashboard(s) from " + capture.string()), std::string::npos)
        << replay.err;
    EXPECT_EQ(replay.err.find("PermissionDenied"), std::string::npos) << replay.err;
    EXPECT_EQ(world.rest->request_count(), asked_live) << "the replay asked the backend";

    // The whole picture, the rail's portrait of the signed-in user included.
    ASSERT_EQ(replay.width, live.width);
    // Width and height must be asserted before difference(), which doesn't check them.
    ASSERT_EQ(replay.height, live.height);
    // Two limits apply. Fewer than one byte in 200 may be counted as off: a 1280x720 picture has
    // 3,686,400 bytes, so the limit would be 18,432.
    const auto [off, worst] = difference(live, replay);
    // The front panel is the shared one: an "Unavailable" placeholder in its place fails here.
    EXPECT_LT(off, static_cast<int>(live.rgba.size() / 200)) << "worst " << worst;
    // A small patch can stay below that count, so one byte that is 96 or more off fails on its
    // own.
    EXPECT_LT(worst, 96);
}

}  // namespace
}  // namespace velmar::e2e
