// The real client on its live arm while the backend misbehaves: dropped sockets, error closes,
// restarts, refused, unanswered and slow sign-ins. It reconnects with its back-off, signs in again,
// follows every channel it followed, fetches again what it follows over REST, says so on the chip
// and in the log, and its frame thread goes on while the socket waits. REST replies that are
// refused, cut off, not JSON or reset end as the dashboard service says; a save they interrupt
// leaves the dashboard unsaved and the backend without a half-written version.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
namespace dp = dashboard_persist;
namespace fs = std::filesystem;
using test_support::DashboardWorld;
using test_support::FaultScript;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::RestFault;
using test_support::RestFaults;

constexpr std::string_view kSignedIn = "[app] connection: Connected \u00b7 UAT \u00b7 ana@example.com \u00b7 server 9.4.1";

std::size_t count_of(const std::string& text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

// The listings read (GET) from `from` on.
std::multiset<std::string> reads(const std::vector<HttpSeen>& seen, std::size_t from) {
    std::multiset<std::string> out;
    for (std::size_t at = from; at < seen.size(); ++at)
        if (seen[at].method == "GET") out.insert(seen[at].target);
    return out;
}

class LiveFaults : public testing::Test {
protected:
    std::map<std::string, std::optional<std::string>> backend_env() const {
        // Info level: the session's own lines (connected, closed, reconnecting) reach the log.
        return {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}, {"SPDLOG_LEVEL", "info"}};
    }
    // Waits until the client signed in on its first connection and followed its channels there.
    std::set<std::string> first_follow(LiveClient& client, int connection = 1) {
        EXPECT_TRUE(client.wait_for(kSignedIn)) << client.err();
        EXPECT_TRUE(client.wait_for("[persist] first run for ana@example.com")) << client.err();
        // The follows go out as the services see the sign-in; they settle within a few frames.
        return test_support::settled_subscriptions(faults, connection);
    }

    DashboardWorld world;
    FaultScript faults{*world.socket, test_support::world_script};
    test_support::TempDir home;
};

struct SocketFault {
    const char* name;
    std::function<void(FaultScript&)> inject;
    std::vector<std::string> lines;  // what the log says after the fault
    int connection;                  // the connection the client signs in on again
};

const SocketFault kSocketFaults[] = {
    {"DroppedWithoutACloseFrame", [](FaultScript& f) { f.drop_all(); },
     {"auth: read failed", "[app] connection: Reconnecting \u2026 UAT (attempt 1)", "auth: reconnecting, attempt 1"}, 2},
    {"ClosedWithAnErrorCode", [](FaultScript& f) { f.close_all(1011, "internal error"); },
     {"auth: connection closed (", "[app] connection: Reconnecting \u2026 UAT (attempt 1)"}, 2},
    {"RestartedRefusingTheUpgradeForAWhile", [](FaultScript& f) { f.restart(7s); },
     {"[app] connection: Reconnecting \u2026 UAT (attempt 1)",
      "auth: connect refused: HTTP 503 Service Unavailable -- {\"message\":\"restarting\"}",
      "[app] connection: Reconnecting \u2026 UAT (attempt 2)"}, 2},
    {"SignInRefused", [](FaultScript& f) { f.refuse_sign_in(1); f.drop_all(); },
     {"auth: read failed", "auth: connection closed (", "[app] connection: Reconnecting \u2026 UAT (attempt 1)"}, 3},
    {"SignInAnsweredSlowly", [](FaultScript& f) { f.slow_sign_in(3s); f.drop_all(); },
     {"auth: read failed", "[app] connection: Reconnecting \u2026 UAT (attempt 1)",
      "auth: registration response received"}, 2},
};

void PrintTo(const SocketFault& fault, std::ostream* out) { *out << fault.name; }

class SocketFaults : public LiveFaults, public testing::WithParamInterface<SocketFault> {};

