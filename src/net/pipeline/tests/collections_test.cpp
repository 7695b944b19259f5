/*
 * Checks the collections computed from the event store: their names, the tables they read, which
 * of them a commit makes stale, and the rows they give. Each spec's compute returns a variant, and
 * the tests pick the alternative by the spec's position in the first test's list. The later tests
 * cover the naming rules for email and direct channels and the two functions that decide whether a
 * channel is shown. Each test that needs rows builds its own store.
 */
#include "net/pipeline/collections.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::pipeline {
namespace {

using event_store::ChannelMember;

TEST(Collections, NamesAndTables) {
    // Position matters: the index of a spec here is also its index in kNames and the index of its
    // alternative in the variant that compute returns. A new collection has to take the same place
    // in all three.
    const std::vector<std::pair<CollectionSpec, std::vector<std::string_view>>> kSpecs = {
        {catalogue_live_turns(), {"live_turn"}},
        {session_list_query(), {"session"}},
        {catalogue_user_choices(), {"user_choice"}},
        {catalogue_channel_views(), {"channel", "channel_subscription", "session"}},
        {catalogue_transcript_events(), {"channel_transcript"}},
        {catalogue_conversation_states(), {"conversation_state"}},
        {catalogue_bt_states(), {"bt_state"}},
    };
    const char* kNames[] = {"live_turns",        "session_list",        "user_choices", "channel_views",
                            "transcript_events", "conversation_states", "bt_states"};
    for (std::size_t index = 0; index < kSpecs.size(); ++index) {
        const auto& [spec, tables] = kSpecs[index];
        EXPECT_EQ(spec.name, kNames[index]);
        EXPECT_EQ(spec.tables, tables) << spec.name;
        EXPECT_TRUE(spec.parameter.empty());
        // An empty store is enough, because the alternative is set by the collection and not by
        // the rows found.
        EXPECT_EQ(spec.compute(event_store::EventStore{}).index(), index);  // its element type
    }
}

TEST(Collections, ChangeSetTellsWhichAreStale) {
    event_store::EventStore store;
    store.apply(event_store::SubscriptionPut{{"c1", "x"}, {}}, 1);
    store.apply(event_store::ConversationStatePut{"s1", protocol::BusyState::kBusy}, 1);
    // One commit gathers both writes, so a single change set names both touched tables. The
    // subscription write must reach channel_views through its second table, while session_list
    // stays fresh because no session changed.
    const event_store::ChangeSet changed = store.commit();
    std::vector<std::string> stale;
    for (const CollectionSpec& spec :
         {catalogue_live_turns(), session_list_query(), catalogue_user_choices(), catalogue_channel_views(),
          catalogue_transcript_events(), catalogue_conversation_states(), catalogue_bt_states()})
        if (spec.stale_after(changed)) stale.push_back(spec.name);
    EXPECT_EQ(stale, (std::vector<std::string>{"channel_views", "conversation_states"}));
}

// Rows go in out of order to show the sorting: sessions go by name and then by id, so s3 ("a")
// comes before s1 and s2 (both "b").
TEST(Collections, SortedLists) {
    event_store::EventStore store;
    auto session = [](std::string id, std::string name) {
        event_store::SessionRow row;
        row.agent_session_id = std::move(id);
        row.name = std::move(name);
        return row;
    };
    store.apply(event_store::SessionPut{session("s2", "b")}, 1);
    store.apply(event_store::SessionPut{session("s3", "a")}, 1);
    store.apply(event_store::SessionPut{session("s1", "b")}, 1);
    store.apply(event_store::LiveTurnStart{"z", {}}, 1);
    store.apply(event_store::LiveTurnStart{"a", {}}, 1);
    std::vector<std::string> ids;
    // Kept in a named variable because std::get on a temporary in the range expression could leave
    // the loop reading a destroyed variant.
    const CollectionRows sessions = session_list_query().compute(store);
    for (const auto& row : std::get<1>(sessions)) ids.push_back(row.agent_session_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"s3", "s1", "s2"}));
    const auto turns = std::get<0>(catalogue_live_turns().compute(store));
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].first, "a");
}

