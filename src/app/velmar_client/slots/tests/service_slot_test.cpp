/*
 * Exercises the slot that serves dashboards and their data from a seeded mock store, a captured
 * folder replayed from disk, or the live services. load_replay_dir reads a folder into a store and
 * a corpus, which ServiceSlot::replay then takes over. start_http_replay supplies a loopback
 * server that can take a replay's data views, and live_service_slot builds the live arm and can
 * record into a folder. The replay tests plant files first, then compare the loaded result, the
 * said lines or the error texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>

#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/slots/dashboard_store_arm.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "base/panic.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

void write_capture_file(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text has been flushed to the
    // file before a loader reads it.
    std::ofstream(file) << text;
}

// A captured directory: the demo store cut to three dashboards, three data specs of which one
// has no document and one is no spec, and two discovery keys of which one names no kind.
struct ReplayCapture {
    ReplayCapture() {
        dashboard_persist::MockStore seeded = dashboard_persist::seed_corpus();
        seeded.store().docs.resize(3);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return a value-less result
        // from the function, which a constructor does not allow.
        EXPECT_TRUE(seeded.store().save(dir.path() / "mock-store.json"));
        std::string spec;
        dataview::DataViewSpec{}.to_text(spec);
        write_capture_file(dir.path() / "data" / "a.spec.json", spec);
        write_capture_file(dir.path() / "data" / "a.json", "{}");
        // b is skipped for want of a b.json, while c has its document and fails on its broken
        // specification text, so each skip has a single cause.
        write_capture_file(dir.path() / "data" / "b.spec.json", spec + " ");
        write_capture_file(dir.path() / "data" / "c.spec.json", "[1,");
        write_capture_file(dir.path() / "data" / "c.json", "{}");
        write_capture_file(dir.path() / "discovery" / "fields-1.key.json", "K");
        write_capture_file(dir.path() / "discovery" / "fields-1.json", "{}");
        // The kind is the part of the file name before the dash: "fields-1" gives "fields", and
        // "nodash" gives none.
        write_capture_file(dir.path() / "discovery" / "nodash.key.json", "K");
        write_capture_file(dir.path() / "discovery" / "nodash.json", "{}");
    }
    std::vector<std::string> said;
    // The callback captures this, so a copy of the struct would go on writing into the original's
    // list.
    SayFn say = [this](std::string_view line) { said.emplace_back(line); };
    test_support::TempDir dir;
};

TEST(ReplayDirectory, ReadsTheStoreAndTheCorporaAndFillsUpToTheCount) {
    ReplayCapture capture;
    auto load = load_replay_dir(capture.dir.path(), 10, capture.say);
    ASSERT_TRUE(load) << load.error().text;
    EXPECT_EQ(load->dashboards, 10u);
    EXPECT_EQ(load->store.principal(), "desk.head");  // no principal.json: the first listed user
    ASSERT_EQ(load->corpus.data.size(), 1u);
    // The corpus entry holds the path of the document, not its contents.
    EXPECT_EQ(load->corpus.data.begin()->second.second, capture.dir.path() / "data" / "a.json");
    ASSERT_EQ(load->corpus.discovery.size(), 1u);
    // The key joins the kind from the file name, the separator 0x1f and the text of the key file.
    // The escape ends before K because K is not a hex digit.
    EXPECT_EQ(load->corpus.discovery.begin()->first, "fields\x1fK");

    const std::string data = (capture.dir.path() / "data").string();
    std::vector<std::string> lines = capture.said;
    // Directory iteration has no fixed order, so the lines between the first and the last are
    // sorted before they are compared. The nodash key adds no line, which leaves four: the
    // duplication, two skips and the summary.
    std::sort(lines.begin() + 1, lines.end() - 1);  // the skips come in listing order
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[app] replay: 3 captured dashboard(s) duplicated to 10 (DASH_REPLAY :N)");
    EXPECT_EQ(lines[1], "[replay] " + data + "/b.spec.json has no document beside it; skipped");
    EXPECT_TRUE(lines[2].starts_with("[replay] " + data + "/c.spec.json is not a spec (")) << lines[2];
    EXPECT_EQ(lines[3], "[app] replay: 1 data document(s), 1 discovery document(s) from " + capture.dir.path().string());
}

TEST(ReplayDirectory, ThePrincipalFileNamesTheUserOnlyByAString) {
    // An id that is a number and a file that is not JSON both fall back to the first listed user;
    // neither makes the load fail.
    constexpr std::pair<const char*, const char*> kCases[] = {
        {R"({"id": "trader", "name": "ignored"})", "trader"},
        {R"({"id": 7})", "desk.head"},
        {"not json", "desk.head"},
    };
    for (auto [text, user] : kCases) {
        SCOPED_TRACE(text);
        ReplayCapture capture;
        write_capture_file(capture.dir.path() / "principal.json", text);
        auto load = load_replay_dir(capture.dir.path(), 2, capture.say);  // 2 < 3: no copies, no line
        ASSERT_TRUE(load);
        EXPECT_EQ(load->store.principal(), user);
        // A count below the number captured does not cut dashboards away.
        EXPECT_EQ(load->dashboards, 3u);
        EXPECT_FALSE(capture.said.front().starts_with("[app] replay: 3 captured"));
    }
}

// The captured user reads one dashboard through a grant of their own (d-2, another user's
// private one). Grown to nine, every copy opens as its source does, none as a refusal.
TEST(ReplayDirectory, CopiesOfAGrantedDashboardOpenForTheCapturedUser) {
    ReplayCapture capture;
    write_capture_file(capture.dir.path() / "principal.json", R"({"id": "trader", "shared": ["d-2"]})");
    auto load = load_replay_dir(capture.dir.path(), 9, capture.say);
    ASSERT_TRUE(load) << load.error().text;
    dashboard_persist::MockStore& store = load->store;
    ASSERT_EQ(store.store().docs.size(), 9u);
    // Nine are the three captured dashboards and six copies. Each is opened as "trader", so a copy
    // of d-2 that lacked the grant would show up as an error in its reply.
    for (const dashboard_persist::StoredDoc& doc : store.store().docs) {
        SCOPED_TRACE(doc.id + " " + doc.name);
        store.load(doc.id, dashboard_persist::VersionRef::latest());
        store.pump(0);
        // take_replies hands the replies over and does not keep them, so each round sees the one
        // reply to its own load.
        std::vector<dashboard_persist::StoreReply> replies = store.take_replies();
        ASSERT_EQ(replies.size(), 1u);
        const auto* loaded = std::get_if<dashboard_persist::LoadedReply>(&replies.front());
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->result.has_value()) << loaded->result.error().describe();
    }
}

TEST(ReplayDirectory, AMissingStoreRefusesWithTheCaptureHint) {
    test_support::TempDir empty;
    auto load = load_replay_dir(empty.path(), std::nullopt, [](std::string_view) {});
    ASSERT_FALSE(load);
    // A missing store has its own kind, apart from the kIo given below to a store that is present
    // but cannot be used.
    EXPECT_EQ(load.error().kind, ReplayError::Kind::kNotFound);
    EXPECT_EQ(load.error().text, "no captured corpus at " + (empty.path() / "mock-store.json").string() +
                                     " -- run once with DASH_CAPTURE=<dir> under VELMAR_LIVE=1");
}

TEST(ReplayDirectory, AStoreThatIsNotARegularFileInTheFolderIsRefusedAtOnce) {
    test_support::TempDir outside;
    // A complete store, so the link to it can be refused for its location alone and not for its
    // contents.
    ASSERT_TRUE(dashboard_persist::seed_corpus().store().save(outside.path() / "mock-store.json"));
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* reason;
    };
    // /dev/zero lies outside the folder too, yet the reason given is its file type, so that reason
    // comes before the location. Reading it to the end is impossible, as it yields zero bytes
    // without limit.
    const Case cases[] = {
        // Opened without waiting for a writer: a start-up that waited here would never end.
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero", [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "not a regular file"},
        {"a link out of the folder",
         [&](const std::filesystem::path& file) { std::filesystem::create_symlink(outside.path() / "mock-store.json", file); },
         "leads out of its folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test_support::TempDir dir;
        const auto file = dir.path() / "mock-store.json";
        test.plant(file);
        auto load = load_replay_dir(dir.path(), std::nullopt, [](std::string_view) {});
        ASSERT_FALSE(load);
        EXPECT_EQ(load.error().kind, ReplayError::Kind::kIo);
        // The text names the path inside the folder, not the target of a link.
        EXPECT_EQ(load.error().text, "the captured corpus " + file.string() + " is unreadable: " + test.reason);
    }
}

TEST(ReplayDirectory, TheLargestCountIsFilledWithDistinctNames) {
    ReplayCapture capture;
    auto load = load_replay_dir(capture.dir.path(), 65535, capture.say);
    ASSERT_TRUE(load) << load.error().text;
    EXPECT_EQ(load->dashboards, 65535u);
    std::set<std::string> names;
    // The pair of owner and name is what has to be distinct. Three captured dashboards need 65532
    // copies here, and a single clash would leave the set smaller than the count.
    for (const auto& doc : load->store.store().docs) names.insert(doc.owner + "/" + doc.name);
    EXPECT_EQ(names.size(), 65535u);
}

TEST(HttpReplay, OnlyLoopbackWithAPortIsServed) {
    constexpr std::pair<const char*, const char*> kRefused[] = {
        {"127.0.0.1:0", "DASH_REPLAY_HTTP requires 127.0.0.1 and a nonzero port"},
        {"10.0.0.1:8080", "DASH_REPLAY_HTTP requires 127.0.0.1 and a nonzero port"},
        {"127.0.0.1", "DASH_REPLAY_HTTP must be 127.0.0.1:<port>"},
        {"localhost:8080", "DASH_REPLAY_HTTP must be 127.0.0.1:<port>"},
        {"127.0.0.1:70000", "DASH_REPLAY_HTTP must be 127.0.0.1:<port>"},
    };
    std::vector<std::string> said;
    const SayFn say = [&](std::string_view line) { said.emplace_back(line); };
    for (auto [address, text] : kRefused) {
        auto started = start_http_replay(address, 4, std::nullopt, say);
        ASSERT_FALSE(started) << address;
        EXPECT_EQ(started.error().text, text) << address;
    }
    // Refusals travel in the returned error and say nothing, so the list compared below holds the
    // two successful starts alone.
    EXPECT_TRUE(said.empty());
    ASSERT_TRUE(start_http_replay("127.0.0.1:9", 4, std::nullopt, say));
    // A preparation count of 16 is said as "Some(16)", and its absence above as "None".
    ASSERT_TRUE(start_http_replay("127.0.0.1:9", 2, 16, say));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "[http-replay] loopback=127.0.0.1:9 workers=4 preparation=None; real REST + finish decoding; "
                        "no decoded cache",
                        "[http-replay] loopback=127.0.0.1:9 workers=2 preparation=Some(16); real REST + finish "
                        "decoding; no decoded cache"}));
}

class ConnectingService final : public LiveDashboardService {
public:
    // Reports no user, which is how the slot sees a live service whose sign-in has not finished.
    std::optional<std::pair<std::string, std::string>> me() const override { return std::nullopt; }
};

TEST(ServiceSlot, PrincipalPerArm) {
    std::vector<std::string> said;
    const SayFn say = [&](std::string_view line) { said.emplace_back(line); };
    ServiceSlot mock = ServiceSlot::new_mock(dashboard_persist::seed_corpus(), "20260913", 1, say);
    EXPECT_EQ(mock.principal(), (std::pair<std::string, std::string>{"desk.head", "Desk Head"}));
    EXPECT_TRUE(said.empty());

    ReplayCapture capture;
    auto load = load_replay_dir(capture.dir.path(), std::nullopt, capture.say);
    ASSERT_TRUE(load);
    // The loaded store and corpus move into the slot, so load must not be read after this.
    ServiceSlot replay = ServiceSlot::replay(std::move(*load), say);
    EXPECT_EQ(replay.user_id(), "desk.head");
    ServiceSlot live = ServiceSlot::live(std::make_shared<ConnectingService>(), say);
    EXPECT_EQ(live.user_id(), std::nullopt);
    // user_id tells a caller that nobody is known yet, while principal still gives text that can
    // be displayed.
    EXPECT_EQ(live.principal(), (std::pair<std::string, std::string>{"—", "connecting…"}));
    // Only the mock switcher moves who the slot names; a replay serves the user it captured.
    EXPECT_TRUE(mock.switch_user("pm"));
    EXPECT_EQ(mock.principal(), (std::pair<std::string, std::string>{"pm", "Portfolio Manager"}));
    EXPECT_FALSE(replay.switch_user("pm"));
    EXPECT_EQ(replay.user_id(), "desk.head");
    EXPECT_FALSE(live.switch_user("pm"));

    // The loopback server takes over a replay's data views, never the mock's.
    auto http = start_http_replay("127.0.0.1:9", 1, std::nullopt, say);
    ASSERT_TRUE(http);
    // Changes the slot's arm in place. The user stays the captured one, as the checks below show.
    replay.http_replay(*http);
    EXPECT_TRUE(std::holds_alternative<ServiceSlot::ReplayOverHttp>(replay.arm()));
    EXPECT_EQ(replay.user_id(), "desk.head");
    // A mock slot panics here and does not return a failure, so a caller has to know which arm it
    // holds.
    EXPECT_THROW(mock.http_replay(*http), Panic);
    EXPECT_NE(replay.data_arm(), nullptr) << "the HTTP replay answers the replay's data views";
    EXPECT_NE(mock.data_arm(), nullptr);
}

// A live slot whose session never connects: enough to see the capture switch taken or refused.
TEST(ServiceSlot, TheLiveArmRecordsIntoTheCaptureFolderOrRefusesToStart) {
    test_support::TempDir dir;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", dir.path().string()};
    // Builds new services for each start, because a successful start takes the dashboards' pool
    // out of the ones it is given.
    const auto live_services = [] {
        LiveServices live;
        auto config = session::AuthConfig::from_env("ws://127.0.0.1:9/ws", "UAT");
        EXPECT_TRUE(config);
        // An opener that does nothing keeps the sign-in from opening a browser on the machine that
        // runs the tests.
        config->browser_opener = [](const std::string&) {};
        live.session.emplace(session::AuthSession::spawn(std::move(*config)));
        live.dashboard_pool.emplace(session::RestPool::start_ungated(session::RestConfig{.base = "http://127.0.0.1:9"}));
        return live;
    };
    std::vector<std::string> said;
    const SayFn say = [&](std::string_view line) { said.emplace_back(line); };
    { std::ofstream(dir.path() / "file") << "x"; }
    // A regular file stands where a parent folder is needed, so the capture folder cannot be
    // created.
    const std::string blocked = (dir.path() / "file" / "capture").string();
    LiveServices refused = live_services();
    auto slot = live_service_slot(refused, blocked, false, say);
    ASSERT_FALSE(slot);
    EXPECT_TRUE(slot.error().starts_with("[app] DASH_CAPTURE: cannot write " + blocked + " (")) << slot.error();
    EXPECT_TRUE(slot.error().ends_with(") -- refusing to start")) << slot.error();

    const std::string folder = (dir.path() / "capture").string();
    LiveServices taken = live_services();
    // Standard error is captured during the start to keep it out of the test's output; the text is
    // thrown away unchecked.
    testing::internal::CaptureStderr();
    slot = live_service_slot(taken, folder, true, say);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(slot) << slot.error();
    // The list was not cleared after the refused start, so these two lines also show that the
    // refusal said nothing through the callback.
    EXPECT_EQ(said, (std::vector<std::string>{"[app] DASH_CAPTURE: recording the dashboards' world to " + folder,
                                              "[app] passive capture: ordinary dashboard selection and workspace "
                                              "records; capture adds no dashboard opens"}));
    EXPECT_FALSE(taken.dashboard_pool) << "the service took the dashboards' pool";
    EXPECT_EQ((*slot)->user_id(), std::nullopt);
    EXPECT_NE((*slot)->data_arm(), nullptr);
    // The data folder exists as soon as the slot is made, before any document has been recorded.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "capture" / "data"));

    // The persistence host's arm reaches the same service: an id that names nothing is answered at once.
    auto& arm = std::get<ServiceSlot::Live>((*slot)->arm());
    // The arm holds its service by the base type. The cast relies on live_service_slot having put
    // a DashboardLive there.
    std::unique_ptr<StoreArm> store = static_cast<DashboardLive&>(*arm.service).store_arm();
    EXPECT_EQ(store->kind(), StoreArmKind::kLive);
    // The session never connects, so a reply after a single pump shows that this id is refused
    // without an answer from the server.
    const dashboard_persist::JobId job = store->load("not a number", dashboard_persist::VersionRef::latest());
    store->pump(0);
    const auto replies = store->take_replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(std::get<dashboard_persist::LoadedReply>(replies[0]).job, job);
    EXPECT_EQ(std::get<dashboard_persist::LoadedReply>(replies[0]).result.error().kind,
              dashboard_persist::DashboardError::Kind::kNotFound);
    // The live arm has no local store to hand out, so callers of local_store have to expect null.
    EXPECT_EQ(store->local_store(), nullptr);
}

}  // namespace
}  // namespace velmar::velmar_client