TEST_P(SocketFaults, TheClientSignsInAgainAndFollowsWhatItFollowed) {
    const SocketFault& fault = GetParam();
    LiveClient client(home.path(), backend_env());
    const std::set<std::string> followed = first_follow(client);
    ASSERT_FALSE(followed.empty()) << client.err();
    const std::size_t rest_before = world.rest->request_count();
    const std::string said_before = client.err();
    const std::multiset<std::string> first_reads = reads(world.rest->requests(), 0);

    fault.inject(faults);
    EXPECT_TRUE(client.wait_for("auth: reconnecting, attempt 1")) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return count_of(client.err(), kSignedIn) == 2; }, 120s)) << client.err();
    // The socket thread and the frame thread write their lines side by side: each is there.
    for (const std::string& line : fault.lines)
        EXPECT_NE(client.err().find(line, said_before.size()), std::string::npos) << line << "\n" << client.err();
    // Every channel followed again on the connection it signed in on, and every listing it read on
    // the first sign-in read again: what changed meanwhile reaches the client.
    EXPECT_TRUE(test_support::wait_until([&] { return faults.subscriptions(fault.connection) == followed; }, 90s))
        << client.err();
    EXPECT_TRUE(test_support::wait_until(
        [&] {
            const std::multiset<std::string> again = reads(world.rest->requests(), rest_before);
            return std::all_of(first_reads.begin(), first_reads.end(),
                               [&](const std::string& target) { return again.contains(target); });
        },
        90s))
        << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
}

INSTANTIATE_TEST_SUITE_P(LiveFaults, SocketFaults, testing::ValuesIn(kSocketFaults),
                         [](const testing::TestParamInfo<SocketFault>& info) { return std::string(info.param.name); });

TEST_F(LiveFaults, AnUnansweredSignInIsGivenUpAndTriedAgainWhileFramesGoOn) {
    faults.ignore_sign_in(1);
    LiveClient client(home.path(), backend_env());
    // The backend is silent; the frame thread is not held by it: the window is up and says so.
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    EXPECT_TRUE(client.wait_for("auth: no registration response or browser redirect after", 90s))
        << client.err();
    EXPECT_TRUE(client.wait_for(std::string(kSignedIn), 90s)) << client.err();
    EXPECT_EQ(faults.registrations(), 2);
    EXPECT_EQ(client.close(), 0) << client.err();
}

TEST_F(LiveFaults, AClientWaitingOnASilentBackendClosesAtOnce) {
    faults.ignore_sign_in(1);
    LiveClient client(home.path(), backend_env());
    ASSERT_TRUE(client.wait_for("auth: registration sent")) << client.err();
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    // The close runs on the frame thread while the socket thread still waits for the sign-in.
    EXPECT_EQ(client.close(10s), 0) << client.err();
    EXPECT_TRUE(client.said("[app] close flow complete")) << client.err();
    EXPECT_FALSE(client.said(kSignedIn));
}


// ---- REST faults -------------------------------------------------------------------------------

constexpr std::int64_t kRisk = 101;
const std::string kListing = "/api/asset?filter=DASHBOARD";
const std::string kSaveRisk = "/api/asset/101/save-version";

// The backend holds the user's own Risk (the demo corpus's first dashboard) and the Studio's
// asset world, so that a golden run finds everything it waits for; REST faults stand in front.
class LiveRestFaults : public LiveFaults {
protected:
    LiveRestFaults() {
        dp::MockStore corpus = dp::seed_corpus();
        const dp::StoredDoc& doc = corpus.store().docs.front();
        test_support::StoredDashboard risk{.id = kRisk, .name = doc.name, .description = doc.description,
                                           .owner = test_support::DashboardBackend::kMe};
        for (const dp::StoredVersion& version : doc.versions) risk.layouts.push_back(version.doc.to_json_pretty());
        world.assets.add_dashboard(std::move(risk));
        world.set_override([this](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            if (auto answer = rest.answer(seen)) return answer;
            if (on_request) on_request(seen);
            namespace studio = velmar_explorer::testing_world;
            const std::string& target = seen.target;
            if (target.starts_with("/api/asset?") && target != kListing) return HttpAnswer{.body = studio::kListing};
            if (target == "/api/auth/user") return HttpAnswer{.body = studio::kDirectory};
            if (seen.method == "GET" && target == "/api/mcp") return HttpAnswer{.body = studio::kCatalogue};
            if (target == "/api/mcp/scheduled") return HttpAnswer{.body = "[]"};
            return std::nullopt;
        });
    }
    ~LiveRestFaults() override { world.set_override({}); }

