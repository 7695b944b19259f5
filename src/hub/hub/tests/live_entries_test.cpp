// Streaming turns, open questions and greetings of agent sessions.
#include <set>

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"
#include "hub/hub/tests/rows.hpp"

namespace velmar::hub {
namespace {

using namespace testing_rows;

UserChoiceRow question(std::string session, std::string id, std::string text) {
    UserChoiceRow row;
    row.session = std::move(session);
    row.id = std::move(id);
    row.text = std::move(text);
    row.choices = {{"y", "Yes"}, {"n", "No"}};
    row.time = 50;
    return row;
}

const TranscriptEntry* entry_of_kind(const HubSession& session, std::string_view kind) {
    for (const auto& [id, entry] : session.transcript())
        if (entry.kind == kind) return &entry;
    return nullptr;
}

TEST(LiveTurns, OneGrowingEntryPerSessionUntilTheTurnEnds) {
    HubSession session("ann@example.org");
    session.set_sessions({testing_rows::session("s1", "Helper", "in")});
    session.set_live_turns({{"s1", "Wor", "out", 10}});
    const std::uint64_t id = session.transcript().begin()->first;
    EXPECT_EQ(session.transcript().get(id)->channel, *session.channel_names().lookup("in"));

    session.set_live_turns({{"s1", "Wor", "out", 10}, {"s1", "Working", "out", 10}});  // the later one wins
    EXPECT_EQ(session.transcript().get(id)->text, "Working");
    EXPECT_EQ(session.transcript().get(id)->revision, 1u);

    session.set_live_turns({{"s1", "", "out", 10}});  // an empty text removes at once
    EXPECT_EQ(session.transcript().size(), 0u);
    session.set_live_turns({{"s1", "Again", "out", 20}});
    EXPECT_EQ(session.transcript().begin()->first, id);  // the same id comes back
    session.set_live_turns({});
    EXPECT_EQ(session.transcript().size(), 0u);
}

TEST(LiveTurns, AnAuthorRenameBumpsTheRevisionOnce) {
    HubSession session("ann@example.org");
    session.set_live_turns({{"s1", "text", "c", 10}});
    EXPECT_EQ(session.transcript().begin()->second.payload_as<TurnPayload>()->author.name, "s1");
    session.set_sessions({testing_rows::session("s1", "Helper")});
    const TranscriptEntry& entry = session.transcript().begin()->second;
    EXPECT_EQ(entry.revision, 1u);
    EXPECT_EQ(entry.payload_as<TurnPayload>()->author.name, "Helper");
}

TEST(OpenQuestions, TextCarriesTheApproval) {
    struct Case {
        const char* what;
        std::optional<ApprovalRequest> approval;
        std::string text;
        std::optional<std::string> detail;
    };
    json::Value arguments = json::Object{{"rows", json::Value(3)}};
    const Case cases[] = {
        {"no approval", std::nullopt, "Proceed?", std::nullopt},
        {"approval without arguments", ApprovalRequest{"quarterly export", "export", std::nullopt},
         "Proceed?\n\n**Approve `export`: quarterly export**", "Approve `export`: quarterly export"},
        {"empty summary", ApprovalRequest{"", "export", std::nullopt}, "Proceed?\n\n**Approve `export`: export**",
         "Approve `export`: export"},
        {"approval with arguments", ApprovalRequest{"go", "export", arguments},
         "Proceed?\n\n**Approve `export`: go**\n\n```json\n{\n  \"rows\": 3\n}\n```",
         "Approve `export`: go\n{\n  \"rows\": 3\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubSession session("ann@example.org");
        session.set_sessions({testing_rows::session("s1", "Helper", "in")});
        UserChoiceRow row = question("s1", "q1", "Proceed?");
        row.approval = c.approval;
        session.set_questions({row});
        const TranscriptEntry* entry = entry_of_kind(session, kind::kQuestion);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text, c.text);
        const auto& asked = entry->payload_as<TurnPayload>()->question;
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->detail, c.detail);
        EXPECT_TRUE(asked->free_text);
    }
}

TEST(OpenQuestions, ChangedChoicesBumpOnceAndAChannelessQuestionStaysAnswerable) {
    HubSession session("ann@example.org");
    session.set_sessions({testing_rows::session("s1", "Helper", "in"), testing_rows::session("s2", "Quiet")});
    session.set_questions({question("s1", "q1", "Proceed?"), question("s2", "q2", "Hidden?")});
    ASSERT_EQ(session.transcript().size(), 1u);  // s2 has no channel, so no entry
    const std::uint64_t id = session.transcript().begin()->first;

    UserChoiceRow relabelled = question("s1", "q1", "Proceed?");
    relabelled.choices[0].label = "Sure";
    session.set_questions({relabelled, question("s2", "q2", "Hidden?")});
    EXPECT_EQ(session.transcript().get(id)->revision, 1u);

    const auto answer = session.answer_command("q2", "y", std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->session, "s2");
    EXPECT_EQ(answer->message.request_type, "UserChoiceResponse");
    EXPECT_FALSE(session.answer_command("nope", std::nullopt, std::nullopt));

    const StoredQuestion* asked = session.question_for_channel(*session.channel_names().lookup("in"));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->question.correlation_id, "q1");

