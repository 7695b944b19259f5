// The live feed service over a real signed-in socket and REST pool against the loopback backend:
// a followed feed subscribes, gets its history page and its fires in order, and the pane's
// requests come back as updates.
#include "feeds/velmar_wire/wire_service.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "base/clock.hpp"
#include "feeds/velmar_wire/tests/feed_world.hpp"
#include "net/session/rest.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/text_hold.hpp"

namespace velmar::velmar_wire {
namespace {

using namespace feed_world;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::WsBackend;

// Channel and topic must agree with the listing, history page and live frames that the fixture
// serves, or the runs would not be taken as this feed's.
const FeedAddress kLoopPrices = FeedAddress::make("c1", "prices");

// Puts a WireService between two local servers. The socket server's texts go to answer and the
// REST server's requests to serve, while the test itself plays the client's main loop by calling
// frame through run_until. Whatever comes out gathers in fires and updates, which are not cleared
// during a test, so the checks see the whole history of what happened.
class WireLoopback : public testing::Test {
protected:
    WireLoopback() {
        // Set before the session is spawned, so the first text of the sign-in already finds a
        // handler.
        socket->set_on_text(backend_script.handler());
        auto config = session::AuthConfig::from_env(socket->url(), "UAT");
        EXPECT_TRUE(config);
        // Does nothing, so that signing in opens no browser on the machine running the tests.
        config->browser_opener = [](const std::string&) {};
        // A short delay keeps the test that drops its connection quick.
        config->reconnect_delay = std::chrono::milliseconds(50);
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        session::RestConfig rest_config;
        // The address is known only because the HTTP server was started as a member, before this
        // body runs.
        rest_config.base = http->base_url();
        auto pool = std::make_shared<session::RestPool>(session::RestPool::start_ungated(rest_config));
        // The service decodes results with feed_world's document, so a served "tree:1" becomes a
        // real data document.
        feed.emplace(auth->share(), std::move(pool), document, system_clock_source());
    }