    std::size_t versions_of_risk() const { return world.assets.dashboard(kRisk)->layouts.size(); }
    std::size_t saves_of_risk() const { return world.seen(kSaveRisk, "POST").size(); }

    // The user moved Risk's divider in an earlier session: a position of their own that the save
    // scene adopts (A) and saves (Ctrl+S).
    void moved_divider() {
        dp::DashboardUserState record;
        record.open.push_back({std::to_string(kRisk), dp::VersionRef::latest()});
        record.overlays[std::to_string(kRisk)].fractions[""] = 0.35f;
        const fs::path folder = home.path() / "VELMAR_UAT" / dp::user_folder_name("ana@example.com");
        fs::create_directories(folder);
        ASSERT_TRUE(dp::DashboardUserState::save(dp::workspace_file(folder), record));
    }
    // Plays the save scene to its end (the client quits once its picture is written); gives what
    // the client said.
    std::string play_save(int run) {
        moved_divider();
        const fs::path folder = home.path() / ("golden-save-" + std::to_string(run));
        fs::create_directories(folder);
        auto env = backend_env();
        env["DASH_GOLDEN"] = "save";
        env["DASH_GOLDEN_DIR"] = folder.string();
        LiveClient client(home.path(), env);
        EXPECT_EQ(client.wait_exit(), 0) << client.err();
        return client.err();
    }

    RestFaults rest{[this](const HttpSeen& seen) { return world.assets.serve(seen); }};
    std::function<void(const HttpSeen&)> on_request;  // sees every request the faults let through
};

struct ListingFault {
    const char* name;
    RestFault fault;
    std::string line;  // what the dashboard service says about it
};

const ListingFault kListingFaults[] = {
    {"Unauthorised", RestFault::refused(401, R"({"message":"token expired"})"),
     "[velmar-dashboard] world fetch failed at listing: HTTP 401 -- {\"message\":\"token expired\"}"},
    {"Forbidden", RestFault::refused(403, R"({"message":"no access"})"),
     "[velmar-dashboard] world fetch failed at listing: HTTP 403 -- {\"message\":\"no access\"}"},
    {"Conflict", RestFault::refused(409, "busy"), "[velmar-dashboard] world fetch failed at listing: HTTP 409 -- busy"},
    {"TooManyRequests", RestFault::refused(429, R"({"message":"slow down"})"),
     "[velmar-dashboard] world fetch failed at listing: HTTP 429 -- {\"message\":\"slow down\"}"},
    {"CutOffMidBody", RestFault::cut_body(), "[velmar-dashboard] world fetch failed at listing: transport: read failed: "},
    {"NotJson", RestFault::not_json(), "[velmar-dashboard] world fetch failed at listing: the listing is not JSON"},
    {"ConnectionReset", RestFault::reset(), "[velmar-dashboard] world fetch failed at listing: transport: "},
};

void PrintTo(const ListingFault& fault, std::ostream* out) { *out << fault.name; }

class ListingFaults : public LiveRestFaults, public testing::WithParamInterface<ListingFault> {};

// Every listing meets the fault (the first operation fetches the world again): the service says
// so, the user is told the list could not be had (the notice stands; a close withdraws it), and the
// client runs on.
TEST_P(ListingFaults, TheListingFailsWithTheServicesLineAndTheClientRunsOn) {
    rest.arm("GET", kListing, GetParam().fault, 1000);
    auto env = backend_env();
    env["SPDLOG_LEVEL"] = "info,velmar_client::ui=debug";  // the notice's line when it shows
    LiveClient client(home.path(), env);
    // The sign-in's fetch fails; the first run's listing asks again, or, when it asks while that
    // fetch is still out, waits for it: either failure is the notice's.
    EXPECT_TRUE(test_support::wait_until([&] { return count_of(client.err(), GetParam().line) >= 1; }, 120s))
        << client.err();
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    // The notice comes with the persistence host's own listing, which may land after the first
    // frame: the close is asked for once it shows.
    EXPECT_TRUE(test_support::wait_until([&] { return client.said("[ui] dialog title='Could not list dashboards'"); }, 120s))
        << client.err();
    EXPECT_GE(rest.applied(), 1);
    EXPECT_FALSE(client.said("[persist] first run for ana@example.com: opening")) << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
    EXPECT_TRUE(client.said("[persist] the close withdraws 1 notice(s) it need not wait for")) << client.err();
}

