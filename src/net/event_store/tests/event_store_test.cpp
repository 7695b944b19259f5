/*
 * Exercises the store by applying single writes and then checking rows, pending counts and the
 * change set of the next commit. Each test builds its own store, or a bare table for the key
 * order, so nothing carries over between them. The second argument of apply is the intake time,
 * which ends up in diagnostics and user choices; the other tests pass 0. A commit closes the
 * batch, so a test that wants to see a later write alone commits first.
 */
#include "net/event_store/event_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::event_store {
namespace {

using Names = std::vector<std::string_view>;

NotificationWire event(std::string channel, std::string event_id, std::string text = {}) {
    NotificationWire notification;
    notification.channel_id = std::move(channel);
    notification.routing.event_id = std::move(event_id);
    notification.payload = protocol::TextWire{std::move(text)};
    return notification;
}

TEST(EventStore, NewStoreCommitsEmpty) {
    EventStore store;
    EXPECT_EQ(store.revision(), 0u);
    EXPECT_TRUE(store.session.empty());
    const ChangeSet first = store.commit();
    EXPECT_TRUE(first.tables().empty());
    EXPECT_EQ(first.revision(), 1u);
    for (std::string_view table : {kChannelTable, kSessionTable, kDiagnosticsTable, kCapabilityAssetTable})
        EXPECT_FALSE(first.contains(table));
    EXPECT_EQ(store.commit().revision(), 2u);  // revisions rise also when nothing changed
}

TEST(EventStore, KeyOrderFollowsFirstInsertion) {
    StoreTable<std::string, int> table;
    table.upsert("A", 1);
    table.upsert("B", 2);
    table.upsert("C", 3);
    table.remove("B");
    table.upsert("B", 4);
    table.upsert("A", 5);  // replacing keeps A's place
    // B loses its place on removal: A, B, C becomes A, C and then A, C, B, while A stays in front
    // with its new value 5.
    EXPECT_EQ(table.key_order(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(table.lookup_all(), (std::vector<std::pair<std::string, int>>{{"A", 5}, {"C", 3}, {"B", 4}}));
    EXPECT_EQ(table.pending(), 6u);  // every upsert counts, the removal too
    table.remove("missing");
    EXPECT_EQ(table.pending(), 6u);
}

TEST(EventStore, CommitNamesWrittenTablesInOrder) {
    EventStore store;
    store.apply(DashboardPut{protocol::DashboardAsset{.id = 4}}, 0);
    store.apply(ChannelPut{ChannelRow{std::nullopt, "c1", "desk", protocol::ChannelType::kShared}}, 0);
    store.apply(SessionGone{"absent"}, 0);  // removes nothing: not counted
    const ChangeSet changed = store.commit();
    // The dashboard was written first and yet comes second, so the names do not follow the order
    // of the writes.
    EXPECT_EQ(changed.tables(), (Names{kChannelTable, kDashboardTable}));
    EXPECT_FALSE(changed.contains(kSessionTable));
    EXPECT_TRUE(store.commit().tables().empty());
    // Commits count per table: the empty second commit did not raise the channel table's count.
    EXPECT_EQ(store.channel.commits(), 1u);

    // A payload fill for an unknown asset changes nothing.
    store.apply(DashboardPayload{99, 1, json::Value(1)}, 0);
    EXPECT_TRUE(store.commit().tables().empty());
}

TEST(EventStore, TranscriptRowsPerChannelAndEvent) {
    EventStore store;
    store.apply(TranscriptPut{"c1", event("c1", "e1", "first")}, 0);
    store.apply(TranscriptPut{"c2", event("c2", "e1")}, 0);
    store.apply(TranscriptPut{"c1", event("c1", "e1", "second")}, 0);
    store.apply(FileUploadPut{"c1", event("c1", "e1")}, 0);
    // Three puts make two rows: e1 in c1 and e1 in c2 are separate keys, and the third put
    // replaces the first. The file upload with the same key lives in its own table.
    ASSERT_EQ(store.channel_transcript.size(), 2u);
    EXPECT_EQ(std::get<protocol::TextWire>(store.channel_transcript.find({"c1", "e1"})->payload).text, "second");
    EXPECT_EQ(store.file_upload.size(), 1u);
}

TEST(EventStore, LiveTurnsAppendAndRestart) {
    EventStore store;
    store.apply(LiveTurnFragment{"s1", "Hel", "out", 5}, 0);
    store.apply(LiveTurnFragment{"s1", "lo", "other", 9}, 0);
    // A later fragment adds only its text; the channel "out" and the start 5 come from the
    // fragment that opened the turn.
    EXPECT_EQ(*store.live_turn.find("s1"), (LiveTurnRow{"Hello", "out", 5}));
    store.apply(LiveTurnStart{"s1", LiveTurnRow{"", "out", 12}}, 0);
    // The start put an empty text in place of "Hello", so this fragment makes "x", and the time
    // stamp stays 12.
    store.apply(LiveTurnFragment{"s1", "x", "out", 13}, 0);
    EXPECT_EQ(*store.live_turn.find("s1"), (LiveTurnRow{"x", "out", 12}));
    store.apply(LiveTurnGone{"s1"}, 0);
    EXPECT_TRUE(store.live_turn.empty());
}

TEST(EventStore, PayloadFillKeepsEverythingElse) {
    EventStore store;
    protocol::DashboardAsset asset{.id = 7, .name = "Risk", .description = "d", .versions = {{1, 0, 0, 0, "p1"}}};
    store.apply(DashboardPut{asset}, 0);
    store.apply(DashboardPayload{7, 3, json::Value("layout")}, 0);
    // The reference points into the table and is good only while the row exists; the later writes
    // in this test go to another table.
    const protocol::DashboardAsset& stored = *store.dashboard.find(7);
    EXPECT_EQ(stored.name, "Risk");
    EXPECT_EQ(stored.versions, asset.versions);
    ASSERT_TRUE(stored.payload.content);
    EXPECT_EQ(stored.payload.content->version, 3u);  // not checked against the version list
    EXPECT_EQ(stored.payload.content->value, json::Value("layout"));

    store.apply(CapabilityPut{protocol::CapabilityAsset{.id = 2, .type = "AGENT"}}, 0);
    store.apply(CapabilityPayload{2, 1, json::Value(json::Object{})}, 0);
    // An empty object is still content, so the slot counts as filled.
    EXPECT_TRUE(store.capability_asset.find(2)->payload.content);
}

TEST(EventStore, UserChoiceStampedWithNow) {
    EventStore store;
    store.apply(UserChoicePut{"s1", UserChoiceRow{.correlation_id = "q1"}}, 100);
    EXPECT_EQ(store.user_choice.find("s1")->received_at, 100u);
    store.commit();
    store.apply(UserChoicePut{"s1", UserChoiceRow{.correlation_id = "q1"}}, 250);
    // The same request put again gets the new time, not the one from its first arrival.
    EXPECT_EQ(store.user_choice.find("s1")->received_at, 250u);
}

TEST(EventStore, DiagnosticsKeepTheLatestThousand) {
    EventStore store;
    for (int row = 0; row < 1000; ++row) store.apply(Diagnostic{"d" + std::to_string(row)}, 7);
    // 1000 writes for 1000 rows: the limit is reached, but nothing has been pushed out yet.
    EXPECT_EQ(store.diagnostics.pending(), 1000u);
    store.commit();
    store.apply(Diagnostic{"d1000"}, 8);  // sequence 1000 pushes sequence 0 out: two writes
    EXPECT_EQ(store.diagnostics.pending(), 2u);
    EXPECT_TRUE(store.commit().contains(kDiagnosticsTable));
    EXPECT_EQ(store.diagnostic_seq(), 1001u);
    ASSERT_EQ(store.diagnostics.size(), 1000u);
    // Sequences 1 to 1000 remain, which is 1000 rows; the counter already stands at 1001 for the
    // next one.
    EXPECT_EQ(store.diagnostics.key_order().front(), 1u);
    EXPECT_EQ(store.diagnostics.key_order().back(), 1000u);
    EXPECT_EQ(*store.diagnostics.find(1000), (DiagnosticRow{"d1000", 8}));
}

TEST(EventStore, EveryWriteNamesItsTable) {
    EventStore store;
    std::vector<StoreWrite> writes;
    writes.emplace_back(SubscriptionPut{{"src", "sub"}, {protocol::SubscriptionDestination::Kind::kSession, "s1"}});
    writes.emplace_back(UserOnline{"u1", true});
    writes.emplace_back(ConversationStatePut{"s1", protocol::BusyState::kBusy});
    writes.emplace_back(BtStatePut{"s1", BtStateRow{"root", 3, protocol::BtStatus::kRunning}});
    for (const StoreWrite& write : writes) EXPECT_FALSE(table_of(write).empty());
    apply_store_writes(store, std::move(writes), 0);
    EXPECT_EQ(store.commit().tables(),
              (Names{kChannelSubscriptionTable, kUserOnlineTable, kConversationStateTable, kBtStateTable}));
    // The kind of write alone decides the table, so default-built ones are enough.
    EXPECT_EQ(table_of(StoreWrite{Diagnostic{}}), kDiagnosticsTable);
    EXPECT_EQ(table_of(StoreWrite{CapabilityPayload{}}), kCapabilityAssetTable);
}

}  // namespace
}  // namespace velmar::event_store
