// The capability world driven step by step: replies are handed to it by local id, as the feed
// does after the REST pool answered.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "explorer/velmar_explorer/world.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_explorer {
namespace {

using namespace testing_world;

session::RestReply http(std::uint16_t status, std::string body = {}) {
    return session::RestReply{session::RestReply::Reply{status, std::move(body)}};
}
session::RestReply ok(std::string body) { return http(200, std::move(body)); }

// Returns the first value stored under the key. A missing key and an empty value both give an
// empty string.
std::string query_value(const session::RestRequest& request, std::string_view key) {
    for (const auto& [name, value] : request.query_pairs)
        if (name == key) return value;
    return {};
}

// Drives one CapabilityWorld with a clock set by hand and collects what it emits. Each helper
// feeds in one input and then steps, which moves requests, outputs and frames into the lists
// below. No request leaves the fixture: it stays in open until answer() replies to it, and outputs
// and frames pile up until a test clears them.
class WorldTest : public testing::Test {
protected:
    // Ticks before draining, so that work the tick itself queues, such as a retry that has come
    // due, shows up in the same step.
    void step() {
        world.set_now(now);
        world.tick(now);
        for (auto& request : world.take_requests()) open.push_back(std::move(request));
        for (auto& answer : world.take_outputs()) outputs.push_back(std::move(answer));
        for (auto& frame : world.take_frames()) frames.push_back(std::move(frame));
    }
    void transport(session::SessionEvent event) {
        world.set_now(now);
        world.on_transport(event);
        step();
    }
    // The login is the address of user 7 in the directory fixture, which is how the world arrives
    // at the name "Ann Archer".
    void sign_in() { transport({session::SessionAuthenticated{std::string(kLogin), "9.4"}}); }
    void server_frame(std::string type, std::string body) {
        transport({session::SessionFrame{session::ServerFrame{std::move(type), std::move(body), session::OtherMessage{}}}});
    }
    void call(ExplorerCall explorer_call) {
        world.set_now(now);
        world.on_call(std::move(explorer_call));
        step();
    }
    std::size_t count(std::string_view path) const {
        return std::count_if(open.begin(), open.end(), [&](const auto& entry) { return entry.second.path == path; });
    }
    // Answers the oldest open request on `path` (and with that payload URI, when given).
    void answer(std::string_view path, session::RestReply reply, std::string_view uri = {}) {
        auto found = std::find_if(open.begin(), open.end(), [&](const auto& entry) {
            return entry.second.path == path && (uri.empty() || query_value(entry.second, "payloadURI") == uri);
        });
        // A fatal assertion leaves only this helper, so the calling test carries on after the
        // failure is recorded.
        ASSERT_NE(found, open.end()) << "no open request on " << path << " " << uri;
        // The id is copied first because erasing invalidates the iterator. The request is erased
        // before the reply goes in, so a follow-up on the same path is the only match left for the
        // next answer.
        const std::uint64_t local = found->first;
        open.erase(found);
        world.set_now(now);
        world.on_rest_reply(local, std::move(reply));
        step();
    }
    // All four replies are needed before the state becomes kReady. Their order is free; another
    // test sends them differently.
    void fetch_world() {
        sign_in();
        answer("/api/asset", ok(kListing));
        answer("/api/auth/user", ok(kDirectory));
        answer("/api/mcp", ok(kCatalogue));
        answer("/api/auth/user/id/0/grant", ok(kGrants));
        ASSERT_EQ(world.fetch_state(), FetchState::kReady);
    }
    // The world plus the head payloads the graph asked for, so the writer's head payload is held.
    void settle_world() {
        fetch_world();
        answer("/api/asset-payload", ok(kWriterPayload), "uri-w2");
        answer("/api/asset-payload", ok(R"({"payloadType":"AGENT"})"), "uri-h1");
        // Drops whatever was announced during start-up, so tests can compare outputs with an exact
        // list.
        outputs.clear();
    }

