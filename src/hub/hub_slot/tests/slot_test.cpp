// The hub slot's mock arm and a hosting over it: the seed corpus, the scripted counterpart, the
// status texts, and the actions the offline hub carries out itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "hub/hub/live_message.hpp"
#include "hub/hub/seed.hpp"
#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/shell.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::hub_slot {
namespace {

using Output = hub::HubPaneOutput;
using velmar_hub::AssistantRole;

// Returns all that was written to stderr during the call, so callers compare whole output, final
// newline included. GoogleTest allows one stderr capture at a time, so calls must not be nested.
std::string stderr_of(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// Follows one slot through its life, so the order of the steps matters: the revision and turn
// counts checked later build on the earlier calls.
TEST(HubSlotMock, StartsWithoutACounterpartAndTellsTheStatusByRole) {
    HubSlot slot = HubSlot::new_mock();
    EXPECT_FALSE(slot.live());
    EXPECT_EQ(slot.shell().revision, 0u);
    EXPECT_EQ(slot.mock()->local_user.key, hub::seed::members().front().key);
    EXPECT_EQ(slot.status_text(AssistantRole::kOrchestrator), "Not started");
    EXPECT_EQ(slot.status_text(AssistantRole::kAgentCreator), "Not available on the mock feed — run with VELMAR_LIVE=1");
    // A pump with nothing due returns false and leaves the revision alone, so hostings have no
    // reason to rebuild.
    EXPECT_FALSE(slot.pump(1000));  // nothing scripted yet
    EXPECT_EQ(slot.shell().revision, 0u);

    test_support::LogCapture log;
    EXPECT_FALSE(slot.start_conversation(AssistantRole::kAgentCreator, 0, false));
    EXPECT_TRUE(log.contains("[hub] AgentCreator has no conversation on the MOCK feed"));
    // The refused start still moves the revision from 0 to 1, though no conversation came of it.
    EXPECT_EQ(slot.shell().revision, 1u);

    ASSERT_TRUE(slot.start_conversation(AssistantRole::kOrchestrator, 0, false));
    // Once the conversation exists there is no status text to show in its place.
    EXPECT_EQ(slot.status_text(AssistantRole::kOrchestrator), std::nullopt);
    const hub::Counterpart& first = *slot.mock()->counterpart;
    EXPECT_EQ(first.transcript().get(hub::Counterpart::kGreetingId)->text, "How can I help you today?");
    slot.shell().mock->counterpart->send("hello", 0);
    slot.start_conversation(AssistantRole::kOrchestrator, 10, false);  // resumes
    // The send made this turn 1. A start without the restart flag keeps the counterpart, so the
    // turn stays 1; the restart below puts a new one there, at turn 0.
    EXPECT_EQ(slot.mock()->counterpart->turn(), 1u);
    slot.start_conversation(AssistantRole::kOrchestrator, 20, true);  // a fresh one
    EXPECT_EQ(slot.mock()->counterpart->turn(), 0u);
}

// What a hosting shows depends on when it was built: the early one picks the note up on its next
// refresh, while the late one starts after it and shows none.
TEST(HubSlotMock, NotesReachEveryHostingOnceAndNotLaterOnes) {
    HubSlot slot = HubSlot::new_mock();
    HubCore early(slot);
    slot.shell().post_notes({"first"});
    EXPECT_EQ(slot.shell().note_count, 1u);
    early.refresh();
    EXPECT_EQ(early.pane().notice_text(), "first");
    HubCore late(slot);
    late.refresh();
    EXPECT_EQ(late.pane().notice_text(), "");
}

// The core is built over the slot, so the slot is declared first and outlives it.
struct HostingFixture : testing::Test {
    HubSlot slot = HubSlot::new_mock();
    HubCore core{slot};
};

TEST_F(HostingFixture, ShowsTheSeedChannelsTheLocalUserMaySee) {
    // B's private channel would sit in the default "Channels" section.
    EXPECT_EQ(core.pane().rail().section_paths(),
              (std::vector<std::string>{"Trading Ops", "Trading Ops/Fixed Income", "Trading Ops/Fixed Income/Commentary",
                                        "Trading Ops/Fixed Income/Mailboxes", "Trading Ops/Equity", "Direct Messages"}));
}

TEST_F(HostingFixture, ARailWithNothingChosenOpensOnItsFirstChannel) {
    // The middle shows a transcript from the start, not an empty page with a composer.
    ASSERT_TRUE(core.pane().selected());
    const hub_pane::TranscriptView* view = core.pane().transcript();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->items().empty());
}

TEST_F(HostingFixture, TheCounterpartAnswersInItsChannelAndOtherSendsStayLocal) {
    ASSERT_TRUE(slot.start_conversation(AssistantRole::kOrchestrator, 0, false));
    const std::uint64_t before = slot.shell().revision;
    // Three sends in one batch raise the revision by one in all, and only the one to the
    // counterpart's channel takes a turn. The two to channel 101 stay in this hosting's own
    // transcript.
    core.run_actions({Output{Output::Send{"stage it", kCounterpartChannel}}, Output{Output::Send{"one", 101}},
                      Output{Output::Send{"two", 101}}});
    EXPECT_EQ(slot.shell().revision, before + 1);
    EXPECT_EQ(slot.mock()->counterpart->turn(), 1u);
    // Pumps with a time five seconds ahead of the clock, so the scripted answer falls due without
    // the test sleeping.
    EXPECT_TRUE(slot.pump(static_cast<std::int64_t>(now_epoch_millis()) + 5000));

    const hub::TranscriptEntry* one = core.transcript().get(HubCore::kFirstMessageId);
    // Local messages get consecutive ids from kFirstMessageId in the order they were sent, and
    // their times lie one kMockClockStep apart.
    const hub::TranscriptEntry* two = core.transcript().get(HubCore::kFirstMessageId + 1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->text, "one");
    EXPECT_EQ(two->time - one->time, HubCore::kMockClockStep);
    EXPECT_EQ(one->payload_as<hub::HubItem>()->author, slot.mock()->local_user.key);

    // Selecting the assistant's channel shows the counterpart's conversation.
    core.pane().set_selected(kCounterpartChannel);
    // Called without arguments, this carries out what the pane itself has queued; the refresh then
    // rebuilds the view for the new selection.
    core.run_actions();
    core.refresh();
    const hub_pane::TranscriptView* view = core.pane().transcript();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(*view->items().front().id, hub::Counterpart::kGreetingId);
    EXPECT_EQ(core.pane().card().request()->correlation_id, "q-1");
}

TEST_F(HostingFixture, ReportsWhatTheOfflineHubCannotDo) {
    struct Case {
        Output action;
        std::string line;
    };
    // The lines are compared whole. The name is logged as typed, spaces included, although the
    // channel itself gets the trimmed name.
    const Case cases[] = {
        {Output{Output::Inspect{4242}}, "[hub] inspect asked for unknown fixture event #4242; dropped\n"},
        {Output{Output::DeleteChannel{77}}, "[hub] mock: delete asked for unknown channel #77; dropped\n"},
        {Output{Output::Answer{"q-9", "apply", std::nullopt}},
         "[hub] answer q-9: Some(\"apply\") None -- no counterpart behind this corpus\n"},
        {Output{Output::CreateChannel{"  desk  ", "Ops"}}, "[hub] mock: created channel '  desk  ' as #402 in 'Ops'\n"},
    };
    // Each case has its own slot, so a channel created in one cannot shift the ids, such as #402,
    // that another expects.
    for (const Case& c : cases) {
        HubSlot fresh = HubSlot::new_mock();
        HubCore hosting(fresh);
        EXPECT_EQ(stderr_of([&] { hosting.run_actions({c.action}); }), c.line);
        EXPECT_FALSE(fresh.shell().inspector_target.has_value());
    }
    // With a counterpart running, an answer takes another path: it is dropped because q-7 matches
    // no standing question, not because nobody is there to receive it.
    slot.start_conversation(AssistantRole::kOrchestrator, 0, false);
    EXPECT_EQ(stderr_of([&] { core.run_actions({Output{Output::Answer{"q-7", std::nullopt, std::nullopt}}}); }),
              "[hub] answer q-7 names no standing question of the mock counterpart -- dropped\n");
}

TEST_F(HostingFixture, CreatingAndInspectingReachTheShell) {
    core.run_actions({Output{Output::CreateChannel{"  desk  ", std::nullopt}}, Output{Output::Inspect{106}},
                      Output{Output::MenuCommand{"promote:wire", 101}}, Output{Output::ShowAccess{"careers", 105}}});
    const std::vector<HubOutcome> outcomes = slot.take_outcome();
    // Of the four actions only the creation leaves an outcome, and taking the outcomes empties the
    // list.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].text, "desk");
    EXPECT_EQ(outcomes[0].second, "desk") << "offline the name is the key the audience is granted on";
    EXPECT_TRUE(slot.take_outcome().empty());
    EXPECT_EQ(core.channels().back().name, "desk");
    ASSERT_TRUE(slot.shell().inspector_target.has_value());
    EXPECT_EQ(slot.shell().inspector_target->target.channel, "larkspur-commentary");
    EXPECT_EQ(slot.shell().inspector_target->target.kind, "run");
    // Only the command is kept; the message id 101 it came with is not part of the pick.
    EXPECT_EQ(slot.shell().row_picks, std::vector<std::string>{"promote:wire"});
    EXPECT_EQ(slot.shell().access_target, (std::pair<std::string, std::string>{"careers", "careers"}));
}

TEST(HubSlotOptional, DescribesLikeTheLogLines) {
    EXPECT_EQ(describe_optional(std::nullopt), "None");
    // Quotes and line breaks are escaped, so a described value stays on one log line.
    EXPECT_EQ(describe_optional(std::string("a \"b\"\n")), "Some(\"a \\\"b\\\"\\n\")");
}

}  // namespace
}  // namespace velmar::hub_slot
