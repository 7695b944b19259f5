// App initialisation over the mock arms and over the loopback backend: the order of its lines,
// the satellite requests, the runner seed, and the live arm's refusals (never a fall-back).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <tuple>

#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/golden/golden_run.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "base/clock.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/loopback_backend.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;
using namespace std::chrono_literals;

namespace {

struct InitRun {
    std::vector<std::string> lines;
    std::expected<RootRunnerSeed, Refusal> seed = std::unexpected(Refusal{"not run"});
};

// Hooks over a given set of variables, so a test's settings don't come from the process. The say
// hook keeps a reference to `lines`, which must outlive the hooks. The fixed window values come
// back in the seed and are checked there.
InitHooks hooks_for(std::map<std::string, std::string> variables, std::vector<std::string>& lines) {
    InitHooks hooks;
    hooks.lookup = lookup_from(std::move(variables));
    hooks.say = [&lines](const std::string& line) { lines.push_back(line); };
    hooks.root_window_id = 7;
    hooks.width = 1600;
    hooks.height = 900;
    hooks.scale = 2.0f;
    hooks.monitor_period = 1.0f / 60.0f;
    hooks.registration_wait = 2s;
    return hooks;
}

// Index of the first line that begins with `start`; the line count when there is none.
std::size_t line_at(const std::vector<std::string>& lines, std::string_view start) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    return static_cast<std::size_t>(found - lines.begin());
}

// One worker and an empty wake callback, as these tests have no event loop to wake.
std::shared_ptr<velmar::ui_shell::WorkerPool> small_pool(std::string name) {
    return velmar::ui_shell::WorkerPool::start(1, std::move(name), [] {});
}

}  // namespace

