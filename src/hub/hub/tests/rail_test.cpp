// Which channel rows the rail shows, under which names, and the members and activity beside it.
#include <algorithm>

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"
#include "hub/hub/tests/rows.hpp"
#include "net/pipeline/collections.hpp"

namespace velmar::hub {
namespace {

using namespace testing_rows;

// The id belongs to the resource: a CHANNEL grant carries the channel's key, a SESSION grant the
// session's id, as with "foreign" below, whose channel key is "agent-foreign".
protocol::GrantRow grant(std::string type, std::string resource, std::string id) {
    return protocol::GrantRow{std::move(type), std::move(resource), std::move(id)};
}

// Goes from the text key to the numeric id and then looks for that id among the listed channels.
// The result is empty both for a key without an id and for a known channel the rail leaves out. It
// returns a copy, so it stays valid when the session changes afterwards.
std::optional<HubChannelEntry> shown(const HubSession& session, std::string_view key) {
    const auto id = session.channel_names().lookup(key);
    if (!id) return std::nullopt;
    for (const HubChannelEntry& channel : session.channels())
        if (channel.id == *id) return channel;
    return std::nullopt;
}

// Ann is user number 7; Bob 8; Cy 9.
HubSession fixture(std::string user_id = "ann@example.org") {
    HubSession session(std::move(user_id));
    // The numbers matter: names such as DIRECT_7_8 refer to people by them, and sessions name
    // their owner the same way.
    session.set_users({user("ann@example.org", "Ann", 7), user("bob@example.org", "Bob", 8), user("cy@x.org", "Cy", 9)});
    // The third argument is the key of the agent's channel. Ann, number 7, owns the first session
    // and Bob the second; "agent-orphan" below has no session, which is why it is never shown.
    session.set_sessions({testing_rows::session("own", "My agent", "agent-own", std::nullopt, 7),
                          testing_rows::session("foreign", "", "agent-foreign", std::nullopt, 8)});
    session.set_channels({
        channel("c-ops", "ops"),
        channel("c-team", "/teams/research@corp"),
        channel("c-unlisted", "general", 0, protocol::ChannelType::kSystem),
        channel("c-data", "data/prices"),
        channel("c-mine", "/system/email/ann@example.org", 1),
        channel("c-other-mail", "/system/email/bob@example.org", 1),
        channel("c-dm", "DIRECT_7_8", 2),
        channel("c-dm-unknown", "DIRECT_7_99", 2),
        channel("c-dm-others", "DIRECT_8_9", 2),
        channel("agent-own", "own-row", 3),
        channel("agent-foreign", "foreign-row", 3),
        channel("agent-orphan", "orphan", 3),
    });
    return session;
}

TEST(RailChannels, VisibilityBeforeAndAfterGrants) {
    struct Case {
        const char* key;
        std::optional<std::string> name_before;  // none: not shown
        bool after_grants;                       // shown once grants are known (only READ on c-team)
    };
    const Case cases[] = {
        {"c-ops", "ops", false},                  // short names pass the mailbox rule
        {"c-team", "research", true},             // last segment, before the "@"
        {"c-unlisted", std::nullopt, false},
        {"c-data", std::nullopt, false},
        {"c-mine", "ann", true},                  // the own mailbox needs no grant
        {"c-other-mail", std::nullopt, false},
        {"c-dm", "Bob", true},
        {"c-dm-unknown", "DIRECT_7_99", true},    // unknown peer: the row's name
        {"c-dm-others", std::nullopt, false},
        {"agent-own", "My agent", true},          // own sessions need no grant
        {"agent-foreign", "foreign-row", false},  // empty display name: the row's name
        {"agent-orphan", std::nullopt, false},
    };
    // Until set_grants is called, grants are unknown and do not restrict the rail, so seven of the
    // channels show. With the single READ grant five remain: c-team by the grant, and the own
    // mailbox, both direct channels and the own agent without one.
    HubSession session = fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto channel = shown(session, c.key);
        EXPECT_EQ(channel ? std::optional(channel->name) : std::nullopt, c.name_before);
    }
    // The call reports a change because "c-ops" and "agent-foreign" drop out.
    EXPECT_TRUE(session.set_grants({grant("READ", "CHANNEL", "c-team")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(shown(session, c.key).has_value(), c.after_grants);
    }
}

TEST(RailChannels, OwnMailboxIsListedAndFollowedUnderTheSameLowerCaseName) {
    // A user id with capitals: the mailbox channel carries the lower-case address.
    HubSession session = fixture("Ann@Example.org");
    EXPECT_TRUE(shown(session, "c-mine"));
    // An empty list means that grants are known and there are none, which is stricter than never
    // having called set_grants.
    EXPECT_TRUE(session.set_grants({}));  // the own mailbox still needs no grant
    EXPECT_TRUE(shown(session, "c-mine"));
    // Asks the rule used for following channels directly, with the id in its original capitals. If
    // it compared case while the rail did not, the mailbox would be listed but not followed.
    EXPECT_TRUE(pipeline::channel_listed("/system/email/ann@example.org", protocol::ChannelType::kShared,
                                         "Ann@Example.org", std::nullopt));
}

TEST(RailChannels, DirectChannelsCarryBothPeople) {
    HubSession session = fixture();
    const auto channel = shown(session, "c-dm");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->kind, ChannelKind::kDirect);
    // The viewer comes first and the peer second, although the row's name is just the peer's.
    EXPECT_EQ(channel->members,
              (std::vector<PrincipalId>{PrincipalId::user("ann@example.org"), PrincipalId::user("bob@example.org")}));
}

TEST(RailChannels, SetGrantsReportsWhetherTheRailChanged) {
    HubSession session = fixture();
    // These three grants cover exactly the rows that need one: two channels, and the foreign agent
    // through its session. Going from unknown to known grants therefore leaves the rail as it was.
    const auto all = std::vector{grant("READ", "CHANNEL", "c-ops"), grant("READ", "SESSION", "foreign"),
                                 grant("READ", "CHANNEL", "c-team")};
    EXPECT_FALSE(session.set_grants(all));  // every channel stays readable, none deletable
    EXPECT_FALSE(session.set_grants(all));  // the same list again
    auto deletable = all;
    // Adds no row, but turns on the deletable flag of one, and that alone has to count as a
    // change.
    deletable.push_back(grant("DELETE", "CHANNEL", "c-ops"));
    EXPECT_TRUE(session.set_grants(deletable));
    EXPECT_TRUE(shown(session, "c-ops")->deletable);
    EXPECT_TRUE(session.set_grants({grant("READ", "CHANNEL", "c-ops")}));  // fewer readable channels
}

TEST(Members, UsersThenMeThenSessions) {
    HubSession session("ann@example.org");
    principals::User agent = user("bot", "Bot");
    // A user row that is really an agent is left out of the members; agents come from the sessions
    // instead. Without this the list could hold an agent twice.
    agent.principal.kind = principals::PrincipalKind::kAgent;
    session.set_users({user("bob@example.org", "Bob", 8, principals::PhotoState::kPresent), agent});
    session.set_sessions({testing_rows::session("s1", "Helper")});
    std::vector<std::string> ids;
    for (const HubMember& member : session.members()) ids.push_back(member.key.id);
    // Ann is in no user row here. She is added from the id given to the session, after the users
    // and before the agents.
    EXPECT_EQ(ids, (std::vector<std::string>{"bob@example.org", "ann@example.org", "s1"}));
    EXPECT_TRUE(session.members()[0].has_photo);
    EXPECT_EQ(session.members()[2].key.kind, principals::PrincipalKind::kAgent);
}

TEST(Activity, StatesAndQuestionsOfAgentChannels) {
    struct Case {
        const char* what;
        // A missing code means no state was ever reported, which is not the same as the unknown
        // code 255: the first gives no record, the second a record with state 0.
        std::optional<std::uint8_t> code;
        bool question;
        std::optional<std::uint8_t> state;  // none: no record
    };
    // Code 0 becomes state 1 and code 1 becomes state 2. Idle, code 2, yields no record unless a
    // question is pending; then one is needed to carry the question, with state 0.
    const Case cases[] = {
        {"busy", 0, false, 1},       {"waiting", 1, false, 2},      {"idle", 2, false, std::nullopt},
        {"idle, asking", 2, true, 0}, {"unknown word", 255, false, 0}, {"no state", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubSession session("ann@example.org");
        // "in" ties the session to its channel. States and questions arrive under the session id
        // "s1", and the resulting record is filed under the channel.
        session.set_sessions({testing_rows::session("s1", "Helper", "in")});
        session.set_channels({channel("in", "in-row", 3)});
        // The setter is skipped when there is no code, so the session really has no state rather
        // than a default one.
        if (c.code) session.set_conversation_states({{"s1", *c.code}});
        if (c.question) {
            UserChoiceRow row;
            row.session = "s1";
            row.id = "q";
            session.set_questions({row});
        }
        const auto activity = session.channel_activity();
        // The early continue also guards the checks below, which read the first record and would
        // index an empty list.
        if (!c.state) {
            EXPECT_TRUE(activity.empty());
            continue;
        }
        ASSERT_EQ(activity.size(), 1u);
        EXPECT_EQ(activity[0].state, *c.state);
        EXPECT_EQ(activity[0].question.has_value(), c.question);
        // The record holds the numeric id, so the text key has to be looked up before comparing.
        EXPECT_EQ(activity[0].channel, *session.channel_names().lookup("in"));
    }
}

}  // namespace
}  // namespace velmar::hub
