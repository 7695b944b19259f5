// The real client on its live arm against the loopback backend: it signs in, opens the signed-in
// user's readable dashboards on the ring and asks for their data views' rows, follows another
// user's changes, captures what it saw and opens the same again from the capture offline, saves
// an edit as the next version or, when someone saved first, asks instead of writing over it, and
// keeps running through the backend's faults. Its golden pictures: the ring, a docked dashboard,
// the replay of a capture, a save and the question of a save that came second.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include <stb/stb_image.h>

#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

namespace dp = dashboard_persist;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::DashboardBackend;
using test_support::DashboardWorld;
using test_support::HttpAnswer;
using test_support::HttpSeen;

constexpr std::int64_t kPm = 9, kTrader = 10;

// A dashboard saved by an older client: its layout converts on load; its first view's display
// state is the personal value that client kept, adopted by the view that restores it.
constexpr std::string_view kLegacyBlotter =
    R"({"name":"Blotter","child":{"type":"hsplit","divider":0.5,)"
    R"("left":{"type":"component","typeId":"Data View","instanceId":"dv-1"},)"
    R"("right":{"type":"component","typeId":"Data View","instanceId":"dv-2"}},)"
    R"("componentProperties":{"dv-1":{"dataViewSpec":{"name":"Blotter positions","dataSpec":{"type":"Position"},)"
    R"("rowGroupings":[{"id":"Position.strategy","name":"Strategy"}],"columns":[{"id":"Position.exposure",)"
    R"("name":"Exposure","aggregationType":"SUM"}]},"tableDisplayState":{"columnWidths":{"Position.retired":140}}},"dv-2":{"dataViewSpec":{"name":"Blotter P&L","dataSpec":)"
    R"({"type":"DailyPnl"},"rowGroupings":[{"id":"DailyPnl.strategy","name":"Strategy"}],)"
    R"("columns":[{"id":"DailyPnl.totalPnl","name":"Total P&L","aggregationType":"SUM"}]}}}})";

// The backend's ids of the demo dashboards.
constexpr std::int64_t kRisk = 101, kFxDesk = 102, kOverview = 103, kDrafts = 104, kFlows = 105, kBlotter = 106;

// The demo corpus as the backend holds it: the signed-in user is its desk head; the other users'
// dashboards shared with the organisation are readable, their private ones are not.
void seed(DashboardBackend& assets) {
    dp::MockStore corpus = dp::seed_corpus();
    std::int64_t id = kRisk;
    for (const dp::StoredDoc& doc : corpus.store().docs) {
        test_support::StoredDashboard stored{.id = id, .name = doc.name, .description = doc.description};
        stored.owner = doc.owner == "desk.head" ? DashboardBackend::kMe : doc.owner == "pm" ? kPm : kTrader;
        for (const dp::StoredVersion& version : doc.versions) stored.layouts.push_back(version.doc.to_json_pretty());
        assets.add_dashboard(std::move(stored));
        // The trader keeps the Flow Monitor to themselves here: four dashboards stand in front of
        // the ring, where each shows its rows.
        if (doc.visibility == dp::Visibility::kOrganisation && id != kFlows) assets.grant_public(id);
        ++id;
    }
    assets.add_dashboard({.id = kBlotter, .name = "Blotter", .description = "Saved by the old client", .owner = kPm,
                          .layouts = {std::string(kLegacyBlotter)}});
    assets.grant_public(kBlotter);
}

// An asset no dashboard names: an event about it only shows that the client still serves events.
constexpr std::int64_t kLaterAsset = 990;