TEST(InitMock, StepsInOrderWithTheirLines) {
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    std::vector<std::string> lines;
    // The cell keeps the first root window of the process: an earlier test may have set it.
    const std::uint64_t cell_before = root_window_cell();
    InitHooks hooks = hooks_for({{"VELMAR_LIVE", "0"}}, lines);
    // The client's own pieces: the pane kinds, the root viewer and the tool panes before the deck,
    // the assistants' check before the deck's line, the viewer's set-up (given the deck) and
    // switches after it, the persistence host before the root window's state exists; the viewer
    // moves into that state once it stands (with the driver), then the host's first turns.
    const auto before_root = [&](std::string name) {
        // A step that runs after the root window exists is recorded under "late ...", which no
        // longer begins with the expected text. The order check then reports it as missing.
        return [&lines, name](App& built) { lines.push_back(built.windows.empty() ? name : "late " + name); };
    };
    // The same record for hooks that may refuse: an empty optional means no objection, so
    // initialisation goes on.
    const auto checked = [&](std::string name) {
        return [step = before_root(std::move(name))](App& built) -> std::optional<std::string> {
            step(built);
            return std::nullopt;
        };
    };
    hooks.make_pane_kinds = before_root("<pane kinds>");
    hooks.build_root_viewer = before_root("<root viewer>");
    hooks.make_assistants = before_root("<assistants>");
    hooks.make_inspector = before_root("<inspector>");
    hooks.make_editor = before_root("<editor>");
    hooks.make_teams_window = checked("<teams window>");
    hooks.check_assistants = checked("<assistant checks>");
    hooks.set_up_viewer = [&](App& built, Deck* deck) {
        // Both the deck and the absence of a window are needed for the expected line; the other
        // text doesn't begin with it, so either failure shows up as a missing step.
        lines.push_back(deck && built.windows.empty() ? "<viewer set-up>" : "<viewer set-up without the deck>");
    };
    hooks.apply_viewer_switches = before_root("<viewer switches>");
    hooks.start_persistence = [step = before_root("<persistence host>")](App& built, ServiceSlotStart&& service) {
        // The slot comes by rvalue, for the persistence host to take over. This hook only looks at
        // it and leaves it where it is.
        EXPECT_TRUE(service.slot) << "the host is handed the dashboard service slot";
        step(built);
    };
    hooks.house_root_viewer = [&](App& built) {
        // The viewer moves into the root window's state, so both that window and the driver must
        // stand by now.
        lines.push_back(built.windows.size() == 1 && built.root_driver ? "<root window viewer>" : "<root window viewer early>");
    };
    hooks.first_persist_turns = [&](App& built) {
        lines.push_back(built.windows.size() == 1 ? "<first turns>" : "<first turns early>");
    };
    const auto seed = init_app(app, hooks);
    ASSERT_TRUE(seed.has_value()) << seed.error().text;

    // Each entry is only the beginning of a line, so the varying tail, such as the number of
    // workers, can change without breaking the test.
    const std::vector<std::string_view> in_order = {
        "<pane kinds>",
        "<root viewer>",
        "<assistants>",
        "<inspector>",
        "<editor>",
        "<teams window>",
        "<assistant checks>",
        "[deck] switch motion: push (DASH_DECK_MOTION=fade for the alternative; [M] cycles)",
        "<viewer set-up>",
        "[viewer] DIRECT DRAW (the default since 2026-09-04; DASH_DIRECT_DRAW=0 for the picture path): records through "
        "the pose, no preview textures | cuts: pool (M3;",
        "<viewer switches>",
        "<persistence host>",
        "[app] viewer ready (world restoring from the service)",
        "<root window viewer>",
        "<first turns>",
        "[access] the team feed is the mock arm (Settings -> Teams & people… opens the window)",
        "[app] init complete — entering event loop",
    };
    std::size_t previous = 0;
    for (std::string_view start : in_order) {
        // Finds the first line with that beginning. An absent one gives the line count, which the
        // next check turns into "missing" before the order is judged.
        const std::size_t at = line_at(lines, start);
        ASSERT_LT(at, lines.size()) << "missing: " << start;
        EXPECT_GE(at, previous) << "out of order: " << start;
        previous = at;
    }
    // Compared whole and as the last line: nothing may be said after initialisation reports that
    // it is complete.
    EXPECT_EQ(lines.back(), "[app] init complete — entering event loop");
    EXPECT_EQ(line_at(lines, "[rest]"), lines.size());  // nothing of the live arm on the mock
    EXPECT_EQ(line_at(lines, "[app] not built yet"), lines.size());  // every step here is built

    // After init: the root driver and the root window exist, the mock keeps no session.
    EXPECT_EQ(app.env_name, "UAT");
    EXPECT_FALSE(app.live);
    EXPECT_FALSE(app.live_services);
    ASSERT_TRUE(app.root_driver.has_value());
    ASSERT_EQ(app.windows.size(), 1u);
    const Deck* deck = root_deck(app);  // on the Dashboard, the Hub and the Studio behind it
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->page_count(), 2u);
    EXPECT_TRUE(app.studio_outbox && app.studio_nav) << "the pump reaches the Studio through them";
    EXPECT_EQ(deck->current(), 0u);
    EXPECT_FALSE(deck->slide_fade());
    EXPECT_EQ(app.look->ui_size, 1u);
    // The hooks pass window 7, which the cell takes only if it was still 0; otherwise it keeps the
    // earlier value. This makes the check independent of the order the tests run in.
    EXPECT_EQ(root_window_cell(), cell_before == 0 ? 7u : cell_before);
    EXPECT_EQ(seed->redraw, (std::vector<std::string>{"damage", "sweep"}));
    EXPECT_EQ(seed->wait_mode, 0);
    // The monitor period of 1/60 s given by the hooks, as a float.
    EXPECT_FLOAT_EQ(seed->nominal_interval, 0.016666668f);
    EXPECT_EQ(seed->width, 1600u);
    EXPECT_EQ(seed->scale, 2.0f);
}

