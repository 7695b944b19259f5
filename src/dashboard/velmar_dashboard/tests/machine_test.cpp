// The dashboard machine driven by hand: REST calls answered from a table of routes, session
// events made up, no threads.
#include "dashboard/velmar_dashboard/machine.hpp"
#include "dashboard/velmar_dashboard/service.hpp"

#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

namespace velmar::velmar_dashboard {
namespace {

using dashboard_persist::ChangedReply;
using dashboard_persist::DashboardError;
using dashboard_persist::ListingReply;
using dashboard_persist::LoadedReply;
using dashboard_persist::StoreReply;
using dashboard_persist::VersionRef;

std::string machine_asset(std::int64_t id, std::string_view name, int versions) {
    std::string list;
    for (int number = 1; number <= versions; ++number)
        list += (number > 1 ? "," : "") + fmt::format(R"({{"version":{},"createdBy":7,"payload":"u{}"}})", number, number);
    return fmt::format(R"({{"id":{},"type":"DASHBOARD","name":"{}","createdBy":7,"versions":[{}]}})", id, name, list);
}

// Answers the machine's calls by "<method> <path>" (query pairs joined with "?k=v").
class MachineDriver {
public:
    std::map<std::string, std::pair<std::uint16_t, std::string>> routes = {
        {"GET /api/auth/user/id/0", {200, R"({"id":7,"email":"ana@example.com"})"}},
        {"GET /api/auth/role", {200, R"([{"id":3,"displayName":"PUBLIC ACCESS"}])"}},
        {"GET /api/auth/role/3/grant", {200, "[]"}},
        {"GET /api/auth/user/id/0/grant", {200, "[]"}},
        {"GET /api/asset?filter=DASHBOARD", {200, "[" + machine_asset(1, "a", 1) + "," + machine_asset(2, "b", 1) + "]"}},
    };
    DashboardMachine machine;
    std::vector<std::pair<RestJob, std::string>> held;  // calls taken and not yet answered