    test_support::LogCapture log;
    CapabilityWorld world;
    // Moves only when a test adds to it, so deadlines pass exactly where a test says so.
    std::int64_t now = 1'000'000;
    // Pairs each local id with its request, in the order they were issued. answer() relies on this
    // to find the oldest, and back() is the latest.
    std::vector<std::pair<std::uint64_t, session::RestRequest>> open;
    std::vector<CapabilityAnswer> outputs;
    std::vector<protocol::OutboundFrame> frames;
};

TEST_F(WorldTest, FetchesInFourPiecesAndRunsParkedCallsInOrder) {
    call(OpenVersionCall{"writer", std::nullopt, 1});
    EXPECT_TRUE(open.empty()) << "no session yet: the call waits";
    sign_in();
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open[0].second.path, "/api/asset");
    EXPECT_EQ(open[0].second.query_pairs.size(), 9u);
    EXPECT_EQ(open[1].second.path, "/api/auth/user");
    EXPECT_EQ(open[2].second.path, "/api/mcp");
    EXPECT_EQ(open[3].second.path, "/api/auth/user/id/0/grant");
    // This call arrives while the fetch is running and is parked behind the first one.
    call(OpenAssetCall{"writer", 2});

    answer("/api/mcp", ok(kCatalogue));
    answer("/api/asset", ok(kListing));
    answer("/api/auth/user", ok(kDirectory));
    EXPECT_EQ(world.fetch_state(), FetchState::kFetching);
    // Three of four pieces are in, listing included, yet the parked calls still wait.
    EXPECT_EQ(count("/api/asset/1"), 0u);
    answer("/api/auth/user/id/0/grant", ok(kGrants));
    ASSERT_EQ(world.fetch_state(), FetchState::kReady);
    // Each parked call sends its own refetch of the asset; the two are not merged.
    ASSERT_EQ(count("/api/asset/1"), 2u);

    answer("/api/asset/1", ok(writer_record(2)));  // the open version: its head's payload follows
    answer("/api/asset/1", ok(writer_record(2)));  // the open asset
    answer("/api/asset-payload", ok(kWriterPayload), "uri-w2");  // the graph's sweep asked first
    answer("/api/asset-payload", ok(kWriterPayload), "uri-w2");
    // Change announcements are filtered out, leaving the replies to the two calls. Their order is
    // the order of completion: the asset needs just its record, while the version also waits for a
    // payload, so request 2 is answered before request 1.
    std::vector<CapabilityAnswer> answers;
    for (auto& answer : outputs)
        if (!std::holds_alternative<AssetChanged>(answer)) answers.push_back(answer);
    ASSERT_EQ(answers.size(), 2u);
    // Rows run from newest to oldest, and createdBy 7 is shown as the directory's display name.
    EXPECT_EQ(answers[0], (CapabilityAnswer{AssetAnswer{2, std::vector<VersionRow>{{"Ann Archer", 2, 200},
                                                                                   {"Ann Archer", 1, 100}}}}));
    // The call named no version, so it resolves to the head, 2, and the text comes from the
    // payload's "text" field.
    EXPECT_EQ(answers[1], (CapabilityAnswer{VersionAnswer{1, VersionText{2, "old words"}}}));
    EXPECT_TRUE(log.contains("[velmar-explorer] world: 3 assets mapped"));
    EXPECT_TRUE(log.contains("[velmar-explorer] world: 1 tools catalogued"));
    // The VERSION grant on asset 1 makes it writable and the READ grant on asset 3 makes it
    // readable; asset 2 has no grant and is in neither count.
    EXPECT_TRUE(log.contains("[velmar-explorer] world: 1 assets writable, 1 readable"));
    const WorldSnapshot snapshot = world.snapshot();
    EXPECT_TRUE(snapshot.ready);
    EXPECT_EQ(snapshot.display_name, "Ann Archer");
    EXPECT_TRUE(snapshot.admits("writer"));
    EXPECT_TRUE(snapshot.tools.contains("tool/search"));
}

TEST_F(WorldTest, AFailedListingAnswersParkedCallsAndRetriesAfterFifteenSeconds) {
    sign_in();
    call(SaveCall{"writer", 2, "x", 5});
    call(OpenAssetCall{"writer", 6});
    answer("/api/asset", http(500, "boom\r\nagain"));
    EXPECT_EQ(world.fetch_state(), FetchState::kIdle);
    // Both calls fail in the order they were made, each with its own request id, instead of
    // waiting for the retry.
    EXPECT_EQ(outputs, (std::vector<CapabilityAnswer>{SaveFailed{5, Unavailable{}}, AssetAnswer{6, Unavailable{}}}));
    // The carriage return and the line feed each become one space, hence the two spaces.
    EXPECT_EQ(world.take_fetch_failure(), "HTTP 500 -- boom  again");
    EXPECT_TRUE(log.contains("the world fetch failed (HTTP 500 -- boom  again); parked calls answer Unavailable"));
    EXPECT_EQ(world.next_deadline(), now + kFetchRetryMs);

    // Stops one millisecond short of the deadline to show that nothing is sent early; the next
    // millisecond starts the fetch.
    now += kFetchRetryMs - 1;
    step();
    EXPECT_EQ(count("/api/asset"), 0u);
    now += 1;
    step();
    EXPECT_EQ(count("/api/asset"), 1u);
    EXPECT_EQ(world.fetch_state(), FetchState::kFetching);
}