TEST(InitMock, EnvVarAnswersTheAppsEnvironmentAndOnlyUsableProcessValues) {
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    // The lookup below says PROD for the same name, so the expected UAT can come only from the
    // App.
    app.env_name = "UAT";
    const Lookup lookup = lookup_from({{"VELMAR_ENV", "PROD"}, {"CHAT_URL", "wss://chat.example"}, {"REST_URL", ""},
                                       {"BROKEN", "\xC3\x28"}});
    const std::tuple<const char*, std::optional<std::string>> cases[] = {
        {"VELMAR_ENV", "UAT"},  // the App's setting, not the process's
        {"CHAT_URL", "wss://chat.example"},
        {"REST_URL", std::nullopt},  // empty
        {"BROKEN", std::nullopt},    // not UTF-8
        {"UNSET", std::nullopt},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(env_var(app, lookup, name), want) << name;
}

TEST(InitMock, FramePeriodNeverBelowA240thAndSwitchesReachTheDriver) {
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    std::vector<std::string> lines;
    InitHooks hooks = hooks_for({{"VELMAR_LIVE", "0"}, {"DASH_PHASE_MS", "8"}, {"DASH_STALL_MS", "5"},
                                 {"DASH_BROWSER_LAYER", "1"}, {"DASH_MOCK_ROWS", "250"}, {"DASH_TODAY", "20230229"}},
                                lines);
    // A 500 Hz monitor has a period of 2 ms, below the floor of 1/240 s, about 4.17 ms.
    hooks.monitor_period = 1.0f / 500.0f;
    std::vector<std::chrono::nanoseconds> paced;
    // Records each call, so the comparison below also proves that the renderer's pace is set
    // exactly once.
    hooks.set_frame_period = [&](std::chrono::nanoseconds period) { paced.push_back(period); };
    hooks.golden = std::make_shared<GoldenRun>();
    const auto seed = init_app(app, hooks);
    ASSERT_TRUE(seed.has_value());
    // One second divided by 240 is 4,166,666.67 ns, rounded to the nearest.
    EXPECT_EQ(app.frame_period, std::chrono::nanoseconds(4'166'667));
    ASSERT_EQ(app.root_driver->golden, hooks.golden) << "the driver holds the one plan the run plays";
    EXPECT_EQ(hooks.golden->frame_period, std::chrono::nanoseconds(4'166'667)) << "the run steps at the root's pace";
    // With a golden run the seed carries wait mode 2; the plain mock start above carries 0.
    EXPECT_EQ(seed->wait_mode, 2);
    EXPECT_EQ(paced, std::vector<std::chrono::nanoseconds>{std::chrono::nanoseconds(4'166'667)}) << "the renderer paces at it";
    // The seed keeps the monitor's real period of 2 ms, while the frame period beside it is held
    // at the floor.
    EXPECT_EQ(seed->monitor_period, 1.0f / 500.0f);  // as read
    EXPECT_EQ(seed->fixed_step_ms, 8.0);
    EXPECT_EQ(app.root_driver->stall_ms, 5u);
    EXPECT_EQ(app.mock_rows.copies, 250u);
    // 2023 is no leap year, so 29 February doesn't exist. The value has the right eight digits but
    // is turned down as a date, with a line that says so.
    EXPECT_NE(app.demo_today, "20230229");
    for (std::string_view start : {"[app] mock rows x250 (DASH_MOCK_ROWS)", "[persist] DASH_TODAY=20230229 ignored: YYYYMMDD expected",
                                   "[app] DASH_STALL_MS=5:", "[app] DASH_BROWSER_LAYER=1 — the browser stays the in-scene layer",
                                   "[viewer] DIRECT DRAW", })
        EXPECT_LT(line_at(lines, start), lines.size()) << start;
    // Without a worker pool the cuts run inline.
    EXPECT_NE(lines[line_at(lines, "[viewer] DIRECT DRAW")].find("cuts: inline"), std::string::npos);
}

// Three ways to keep the browser inside the scene: the environment switch and two golden flags.
// The first two announce themselves, the layer run says nothing, and all three must leave the
// browser without a window of its own.
TEST(InitMock, TheBrowserStaysInTheSceneForTheLayerSwitchOrTheBrowserRuns) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool golden_browser_row, golden_browser_layer;
        std::string line;  // empty: no in-scene line
    };
    const Case kCases[] = {
        {{{"VELMAR_LIVE", "0"}, {"DASH_BROWSER_LAYER", "1"}}, false, false,
         "[app] DASH_BROWSER_LAYER=1 — the browser stays the in-scene layer"},
        {{{"VELMAR_LIVE", "0"}}, true, false, "[app] DASH_GOLDEN=browser-row — the browser stays the in-scene layer"},
        {{{"VELMAR_LIVE", "0"}}, false, true, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        App app{velmar::platform::Waker{}, nullptr, nullptr};
        std::vector<std::string> lines;
        InitHooks hooks = hooks_for(c.variables, lines);
        hooks.golden_browser_row = c.golden_browser_row;
        hooks.golden_browser_layer = c.golden_browser_layer;
        ASSERT_TRUE(init_app(app, hooks).has_value());
        // The silent case searches whole lines for the phrase, so an announcement with another
        // beginning would be caught too.
        if (c.line.empty())
            for (const std::string& line : lines) EXPECT_EQ(line.find("the in-scene layer"), std::string::npos) << line;
        else EXPECT_LT(line_at(lines, c.line), lines.size());
        // This holds in each case, announced or not: no browser window may be waiting to be
        // created.
        for (const auto& pending : app.pending_satellites) EXPECT_NE(pending.kind, SatelliteRequestKind::kBrowser);
    }
}