    static std::string key_of(const session::RestRequest& request) {
        std::string key = fmt::format("{} {}", session::method_text(request.method), request.path);
        for (const auto& [name, value] : request.query_pairs) key += fmt::format("?{}={}", name, value);
        return key;
    }
    void take_calls() {
        for (auto& [job, request] : machine.take_rest_jobs()) held.emplace_back(job, key_of(request));
    }
    // Answers every held call (and the calls those answers lead to) until none is left.
    void answer_all() {
        take_calls();
        while (!held.empty()) {
            auto [job, key] = held.front();
            held.erase(held.begin());
            const auto& [status, body] = routes.at(key);
            machine.finish(job, session::RestReply{session::RestTextReply{status, body}});
            take_calls();
        }
    }
    std::vector<StoreReply> replies() { return machine.take_outbox(); }
};

session::SessionEvent connected_event() { return {session::SessionAuthenticated{"ana@example.com", "9"}}; }

TEST(DashboardMachine, IdTextsThatAreNotDecimalNumbersAreNotFoundAtOnce) {
    constexpr std::string_view kRefused[] = {"", "+", "4 2", "9223372036854775808", "0x2A"};
    DashboardMachine machine;
    for (std::string_view text : kRefused) {
        SCOPED_TRACE(testing::Message() << "id '" << text << "'");
        const JobId job = machine.load(text, VersionRef::latest());
        const auto out = machine.take_outbox();
        ASSERT_EQ(out.size(), 1u);
        const auto& loaded = std::get<LoadedReply>(out[0]);
        EXPECT_EQ(loaded.job, job);
        EXPECT_EQ(loaded.result.error().kind, DashboardError::Kind::kNotFound);
    }
    EXPECT_TRUE(machine.take_rest_jobs().empty()) << "nothing was queued, so no world was fetched";
    EXPECT_EQ(machine.load("+42", VersionRef::latest()), 6u) << "refused ids used their job numbers up";
    EXPECT_TRUE(machine.take_outbox().empty());
    EXPECT_EQ(machine.take_rest_jobs().size(), 4u) << "the first queued operation starts the world fetch";
}

TEST(DashboardMachine, AFetchAskedForWhileFetchingRunsRightAfterAndDropsStalePieces) {
    test_support::LogCapture log;
    MachineDriver driver;
    const JobId job = driver.machine.list();
    driver.take_calls();
    driver.machine.on_session_event(connected_event());  // while the first fetch runs
    EXPECT_EQ(driver.machine.generation(), 1u);
    driver.answer_all();
    EXPECT_EQ(driver.machine.generation(), 2u) << "the wanted refetch started once the world was ready";
    EXPECT_EQ(driver.machine.world_state(), WorldState::kReady);
    const auto out = driver.replies();
    ASSERT_FALSE(out.empty());
    const auto& listing = std::get<ListingReply>(out.front());
    EXPECT_EQ(listing.job, job);
    EXPECT_EQ(listing.result->size(), 2u);

    driver.machine.on_session_event(connected_event());
    driver.take_calls();
    const auto stale = driver.held.front();
    driver.held.clear();
    driver.machine.on_session_event(connected_event());  // refetch wanted; generation 3 still current
    driver.answer_all();                                 // gen 3, then gen 4
    driver.machine.finish(stale.first, session::RestReply{session::RestTextReply{200, "{}"}});
    EXPECT_FALSE(log.contains("stale world piece")) << "generation 3's own replies were current";
}

TEST(DashboardMachine, TheListingSummarySaysWhatTheBodyHeld) {
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"[]",
         "[velmar-dashboard] listing: 0 asset(s) -> 0 committed dashboard(s), 0 uncommitted, 0 malformed; "
         "other types: {}; first entry: (none)"},
        {R"([{"id":5,"type":"TEMPLATE"},{"id":"x"},{"id":6,"type":"DASHBOARD"}])",
         "[velmar-dashboard] listing: 3 asset(s) -> 0 committed dashboard(s), 1 uncommitted, 1 malformed; "
         R"(other types: {"TEMPLATE": 1}; first entry: {"id":5,"type":"TEMPLATE"})"},
        // A body that is no listing fails the world rather than pass for an empty listing.
        {R"({"id":5})", "[velmar-dashboard] world fetch failed at listing: the listing is not a JSON array"},
        {"[1,]", "[velmar-dashboard] world fetch failed at listing: the listing is not JSON: trailing comma at line 1 column 4"},
    };
    for (const auto& [body, line] : kCases) {
        SCOPED_TRACE(std::string(body));
        test_support::LogCapture log;
        MachineDriver driver;
        driver.routes["GET /api/asset?filter=DASHBOARD"] = {200, std::string(body)};
        driver.machine.on_session_event(connected_event());
        driver.answer_all();
        const auto said = log.matching(line.substr(0, line.find(':')));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said.front().message, line);
        const bool refused = line.find("world fetch failed") != std::string_view::npos;
        EXPECT_EQ(log.matching("[velmar-dashboard] listing body is not a JSON array: ").size(), refused ? 1u : 0u);
    }
}

TEST(DashboardMachine, AReconnectionReportsEachChangedDashboardOnceInIdOrder) {
    MachineDriver driver;
    driver.machine.on_session_event(connected_event());
    driver.answer_all();
    driver.replies();

    driver.routes["GET /api/asset?filter=DASHBOARD"] = {200, "[" + machine_asset(2, "b", 2) + "," + machine_asset(3, "c", 1) + "]"};
    driver.routes["GET /api/auth/role/3/grant"] = {
        200, R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"9"}])"};
    driver.machine.on_session_event(connected_event());
    driver.answer_all();
    std::vector<std::string> ids;
    for (const StoreReply& reply : driver.replies()) ids.push_back(std::get<ChangedReply>(reply).id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "9"}))
        << "in reply order: the listing's changes ascending, then the public grants asked for after the roles";
}