INSTANTIATE_TEST_SUITE_P(LiveFaults, ListingFaults, testing::ValuesIn(kListingFaults),
                         [](const testing::TestParamInfo<ListingFault>& info) { return std::string(info.param.name); });

TEST_F(LiveRestFaults, ASlowListingLandsAfterTheFirstFrame) {
    rest.arm("GET", kListing, RestFault::slow(4s));
    LiveClient client(home.path(), backend_env());
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    EXPECT_FALSE(client.said("[persist] first run for ana@example.com: opening"));
    EXPECT_TRUE(client.wait_for("[persist] first run for ana@example.com: opening 1 readable dashboards")) << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
}

struct SaveFault {
    const char* name;
    RestFault fault;
    std::string line;        // what the dashboard service says about the save
    std::size_t held_after;  // versions the backend holds after the interrupted save
    std::string next;        // what the next save of the same edit says
};

const std::string kNextLands = "[persist] saved 'Risk' as v2";

const SaveFault kSaveFaults[] = {
    {"ConnectionResetBeforeTheBackendReadIt", RestFault::reset(), "[velmar-dashboard] save: transport failure -- ", 1,
     kNextLands},
    {"ServerError", RestFault::refused(500, R"({"message":"database down"})"),
     "[velmar-dashboard] save: HTTP 500 -- {\"message\":\"database down\"}", 1, kNextLands},
    {"TooManyRequests", RestFault::refused(429, R"({"message":"slow down"})"),
     "[velmar-dashboard] save: HTTP 429 -- {\"message\":\"slow down\"}", 1, kNextLands},
    // A 2xx page that is not the server's answer (a proxy's): the asset, read back, holds nothing new.
    {"NotJsonFromAProxy", RestFault::not_json(),
     "[velmar-dashboard] save 101: the asset holds no version after v1 -- not saved (Unavailable)", 1, kNextLands},
    // Refusals of the credential are the user's to see, not the log's.
    {"Unauthorised", RestFault::refused(401, R"({"message":"token expired"})"),
     "[persist] save failed (PermissionDenied) for Some(\"Risk\")", 1, kNextLands},
    {"Forbidden", RestFault::refused(403, R"({"message":"read only"})"),
     "[persist] save failed (PermissionDenied) for Some(\"Risk\")", 1, kNextLands},
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }

class SaveFaults : public LiveRestFaults, public testing::WithParamInterface<SaveFault> {};

// The user's save meets the fault: the client says the save failed (the notice "Saving the
// dashboard failed" stands over the dashboard, whose changes stay unsaved), the backend holds no
// version the client did not send whole, and the next save goes through as one new version.
TEST_P(SaveFaults, TheSaveIsReportedFailedAndTheNextSaveLands) {
    const SaveFault& fault = GetParam();
    rest.arm("POST", kSaveRisk, fault.fault);
    const std::string first = play_save(1);
    EXPECT_NE(first.find(fault.line), std::string::npos) << first;
    EXPECT_NE(first.find("[persist] save failed ("), std::string::npos) << first;
    EXPECT_EQ(first.find("[persist] saved 'Risk'"), std::string::npos) << first;
    EXPECT_EQ(saves_of_risk(), 1u);
    EXPECT_EQ(versions_of_risk(), fault.held_after);

    // The next save of the same edit, from a client that starts over: one version more, or none
    // when the backend held it already.
    const std::string second = play_save(2);
    EXPECT_NE(second.find(fault.next), std::string::npos) << second;
    EXPECT_EQ(saves_of_risk(), fault.next == kNextLands ? 2u : 1u);
    EXPECT_EQ(versions_of_risk(), 2u);
}