// Each case combines settings that contradict each other. The second leaves VELMAR_LIVE out and is
// still refused as live with a replay, so an unset switch counts as live.
TEST(InitMock, OfflineRefusalsComeBackBeforeAnythingStarts) {
    const std::pair<std::map<std::string, std::string>, std::string> kCases[] = {
        {{{"VELMAR_LIVE", "0"}, {"DASH_CAPTURE", "/tmp/cap"}},
         "[app] DASH_CAPTURE records the LIVE service's dashboards; set VELMAR_LIVE=1 (or unset DASH_CAPTURE)"},
        {{{"DASH_REPLAY", "/tmp/corpus"}}, "[app] DASH_REPLAY and VELMAR_LIVE=1 together name two truths -- unset one"},
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY_HTTP", "127.0.0.1:9"}},
         "[app] DASH_REPLAY_HTTP requires DASH_REPLAY and VELMAR_LIVE=0"},
    };
    for (const auto& [variables, text] : kCases) {
        App app{velmar::platform::Waker{}, nullptr, nullptr};
        std::vector<std::string> lines;
        const auto seed = init_app(app, hooks_for(variables, lines));
        ASSERT_FALSE(seed.has_value());
        EXPECT_EQ(seed.error().text, text);
        // Neither the live services nor the root driver may exist after a refusal, so nothing is
        // left half started.
        EXPECT_FALSE(app.live_services);
        EXPECT_FALSE(app.root_driver);
    }
}

// A replay starts from the captured store or not at all. The temporary folder holds a small
// capture at its top and a pretend repository below it, for the cases about where a capture may
// lie.
TEST(InitReplay, TheCapturedDirectoryOrARefusalNeverTheMock) {
    TempDir capture;
    velmar::dashboard_persist::MockStore seeded = velmar::dashboard_persist::seed_corpus();
    // Cut to three dashboards so that the ":10" case has something to duplicate: 3 become 10.
    seeded.store().docs.resize(3);
    ASSERT_TRUE(seeded.store().save(capture.path() / "mock-store.json"));
    const std::string dir = capture.path().string();
    // An empty .git folder is enough to mark the directory as a repository.
    std::filesystem::create_directories(capture.path() / "repo" / ".git");
    // Left without a store on purpose. The case that points here passes the repository rule and
    // then fails for want of a capture, which shows that the two checks are separate.
    std::filesystem::create_directories(capture.path() / "repo" / "fixtures-local");
    // Expected lines are checked for refused cases too, since a start can announce a step before
    // it fails, as the HTTP replay does.
    struct Case {
        std::map<std::string, std::string> variables;
        std::optional<std::string> refusal;  // none: starts
        std::vector<std::string> lines;      // among the lines, in this order
    };
    const std::vector<Case> cases = {
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir + ":10"}},
         std::nullopt,
         {"[app] replay: 3 captured dashboard(s) duplicated to 10 (DASH_REPLAY :N)",
          "[app] replay: 0 data document(s), 0 discovery document(s) from " + dir,
          "[app] viewer ready (world restoring from the service)"}},
        // The replay's pool wakes the frame loop; an App without the loop's wake cannot take it.
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir}, {"DASH_REPLAY_HTTP", "127.0.0.1:8123"}},
         "HTTP replay needs the native event loop wake",
         {"[http-replay] loopback=127.0.0.1:8123 workers=100 preparation=Some(4); real REST + finish decoding; no "
          "decoded cache"}},
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir}, {"DASH_REPLAY_HTTP", "127.0.0.1:0"}},
         "invalid HTTP replay: DASH_REPLAY_HTTP requires 127.0.0.1 and a nonzero port",
         {}},
        // A replay folder inside a repository is production data where it must not be; the folders
        // set aside for captures are judged no further.
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir + "/repo/corpus"}},
         "[app] DASH_REPLAY: " + dir + "/repo/corpus is inside the repository (" + dir + "/repo) -- a capture is "
         "production data; use fixtures-local/ or .capture-staging/ or a directory outside the tree",
         {}},
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir + "/repo/fixtures-local:2"}},
         "[app] DASH_REPLAY: no captured corpus at " + dir + "/repo/fixtures-local/mock-store.json -- run once with "
         "DASH_CAPTURE=<dir> under VELMAR_LIVE=1 -- refusing to start the MOCK in its place",
         {}},
        {{{"VELMAR_LIVE", "0"}, {"DASH_REPLAY", dir + "/absent"}},
         "[app] DASH_REPLAY: no captured corpus at " + dir + "/absent/mock-store.json -- run once with "
         "DASH_CAPTURE=<dir> under VELMAR_LIVE=1 -- refusing to start the MOCK in its place",
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.variables.at("DASH_REPLAY"));
        App app{velmar::platform::Waker{}, nullptr, nullptr};
        std::vector<std::string> lines;
        InitHooks hooks = hooks_for(test.variables, lines);
        // Takes the slot out of the hook's argument, so the test can look at its arm after
        // init_app has returned.
        std::unique_ptr<ServiceSlot> handed;  // what the persistence host would keep
        hooks.start_persistence = [&handed](App&, ServiceSlotStart&& service) { handed = std::move(service.slot); };
        const auto seed = init_app(app, hooks);
        std::size_t previous = 0;
        // The same search as in the mock test: each line must be present and none may come before
        // its predecessor.
        for (const std::string& line : test.lines) {
            const std::size_t at = line_at(lines, line);
            ASSERT_LT(at, lines.size()) << "missing: " << line;
            EXPECT_GE(at, previous) << "out of order: " << line;
            previous = at;
        }
        if (test.refusal) {
            ASSERT_FALSE(seed.has_value());
            EXPECT_EQ(seed.error().text, *test.refusal);
            EXPECT_FALSE(app.root_driver);
            // A refused start handed over no usable result, so the checks below are for successful
            // cases only.
            continue;
        }
        ASSERT_TRUE(seed.has_value()) << seed.error().text;
        ASSERT_TRUE(handed);
        EXPECT_FALSE(std::holds_alternative<ServiceSlot::Mock>(handed->arm())) << "the captured store, not the mock";
        // The hook was given, so the line that stands in for a persistence host must not appear.
        for (const std::string& line : lines) EXPECT_EQ(line.find("not built yet: the persistence host"), std::string::npos);
    }
}