// The views are expected in the order c1 to c4, which is not name order: "general" (c2) comes
// before "DIRECT_1_2" (c3).
TEST(Collections, ChannelViewsMembersAndKinds) {
    event_store::EventStore store;
    auto channel = [&](std::string id, std::string name, protocol::ChannelType type) {
        store.apply(event_store::ChannelPut{{std::nullopt, id, std::move(name), type}}, 1);
    };
    using Type = protocol::ChannelType;
    channel("c1", "/system/mailbox/ops", Type::kDirect);
    channel("c2", "general", Type::kShared);
    channel("c3", "DIRECT_1_2", Type::kDirect);
    channel("c4", "quiet", Type::kShared);
    event_store::SessionRow s1;
    s1.agent_session_id = "s1";
    // s1 reaches c2 twice, as the session that writes to it and through sub1 below; the two must
    // count as one member.
    s1.output_channel_id = "c2";
    store.apply(event_store::SessionPut{s1}, 1);
    using Kind = protocol::SubscriptionDestination::Kind;
    store.apply(event_store::SubscriptionPut{{"c2", "sub1"}, {Kind::kSession, "s1"}}, 1);
    // Same text "s1" but a socket destination. The first part of a member keeps them apart, 1 for
    // the session and 0 for the socket, so comparing the text alone would lose one.
    store.apply(event_store::SubscriptionPut{{"c2", "sub2"}, {Kind::kWebSocket, "s1"}}, 1);

    const auto views = channel_views(store);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0].kind, ChannelKind::kMailbox);  // the name test comes before the type
    EXPECT_EQ(views[1].kind, ChannelKind::kSession);
    // The session joined by subscription is not repeated; a socket of the same text is another member.
    EXPECT_EQ(views[1].members, (std::vector<ChannelMember>{{1, "s1"}, {0, "s1"}}));
    EXPECT_EQ(views[2].kind, ChannelKind::kDirect);
    EXPECT_EQ(views[3].kind, ChannelKind::kOrdinary);
    EXPECT_TRUE(views[3].members.empty());
    EXPECT_FALSE(views[3].extra_members.has_value());
}

TEST(ChannelNames, Helpers) {
    // The lower-casing has to go beyond ASCII: the "Ö" becomes "ö" along with the plain letters.
    EXPECT_EQ(email_channel_key("Ann.Ödegaard@Example.ORG"), "/system/email/ann.ödegaard@example.org");
    EXPECT_EQ(email_channel_key("a@b.c"), email_channel_key("A@B.C"));

    // The leaf is what follows the last slash, cut at its last "@": "x/a@b@c" gives "a@b@c" and
    // then "a@b". A text without a slash is returned whole, "@" included, and an empty leaf is a
    // valid result.
    const std::pair<std::string_view, std::string_view> kLeaves[] = {{"/system/mailbox/ann@example.org", "ann"},
                                                                     {"a/b/", ""},
                                                                     {"a/@host", ""},
                                                                     {"ann@example.org", "ann@example.org"},
                                                                     {"x/a@b@c", "a@b"}};
    for (auto [text, leaf] : kLeaves) EXPECT_EQ(path_leaf_name(text), leaf) << text;

    using Pair = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(direct_channel_pair("DIRECT_12_7"), (Pair{{12, 7}}));
    // A leading plus is accepted, and 4294967295 is the largest 32-bit value.
    EXPECT_EQ(direct_channel_pair("DIRECT_+12_4294967295"), (Pair{{12, 4294967295u}}));
    // Refused are a third part, a missing underscore, a minus sign, 4294967296 (one too large), an
    // empty number and a plus without digits.
    for (std::string_view bad :
         {"DIRECT_12_7_1", "DIRECT12_7", "DIRECT_-1_7", "DIRECT_4294967296_1", "DIRECT__1", "DIRECT_1_+"})
        EXPECT_EQ(direct_channel_pair(bad), std::nullopt) << bad;
}

TEST(ChannelNames, Listing) {
    using Type = protocol::ChannelType;
    const std::optional<std::string_view> me = "Me@x.org";
    struct Case {
        std::string_view name;
        Type type;
        bool listed;
        bool rail;
    };
    const Case kCases[] = {
        {"data/x", Type::kShared, false, false},
        {"/system/email/other@x.org", Type::kShared, false, false},
        {"/system/email/me@x.org", Type::kShared, true, true},
        {"/system/email/me@x.org", Type::kTransient, true, false},
        {"/systemx", Type::kShared, false, true},
        {"/system/mailbox/x", Type::kShared, true, true},
        {"general", Type::kShared, true, true},
        {"general", Type::kSystem, false, false},
        {"abc", Type::kShared, true, true},
        {"DIRECT_3_9", Type::kDirect, true, false},
        {"DIRECT_3_8", Type::kDirect, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The two functions take name and type in opposite order.
        EXPECT_EQ(channel_listed(c.name, c.type, me, 9u), c.listed);
        EXPECT_EQ(mailbox_channel_listed(c.type, c.name, me), c.rail);
    }
    // Without a user id no pair can be matched, so the direct channel stays hidden.
    EXPECT_FALSE(channel_listed("DIRECT_3_9", Type::kDirect, me, std::nullopt));
}

}  // namespace
}  // namespace velmar::pipeline
