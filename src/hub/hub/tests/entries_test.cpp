// Catalogue events and live rows becoming transcript entries.
#include <map>

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"
#include "hub/hub/tests/rows.hpp"

namespace velmar::hub {
namespace {

using namespace testing_rows;

SessionRow session_row_for_test() { return session("s1", "Helper", "in", "out"); }

const TranscriptEntry* only_entry(const HubSession& session) {
    return session.transcript().size() == 1 ? &session.transcript().begin()->second : nullptr;
}

TEST(HubSession, StartsWithTheUserAloneAndADistinctEpoch) {
    HubSession first("ann@example.org");
    HubSession second("ann@example.org");
    EXPECT_NE(first.epoch(), second.epoch());
    ASSERT_EQ(first.members().size(), 1u);
    EXPECT_EQ(first.members()[0].key, PrincipalId::user("ann@example.org"));
    EXPECT_TRUE(first.members()[0].online);
    EXPECT_EQ(first.transcript().size(), 0u);
    EXPECT_TRUE(first.channels().empty());
    EXPECT_FALSE(first.channel_name(0));
    EXPECT_FALSE(first.channel_name(1));
}

TEST(EventEntries, KindAndTextFollowTheEvent) {
    struct Case {
        const char* what;
        std::shared_ptr<const TranscriptEvent> event;
        std::string_view kind;
        std::string text;
    };
    const Case cases[] = {
        {"message", message("e", "c", "ann", "hi"), kind::kMessage, "hi"},
        {"email", event_of(TranscriptEventKind::kEmail, "e", "c", [](TranscriptEvent& e) { e.subject = "Q3"; }),
         kind::kEmail, "Q3"},
        {"scheduled", event_of(TranscriptEventKind::kScheduled, "e", "c", [](TranscriptEvent& e) { e.content = "{}"; }),
         kind::kScheduled, "{}"},
        {"processing", event_of(TranscriptEventKind::kProcessing, "e", "c"), kind::kProcessing, ""},
        {"file", event_of(TranscriptEventKind::kFile, "e", "c", [](TranscriptEvent& e) { e.filename = "a.csv"; }),
         kind::kFile, "a.csv"},
        {"tool call without user message",
         event_of(TranscriptEventKind::kToolCall, "e", "c", [](TranscriptEvent& e) { e.content = "plain"; }),
         kind::kMessage, "plain"},
        {"tool call with empty user message", event_of(TranscriptEventKind::kToolCall, "e", "c",
                                                       [](TranscriptEvent& e) {
                                                           e.user_message = "";
                                                           e.content = "fallback";
                                                       }),
         kind::kToolCall, "fallback"},
        {"tool call with user message", event_of(TranscriptEventKind::kToolCall, "e", "c",
                                                 [](TranscriptEvent& e) { e.user_message = "export"; }),
         kind::kToolCall, "export"},
        {"tool result", event_of(TranscriptEventKind::kToolResult, "e", "c", [](TranscriptEvent& e) { e.result = "ok"; }),
         kind::kToolResult, "ok"},
        {"unknown code", event_of(static_cast<TranscriptEventKind>(9), "e", "c"), kind::kEvent, "(unrenderable event)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HubSession session("ann@example.org");
        session.set_events({c.event});
        const TranscriptEntry* entry = only_entry(session);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->text, c.text);
        ASSERT_NE(entry->payload_as<EventPayload>(), nullptr);
        EXPECT_EQ(entry->payload_as<EventPayload>()->event, c.event);
    }
}

TEST(EventEntries, AgentAnswersFoldIntoTheInputChannelAndBriefsBecomeToolCalls) {
    HubSession session("ann@example.org");
    session.set_sessions({session_row_for_test()});
    auto to_specialist = message("brief", "in", "s1", "find   the\tnumbers\n", 2);
    auto to_channel = message("plain", "in", "s1", "hello", 3);
    auto with_to = [](std::shared_ptr<const TranscriptEvent> event, std::string to) {
        auto copy = std::make_shared<TranscriptEvent>(*event);
        copy->to = std::move(to);
        return std::shared_ptr<const TranscriptEvent>(copy);
    };
    session.set_events({message("answer", "out", "s1", "42", 1), with_to(to_specialist, "specialist"),
                        with_to(to_channel, "in"), message("elsewhere", "other", "ann", "x", 4)});
    const auto in = session.channel_names().lookup("in");
    ASSERT_TRUE(in);
    std::map<std::uint64_t, const TranscriptEntry*> by_time;
    for (const auto& [id, entry] : session.transcript()) by_time[entry.time] = &entry;
    EXPECT_EQ(by_time[1]->channel, *in);  // the output channel folds into the input channel
    EXPECT_EQ(by_time[2]->kind, kind::kToolCall);
    EXPECT_EQ(by_time[2]->text, "*→ brief dispatched to the specialist — find the numbers*");
    EXPECT_EQ(by_time[3]->kind, kind::kMessage);
    EXPECT_EQ(by_time[4]->channel, *session.channel_names().lookup("other"));
}

TEST(EventEntries, BriefsAreCutAt160Characters) {
    const std::string exact(160, 'x');
    const std::string over = std::string(160, 'x') + "é";
    struct Case {
        std::string text;
        std::string brief;
    };
    const Case cases[] = {
        {exact, "*→ brief dispatched to the specialist — " + exact + "*"},
        {over, "*→ brief dispatched to the specialist — " + std::string(159, 'x') + "…*"},
        {" \t\n ", "*→ brief dispatched to the specialist*"},
    };
    for (const Case& c : cases) {
        HubSession session("ann@example.org");
        session.set_sessions({session_row_for_test()});
        auto event = std::make_shared<TranscriptEvent>(*message("b", "in", "s1", c.text));
        event->to = "specialist";
        session.set_events({event});
        EXPECT_EQ(only_entry(session)->text, c.brief) << c.text.size();
    }
}

TEST(EventEntries, RevisionsMoveOnlyWithWhatIsShown) {
    HubSession session("ann@example.org");
    session.set_users({user("bob@example.org", "Bob")});
    const auto event = message("e1", "c", "bob@example.org", "hi");
    session.set_events({event, message("e2", "c", "bob@example.org", "there", 2000)});
    const std::uint64_t id = session.transcript().begin()->first;
    EXPECT_EQ(session.transcript().get(id)->payload_as<EventPayload>()->author.name, "Bob");

    session.set_events({event, message("e2", "c", "bob@example.org", "there", 2000)});  // same events again
    EXPECT_EQ(session.transcript().get(id)->revision, 0u);

    session.set_users({user("bob@example.org", "Robert", std::nullopt, principals::PhotoState::kPresent)});
    const TranscriptEntry* renamed = session.transcript().get(id);
    EXPECT_EQ(renamed->revision, 1u);  // one bump, from the payload replacement
    EXPECT_EQ(renamed->payload_as<EventPayload>()->author.name, "Robert");
    EXPECT_TRUE(renamed->payload_as<EventPayload>()->author.has_photo);

    session.set_events({event});  // e2 left the snapshot
    EXPECT_EQ(session.transcript().size(), 1u);
}

TEST(EventEntries, AuthorsByKind) {
    HubSession session("ann@example.org");
    session.set_users({user("bob@example.org", "Bob")});
    session.set_sessions({session_row_for_test()});
    auto from_agent = std::make_shared<TranscriptEvent>(*message("a", "c", "s1", "x", 1));
    from_agent->from_agent = true;
    auto mail = std::make_shared<TranscriptEvent>(*message("m", "c", "ignored", "", 2));
    mail->kind = static_cast<std::uint8_t>(TranscriptEventKind::kEmail);
    mail->sender = "bob@example.org";
    session.set_events({from_agent, mail, message("u", "c", "zed@example.org", "x", 3)});
    std::map<std::int64_t, EntryAuthor> authors;
    for (const auto& [id, entry] : session.transcript()) authors[entry.time] = entry.payload_as<EventPayload>()->author;
    EXPECT_EQ(authors[1], (EntryAuthor{PrincipalId::agent("s1"), "Helper", true, false}));
    EXPECT_EQ(authors[2], (EntryAuthor{PrincipalId::user("bob@example.org"), "Bob", false, false}));
    EXPECT_EQ(authors[3], (EntryAuthor{PrincipalId::user("zed@example.org"), "zed@example.org", false, false}));
}

}  // namespace
}  // namespace velmar::hub
