/*
 * Checks the read helpers on hand-made rows and on real stores, and the name table's numbering.
 * session_row sets just the fields these reads look at, and ids reduces a sorted list to its
 * session ids so that an order can be compared in one line. Tests with a store go through apply
 * and lookup_all, the way from a write to a copied pair.
 */
#include "net/event_store/name_table.hpp"
#include "net/event_store/store_reads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::event_store {
namespace {

// A channel left out stays unset, which differs from an empty channel id.
SessionRow session_row(std::string id, std::string name, std::optional<std::string> in = {},
                       std::optional<std::string> out = {}) {
    SessionRow row;
    row.agent_session_id = std::move(id);
    row.name = std::move(name);
    row.input_channel_id = std::move(in);
    row.output_channel_id = std::move(out);
    return row;
}

std::vector<std::string> ids(const std::vector<SessionRow>& rows) {
    std::vector<std::string> out;
    for (const SessionRow& row : rows) out.push_back(row.agent_session_id);
    return out;
}

TEST(StoreReads, CollectionOrders) {
    // Byte order puts a prefix before the longer text, so "a" comes before "ab".
    std::vector<std::pair<std::string, LiveTurnRow>> turns = {{"b", {}}, {"a", {}}, {"ab", {}}};
    sort_by_key(turns);
    EXPECT_EQ(turns[0].first, "a");
    EXPECT_EQ(turns[1].first, "ab");
    EXPECT_EQ(turns[2].first, "b");

    // The empty name sorts first, and the two "Desk" rows start out with s2 before s1, so the
    // session id has to settle them.
    std::vector<SessionRow> sessions = {session_row("s2", "Desk"), session_row("s3", "Zed"), session_row("s1", "Desk"),
                                        session_row("s4", "")};
    sort_sessions(sessions);
    EXPECT_EQ(ids(sessions), (std::vector<std::string>{"s4", "s1", "s2", "s3"}));

    std::vector<NotificationWire> events(3);
    // Time stamps can be negative: -3 comes before 5, and the two events at 5 fall back on their
    // ids, "a" before "x".
    const std::pair<std::int64_t, const char*> kStamps[] = {{5, "x"}, {-3, "y"}, {5, "a"}};
    for (std::size_t at = 0; at < events.size(); ++at) {
        events[at].routing.timestamp = kStamps[at].first;
        events[at].routing.event_id = kStamps[at].second;
    }
    sort_transcript(events);
    EXPECT_EQ(events[0].routing.event_id, "y");
    EXPECT_EQ(events[1].routing.event_id, "a");
    EXPECT_EQ(events[2].routing.event_id, "x");
}

TEST(StoreReads, ChannelMembersAndSubscriptionRemovals) {
    // s1 only writes to c1, s2 differs by case, s3 uses c1 both ways and must appear once, and s4
    // is unrelated.
    const std::vector<SessionRow> rows = {session_row("s1", "", std::nullopt, "c1"), session_row("s2", "", "C1"),
                                          session_row("s3", "", "c1", "c1"), session_row("s4", "", "x", "y")};
    EXPECT_EQ(session_channel_members(rows, "c1"),
              (std::vector<ChannelMember>{{kSessionMember, "s1"}, {kSessionMember, "s3"}}));

    EventStore store;
    using Kind = protocol::SubscriptionDestination::Kind;
    store.apply(SubscriptionPut{{"a", "sub1"}, {Kind::kSession, "s"}}, 0);
    // Here "sub1" is the source channel and not the subscription id, so this pair must not be
    // picked.
    store.apply(SubscriptionPut{{"sub1", "other"}, {Kind::kWebSocket, "w"}}, 0);
    store.apply(SubscriptionPut{{"b", "sub1"}, {Kind::kWebSocket, "w"}}, 0);
    const auto removals = subscription_removals(store.channel_subscription.lookup_all(), "sub1");
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(std::get<SubscriptionGone>(removals[0]).key, (SubscriptionKey{"a", "sub1"}));
    EXPECT_EQ(std::get<SubscriptionGone>(removals[1]).key, (SubscriptionKey{"b", "sub1"}));
    EXPECT_TRUE(subscription_removals(store.channel_subscription.lookup_all(), "none").empty());
}

TEST(StoreReads, SessionSets) {
    EXPECT_TRUE(session_input_channels({}).empty());
    EXPECT_TRUE(session_keys({}).empty());
    std::vector<std::pair<std::string, SessionRow>> pairs = {
        {"s1", session_row("s1", "", "in")}, {"s2", session_row("s2", "", "in")},
        {"s3", session_row("s3", "", std::nullopt, "out")}, {"s4", session_row("s4", "", "IN")},
        {"s5", session_row("s5", "", "")}};
    // "in" appears once for s1 and s2, "IN" is a different text, s5's empty id counts, and s3 adds
    // nothing because it has only an output.
    EXPECT_EQ(session_input_channels(pairs), (TextSet{"in", "IN", ""}));
    EXPECT_EQ(session_keys(pairs), (TextSet{"s1", "s2", "s3", "s4", "s5"}));
}

TEST(StoreReads, CopiesOutliveLaterWrites) {
    EventStore store;
    store.apply(SessionPut{session_row("s1", "before")}, 0);
    const auto copy = project_catalogue_rows(store.session.lookup_all());
    // Replaces the stored row after the copy was taken; a copy that still referred to the table
    // would change with it.
    store.apply(SessionPut{session_row("s1", "after")}, 0);
    EXPECT_EQ(copy.at(0).name, "before");
    EXPECT_EQ(store.session.find("s1")->name, "after");
}

TEST(NameTable, NamesAndKeysShareOneSequence) {
    NameTable names;
    EXPECT_EQ(names.lookup("c1"), std::nullopt);
    EXPECT_EQ(names.intern("c1"), 1u);
    EXPECT_EQ(names.intern_key("question:7"), 2u);
    // Interning a known name again returns its id and uses no new number, so the size stays 2.
    EXPECT_EQ(names.intern("c1"), 1u);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.lookup("question:7"), std::nullopt);  // keys are not names
    EXPECT_EQ(names.intern("question:7"), 3u);             // the same text as a name gets its own id
    EXPECT_EQ(names.intern(""), 4u);
    EXPECT_EQ(names.entry(1), "c1");
    EXPECT_EQ(names.entry(2), std::nullopt);  // a key's entry carries no text
    EXPECT_EQ(names.entry(4), "");
    // Ids start at 1, so 0 is unknown, as is 9 when only four have been handed out.
    EXPECT_EQ(names.entry(0), std::nullopt);
    EXPECT_EQ(names.entry(9), std::nullopt);
}

}  // namespace
}  // namespace velmar::event_store