INSTANTIATE_TEST_SUITE_P(LiveFaults, SaveFaults, testing::ValuesIn(kSaveFaults),
                         [](const testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// The backend wrote the version and its answer was cut off: the client asks the asset for its
// versions, finds its own next one there and reports the save as that version, not as failed.
TEST_F(LiveRestFaults, ASaveWhoseReplyWasLostIsAskedAfterAndReportedAsSaved) {
    rest.arm("POST", kSaveRisk, RestFault::cut_body());
    const std::string said = play_save(1);
    EXPECT_NE(said.find("[velmar-dashboard] save: transport failure -- "), std::string::npos) << said;
    EXPECT_NE(said.find("[velmar-dashboard] save 101: the reply was lost; the asset holds v2 by this user -- saved"),
              std::string::npos) << said;
    EXPECT_NE(said.find(kNextLands), std::string::npos) << said;
    EXPECT_EQ(said.find("[persist] save failed ("), std::string::npos) << said;
    EXPECT_EQ(saves_of_risk(), 1u);
    EXPECT_EQ(versions_of_risk(), 2u);
}

// The socket goes down (a backend restart refusing upgrades) as the dashboard opens, and the user
// saves while it is down: saves go over REST, so the save lands once, and the client signs in again.
TEST_F(LiveRestFaults, ASaveWhileTheSocketIsDownLandsOnce) {
    std::atomic<bool> restarted = false;
    on_request = [&](const HttpSeen& seen) {
        if (seen.target.starts_with("/api/asset-payload") && !restarted.exchange(true)) faults.restart(12s);
    };
    const std::string said = play_save(1);
    ASSERT_TRUE(restarted.load()) << said;
    const std::size_t down = said.find("auth: reconnecting, attempt 1");
    const std::size_t saved = said.find("[persist] saved 'Risk' as v2");
    ASSERT_NE(down, std::string::npos) << said;
    ASSERT_NE(saved, std::string::npos) << said;
    EXPECT_LT(down, saved) << said;
    EXPECT_EQ(saves_of_risk(), 1u);
    EXPECT_EQ(versions_of_risk(), 2u);
}

// ---- Commands a person gives while the socket is down ------------------------------------------

// The user types a message into the hub's composer and presses Enter while the backend restarts:
// the message is not lost and not sent twice: the backend takes it in once, after the sign-in.
TEST(LiveHubFaults, AMessageTypedWhileTheSocketIsDownReachesTheBackendOnce) {
    VirtualDisplay x_server("1280x720x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    HubWorld hub;
    test_support::TempDir home;
    LiveClient client(home.path(), hub.client_env(x_server.name()));
    ASSERT_TRUE(open_hub(client, person)) << client.err();

    hub.faults.restart(8s);
    ASSERT_TRUE(client.wait_for(std::string(kReconnectingLine))) << client.err();
    const std::size_t down_at = client.err().size();
    send_message(person, "sent while down");
    EXPECT_TRUE(client.wait_for("[velmar-hub] send to channel 1 while not connected; kept until ready")) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return count_of(client.err(), kSignedIn) == 2; }, 120s)) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return hub.sends_of("sent while down") >= 1; }, 90s))
        << client.err().substr(down_at);
    // Nothing more follows: a message sent after it on the same socket reaches the backend, and
    // a second copy of the first would have come before it.
    send_message(person, "sent after it");
    EXPECT_TRUE(test_support::wait_until([&] { return hub.sends_of("sent after it") >= 1; }, 90s))
        << "the backend never took in the message sent after the reconnection\n" << client.err().substr(down_at);
    EXPECT_EQ(hub.sends_of("sent while down"), 1) << client.err().substr(down_at);
    EXPECT_EQ(client.close(), 0) << client.err();
}

// The Hub's transcript as its last "[hub] transcript:" debug line gives it: the item count, and
// whether the view follows its end.
struct TranscriptShown {
    int items = -1;
    bool following = false;
};
TranscriptShown transcript_shown(const std::string& err) {
    const std::size_t at = err.rfind("[hub] transcript: ");
    if (at == std::string::npos) return {};
    const std::string line = err.substr(at, err.find('\n', at) - at);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(R"(transcript: (\d+) items, (following the end|scrolled up))"))) return {};
    return {std::stoi(match[1]), match[2] == "following the end"};
}