TEST(Satellites, PlanAndNumbering) {
    std::array<bool, kSatelliteCount> all;
    all.fill(true);
    // Asking for all the windows plans six. With the browser in the scene it drops out, leaving
    // five with the assistant first.
    EXPECT_EQ(satellite_plan(all, false).size(), 6u);
    const auto in_scene = satellite_plan(all, true);
    ASSERT_EQ(in_scene.size(), 5u);
    EXPECT_EQ(in_scene.front(), SatelliteKind::kAssistant);

    App app{velmar::platform::Waker{}, nullptr, nullptr};
    // Window numbers start at 1 and follow the order of the requests, whatever the kind.
    EXPECT_EQ(app.create_window(satellite_spec(SatelliteKind::kTeams), 1.5f), 1u);
    EXPECT_EQ(app.create_window(satellite_spec(SatelliteKind::kBrowser), 1.5f), 2u);
    ASSERT_EQ(app.window_requests.size(), 2u);
    const WindowRequest& teams = app.window_requests.front();
    EXPECT_EQ(teams.title, "Teams & people");
    // Sizes are scaled by the root window's factor: at 1.5, a logical 900 x 620 becomes 1350 x
    // 930.
    EXPECT_EQ(teams.width, 1350u);
    EXPECT_EQ(teams.height, 930u);
    EXPECT_EQ(teams.dx, 240);
    EXPECT_EQ(teams.scale, 1.5f) << "the root window's scale goes with the ask";
    EXPECT_EQ(teams.wait_mode, 0);
    EXPECT_EQ(app.pending_satellites.back().spec.identifier, "browser");
    // Physical sizes are truncated: 460 x 1.999 is 919.54.
    app.create_window(satellite_spec(SatelliteKind::kInspector), 1.999f);
    EXPECT_EQ(app.window_requests.back().height, 919u);
    // A golden run waits for each window, the tool windows asked for at start-up included.
    app.root_driver.emplace();
    app.root_driver->golden = std::make_shared<GoldenRun>();
    app.create_window(satellite_spec(SatelliteKind::kEditor), 1.0f);
    EXPECT_EQ(app.window_requests.back().wait_mode, 2);
}