TEST_F(WorldTest, AListingThatRefusesTheNineKindsIsAskedAgainWithEight) {
    sign_in();
    answer("/api/asset", http(400, "unknown type DATA_SCHEMA"));
    // The refused request was removed when it was answered, so this one is the replacement, sent
    // in the same step without any retry delay.
    ASSERT_EQ(count("/api/asset"), 1u);
    EXPECT_EQ(open.back().second.query_pairs.size(), 8u);
    EXPECT_TRUE(log.contains("the listing refused the 9-type filter (HTTP 400 -- unknown type DATA_SCHEMA)"));
    answer("/api/auth/user", ok(kDirectory));
    answer("/api/mcp", ok(kCatalogue));
    answer("/api/auth/user/id/0/grant", ok(kGrants));
    EXPECT_EQ(world.fetch_state(), FetchState::kFetching) << "the refused listing is not a piece";
    answer("/api/asset", ok(kListing));
    EXPECT_EQ(world.fetch_state(), FetchState::kReady);
}

TEST_F(WorldTest, CapabilityAssetEventsRefetchOnceAndAnnounceTheChange) {
    settle_world();
    server_frame("EventNotificationDTO", asset_event("ROLE", 1));
    // While the first refetch is in flight a second event adds no request, but it still announces
    // a change, so two AssetChanged values are expected.
    server_frame("EventNotificationDTO", asset_event("ROLE", 1));
    // Neither of the next two events has any effect: DASHBOARD is not a capability type, and the
    // type is matched with case, so "role" is not ROLE.
    server_frame("EventNotificationDTO", asset_event("DASHBOARD", 2));
    server_frame("EventNotificationDTO", asset_event("role", 2));
    EXPECT_EQ(count("/api/asset/1"), 1u) << "one refetch while one is in flight";
    EXPECT_EQ(count("/api/asset/2"), 0u);
    EXPECT_EQ(outputs, (std::vector<CapabilityAnswer>{AssetChanged{"writer"}, AssetChanged{"writer"}}));

    server_frame("EventNotificationDTO", asset_event("SKILL", 40));
    EXPECT_EQ(count("/api/asset/40"), 1u);
    EXPECT_TRUE(log.contains("[velmar-explorer] asset event for unmapped id 40 (SKILL); the refetch introduces it"));
    // A record without any versions is still enough for the name to be admitted.
    answer("/api/asset/40", ok(R"({"id":40,"type":"SKILL","name":"cite","versions":[]})"));
    EXPECT_TRUE(world.snapshot().admits("cite"));

    // This answers the refetch left open by the first event. A 404 takes the asset out of the
    // world, whereas the 500 on a payload in the next test only strikes out that payload.
    answer("/api/asset/1", http(404));
    EXPECT_TRUE(log.contains("[velmar-explorer] writer answered 404; gone from the store until a listing re-names it"));
    EXPECT_FALSE(world.snapshot().admits("writer"));
}