// The views whose answers a capture folder holds whole: a sample counts once its identity file,
// written after the document and its key, stands.
std::set<std::string> captured_views(const fs::path& capture) {
    std::set<std::string> views;
    std::error_code error;
    for (fs::directory_iterator entry(capture / "data", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        constexpr std::string_view kIdentity = ".capture.json";
        if (!name.ends_with(kIdentity)) continue;
        const fs::path key = entry->path().parent_path() / (name.substr(0, name.size() - kIdentity.size()) + ".spec.json");
        std::ifstream in(key, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto spec = json::parse(text);
        if (!spec) continue;
        if (const json::Value* view = spec->pointer("/name"); view && view->is_string())
            views.insert(std::string(*view->as_string()));
    }
    return views;
}

std::string payload_target(std::int64_t id, std::size_t version) {
    return "/api/asset-payload?payloadURI=uri-" + std::to_string(id) + "-" + std::to_string(version);
}

std::vector<std::string> views_asked(const DashboardWorld& world) {
    std::vector<std::string> views;
    for (const HttpSeen& seen : world.seen("/api/mcp"))
        if (std::string view = test_support::requested_view(seen); !view.empty()) views.push_back(view);
    return views;
}

bool asked(const std::vector<std::string>& views, std::string_view view) {
    return std::find(views.begin(), views.end(), view) != views.end();
}

class LiveRun : public testing::Test {
protected:
    LiveRun() { seed(world.assets); }

    std::map<std::string, std::optional<std::string>> backend_env() const {
        return {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}};
    }
    // Waits until every readable dashboard's latest version and every data view of their shown
    // tabs were asked for.
    bool ring_asked() const {
        for (const auto& [id, latest] : {std::pair{kRisk, 1}, {kFxDesk, 1}, {kOverview, 2}, {kBlotter, 1}})
            if (world.seen(payload_target(id, latest)).empty()) return false;
        const std::vector<std::string> views = views_asked(world);
        for (const char* view : kShownViews)
            if (!asked(views, view)) return false;
        return true;
    }
    static constexpr const char* kShownViews[] = {"Exposure by strategy", "Alerts \u2014 P&L", "Majors", "Desk P&L",
                                                  "Positions", "Blotter positions", "Blotter P&L"};

    DashboardWorld world;
    test_support::TempDir home;
};

TEST_F(LiveRun, TheRingOpensTheReadableDashboardsWithTheirRows) {
    std::map<std::string, std::optional<std::string>> env = backend_env();
    env["SPDLOG_LEVEL"] = "warn,dataview_pane::dvtab=info";  // the views' lines about adopted values
    LiveClient client(home.path(), env);
    ASSERT_TRUE(client.wait_for("[persist] first run for ana@example.com: opening 4 readable dashboards")) << client.err();
    EXPECT_TRUE(client.said("[persist] signed in as ana@example.com: restoring the workspace"));
    EXPECT_FALSE(client.said("not built yet: the persistence host"));
    EXPECT_TRUE(client.wait_for("[dvtab] foreign width for 'Position.retired', which the spec's columns do not name -- skipped"))
        << client.err();
    // The latest version of each readable dashboard and the data views of their shown tabs, the
    // converted legacy layout's among them; nothing of what the user may not read.
    EXPECT_TRUE(test_support::wait_until([&] { return ring_asked(); }, 120s)) << client.err();
    EXPECT_TRUE(world.seen(payload_target(kOverview, 1)).empty());
    for (const std::int64_t unreadable : {kDrafts, kFlows}) EXPECT_TRUE(world.seen(payload_target(unreadable, 1)).empty());
    const std::vector<std::string> views = views_asked(world);
    for (const char* view : {"Scratch", "Flows"}) EXPECT_FALSE(asked(views, view)) << view;
    EXPECT_EQ(client.close(), 0) << client.err();
    // The quit wrote the user's workspace record with the ring's dashboards in the order asked.
    const auto record = dp::DashboardUserState::load(
        dp::workspace_file(home.path() / "VELMAR_UAT" / dp::user_folder_name("ana@example.com")));
    ASSERT_TRUE(record);
    std::vector<std::string> open;
    for (const dp::OpenRef& ref : record->open) open.push_back(ref.id);
    EXPECT_EQ(open, (std::vector<std::string>{"101", "102", "103", "106"}));
}

TEST_F(LiveRun, AnotherUsersChangeRefreshesTheListingAndTheOpenDashboard) {
    LiveClient client(home.path(), backend_env());
    ASSERT_TRUE(client.wait_for("[persist] first run for ana@example.com: opening 4 readable dashboards")) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return !world.seen(payload_target(kBlotter, 1)).empty(); }, 90s));
    // The backend pushes a change only to a socket that follows the asset channel; under load the
    // dashboards can be open before the socket has asked for it.
    ASSERT_TRUE(test_support::wait_until([&] {
        return std::ranges::any_of(world.socket->received_texts(), [](const std::string& text) {
            return text.find("\"subscribe-asset-") != std::string::npos;
        });
    }, 90s)) << "the client never followed the asset channel\n" << client.err();
    // Another user shares a new dashboard, and the owner of the open Blotter saves a second version.
    world.assets.add_dashboard({.id = 200, .name = "Rates Watch", .owner = kTrader,
                                .layouts = {world.assets.dashboard(kRisk)->layouts[0]}});
    world.assets.grant_public(200);
    test_support::StoredDashboard blotter = *world.assets.dashboard(kBlotter);
    blotter.layouts.push_back(blotter.layouts[0]);
    world.assets.add_dashboard(std::move(blotter));
    world.send_event(test_support::asset_event_frame("DASHBOARD", 200));
    world.send_event(test_support::asset_event_frame("DASHBOARD", kBlotter));
    EXPECT_TRUE(test_support::wait_until([&] { return !world.seen("/api/asset/200").empty(); }, 90s)) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return !world.seen(payload_target(kBlotter, 2)).empty(); }, 90s))
        << "the clean dashboard follows its owner's new version\n" << client.err();
    // The backend can see the fetch before the client's line has come through its pipe.
    EXPECT_TRUE(client.wait_for("[persist] 'Blotter' changed upstream -- following: reloading Latest")) << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
}