    void answer(WsBackend& backend, int connection, const std::string& text) {
        // The sign-in script sees each text first. Only subscription requests get the further
        // answer below.
        test_support::sign_in_script({.redirect_empty = false})(backend, connection, text);
        if (sent_member(text, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
        const std::string channel = sent_member(text, "channelId");
        // The reply must repeat the request's correlationId, since that is what ties it to the
        // request. The subscription id is made from the channel, giving "sub-c1" for c1.
        backend.send_text(connection, subscribe_reply(sent_member(text, "correlationId"), "sub-" + channel));
        // The channel's next two runs, published once its subscription is in place.
        if (channel == "c1")
            for (const char* id : {"e2", "e3"}) backend.send_text(connection, fire_frame("c1", "prices", id, 300, "tree:2"));
    }

    HttpAnswer serve(const HttpSeen& seen) {
        // The one listed schedule, s1, publishes the topic that the tests follow.
        if (seen.method == "GET" && seen.target == "/api/mcp/scheduled")
            return {.body = "[" + listed("s1", "c1", "prices") + "]"};
        // Matches up to the question mark, so the paging parameters may have any value. The page
        // holds the single run e1, older than the live ones at 300.
        if (seen.method == "GET" && seen.target.starts_with("/api/channel/c1/event?"))
            return {.body = R"({"events":[)" + history_item("prices", "e1", 100, "tree:1") + "]}"};
        if (seen.method == "POST" && seen.target == "/api/mcp/scheduled") return {.body = listed("s9", "c1", "alerts")};
        // Refuses each cancel, so that a test can see a permission error come back.
        if (seen.method == "DELETE") return {.status = 403};
        return {.status = 404};
    }

    // One frame of the wire slot, decoding inline.
    void frame() {
        // Order matters within a frame: socket events go in first, pump lets the service act on
        // them, decode work is then done on this thread, and fires are taken last. A run can so
        // arrive, be decoded and be collected in one frame. Pump is given 0 each time, so its
        // clock stands still in these tests.
        for (session::SessionEvent& event : auth->take_inbound()) feed->ingest(event);
        feed->pump(0);
        for (DecodeWork& work : feed->take_decode_work())
            feed->land_decoded(work.sequence, decode_guarded(std::move(work.text), feed->decoder()));
        // Only fires are kept, by event id; other feed events are taken and dropped.
        for (FeedEvent& event : feed->take_fires())
            if (auto* fire = std::get_if<FeedEvent::Fire>(&event.value)) fires.push_back(fire->fire.event_id);
        for (FeedUpdate& update : feed->take_updates()) updates.push_back(std::move(update));
    }
    bool run_until(const std::function<bool()>& done) {
        // A frame runs before each check, so the condition sees what that frame brought in.
        return test_support::wait_until([&] {
            frame();
            return done();
        });
    }
    // Works for update types that carry a request number, such as Created and Done, and gives
    // nullptr while no answer has come. The pointer goes into updates, so it must not be kept over
    // a later frame, which may grow the vector.
    template <class T>
    const T* update_of(std::uint64_t request) const {
        for (const FeedUpdate& update : updates)
            if (const T* found = std::get_if<T>(&update.value); found && found->request == request) return found;
        return nullptr;
    }
    bool listed_once() const {
        return std::ranges::any_of(
            updates, [](const FeedUpdate& update) { return std::holds_alternative<FeedUpdate::Listing>(update.value); });
    }

    // Members are built in this order and destroyed in reverse. The script exists before the
    // socket that uses its handler, and the environment is set before the constructor starts the
    // session. At the end the service goes before the session, and the session before the servers
    // it talks to.
    test_support::TextHold backend_script{
        [this](WsBackend& backend, int connection, const std::string& text) { answer(backend, connection, text); }};
    test_support::TempDir data;
    // Takes the path of the temporary directory above, which must therefore be declared first.
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> http =
        test_support::HttpBackend::start([this](const HttpSeen& seen) { return serve(seen); });
    // Optional because both need the servers' addresses, so the constructor's body fills them in.
    std::optional<session::AuthSession> auth;
    std::optional<WireService> feed;
    std::vector<std::string> fires;
    std::vector<FeedUpdate> updates;
};

TEST_F(WireLoopback, AFollowedFeedGetsItsHistoryThenItsFiresInOrder) {
    feed->follow(kLoopPrices);
    // The channel is reported straight after follow, before a frame has run.
    EXPECT_EQ(feed->take_channels(), std::vector<std::string>{"c1"});
    // Waiting for the feed to be idle as well as for three fires makes sure that no decode or
    // request is left over.
    ASSERT_TRUE(run_until([&] { return fires.size() >= 3 && !feed->busy(); })) << fires.size();
    // The history page and the live runs race; the live ones keep their order.
    std::vector<std::string> live(fires);
    // The history run may land before, between or after the live ones, so it is taken out before
    // the order is compared. Both live runs carry the time 300, so a time alone could not put them
    // in order.
    std::erase(live, "e1");
    EXPECT_EQ(live, (std::vector<std::string>{"e2", "e3"}));
    EXPECT_NE(std::ranges::find(fires, "e1"), fires.end());
    ASSERT_TRUE(run_until([&] { return listed_once(); }));
    EXPECT_TRUE(log.contains("[velmar-wire] reply #"));
    EXPECT_TRUE(log.contains(" (200): queued "));

    // The scheduler channel and the feed's channel, each subscribed once.
    std::vector<std::string> channels;
    // The client also sends its sign-in texts on this socket, so only subscription requests are
    // counted.
    for (const std::string& text : socket->received_texts())
        if (sent_member(text, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO")
            channels.push_back(sent_member(text, "channelId"));
    // Sorted because the order in which the two channels are requested does not matter here. A
    // repeated request would still show as an extra element.
    std::ranges::sort(channels);
    EXPECT_EQ(channels, (std::vector<std::string>{"c1", "schedulerEvents"}));
}

TEST_F(WireLoopback, ALostConnectionIsReportedAndTheFeedFollowedAgain) {
    feed->follow(kLoopPrices);
    ASSERT_TRUE(run_until([&] { return fires.size() >= 3 && !feed->busy(); }));
    // Like the check in the test above, but for a single connection, so that requests sent before
    // the drop are not mistaken for new ones.
    const auto subscriptions_of = [&](int connection) {
        std::vector<std::string> channels;
        for (const std::string& text : socket->received_texts(connection))
            if (sent_member(text, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO")
                channels.push_back(sent_member(text, "channelId"));
        std::ranges::sort(channels);
        return channels;
    };
    // The number of history requests before the drop, against which the later count is compared.
    const std::size_t pages = std::ranges::count_if(
        http->requests(), [](const HttpSeen& seen) { return seen.target.starts_with("/api/channel/c1/event"); });

    // The states in the order they were reported since the test began, built anew on each call.
    const auto connection_states = [&] {
        std::vector<FeedConnection> states;
        for (const FeedUpdate& update : updates)
            if (const auto* connection = std::get_if<FeedUpdate::Connection>(&update.value))
                states.push_back(connection->state);
        return states;
    };

    // The new connection is not signed in until the feed reported the loss: a drop and a sign-in
    // that land in one frame are published as one change, to the state the connection is in.
    backend_script.hold(2);
    socket->drop(1);
    ASSERT_TRUE(run_until([&] {
        const std::vector<FeedConnection> states = connection_states();
        return !states.empty() && states.back() == FeedConnection::kLost;
    }));
    // Lets the held texts of connection 2 be answered, so that its sign-in can go on.
    backend_script.release(*socket);
    // The scheduler's kept subscription and the feed's channel go again on the new connection, and
    // the feed's history is asked again for what the gap may have missed.
    ASSERT_TRUE(run_until([&] {
        // The expected list is in sorted order, as the lambda returns it, and being idle means
        // that the new history page has been dealt with.
        return subscriptions_of(2) == std::vector<std::string>{"c1", "schedulerEvents"} && !feed->busy();
    }));
    const std::size_t pages_after = std::ranges::count_if(
        http->requests(), [](const HttpSeen& seen) { return seen.target.starts_with("/api/channel/c1/event"); });
    // Exactly one more page: the feed asks again after the gap, but not repeatedly.
    EXPECT_EQ(pages_after, pages + 1);
    // The full list is compared, so a state reported twice, or one in between, would fail.
    EXPECT_EQ(connection_states(), (std::vector<FeedConnection>{FeedConnection::kConnected, FeedConnection::kLost,
                                                               FeedConnection::kConnected}));
}

TEST_F(WireLoopback, RequestsAreAnsweredAsUpdates) {
    const std::uint64_t refresh = feed->refresh();
    const std::uint64_t created = feed->create_signal({"c1", "alerts", "Check the book", "0 0 9 * * ?"});
    // Also waits for a listing, so that s1 has been received before the commands below name it.
    ASSERT_TRUE(run_until([&] { return update_of<FeedUpdate::Created>(created) != nullptr && listed_once(); }));
    // The id comes from the schedule object that the POST returns, not from anything the client
    // chose.
    EXPECT_EQ(update_of<FeedUpdate::Created>(created)->result, std::string("s9"));
    EXPECT_EQ(refresh, 1u);

    const std::uint64_t cancel = feed->cancel_schedule("s1");
    const std::uint64_t publish = feed->publish_now("s1");
    // The two replies may come in either order, so both are waited for.
    ASSERT_TRUE(run_until([&] {
        return update_of<FeedUpdate::Done>(cancel) != nullptr && update_of<FeedUpdate::Done>(publish) != nullptr;
    }));
    // The 403 given to each DELETE arrives as this error kind.
    EXPECT_EQ(update_of<FeedUpdate::Done>(cancel)->result.error().kind, FeedError::Kind::kPermissionDenied);
    EXPECT_TRUE(update_of<FeedUpdate::Done>(publish)->result.has_value());
    const std::vector<HttpSeen> seen = http->requests();
    // publish_now is sent as a POST too, so together with the signal there are two. The refresh
    // and the cancel use other methods.
    const auto posted = std::ranges::count_if(seen, [](const HttpSeen& request) { return request.method == "POST"; });
    EXPECT_EQ(posted, 2) << "the signal and the one-off run";
    // With its requests answered, the service must come to rest and not keep asking for more
    // frames.
    EXPECT_TRUE(run_until([&] { return !feed->has_work(); }));
}

}  // namespace
}  // namespace velmar::velmar_wire

namespace velmar::velmar_wire {
namespace {

// Checks the one log line that log_reply_timing writes for a finished request: its level, its
// wording and how it names each kind of reply.
TEST(WireReplyTiming, ALongQueueWaitIsLoggedAsSlow) {
    struct Case {
        session::RestReply reply;
        std::uint32_t queued_ms;
        log::Level level;
        std::string_view line;
    };
    // The first two rows sit on either side of the limit: 999 ms is logged as info, 1000 ms as a
    // slow warning. The slow mark depends on the queue wait and not on the reply, as the failed
    // request with a 5 ms wait stays at info. A binary reply shows its status with a note, and a
    // request that got no reply shows "failed" in place of a status.
    const Case kCases[] = {
        {{session::RestTextReply{200, "{}"}}, 999, log::Level::kInfo,
         "[velmar-wire] reply #4 (200): queued 999 ms | wire 7 ms | decode 2 ms"},
        {{session::RestTextReply{404, ""}}, 1000, log::Level::kWarn,
         "[velmar-wire] SLOW reply #4 (404): queued 1000 ms | wire 7 ms | decode 2 ms -- the pool is the wait"},
        {{session::RestBinaryReply{200, {}}}, 5, log::Level::kInfo,
         "[velmar-wire] reply #4 (200 (binary)): queued 5 ms | wire 7 ms | decode 2 ms"},
        {{session::RestFailure{"refused"}}, 5, log::Level::kInfo,
         "[velmar-wire] reply #4 (failed): queued 5 ms | wire 7 ms | decode 2 ms"},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.line);
        // A new capture for each row, so that the count of one line below is not upset by earlier
        // rows.
        test_support::LogCapture log;
        session::RestCompletion completion;
        completion.reply = test.reply;
        completion.queued_ms = test.queued_ms;
        // Wire and decode times are the same in each row, so only the queue wait and the reply can
        // change the result.
        completion.wire_ms = 7;
        completion.decode_ms = 2;
        // The 4 is the request number, which appears as "#4" in the line.
        log_reply_timing(4, completion);
        const std::vector<test_support::LoggedLine> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message, test.line);
        EXPECT_EQ(lines[0].level, test.level);
    }
}

}  // namespace
}  // namespace velmar::velmar_wire