// The live arm against the loopback backend: the session signs in over the real protocol.
class InitLive : public testing::Test {
protected:
    void SetUp() override {
        socket = WsBackend::start();
        socket->set_on_text(sign_in_script({.redirect_empty = false}));  // a fresh identity file is empty
        // Answers every request with an empty JSON object, so REST calls succeed without any data.
        rest = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "{}"}; });
    }
    // VELMAR_LIVE is left out, as live is what an unset switch means. Both addresses are clear
    // text to the loopback, which the override rules allow, and two data workers keep the pool
    // small.
    std::map<std::string, std::string> variables() const {
        return {{"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()}, {"REST_URL", rest->base_url()},
                {"DASH_DATA_WORKERS", "2"}};
    }
    // The fixture owns both backends. Each test's App is local to the test body, so it is gone
    // before the backends it talks to.
    std::unique_ptr<WsBackend> socket;
    std::unique_ptr<HttpBackend> rest;
};

TEST_F(InitLive, SessionPoolsAndLanesThenSignIn) {
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    std::vector<std::string> lines;
    const auto seed = init_app(app, hooks_for(variables(), lines));
    ASSERT_TRUE(seed.has_value()) << seed.error().text;
    EXPECT_TRUE(app.live);
    ASSERT_TRUE(app.live_services);

    // The order of the lane lines matters: a lane's place in this list is the index checked below,
    // from dashboard at 0 to rpc at 7.
    const std::vector<std::string> expected = {
        "[rest] data pool: 2 worker(s) (DASH_DATA_WORKERS)",
        "[rest] data response admission: 4 (DASH_DATA_PREP_LIMIT; default 4)",
        "[router] lane dashboard registered over [\"asset\", \"admin\"]",
        "[router] lane hub registered over [\"agent\", \"sessionEvents\", \"channel\", \"admin\", \"schedulerEvents\"]",
        "[router] lane agent registered over [\"agent\"]",
        "[router] lane asset registered over [\"asset\", \"admin\"]",
        "[router] lane team registered over [\"admin\"]",
        "[router] lane data registered over []",
        "[router] lane wire registered over [\"schedulerEvents\"]",
        "[router] lane rpc registered over []",
    };
    const std::size_t first = line_at(lines, expected.front());
    // Strictly less, so at least one line must follow the block; the slots' swap lines are looked
    // for there.
    ASSERT_LT(first + expected.size(), lines.size());
    // Compares a run of neighbouring lines, so a line slipped in between two lanes fails as well
    // as a missing or moved one.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + first, lines.begin() + first + expected.size()), expected);

    const LiveServices& live = *app.live_services;
    EXPECT_EQ(live.lanes.dashboard, 0u);
    EXPECT_EQ(live.lanes.asset, 3u);
    EXPECT_EQ(live.lanes.data, 5u);
    EXPECT_EQ(live.lanes.wire, 6u);
    EXPECT_EQ(live.lanes.rpc, 7u);
    // The data lane's line shows no channels because it is fed in other ways, by a key prefix and
    // an event type. Without these the router would have nothing to match it by.
    EXPECT_TRUE(live.router.lanes()[live.lanes.data].prefix_keys == std::vector<std::string>{"data/"});
    EXPECT_TRUE(live.router.lanes()[live.lanes.data].event_types == std::vector<std::string>{"DataChanged"});
    // Pump jobs are indexed like the lanes here: 1 is the agent and 0 the hub, which has none.
    EXPECT_EQ(live.pump_jobs[1]->label(), "agent.pump.job");
    EXPECT_FALSE(live.pump_jobs[0]);  // the hub goes live without one
    ASSERT_TRUE(app.hub);
    EXPECT_TRUE(app.hub->live());

    // Each fed slot announces its live swap, in swap order, and runs on the live arm.
    std::size_t previous = line_at(lines, expected.back());
    for (FedSlot slot : kFedSlotOrder) {
        const std::size_t at = line_at(lines, std::string(go_live_line(slot)));
        // A missing line gives the line count as its place, and nothing can come after that. So a
        // lost swap line fails at the next comparison at the latest, or at the final live line.
        EXPECT_GT(at, previous) << go_live_line(slot);
        previous = at;
        EXPECT_EQ(app.slot_arms[static_cast<std::size_t>(slot_kind(slot))], FeedArm::kLive);
    }
    // Only then is the client live: the line that says so follows the last swap.
    const std::size_t live_line =
        line_at(lines, "[app] LIVE: production service, env LOOP -- signing in… (the one-session spine drains here)");
    EXPECT_LT(live_line, lines.size());
    EXPECT_GT(live_line, previous);

    // The session really runs: it signs in against the backend.
    EXPECT_TRUE(wait_until([&] { return live.session->is_authenticated(); }));
    EXPECT_EQ(live.session->user_email(), "ana@example.com");
}