TEST_F(LiveRun, ACaptureOpensOfflineAsTheSameDashboards) {
    const fs::path capture = home.path() / "capture";
    {
        auto env = backend_env();
        env["DASH_CAPTURE"] = capture.string();
        LiveClient client(home.path(), env);
        ASSERT_TRUE(client.wait_for("[persist] capture run for ana@example.com: opening all 4 readable dashboards"))
            << client.err();
        EXPECT_TRUE(client.said("[app] DASH_CAPTURE: recording the dashboards' world to " + capture.string()));
        EXPECT_TRUE(test_support::wait_until([&] { return ring_asked(); }, 120s)) << client.err();
        // The last answers reach the corpus: every view the ring shows has its sample written whole.
        EXPECT_TRUE(test_support::wait_until(
            [&] {
                const std::set<std::string> views = captured_views(capture);
                return std::all_of(std::begin(kShownViews), std::end(kShownViews),
                                   [&](const char* view) { return views.contains(view); });
            },
            60s))
            << "the capture holds no whole sample of every shown view\n" << client.err();
        EXPECT_EQ(client.close(), 0) << client.err();
    }
    // Production data: only the user may open the folder.
    struct stat info{};
    ASSERT_EQ(::stat(capture.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    // Offline, from the capture alone: the backend hears nothing.
    const std::size_t asked_live = world.rest->request_count();
    LiveClient replay(home.path(), {{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", capture.string()}});
    ASSERT_TRUE(replay.wait_for("[persist] replay: 4 dashboard(s) from " + capture.string())) << replay.err();
    ASSERT_TRUE(replay.wait_for("[app] first frame presented")) << replay.err();
    EXPECT_TRUE(replay.said("data document(s)")) << replay.err();
    EXPECT_FALSE(replay.said("[app] replay: 0 data document(s)")) << replay.err();
    EXPECT_EQ(replay.close(), 0) << replay.err();
    EXPECT_EQ(world.rest->request_count(), asked_live);
}

// A backend fault scripted on one route: the client keeps running, says what failed and shows what
// it could load.
struct Fault {
    const char* name;
    std::function<std::optional<HttpAnswer>(const HttpSeen&)> answer;
    std::vector<std::string> lines;  // what the client says about it, in this order
    bool asks = false;  // the "Could not list dashboards" notice stands: a close withdraws it
};

TEST_F(LiveRun, BackendFaultsLeaveTheClientRunning) {
    const auto on = [](std::string target, HttpAnswer answer) {
        return [target, answer](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            if (seen.target == target) return answer;
            return std::nullopt;
        };
    };
    const std::string listing = "/api/asset?filter=DASHBOARD";
    const Fault faults[] = {
        {"the listing answers 500", on(listing, {.status = 500, .body = R"({"message":"database down"})"}),
         {"[velmar-dashboard] world fetch failed at listing: HTTP 500"}, true},
        {"the listing is not JSON", on(listing, {.body = "<html>maintenance</html>"}),
         {"[velmar-dashboard] world fetch failed at listing: the listing is not JSON"}, true},
        {"a slow listing",
         [listing](const HttpSeen& seen) -> std::optional<HttpAnswer> {
             if (seen.target == listing) std::this_thread::sleep_for(4s);
             return std::nullopt;
         },
         {"[app] first frame presented", "[persist] first run for ana@example.com: opening 4 readable dashboards"}},
        {"a dashboard that does not parse",
         on(payload_target(kFxDesk, 1), {.body = R"({"payloadType":"DASHBOARD","layout":{"format":"new"}})"}),
         {"[persist] first run for ana@example.com: opening 4 readable dashboards",
          "[persist] a recorded dashboard failed to load ("}},
        {"a reply that never comes", on(payload_target(kFxDesk, 1), {.delay = 20s}),
         {"[persist] first run for ana@example.com: opening 4 readable dashboards"}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        world.set_override(fault.answer);
        LiveClient client(home.path(), backend_env());
        std::size_t previous = 0;
        for (const std::string& line : fault.lines) {
            EXPECT_TRUE(client.wait_for(line)) << line << "\n" << client.err();
            const std::size_t at = client.err().find(line);
            EXPECT_GE(at, previous) << "out of order: " << line;
            previous = at;
        }
        ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
        EXPECT_FALSE(client.said("not built yet: the persistence host"));
        if (fault.asks) {
            // The notice stands and the client runs on: an event the backend sends after it is
            // still served (its asset is fetched). Closing it (SIGTERM, as the window's close
            // button) does not wait for the notice to be dismissed.
            const std::string later = "/api/asset/" + std::to_string(kLaterAsset);
            const std::size_t fetched = world.seen(later).size();
            world.send_event(test_support::asset_event_frame("DASHBOARD", kLaterAsset));
            EXPECT_TRUE(test_support::wait_until([&] { return world.seen(later).size() > fetched; }, 30s))
                << "the client did not fetch the asset of an event sent after the notice\n" << client.err();
            EXPECT_TRUE(client.running()) << client.err();
            EXPECT_EQ(client.close(20s), 0) << client.err();
            EXPECT_TRUE(client.said("[persist] the close withdraws 1 notice(s) it need not wait for")) << client.err();
            EXPECT_TRUE(client.said("[app] close flow complete -- exiting")) << client.err();
        } else {
            EXPECT_EQ(client.close(), 0) << client.err();
        }
        fs::remove_all(home.path() / "VELMAR_UAT");
    }
}

TEST_F(LiveRun, ASocketDroppedDuringTheFirstLoadReconnectsAndLoads) {
    std::atomic<bool> dropped = false;
    world.set_override([&](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (seen.target.starts_with("/api/asset-payload") && !dropped.exchange(true)) world.socket->drop(1);
        return std::nullopt;
    });
    LiveClient client(home.path(), backend_env());
    ASSERT_TRUE(client.wait_for("[persist] first run for ana@example.com: opening 4 readable dashboards")) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return world.socket->accepted() >= 2; }, 120s)) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return !world.seen(payload_target(kBlotter, 1)).empty(); }, 90s))
        << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
}