TEST(DashboardMachine, AssetEventsRefreshOnceAndRemovalsNeedNoCall) {
    MachineDriver driver;
    driver.machine.on_session_event(connected_event());
    driver.answer_all();
    driver.replies();
    const auto event = [](std::string_view verb, std::string_view type, std::int64_t id) {
        const std::string text = fmt::format(
            R"({{"channelId":"asset","event":{{"eventTypeId":"Asset","routingDetails":{{"sourceId":"s","timestamp":1,)"
            R"("eventId":"e{}"}},"assetType":"{}","verb":"{}","id":{}}}}})",
            id, type, verb, id);
        return session::SessionEvent{session::SessionFrame{session::ServerFrame{"EventNotificationDTO", text, session::OtherMessage{}}}};
    };
    driver.machine.on_session_event(event("ADD", "DASHBOARD", 1));
    driver.machine.on_session_event(event("ADD", "DASHBOARD", 1));
    driver.machine.on_session_event(event("ADD", "dashboard", 2));
    driver.take_calls();
    ASSERT_EQ(driver.held.size(), 1u);
    EXPECT_EQ(driver.held[0].second, "GET /api/asset/1");
    driver.routes["GET /api/asset/1"] = {404, "gone"};
    driver.answer_all();
    driver.machine.on_session_event(event("REMOVE", "DASHBOARD", 2));
    driver.take_calls();
    EXPECT_TRUE(driver.held.empty());
    std::vector<std::string> ids;
    for (const StoreReply& reply : driver.replies()) ids.push_back(std::get<ChangedReply>(reply).id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(driver.machine.store().dashboard.find(1), nullptr) << "a 404 refresh removes the row";
}

TEST(DashboardMachine, AnAccessEventRefreshesBothGrantSetsAndReportsWhatMoved) {
    MachineDriver driver;
    driver.routes["GET /api/auth/role/3/grant"] = {
        200, R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"1"}])"};
    driver.machine.on_session_event(connected_event());
    driver.answer_all();
    driver.replies();
    EXPECT_TRUE(driver.machine.take_access_changed()) << "raised by the connection";

    const session::SessionEvent access{session::SessionFrame{session::ServerFrame{
        "EventNotificationDTO",
        R"({"channelId":"admin","event":{"eventTypeId":"Auth","routingDetails":{"sourceId":"s","timestamp":1,)"
        R"("eventId":"a1"},"authEventType":"ROLE_CHANGED","affectedIds":["3"]}})",
        session::OtherMessage{}}}};
    driver.routes["GET /api/auth/role/3/grant"] = {
        200, R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"2"}])"};
    driver.machine.on_session_event(access);
    driver.machine.on_session_event(access);  // a refresh in flight is not asked for twice
    driver.take_calls();
    EXPECT_EQ(driver.held.size(), 2u);
    driver.answer_all();
    std::vector<std::string> ids;
    for (const StoreReply& reply : driver.replies()) ids.push_back(std::get<ChangedReply>(reply).id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(driver.machine.public_grants(), std::set<std::int64_t>{2});
    EXPECT_TRUE(driver.machine.take_access_changed());

    driver.routes["GET /api/auth/role/3/grant"] = {500, "down"};
    driver.machine.on_session_event(access);
    driver.answer_all();
    EXPECT_TRUE(driver.replies().empty()) << "a failed refresh changes nothing";
    EXPECT_EQ(driver.machine.public_grants(), std::set<std::int64_t>{2});
}

// The pump's frames are one batch: its commands expire after all of them, so a reply behind
// another frame still beats a deadline that falls in the same pump.
TEST(DashboardMachine, AReplyLaterInTheBatchOfItsDeadlineResolvesTheCommand) {
    test_support::LogCapture log;
    MachineDriver driver;
    driver.machine.on_session_event(connected_event());
    driver.machine.tick(1000);
    std::string sent;
    for (const protocol::OutboundFrame& frame : driver.machine.take_frames()) sent += frame.body;
    ASSERT_NE(sent.find("\"subscribe-asset-1000\""), std::string::npos) << sent;
    EXPECT_EQ(driver.machine.next_deadline(), 16'000) << "the subscriptions wait 15 s for their replies";

    const auto frame = [](std::string type, std::string text) {
        return session::SessionEvent{session::SessionFrame{session::ServerFrame{std::move(type), std::move(text), session::OtherMessage{}}}};
    };
    driver.machine.set_now(16'000);
    driver.machine.on_session_event(frame("RemoveChannelResponseDTO", R"({"correlationId":"other"})"));
    driver.machine.on_session_event(
        frame("NewSubscriptionResponseDTO", R"({"correlationId":"subscribe-asset-1000","responseType":"Accept"})"));
    driver.machine.tick(16'000);
    EXPECT_EQ(log.matching("outcome TimedOut").size(), 1u) << "only the unanswered admin subscription";
    EXPECT_EQ(driver.machine.next_deadline(), std::nullopt);
}

// A machine whose clock was set before 1970 goes on at the epoch, saying so once.
TEST(DashboardService, AClockBeforeTheEpochIsTakenAsTheEpoch) {
    test_support::LogCapture log;
    ManualClock clock(std::chrono::system_clock::time_point{} - std::chrono::hours(24));
    DashboardService service({}, nullptr, clock);
    service.pump();
    service.pump();
    EXPECT_EQ(log.matching("[velmar-dashboard] clock before 1970; the time is taken as the epoch").size(), 1u);
}

}  // namespace
}  // namespace velmar::velmar_dashboard