    session.set_questions({});
    EXPECT_EQ(session.transcript().size(), 0u);
    EXPECT_TRUE(session.open_questions().empty());
}

TEST(Greetings, StayAndNameAnUnknownSessionByItsKey) {
    HubSession session("ann@example.org");
    session.set_greeting("s9", "in", "How can I help you today?", 5);
    session.set_live_turns({});
    session.set_questions({});
    ASSERT_EQ(session.transcript().size(), 1u);
    const TranscriptEntry& entry = session.transcript().begin()->second;
    EXPECT_EQ(entry.text, "How can I help you today?");
    EXPECT_EQ(entry.payload_as<TurnPayload>()->author.name, "s9");
    EXPECT_EQ(entry.revision, 0u);
}

TEST(EntryKeys, AreByteExactAndNeverCollideWithEventIds) {
    HubSession session("ann@example.org");
    session.set_live_turns({{"a", "x", "c", 1}, {"A", "y", "c", 1}});
    session.set_events({message("live-turn:a", "c", "ann", "z")});
    EXPECT_EQ(session.transcript().size(), 3u);
}

// Channels and entries are numbered by tables of their own: channels 1, 2 … in the order they
// are first seen, and an entry names its channel by the channel's number. An entry's number
// never reads back as a channel key, even where the two numbers are equal.
TEST(EntryKeys, ChannelsAndEntriesHaveTablesOfTheirOwn) {
    HubSession session("ann@example.org");
    session.set_channels({channel("c-ops", "ops"), channel("c-desk", "desk")});
    session.set_events({message("e1", "c-desk", "ann", "hi"), message("e2", "c-ops", "ann", "ho")});
    session.set_live_turns({{"s1", "typing", "c-ops", 1}});
    EXPECT_EQ(session.channel_names().lookup("c-ops"), std::optional<std::uint64_t>(1));
    EXPECT_EQ(session.channel_names().lookup("c-desk"), std::optional<std::uint64_t>(2));
    std::set<std::uint64_t> channels;
    for (const HubChannelEntry& listed : session.channels()) channels.insert(listed.id);
    ASSERT_EQ(channels.size(), 2u);
    std::set<std::uint64_t> entries;
    for (const auto& [id, entry] : session.transcript()) {
        entries.insert(id);
        EXPECT_TRUE(channels.contains(entry.channel)) << "entry " << id << " names channel " << entry.channel;
        if (const auto key = session.channel_name(id)) {
            EXPECT_NE(*key, "e1") << "entry " << id;
        }
    }
    EXPECT_EQ(entries, (std::set<std::uint64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace velmar::hub