// The golden runs on the live arm: the Studio's asset world is answered too, so that everything the
// run waits for lands. A test may answer a route first (`answer_first`).
class LiveGolden : public LiveRun {
protected:
    LiveGolden() {
        world.set_override([this](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            if (first_)
                if (auto answer = first_(seen)) return answer;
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
    void answer_first(DashboardBackend::Override hook) { first_ = std::move(hook); }

    struct Played {
        int exit_code = -1;
        std::string err;
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
    };
    // Plays `scene` to its end (the client quits by itself once its picture is written).
    Played play(const std::string& scene, std::map<std::string, std::optional<std::string>> env) {
        const fs::path folder = home.path() / ("golden-" + scene);
        fs::create_directories(folder);
        env["DASH_GOLDEN"] = scene;
        env["DASH_GOLDEN_DIR"] = folder.string();
        LiveClient client(home.path(), env);
        Played played;
        played.exit_code = client.wait_exit();
        played.err = client.err();
        const fs::path png = folder / (scene + "@1.00.png");
        int channels = 0;
        if (stbi_uc* pixels = stbi_load(png.c_str(), &played.width, &played.height, &channels, 4)) {
            played.rgba.assign(pixels, pixels + static_cast<std::size_t>(played.width) * played.height * 4);
            stbi_image_free(pixels);
        }
        return played;
    }
    static void expect_golden(const Played& played, const std::string& golden) {
        ASSERT_FALSE(played.rgba.empty()) << "no picture\n" << played.err;
        gl_test::expect_matches_golden(played.rgba, played.width, played.height, golden);
    }

private:
    DashboardBackend::Override first_;
};

// The ring of the backend's four readable dashboards with their rows, and the first of them docked.
// On the ring Risk's alerts are answered last and only after the run has been quiet for longer than
// it waits for quiet: its picture still holds their rows, built and landed while nothing else stirs.
TEST_F(LiveGolden, TheRingAndADockedDashboardShowTheBackendsRows) {
    for (const char* scene : {"ring", "flat"}) {
        SCOPED_TRACE(scene);
        const bool slow = scene == std::string_view("ring");
        answer_first([slow](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            if (!slow || test_support::requested_view(seen) != "Alerts \u2014 P&L") return std::nullopt;
            return HttpAnswer{.body = test_support::data_tool_answer(seen.body), .delay = 8s};
        });
        const Played played = play(scene, backend_env());
        ASSERT_EQ(played.exit_code, 0) << played.err;
        EXPECT_FALSE(played.err.find("not built yet") != std::string::npos) << played.err;
        for (const char* name : {"Risk", "FX Desk", "PM Overview", "Blotter"})
            EXPECT_NE(played.err.find(std::string("[golden]   record '") + name + "'"), std::string::npos) << name;
        expect_golden(played, std::string("client_live_") + scene + ".png");
    }
}

// A capture run's ring, opened offline from the capture alone, is the same picture.
TEST_F(LiveGolden, TheReplayOfACaptureShowsTheSameRing) {
    const fs::path capture = home.path() / "capture";
    auto env = backend_env();
    env["DASH_CAPTURE"] = capture.string();
    const Played live = play("ring", env);
    ASSERT_EQ(live.exit_code, 0) << live.err;
    expect_golden(live, "client_live_ring.png");

    const std::size_t asked_live = world.rest->request_count();
    const Played replay = play("ring", {{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", capture.string()}});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_NE(replay.err.find("[persist] replay: 4 dashboard(s) from " + capture.string()), std::string::npos) << replay.err;
    // Right of the rail, pixel for pixel within the rasteriser's tolerance (offline nobody is signed
    // in, so the rail's portrait is the plain one).
    ASSERT_EQ(replay.width, live.width);
    ASSERT_EQ(replay.height, live.height);
    constexpr int kRail = 90;
    int off_bytes = 0, worst = 0;
    for (int y = 0; y < live.height; ++y)
        for (int x = kRail; x < live.width; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                const std::size_t at = (static_cast<std::size_t>(y) * live.width + x) * 4 + channel;
                const int diff = std::abs(int(live.rgba[at]) - int(replay.rgba[at]));
                worst = std::max(worst, diff);
                off_bytes += diff > 6;
            }
    EXPECT_LT(off_bytes, static_cast<int>(live.rgba.size() / 200)) << "worst " << worst;
    EXPECT_LT(worst, 96);
    EXPECT_EQ(world.rest->request_count(), asked_live);
}

// The browser (B) over the ring lists every dashboard the backend lists, with owners, save dates and
// versions.
TEST_F(LiveGolden, TheBrowserListsTheBackendsDashboards) {
    const Played played = play("browser", backend_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    expect_golden(played, "client_live_browser.png");
}

std::optional<json::Value> save_body(const DashboardWorld& world, std::int64_t id) {
    const std::vector<HttpSeen> saves = world.seen("/api/asset/" + std::to_string(id) + "/save-version", "POST");
    if (saves.size() != 1) return std::nullopt;
    auto body = json::parse(saves.front().body);
    if (!body) return std::nullopt;
    return std::move(*body);
}

// The user moved Risk's divider in an earlier session: a position of their own, not yet the
// dashboard's. Risk is the one dashboard their workspace opens.
void moved_divider(const fs::path& home) {
    dp::DashboardUserState record;
    record.open.push_back({std::to_string(kRisk), dp::VersionRef::latest()});
    record.overlays[std::to_string(kRisk)].fractions[""] = 0.35f;
    const fs::path folder = home / "VELMAR_UAT" / dp::user_folder_name("ana@example.com");
    fs::create_directories(folder);
    ASSERT_TRUE(dp::DashboardUserState::save(dp::workspace_file(folder), record));
}

// The user adopts their divider position into the docked dashboard (A) and saves (Ctrl+S): the
// backend receives the edit as the next version over the one the client loaded.
TEST_F(LiveGolden, ASavedEditReachesTheBackendAsItsNextVersion) {
    moved_divider(home.path());
    const Played played = play("save", backend_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    EXPECT_NE(played.err.find("[persist] saving 'Risk' as a new version"), std::string::npos) << played.err;
    EXPECT_NE(played.err.find("[persist] saved 'Risk' as v2"), std::string::npos) << played.err;
    const std::optional<json::Value> body = save_body(world, kRisk);
    ASSERT_TRUE(body) << "one save of Risk\n" << played.err;
    EXPECT_EQ(body->pointer("/baseVersion") ? body->pointer("/baseVersion")->as_i64() : std::nullopt, 1);
    const json::Value* type = body->pointer("/payload/payloadType");
    EXPECT_TRUE(type && type->as_string() && *type->as_string() == "DASHBOARD") << json::write(*body);
    const json::Value* layout = body->pointer("/payload/layout");
    ASSERT_TRUE(layout && layout->is_object()) << json::write(*body);
    EXPECT_FALSE(layout->find("format")) << "the layout is written in the form older clients read";
    // The adopted divider position is the new version's.
    const json::Value* divider = layout->pointer("/child/divider");
    ASSERT_TRUE(divider && divider->as_f64()) << json::write(*layout);
    EXPECT_NEAR(*divider->as_f64(), 0.35, 1e-6);
    ASSERT_EQ(world.assets.dashboard(kRisk)->layouts.size(), 2u);
    expect_golden(played, "client_live_save.png");
}

// Someone else saves Risk just before the user's save reaches the backend, with the layout of
// another dashboard (so that their version looks unlike the user's).
class LiveConflict : public LiveGolden {
protected:
    LiveConflict() : theirs(world.assets.dashboard(kOverview)->layouts.back()) {
        answer_first([this, raced = false](const HttpSeen& seen) mutable -> std::optional<HttpAnswer> {
            if (seen.method == "POST" && seen.target == "/api/asset/" + std::to_string(kRisk) + "/save-version" &&
                !std::exchange(raced, true)) {
                test_support::StoredDashboard risk = *world.assets.dashboard(kRisk);
                risk.layouts.push_back(theirs);
                world.assets.add_dashboard(std::move(risk));
            }
            return std::nullopt;
        });
        moved_divider(home.path());
    }
    const std::string theirs;
};

// Someone else saved the dashboard while the user edited it: the backend refuses the save (409),
// the client asks what to do with the changes, and nothing is written over the other version.
TEST_F(LiveConflict, ASaveOverANewerVersionAsksAndOverwritesNothing) {
    const Played played = play("save", backend_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    EXPECT_NE(played.err.find("[persist] CONFLICT saving 'Risk': based on v1, latest is v2 -- asking"), std::string::npos)
        << played.err;
    EXPECT_EQ(played.err.find("[persist] saved 'Risk'"), std::string::npos) << played.err;
    const std::optional<json::Value> body = save_body(world, kRisk);
    ASSERT_TRUE(body) << played.err;
    EXPECT_EQ(body->pointer("/baseVersion") ? body->pointer("/baseVersion")->as_i64() : std::nullopt, 1);
    // The other user's version stands as the latest; the refused edit was not written anywhere.
    const std::vector<std::string> layouts = world.assets.dashboard(kRisk)->layouts;
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts.back(), theirs);
    // The question stands over the docked dashboard, its changes still unsaved behind it.
    expect_golden(played, "client_live_conflict.png");
}

// The user answers the conflict with "Save As…" and a new name: their changes reach the backend as
// a new dashboard of theirs, and the other user's version of Risk stays the latest.
TEST_F(LiveConflict, SaveAsKeepsTheChangesAsANewDashboard) {
    const Played played = play("save-as", backend_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    const std::string name = "Risk (my copy)";  // what the scene types
    for (const std::string& line : {std::string("[persist] CONFLICT saving 'Risk': based on v1, latest is v2 -- asking"),
                                    "[persist] creating '" + name + "' (SaveAs)", "[persist] created '" + name + "' (id "})
        EXPECT_NE(played.err.find(line), std::string::npos) << line << "\n" << played.err;
    const std::vector<HttpSeen> creates = world.seen("/api/asset", "POST");
    const auto create = std::find_if(creates.begin(), creates.end(), [](const HttpSeen& seen) { return seen.target == "/api/asset"; });
    ASSERT_NE(create, creates.end()) << played.err;
    auto body = json::parse(create->body);
    ASSERT_TRUE(body);
    const json::Value* asked = body->find("name");
    EXPECT_TRUE(asked && asked->as_string() && *asked->as_string() == name) << create->body;
    // The new dashboard is the user's, its first version holds the adopted divider.
    std::optional<test_support::StoredDashboard> copy;
    for (std::int64_t id = 100; id < 110 && !copy; ++id)
        if (auto stored = world.assets.dashboard(id); stored && stored->name == name) copy = stored;
    ASSERT_TRUE(copy) << played.err;
    EXPECT_EQ(copy->owner, DashboardBackend::kMe);
    ASSERT_EQ(copy->layouts.size(), 1u) << "version 1 committed";
    auto layout = json::parse(copy->layouts[0]);
    const json::Value* divider = layout ? layout->pointer("/child/divider") : nullptr;
    ASSERT_TRUE(divider && divider->as_f64()) << copy->layouts[0];
    EXPECT_NEAR(*divider->as_f64(), 0.35, 1e-6);
    const std::vector<std::string> risk = world.assets.dashboard(kRisk)->layouts;
    ASSERT_EQ(risk.size(), 2u);
    EXPECT_EQ(risk.back(), theirs);
    // The docked dashboard is the new one, saved.
    expect_golden(played, "client_live_save_as.png");
}

// The user answers the conflict with "Reload latest": the client loads the other user's version
// and drops the edit; nothing more is written.
TEST_F(LiveConflict, ReloadLatestShowsTheirVersionAndDropsTheEdit) {
    const Played played = play("reload-latest", backend_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    for (const char* line : {"[persist] CONFLICT saving 'Risk': based on v1, latest is v2 -- asking",
                             "[persist] reloading 'Risk' at Latest -- your changes are discarded"})
        EXPECT_NE(played.err.find(line), std::string::npos) << line << "\n" << played.err;
    EXPECT_FALSE(world.seen(payload_target(kRisk, 2)).empty()) << "the latest version is loaded\n" << played.err;
    EXPECT_EQ(world.seen("/api/asset/" + std::to_string(kRisk) + "/save-version", "POST").size(), 1u);
    const std::vector<HttpSeen> posts = world.seen("/api/asset", "POST");
    EXPECT_TRUE(std::none_of(posts.begin(), posts.end(), [](const HttpSeen& seen) { return seen.target == "/api/asset"; }));
    EXPECT_EQ(world.assets.dashboard(kRisk)->layouts.size(), 2u);
    // The quit wrote no divider of the user's over Risk: the edit went with the reload.
    const auto record = dp::DashboardUserState::load(
        dp::workspace_file(home.path() / "VELMAR_UAT" / dp::user_folder_name("ana@example.com")));
    ASSERT_TRUE(record);
    const auto overlay = record->overlays.find(std::to_string(kRisk));
    EXPECT_TRUE(overlay == record->overlays.end() || overlay->second.fractions.empty()) << played.err;
    // Their version, docked and clean.
    expect_golden(played, "client_live_reload_latest.png");
}

}  // namespace
}  // namespace velmar::e2e
