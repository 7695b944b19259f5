// The explorer feed over a real signed-in socket and REST pool against the loopback backend: the
// pump jobs run on the test thread, posted there by the REST pool's wake hook and by the feed.
#include <atomic>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "explorer/velmar_explorer/feed.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "net/session/session.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_explorer {
namespace {

using namespace std::chrono_literals;
using namespace testing_world;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::WsBackend;

// An absent member and one that is not a string both read as empty, so callers can compare without
// checking first.
std::string text_member_of(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    const auto text = value ? value->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// Splices the type in as the first member by cutting the body's opening brace: type T with {"a":1}
// gives {"serverOriginatingMessageTypeId":"T","a":1}. The body must therefore be an object with at
// least one member and no leading space.
std::string explorer_server_frame(std::string_view type, std::string_view body) {
    std::string text = R"({"serverOriginatingMessageTypeId":)";
    json::write_string(type, text);
    return text + "," + std::string(body.substr(1));
}

// Signs in and accepts every subscription.
void explorer_backend_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in script sees every text first; only subscription requests go on to get a reply
    // here.
    test_support::sign_in_script({.user_email = std::string(kLogin), .redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message || text_member_of(*message, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    std::string reply = R"({"correlationId":)";
    // The reply echoes the request's correlation id, which ties the acceptance to that request.
    json::write_string(text_member_of(*message, "correlationId"), reply);
    reply += R"(,"responseType":"Accept"})";
    backend.send_text(connection, explorer_server_frame("NewSubscriptionResponseDTO", reply));
}

class FeedLoopbackTest : public testing::Test {
protected:
    // The socket's script is installed before the session is spawned, so the first text already
    // meets it. The poster only queues jobs; they run later in frame(), on the test thread.
    FeedLoopbackTest() {
        socket->set_on_text(explorer_backend_script);
        auto config = session::AuthConfig::from_env(socket->url(), "UAT");
        EXPECT_TRUE(config);
        // Replaces the opener with one that does nothing, so that signing in starts no browser.
        config->browser_opener = [](const std::string&) {};
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        session::RestConfig rest_config;
        rest_config.base = http->base_url();
        auto pool = std::make_shared<session::RestPool>(session::RestPool::start_ungated(rest_config));
        feed.emplace(ExplorerFeed::start(auth->share(), std::move(pool),
                                         [this](PumpTask task) {
                                             // Posts may come from the REST pool's wake hook as
                                             // well as from the test thread, so the queue needs
                                             // the lock.
                                             std::lock_guard lock(tasks_lock);
                                             tasks.push_back(std::move(task));
                                         },
                                         system_clock_source()));
    }

    // Targets are matched whole, query included, except for the listing, which is matched by
    // prefix. Everything else gets 404.
    HttpAnswer serve(const HttpSeen& seen) {
        const std::string& target = seen.target;
        if (target.starts_with("/api/asset?")) return {.body = kListing};
        if (target == "/api/auth/user") return {.body = kDirectory};
        if (target == "/api/mcp") return {.body = kCatalogue};
        if (target == "/api/auth/user/id/0/grant") return {.body = kGrants};
        if (target == "/api/asset-payload?payloadURI=uri-w2") return {.body = kWriterPayload};
        if (target == "/api/asset-payload?payloadURI=uri-h1") return {.body = R"({"payloadType":"AGENT"})"};
        // The record is built from the current head, so a fetch after a save sees version 3.
        if (target == "/api/asset/1") return {.body = writer_record(head.load())};
        if (target == "/api/asset/1/save-version") {
            // Accepts exactly one save: base 2 while the head is 2. That save moves the head to 3,
            // and any later one gets 409.
            if (seen.body.find(R"("baseVersion":2)") == std::string::npos || head.load() != 2)
                return {.status = 409, .body = "stale base"};
            head.store(3);
            return {.body = R"({"version":3,"createdAt":999})"};
        }
        return {.status = 404};
    }

    // One frame of the asset slot: hand over the session's events, post when dirty, and run
    // whatever pump jobs were posted meanwhile.
    void frame() {
        // Events go in before pump_if_dirty, so one that arrived before this frame is covered by
        // the pump posted in it.
        for (session::SessionEvent& event : auth->take_inbound()) ExplorerService::ingest(*feed, event);
        feed->pump_if_dirty();
        std::deque<PumpTask> ready;
        {
            std::lock_guard lock(tasks_lock);
            // Jobs are swapped out and run without the lock, because a job that posts again would
            // otherwise block on a mutex its own thread holds.
            ready.swap(tasks);
        }
        // The wake handle only counts here; the next poll of run_until makes the next frame
        // anyway.
        for (PumpTask& task : ready) task([this] { ++wakes; });
        for (CapabilityAnswer& answer : feed->take_outcomes()) outcomes.push_back(std::move(answer));
    }
    // Pumps run only inside frame(), so waiting in any other way would make no progress.
    bool run_until(const std::function<bool()>& done) {
        return test_support::wait_until([&] {
            frame();
            return done();
        });
    }
    // Picks the answers of one type from all those collected so far, in order of arrival.
    template <class T>
    std::vector<T> answers_of() const {
        std::vector<T> found;
        for (const CapabilityAnswer& answer : outcomes)
            if (const T* item = std::get_if<T>(&answer)) found.push_back(*item);
        return found;
    }
    // Counts requests whose whole target, query included, equals the given one; each match adds
    // one.
    std::size_t seen(std::string_view target) const {
        std::size_t count = 0;
        for (const HttpSeen& request : http->requests()) count += request.target == target;
        return count;
    }

    // Declared before everything that uses it: members are built in this order and destroyed in
    // reverse. The environment overrides are in place before the session is spawned.
    test_support::TempDir data;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    // The backend's newest version of asset 1, atomic because the HTTP handler reads and changes
    // it while the test runs.
    std::atomic<int> head{2};
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> http =
        test_support::HttpBackend::start([this](const HttpSeen& seen) { return serve(seen); });
    std::optional<session::AuthSession> auth;
    // The lock and the queue come before the feed, so they outlive it and a post during its
    // destruction still finds them.
    std::mutex tasks_lock;
    std::deque<PumpTask> tasks;
    std::atomic<int> wakes{0};
    std::optional<ExplorerFeed> feed;
    std::vector<CapabilityAnswer> outcomes;
};

TEST_F(FeedLoopbackTest, FetchesTheWorldAnswersCallsSavesAndFollowsAssetEvents) {
    // Queued before any world exists; the call is held until the world has been fetched and is
    // answered then.
    const std::uint64_t first = feed->open_version("writer", std::nullopt);
    EXPECT_EQ(first, 1u);
    EXPECT_FALSE(feed->admits("tool/search")) << "tools wait for the world";

    ASSERT_TRUE(run_until([&] { return !answers_of<VersionAnswer>().empty(); }));
    // With no version asked for, the answer carries the newest one, version 2.
    EXPECT_EQ(answers_of<VersionAnswer>()[0], (VersionAnswer{first, VersionText{2, "old words"}}));
    // One load of the world asks for the directory, the tools and the grants once each.
    EXPECT_EQ(seen("/api/auth/user"), 1u);
    EXPECT_EQ(seen("/api/mcp"), 1u);
    EXPECT_EQ(seen("/api/auth/user/id/0/grant"), 1u);
    EXPECT_TRUE(log.contains("[velmar-explorer] world: 3 assets mapped"));
    std::optional<explorer::ExplorerModel> graph;
    // Taking the graph empties the slot, so the predicate has to keep what it took.
    ASSERT_TRUE(run_until([&] { return (graph = feed->take_graph()).has_value(); }));
    EXPECT_FALSE(graph->nodes().empty());
    EXPECT_TRUE(log.contains("[velmar-explorer] model: "));
    EXPECT_GT(wakes.load(), 0);

    std::vector<std::string> channels;
    // The socket thread writes queued frames within one read pass.
    ASSERT_TRUE(run_until([&] {
        // The backend returns every text received so far, so the list is rebuilt on each poll to
        // avoid duplicates.
        channels.clear();
        for (const std::string& text : socket->received_texts())
            if (auto message = json::parse(text);
                message && text_member_of(*message, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO")
                channels.push_back(text_member_of(*message, "channelId"));
        return channels.size() >= 2;
    }));
    EXPECT_EQ(channels, (std::vector<std::string>{"asset", "admin"}));

    EXPECT_TRUE(feed->admits("writer"));
    EXPECT_FALSE(feed->admits("nobody"));
    EXPECT_EQ(feed->resolve_id("writer"), (std::pair<std::string, std::uint64_t>{"ROLE", 1}));
    EXPECT_EQ(feed->id_of_key(2), "agent/SYSTEM/helper");
    EXPECT_TRUE(feed->tool_detail("tool/search"));

    const std::uint64_t saved = feed->save("writer", 2, "new words");
    ASSERT_TRUE(run_until([&] { return !answers_of<Saved>().empty(); }));
    EXPECT_EQ(answers_of<Saved>()[0], (Saved{saved, "Ann Archer", 3, 999}));
    // Same base as before, but the first save moved the head from 2 to 3, so this one must end as
    // a conflict that names 3.
    const std::uint64_t stale = feed->save("writer", 2, "late words");
    ASSERT_TRUE(run_until([&] { return !answers_of<SaveFailed>().empty(); }));
    EXPECT_EQ(answers_of<SaveFailed>()[0], (SaveFailed{stale, Conflict{3}}));

    // Clears earlier answers and notes the fetch count, so that what follows can be credited to
    // the event alone.
    outcomes.clear();
    const std::size_t refetches = seen("/api/asset/1");
    socket->send_text(1, explorer_server_frame("EventNotificationDTO", asset_event("ROLE", 1)));
    // The event must do two things: tell the caller which asset changed and fetch its record
    // again.
    ASSERT_TRUE(run_until([&] { return !answers_of<AssetChanged>().empty() && seen("/api/asset/1") > refetches; }));
    EXPECT_EQ(answers_of<AssetChanged>()[0], AssetChanged{"writer"});
    EXPECT_FALSE(log.contains("rest reply with no mapping"));
}

// Nothing here calls frame(), so no pump was posted before. Once the feed has dropped the last
// strong reference, the weak one cannot be locked and the hook posts nothing.
TEST_F(FeedLoopbackTest, ALateReplyAfterTheFeedIsGoneWakesNothing) {
    std::weak_ptr<ExplorerShared> weak = feed->shared();
    feed.reset();
    ExplorerService::rest_wake(weak);
    std::lock_guard lock(tasks_lock);
    EXPECT_TRUE(tasks.empty());
}

}  // namespace
}  // namespace velmar::velmar_explorer