TEST_F(WorldTest, TheGraphWaitsUntilNoPayloadListingOrRefetchIsOutstanding) {
    fetch_world();
    // One payload for the head of the role and one for the head of the agent; the prompt's head is
    // not requested.
    ASSERT_EQ(count("/api/asset-payload"), 2u);
    EXPECT_FALSE(world.take_graph()) << "head payloads are outstanding";
    answer("/api/asset-payload", ok(kWriterPayload), "uri-w2");
    EXPECT_FALSE(world.take_graph());
    // A failed payload also counts as answered, so one bad asset cannot hold back the graph.
    answer("/api/asset-payload", http(500), "uri-h1");
    ASSERT_TRUE(world.take_graph());
    EXPECT_TRUE(log.contains("[velmar-explorer] model: "));
    EXPECT_TRUE(log.contains("graph payload for asset 2 failed (HTTP 500 -- (empty body)); struck out"));

    // An asset event leaves a refetch in flight: however long it takes, the graph waits for it.
    server_frame("EventNotificationDTO", asset_event("ROLE", 1));
    for (int wait = 0; wait < 10; ++wait) {
        now += 1'000;
        step();
        EXPECT_FALSE(world.take_graph()) << "the refetch is outstanding";
    }
    // The record is the same as the one held, so no new head payload has to be fetched before the
    // rebuild.
    answer("/api/asset/1", ok(writer_record(2)));
    EXPECT_TRUE(world.take_graph()) << "rebuilt on the tick after the last answer";
    EXPECT_EQ(count("/api/asset-payload"), 0u) << "the struck-out head is not asked again";
}

// One save and how it should end. The request id in expected is a placeholder that the loop
// overwrites, and an empty notice means that none may be raised.
struct CommitCase {
    const char* name;
    session::RestReply commit;
    std::optional<session::RestReply> follow_up;  // the probe or numbering refetch
    CapabilityAnswer expected;
    std::optional<std::string> notice;
};

TEST_F(WorldTest, SavesCommitConflictAndNumber) {
    // Only "text" changes; the payload type and the tone are carried over from the held base
    // version.
    const std::string sent_payload = R"({"payloadType":"ROLE","text":"new words","tone":"dry"})";
    // A usable version in the reply is taken as it is: 3 and 555. Without one, be it {} or version
    // 0, the record is fetched again and its head supplies both values, 3 and 300. A 409 also
    // fetches the record, to report head 3 as the conflicting version.
    const CommitCase cases[] = {
        {"numbered", ok(R"({"version":3,"createdAt":555})"), std::nullopt, Saved{0, "Ann Archer", 3, 555}, std::nullopt},
        {"conflict", http(409), ok(writer_record(3)), SaveFailed{0, Conflict{3}}, std::nullopt},
        {"thin reply", ok("{}"), ok(writer_record(3)), Saved{0, "Ann Archer", 3, 300}, std::nullopt},
        // The commit stood, but its number is unknown: the save fails and the notice says so.
        {"numbering failed", ok(R"({"version":0})"), http(503), SaveFailed{0, Unavailable{}},
         "the commit STOOD, but its number could not be read back -- refresh before retrying"},
        {"commit failed", http(500, "down"), std::nullopt, SaveFailed{0, Unavailable{}}, "HTTP 500 -- down"},
    };
    for (const CommitCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Each case needs a new world, since a commit alters the old one. Requests left over from
        // that world must go too, or the check for exactly one open request would count them.
        world = CapabilityWorld();
        open.clear();
        settle_world();
        call(SaveCall{"writer", 2, "new words", 77});
        ASSERT_EQ(open.size(), 1u) << "the held base payload goes straight to the commit";
        EXPECT_EQ(open[0].second.method, session::RestMethod::kPost);
        EXPECT_EQ(open[0].second.path, "/api/asset/1/save-version");
        EXPECT_EQ(open[0].second.body, R"({"baseVersion":2,"payload":)" + sent_payload + "}");
        answer("/api/asset/1/save-version", item.commit);
        if (item.follow_up) answer("/api/asset/1", *item.follow_up);
        CapabilityAnswer expected = item.expected;
        // Sets the id on whichever alternative is held; the requires check lets the visitor
        // compile for alternatives that have no request field.
        std::visit([](auto& answer) {
            if constexpr (requires { answer.request; }) answer.request = 77;
        }, expected);
        ASSERT_FALSE(outputs.empty());
        // Compares just the first output, so the reply to the save has to come before anything
        // else the commit causes.
        EXPECT_EQ(outputs.front(), expected);
        EXPECT_EQ(world.take_notice(), item.notice);
    }
}