// Each block breaks one thing the live arm needs and expects a refusal with its own text. A start
// on the mock would look healthy while showing data that isn't the service's.
TEST_F(InitLive, RefusalsNeverFallBackToTheMock) {
    {
        // The pipeline pool is there and the control pool is null, so the refusal can only be
        // about the latter.
        App app{velmar::platform::Waker{}, small_pool("test-pipeline"), nullptr};
        std::vector<std::string> lines;
        const auto seed = init_app(app, hooks_for(variables(), lines));
        ASSERT_FALSE(seed.has_value());
        EXPECT_EQ(seed.error().text,
                  "[app] LIVE but the app has no control-plane pool -- the fed shells' pumps ride it; refusing to start");
        EXPECT_FALSE(app.live_services);
        EXPECT_FALSE(app.root_driver);
    }
    {
        // The other way round from here on: the control pool is given, so the start gets past that
        // check and reaches the faulty setting.
        App app{velmar::platform::Waker{}, nullptr, small_pool("test-ctl")};
        std::vector<std::string> lines;
        auto vars = variables();
        // Zero is a number but would admit no response at all, so it is refused instead of
        // replaced by the default of 4.
        vars["DASH_DATA_PREP_LIMIT"] = "0";
        const auto seed = init_app(app, hooks_for(vars, lines));
        ASSERT_FALSE(seed.has_value());
        EXPECT_EQ(seed.error().text, kPrepLimitError);
    }
    {
        // A value that is not text is named as it stands.
        App app{velmar::platform::Waker{}, nullptr, small_pool("test-ctl")};
        std::vector<std::string> lines;
        auto vars = variables();
        vars["DASH_DATA_PREP_LIMIT"] = "4\xff";
        const auto seed = init_app(app, hooks_for(vars, lines));
        ASSERT_FALSE(seed.has_value());
        EXPECT_EQ(seed.error().text, "invalid DASH_DATA_PREP_LIMIT: 4\xff");
    }
    {
        // An identity file that cannot be made: both configurations fail.
        const auto blocker = std::filesystem::temp_directory_path() / ("velmar-init-blocker-" + std::to_string(::getpid()));
        // A plain file stands where a folder is needed, so nothing can be created below it. The
        // process id in the name keeps test processes running at the same time apart.
        std::ofstream(blocker) << "a file where the data folder should be";
        const char* saved = std::getenv("XDG_DATA_HOME");
        // Copied before setenv runs, because the pointer from getenv may not survive a change to
        // the variable. Later only its being null or not is used.
        const std::string restore = saved ? saved : "";
        ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
        App app{velmar::platform::Waker{}, nullptr, small_pool("test-ctl")};
        std::vector<std::string> lines;
        const auto seed = init_app(app, hooks_for(variables(), lines));
        // Put back before the first assertion, which would leave the test on failure and let the
        // broken folder reach later tests.
        if (saved) ::setenv("XDG_DATA_HOME", restore.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove(blocker);
        ASSERT_FALSE(seed.has_value());
        EXPECT_EQ(seed.error().text, "[app] refusing to start the MOCK when LIVE was asked for -- VELMAR_LIVE=0 runs the mock");
        EXPECT_FALSE(app.live_services);
    }
}

TEST_F(InitLive, ThePumpRoutesTheSessionsFramesAndAnswersTheBackendsRequests) {
    // Declared before the App, so it also outlives it and catches what is logged during the
    // shutdown.
    LogCapture log;
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    std::vector<std::string> lines;
    ASSERT_TRUE(init_app(app, hooks_for(variables(), lines)).has_value());
    // Frames are sent only after the sign-in, so they can't get mixed up with its exchange.
    ASSERT_TRUE(wait_until([&] { return app.live_services->session->is_authenticated(); }));
    // hooks_for gives no persistence hook, so the test puts a host in place itself before the
    // first pump.
    app.persist_host = std::make_unique<FakePersistHost>();
    velmar::ManualClock clock;
    AppFrame frame(app, clock, 7, [] {});

    // No lane is registered over "nobody", so this event must end up in the router's count of
    // undeclared channels.
    socket->send_text(1, R"({"serverOriginatingMessageTypeId":"EventNotificationDTO","channelId":"nobody/x"})");
    // The correlation id has to come back in the reply, which is how the answer is told from other
    // traffic.
    socket->send_text(1, R"({"serverOriginatingMessageTypeId":"ListDashboardViewsRequest","correlationId":"c1"})");
    const auto answered = [&] {
        for (const std::string& text : socket->received_texts())
            if (text.find("ListDashboardViewsReply") != std::string::npos && text.find("\"c1\"") != std::string::npos)
                return true;
        return false;
    };
    // The result is not used here: the two expectations below repeat the conditions one by one, so
    // a timeout shows which of them was not met.
    wait_until([&] {
        // Pumped inside the condition, since no event loop runs in this test and the frames move
        // on only when it turns the pump.
        frame.pump();
        return answered() && log.contains("undeclared");
    });
    EXPECT_TRUE(answered());
    EXPECT_TRUE(log.contains("[router] 1 event(s) on undeclared channel(s)"));

    // The hub lane reaches the live hub shell, whose client signs in with the session.
    const auto hub_signed_in = [&] {
        return std::holds_alternative<velmar::velmar_hub::ConnectionState::SignedIn>(
            app.hub->shell().fed->session.connection().value);
    };
    // The hub's own sign-in needs further frames, so the pump keeps turning until the connection
    // state says so.
    EXPECT_TRUE(wait_until([&] {
        frame.pump();
        return hub_signed_in();
    }));
}

// Covers three rules of a pump job: a newer waiting run replaces the older one, a run that throws
// doesn't stop the pool, and runs are timed under the job's label.
TEST(PumpJob, RunsAsAPumpJobUnderTheComponentTimedByItsJobLabel) {
    velmar::ui_shell::perf_set_recording(true);
    // A single worker, so one blocked job is enough to keep the later ones waiting.
    auto pool = velmar::ui_shell::WorkerPool::start(1, "ctl", {}, velmar::ui_shell::ctl_worker_start_hook());
    const PumpJob pump(pool, "velmar-agent", "agent.pump.job");
    std::promise<void> started, ran;
    std::promise<void> release;
    // A shared future can be copied, which lets the job hold its own copy instead of a reference
    // to a local.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> runs;  // written by the one worker, read after it is joined
    // Starts before the first spawn, so the report of the failing job can't slip past the capture.
    testing::internal::CaptureStderr();
    pump.spawn([&started, released, &runs] {
        started.set_value();
        released.wait();
        // Noted before the throw, so the list shows that the job ran although it failed.
        runs.push_back("first");
        throw std::runtime_error("the pump failed");
    });
    // Waits until the first job is really running. If it were still queued, the next spawn could
    // replace it and the test would prove something else.
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    // Queued behind the running one on the same lane: the newer run replaces the older.
    pump.spawn([&runs] { runs.push_back("replaced"); });
    pump.spawn([&runs, &ran] {
        runs.push_back("latest");
        ran.set_value();
    });
    // Frees the worker only after both later runs have been handed in, so the replacement has
    // already taken place.
    release.set_value();
    ASSERT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    pool.reset();  // joins the worker, so both spans have ended
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ctl] a pump job on lane Some(\"velmar-agent\") panicked; the pool serves on"), std::string::npos)
        << err;
    // The middle run is absent, and "latest" ran on the same worker after the exception.
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "latest"}));
    const std::vector<velmar::ui_shell::PerfSpanTotal> spans = velmar::ui_shell::perf_take_spans();
    const auto timed = std::find_if(spans.begin(), spans.end(), [](const auto& span) {
        return span.name == "agent.pump.job (off-thread)";
    });
    ASSERT_NE(timed, spans.end());
    // Two samples for three spawns: the failed run is timed as well, and the replaced one never
    // started.
    EXPECT_EQ(timed->samples, 2u);
    // Recording was switched on through a free function and is not tied to this test, so it is
    // switched off again for the tests that follow.
    velmar::ui_shell::perf_set_recording(false);
}