// A person fills the transcript with messages and the view keeps the newest in sight; they wheel
// up to read, and a message sent meanwhile joins the list without taking them back to the end.
TEST(LiveHubTranscript, AReaderScrolledUpKeepsTheirPlaceWhileMessagesArrive) {
    VirtualDisplay x_server("1280x720x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    HubWorld hub;
    test_support::TempDir home;
    LiveClient client(home.path(), hub.client_env(x_server.name()));
    ASSERT_TRUE(open_hub(client, person)) << client.err();

    constexpr int kMessages = 16;
    for (int message = 0; message < kMessages; ++message) send_message(person, "line " + std::to_string(message));
    ASSERT_TRUE(test_support::wait_until([&] { return transcript_shown(client.err()).items >= kMessages; }, 90s))
        << client.err();
    EXPECT_TRUE(transcript_shown(client.err()).following) << client.err();

    for (int notch = 0; notch < 6; ++notch) person.click(kComposerX, 300, 4);  // the wheel, upwards
    ASSERT_TRUE(test_support::wait_until([&] { return !transcript_shown(client.err()).following; }, 30s))
        << client.err();
    const int before = transcript_shown(client.err()).items;
    send_message(person, "while reading");
    ASSERT_TRUE(test_support::wait_until([&] { return transcript_shown(client.err()).items > before; }, 90s))
        << client.err();
    // The frames after it: a second message joins too, and the view still keeps the reader's place.
    const int with_one = transcript_shown(client.err()).items;
    send_message(person, "and another");
    ASSERT_TRUE(test_support::wait_until([&] { return transcript_shown(client.err()).items > with_one; }, 90s))
        << "the transcript never showed the second message sent while reading\n" << client.err();
    EXPECT_FALSE(transcript_shown(client.err()).following) << client.err();
    EXPECT_EQ(hub.sends_of("while reading"), 1);
    EXPECT_EQ(client.close(), 0) << client.err();
}

// A person sends messages while the backend takes the socket away a hundred times in six ways:
// each message is held by the backend once or reported failed, none is lost or sent twice, the
// client lives on with its memory flat, and what it follows and shows matches the backend's record.
// The client's reconnect delay is shortened for the run (RECONNECT_DELAY_MS; its own is 5 s) so
// that the soak stays within CI's time; the long run with the 5 s delay is bench/client's.
TEST(LiveHubFaults, ASoakOfDisconnectsWhileAPersonSendsLosesNothing) {
    test_support::TempDir home;
    const ClientSoakFigures figures = run_client_soak(
        home.path(), {.disconnects = 100, .reconnect_delay = 150ms, .restart_down = 600ms, .pace = 20ms});
    if (!figures.skipped.empty()) GTEST_SKIP() << figures.skipped;
    const std::string tail = figures.err.substr(figures.err.size() > 30'000 ? figures.err.size() - 30'000 : 0);
    ASSERT_EQ(figures.failed, "") << tail;
    EXPECT_TRUE(figures.err.find("auth: RECONNECT_DELAY_MS=150: reconnecting after 150 ms") != std::string::npos);
    EXPECT_EQ(figures.signed_in_again, figures.disconnects) << tail;
    EXPECT_EQ(figures.sent, 2 * figures.disconnects);
    EXPECT_GT(figures.sent_while_down, 0) << tail;
    EXPECT_EQ(figures.twice, 0) << tail;
    EXPECT_EQ(figures.lost, 0) << tail;
    EXPECT_TRUE(figures.alive);
    EXPECT_TRUE(figures.follows_restored) << tail;
    EXPECT_EQ(figures.transcript_entries, figures.backend_held) << tail;
    // Flat: a hundred reconnections leave no growth beyond the allocator's and the renderer's noise.
    EXPECT_LT(figures.rss_after_kb, figures.rss_before_kb + 48 * 1024);
    EXPECT_EQ(figures.exit_code, 0) << tail;
    std::cout << "[soak] " << figures.disconnects << " disconnects (";
    for (const auto& [kind, count] : figures.faults) std::cout << kind << " " << count << "; ";
    std::cout << "), " << figures.signed_in_again << " signed in again, " << figures.sent << " sent ("
              << figures.sent_while_down << " while down), " << figures.delivered << " delivered, "
              << figures.reported_failed << " reported failed, " << figures.lost << " lost, " << figures.twice
              << " twice; transcript " << figures.transcript_entries << " / backend " << figures.backend_held
              << "; resident " << figures.rss_before_kb << " -> " << figures.rss_after_kb << " kB; "
              << figures.seconds << " s\n";
}

}  // namespace
}  // namespace velmar::e2e