TEST_F(WorldTest, SavesOfStructuredKindsAndUnknownBasesNeverCommit) {
    settle_world();
    // The agent is refused by its kind before anything is sent, even though version 1 exists.
    call(SaveCall{"agent/SYSTEM/helper", 1, "x", 3});
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(world.take_notice(), "AGENT is a structured kind -- read-only in this slice");
    call(SaveCall{"writer", 9, "x", 4});
    // Version 9 is not in the held record, so the world fetches it again before deciding. The head
    // is still 2, which turns the save into Conflict{2} without a commit.
    answer("/api/asset/1", ok(writer_record(2)));
    // An unknown name is answered at once, with no request to the server.
    call(SaveCall{"nobody", 1, "x", 5});
    EXPECT_EQ(outputs, (std::vector<CapabilityAnswer>{SaveFailed{3, Unavailable{}}, SaveFailed{4, Conflict{2}},
                                                      SaveFailed{5, NotFound{}}}));
    EXPECT_EQ(count("/api/asset/1/save-version"), 0u);
}

TEST_F(WorldTest, TimedOutSubscriptionsAreLoggedOnceAndSentAgainOnlyAfterReconnecting) {
    auto subscriptions = [&] {
        return std::count_if(frames.begin(), frames.end(),
                             [](const auto& frame) { return frame.request_type == "NewSubscriptionRequestDTO"; });
    };
    sign_in();
    ASSERT_EQ(subscriptions(), 2);
    now += 15'000;
    step();
    // Two lines, one for each subscription. The capture keeps everything logged, so a count that
    // stays at 2 below proves that no further timeout was reported.
    EXPECT_EQ(log.matching("[velmar-explorer] command 'subscribe_channel' outcome TimedOut").size(), 2u);
    now += 120'000;
    step();
    EXPECT_EQ(subscriptions(), 2) << "a timed-out subscription is not retried";
    EXPECT_EQ(log.matching("[velmar-explorer] command 'subscribe_channel' outcome TimedOut").size(), 2u);

    // A reconnection sends the two standing frames again, without new pending commands.
    frames.clear();
    transport({session::SessionDisconnected{}});
    sign_in();
    EXPECT_EQ(subscriptions(), 2);
    now += 120'000;
    step();
    EXPECT_EQ(log.matching("[velmar-explorer] command 'subscribe_channel' outcome TimedOut").size(), 2u);
}

// The frames of one pump and the replies it adopts are one batch of the store: one commit.
TEST_F(WorldTest, APumpsFramesAndRepliesCommitTheStoreOnce) {
    fetch_world();
    const std::uint64_t before = world.store().revision();
    // Built here because asset_event writes the verb "add" and this test needs a removal. The
    // doubled braces are how fmt writes literal ones.
    const auto asset_removed = [](int id) {
        return session::SessionEvent{session::SessionFrame{session::ServerFrame{
            "EventNotificationDTO",
            fmt::format(R"({{"channelId":"asset","event":{{"eventTypeId":"Asset","routingDetails":{{"sourceId":"s",)"
                        R"("timestamp":1,"eventId":"e{}"}},"assetType":"AGENT","verb":"REMOVE","id":{}}}}})",
                        id, id),
            session::OtherMessage{}}}};
    };
    world.set_now(now);
    // Calls the world directly, since the transport() helper steps after each event and would
    // split the two removals into separate batches.
    world.on_transport(asset_removed(1));
    world.on_transport(asset_removed(2));
    step();
    // Two removals raise the revision by one: the changes gather until the tick commits them
    // together.
    EXPECT_EQ(world.store().revision(), before + 1);
}

TEST(ExchangeFailureText, PreviewsTheBodyByCharacters) {
    // One character over the limit: 240 are shown whole, while 241 are cut to 240 and end in an
    // ellipsis. Among the other cases, an invalid byte becomes the replacement character, a binary
    // reply shows its status without a body, and a failed exchange gives its own text with no HTTP
    // prefix.
    const std::string long_body(241, 'x');
    const std::pair<session::RestReply, std::string> cases[] = {
        {http(502, std::string(240, 'x')), "HTTP 502 -- " + std::string(240, 'x')},
        {http(502, long_body), "HTTP 502 -- " + std::string(240, 'x') + "\u2026"},
        {http(404), "HTTP 404 -- (empty body)"},
        {http(500, "a\r\nb\xff"), "HTTP 500 -- a  b\uFFFD"},
        {session::RestReply{session::RestReply::Binary{503, {}}}, "HTTP 503 (binary)"},
        {session::RestReply{session::RestReply::Failed{"connection refused"}}, "connection refused"},
    };
    for (const auto& [reply, text] : cases) EXPECT_EQ(exchange_failure_text(reply), text);
}

}  // namespace
}  // namespace velmar::velmar_explorer
