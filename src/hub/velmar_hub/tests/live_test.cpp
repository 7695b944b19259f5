// The live client against a recording transport: connection states, subscriptions, sends,
// answers, lapses, channel commands and the launcher slots.
#include "hub/velmar_hub/live.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "hub/hub/model.hpp"
#include "hub/velmar_hub/tests/frames.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_hub {
namespace {

namespace frames = testing_frames;

// Strings come back without quotes and other values as JSON text, so a JSON null reads "null". A
// missing key gives "<absent>", which keeps the two apart in an expectation.
std::string text_of(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    if (value == nullptr) return "<absent>";
    if (const auto text = value->as_string()) return std::string(*text);
    return json::write(*value);
}

// Wires a live client to a transport that records messages. Tests push session events, and step
// applies them and pumps; what the client sends lands in `sent`, from where take and subscribed
// remove it by type.
class LiveTest : public testing::Test {
protected:
    LiveTest()
        : live([this](const json::Value& message) {
              // Returning false plays a transport that refuses: the message is not recorded, and
              // the client has to decide what becomes of it.
              if (!accept) return false;
              sent.push_back(message);
              return true;
          }) {}

    // Queues the frame without applying it, so several frames can be handled together by the next
    // step.
    void frame(std::string type, std::string body) {
        live.push_session_event(SessionEvent{SessionEvent::Frame{std::move(type), std::move(body), SessionEvent::Plain{}}});
    }
    void event_frame(std::string body) { frame("EventNotificationDTO", std::move(body)); }
    // Pumps after applying, so messages caused by these events go out in the same step. The time
    // given is kept in `now`: a call of step(now + 11'000) moves the clock for everything that
    // follows.
    EventStepResult step(std::int64_t at) {
        now = at;
        const EventStepResult result = live.apply_session_events(now, {});
        live.pump();
        return result;
    }
    // Includes a step, so the subscriptions made at sign-in are already in `sent` when this
    // returns.
    void sign_in(std::string user = "ann@example.org") {
        live.push_session_event(SessionEvent{SessionEvent::Registered{std::move(user), "9.4.1"}});
        step(now);
    }
    // The messages sent since the last call whose client type is `type`.
    std::vector<json::Value> take(std::string_view type) {
        std::vector<json::Value> found, rest;
        // The type is read before the message is moved. Messages of other types go back in their
        // old order, so a later take can still find them.
        for (json::Value& message : sent)
            (text_of(message, "clientOriginatingMessageTypeId") == type ? found : rest).push_back(std::move(message));
        sent = std::move(rest);
        return found;
    }
    // Drains the requests as it reads them: a second call lists just the channels subscribed since
    // the first.
    std::vector<std::string> subscribed() {
        std::vector<std::string> channels;
        for (const json::Value& message : take("NewSubscriptionRequestDTO")) channels.push_back(text_of(message, "channelId"));
        return channels;
    }
    // The lookup is dereferenced unchecked, so the client must have learned the channel in an
    // earlier step.
    std::uint64_t channel_id(std::string_view key) { return *live.session()->channel_names().lookup(key); }

    // The client is declared last because its transport uses the members above it: they exist
    // before it is built and outlive it on destruction.
    test_support::LogCapture log;
    std::vector<json::Value> sent;
    bool accept = true;
    std::int64_t now = 1'000'000;
    HubLive live;
};

// Walks through the states in order, from Idle over Connecting and SignedIn to Reconnecting.
TEST_F(LiveTest, ConnectionStatesFollowTheSessionEvents) {
    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    // Losing a connection that was not there is no change, and the state stays Idle.
    EXPECT_FALSE(step(now).changed);
    EXPECT_EQ(live.connection(), ConnectionState{ConnectionState::Idle{}});

    live.push_session_event(SessionEvent{SessionEvent::Connecting{1}});
    // The redirect supplies the address the user must visit. It arrives while connecting, and
    // completing the sign-in clears it again.
    live.push_session_event(SessionEvent{SessionEvent::Frame{"AuthElevationRedirectRequest", "{}",
                                                             SessionEvent::Redirect{"https://sign-in.test", std::nullopt}}});
    EXPECT_TRUE(step(now).changed);
    EXPECT_EQ(live.connection(), ConnectionState{ConnectionState::Connecting{1}});
    EXPECT_EQ(live.sign_in_address(), "https://sign-in.test");

    live.push_session_event(SessionEvent{SessionEvent::Registered{"ann@example.org", "9"}});
    // Calls the client directly, without the pump, so the result is read before anything goes to
    // the transport.
    const EventStepResult signed_in = live.apply_session_events(now, {});
    EXPECT_TRUE(signed_in.signed_in);
    EXPECT_EQ(live.connection(), ConnectionState{ConnectionState::SignedIn{"ann@example.org"}});
    EXPECT_FALSE(live.sign_in_address());
    // The sign-in also creates the launcher slots, so a status exists from here on.
    ASSERT_NE(live.launcher_status(AssistantRole::kOrchestrator), nullptr);

    live.push_session_event(SessionEvent{SessionEvent::Connecting{2}});
    step(now);
    // After a sign-in, a new attempt reads as Reconnecting and still names the user, whereas the
    // first attempt read as Connecting with its number.
    EXPECT_EQ(live.connection(), ConnectionState{ConnectionState::Reconnecting{"ann@example.org"}});
    EXPECT_FALSE(live.machine().ready());
}

TEST_F(LiveTest, SigningInAgainKeepsTheHubAndHeartbeatsReachNothing) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    event_frame(frames::input("c-ops", "ann@example.org", "note", "ev-1", now));
    // The heartbeat carries a complete input event as its body. The transcript still holds one
    // entry below, so the frame's type decides and not its content.
    frame("ServerHeartbeat", frames::input("c-ops", "ann@example.org", "beat", "ev-2", now));
    step(now);
    ASSERT_EQ(live.session()->transcript().size(), 1u);
    // The address is kept to show that the same session object, and not an equal copy, survives
    // the second sign-in.
    const hub::HubSession* session = live.session();

    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(now);
    sign_in();
    EXPECT_EQ(live.session(), session);
    EXPECT_EQ(live.session()->transcript().size(), 1u);
    EXPECT_TRUE(live.open_assistant(AssistantRole::kOrchestrator, hub_agent_profile(), LaunchContext::own(""),
                                    std::nullopt, now));  // the slot made at the first sign-in
    // The channel is named once although two sign-ins have passed without a take.
    EXPECT_EQ(live.take_history_channels(), (std::vector<std::string>{"c-ops"}));
}

// Covers both sides of a reconnection: nothing is subscribed twice on one connection, and a new
// connection gets everything again.
TEST_F(LiveTest, SubscribesTheBaseChannelsOnceAndFollowsEachVisibleChannelOnce) {
    // The channel is learned before the sign-in. It is remembered and subscribed later, after the
    // base channels.
    event_frame(frames::channel_added("c-ops", "ops"));
    step(now);
    EXPECT_TRUE(subscribed().empty());  // nothing before sign-in

    sign_in();
    EXPECT_EQ(subscribed(), (std::vector<std::string>{"agent", "sessionEvents", "channel", "admin", "schedulerEvents",
                                                      "c-ops"}));
    EXPECT_EQ(live.take_new_lane_channels(), (std::vector<std::string>{"c-ops"}));
    EXPECT_EQ(live.take_history_channels(), (std::vector<std::string>{"c-ops"}));

    event_frame(frames::channel_added("c-data", "data/prices"));
    event_frame(frames::channel_added("c-team", "team"));
    step(now);
    // Of the two new channels, the one named "data/prices" gets no subscription, and "c-ops" is
    // not requested again.
    EXPECT_EQ(subscribed(), (std::vector<std::string>{"c-team"}));

    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(now);
    sign_in();
    // Occurrences are counted instead of comparing the whole list, so the order in which channels
    // are subscribed again stays open.
    const std::vector<std::string> again = subscribed();
    // The new connection carries each subscription once again, and no base channel twice.
    EXPECT_EQ(std::count(again.begin(), again.end(), "agent"), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), "c-ops"), 1);
    auto history = live.take_history_channels();
    // Sorted for the same reason: the order after a reconnection is not part of what is checked.
    std::sort(history.begin(), history.end());
    EXPECT_EQ(history, (std::vector<std::string>{"c-ops", "c-team"}));
}

// The mailbox name holds the user id in lower case while the user signed in with capitals, so the
// match must ignore case.
TEST_F(LiveTest, OwnMailboxWithCapitalsInTheUserIdIsFollowedAndListed) {
    sign_in("Ann@Example.org");
    // Takes the base subscriptions out of the way, so the list below holds the mailbox alone.
    subscribed();
    event_frame(frames::channel_added("c-mail", "/system/email/ann@example.org"));
    step(now);
    EXPECT_EQ(subscribed(), (std::vector<std::string>{"c-mail"}));
    ASSERT_EQ(live.session()->channels().size(), 1u);
    EXPECT_EQ(live.session()->channels()[0].id, channel_id("c-mail"));
}

TEST_F(LiveTest, MessagesGoOutAndComeBackAsEntries) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    step(now);
    sent.clear();
    // A send changes nothing in the hub's shared state, hence false, and the message leaves with
    // the pump that follows.
    EXPECT_FALSE(live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"hello", channel_id("c-ops")}}}, now));
    live.pump();
    const auto sends = take("SendEventRequestDTO");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(text_of(*sends[0].find("event"), "text"), "hello");

    // Plays the server's echo. The transcript then holds exactly one entry, so sending adds no
    // copy of its own next to it.
    event_frame(frames::input("c-ops", "ann@example.org", "hello", "ev-1", now));
    EXPECT_TRUE(step(now).changed);
    ASSERT_EQ(live.session()->transcript().size(), 1u);
    const hub::TranscriptEntry& entry = live.session()->transcript().begin()->second;
    EXPECT_EQ(entry.text, "hello");
    EXPECT_EQ(entry.channel, channel_id("c-ops"));

    // No channel has the id 999. The send is dropped with a log line instead of reaching some
    // other channel.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"x", 999}}}, now);
    EXPECT_TRUE(log.contains("[velmar-hub] send to unknown channel 999; dropped"));
}

TEST_F(LiveTest, RefusedMessagesAndAnswersAreKeptForTheNextSignIn) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    event_frame(frames::agent_added("s1", "c-ops"));
    frame("UserChoiceRequest", frames::user_choice("q1", "s1", "Proceed?", now + 60'000));
    step(now);
    sent.clear();

    // From here the client still believes it is signed in while the transport refuses, so both
    // outputs are accepted first and turned down at the pump.
    accept = false;  // the socket went away before the client heard of it
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"kept", channel_id("c-ops")}},
                             hub::HubPaneOutput{hub::HubPaneOutput::Answer{"q1", "y", std::nullopt}}},
                            now);
    live.pump();
    EXPECT_TRUE(log.contains("[velmar-hub] transport refused SendEventRequestDTO (guard closed); kept"));
    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(now);
    // Sent after the disconnection is known, yet queued behind the refused message.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"later", channel_id("c-ops")}}}, now);
    live.pump();

    accept = true;
    sign_in();
    std::vector<std::string> texts;
    for (const json::Value& message : take("SendEventRequestDTO")) texts.push_back(text_of(*message.find("event"), "text"));
    // The order of writing survives: the refused message goes out before the one written while
    // offline.
    EXPECT_EQ(texts, (std::vector<std::string>{"kept", "later"}));
    // The answer also goes out once, because it was given while the client was still ready.
    EXPECT_EQ(take("UserChoiceResponse").size(), 1u);
}

// The three questions sit on different sessions and differ in expiry: one minute ahead, exactly
// now, and one millisecond ahead. This pins down the edge at which a question lapses.
TEST_F(LiveTest, AnswersCloseTheQuestionAndLapsedQuestionsAreCancelled) {
    sign_in();
    event_frame(frames::channel_added("c-a", "agent-a", "SHARED"));
    event_frame(frames::agent_added("s1", "c-a"));
    event_frame(frames::agent_added("s2", "c-b"));
    event_frame(frames::agent_added("s3", "c-c"));
    frame("UserChoiceRequest", frames::user_choice("q1", "s1", "Proceed?", now + 60'000));
    frame("UserChoiceRequest", frames::user_choice("q2", "s2", "Lapses now", now));
    frame("UserChoiceRequest", frames::user_choice("q3", "s3", "Lapses later", now + 1));
    step(now);

    const auto cancels = take("UserChoiceResponse");
    // A question lapses when its expiry is reached, not after it: q2 goes in the very step that
    // delivers it, while q3 with now + 1 stays open.
    ASSERT_EQ(cancels.size(), 1u);  // q2's expiry equals now
    EXPECT_EQ(text_of(cancels[0], "correlationId"), "q2");
    // A cancel is a response whose choice is JSON null, which text_of prints as "null".
    EXPECT_EQ(text_of(cancels[0], "choice"), "null");
    EXPECT_TRUE(log.contains("[velmar-hub] question q2 lapsed; cancelling"));
    EXPECT_EQ(live.session()->open_questions().count("s2"), 0u);
    // With q2 gone, q3 is the earliest thing to wait for, ahead of q1 and the pending commands.
    EXPECT_EQ(live.next_deadline(), now + 1);

    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Answer{"q1", "y", std::nullopt}}}, now);
    live.pump();
    const auto answers = take("UserChoiceResponse");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(text_of(answers[0], "choice"), "y");
    // The question closes as soon as the answer is given; no frame from the server has come in
    // between.
    EXPECT_EQ(live.session()->open_questions().count("s1"), 0u);

    // The question is already closed, so a second answer, such as a repeated click, finds nothing
    // and is dropped.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Answer{"q1", "y", std::nullopt}}}, now);
    EXPECT_TRUE(log.contains("[velmar-hub] answer for unknown question q1; dropped"));
}

// The wake time follows the open questions batch by batch, also when none lapses in a batch.
TEST_F(LiveTest, TheNextDeadlineIsTheEarliestOpenQuestionOrCommand) {
    sign_in();
    // Taken before any question exists, so it is the deadline of the commands alone and can be
    // compared with the question's later.
    const std::optional<std::int64_t> commands = live.next_deadline();
    ASSERT_TRUE(commands.has_value()) << "the base subscriptions wait for their replies";
    const std::int64_t lapses = now + 5'000;
    event_frame(frames::agent_added("s1", "c-a"));
    frame("UserChoiceRequest", frames::user_choice("q1", "s1", "Proceed?", lapses));
    step(now);
    // The earlier of the two wins, whichever it is; the question lapses at 1,005,000 when the
    // clock stands at 1,000,000.
    EXPECT_EQ(live.next_deadline(), std::min(*commands, lapses));
    // Lapsed while the socket is down: the cancel cannot go, and the question no longer wakes the loop.
    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(lapses);
    EXPECT_TRUE(take("UserChoiceResponse").empty());
    // At 1,005,000 the question has lapsed and must not hold the deadline in the past, or the loop
    // would wake again and again. What remains is the commands' deadline if it is still ahead, and
    // nothing otherwise.
    EXPECT_EQ(live.next_deadline(), *commands > lapses ? commands : std::nullopt);
}

// Differs from an answer given before the client knew of the loss: here it is refused outright,
// and the question stays open so the user can answer again later.
TEST_F(LiveTest, AnAnswerWhileNotReadyLeavesTheQuestionStanding) {
    sign_in();
    event_frame(frames::agent_added("s1", "c-a"));
    frame("UserChoiceRequest", frames::user_choice("q1", "s1", "Proceed?", now + 60'000));
    step(now);
    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(now);
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Answer{"q1", "y", std::nullopt}}}, now);
    EXPECT_TRUE(log.contains("[velmar-hub] answer q1 refused (not ready); the question stands"));
    EXPECT_EQ(live.session()->open_questions().count("s1"), 1u);
}

TEST_F(LiveTest, ChannelCommandsCarryLabelsAndEndInNotices) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    step(now);
    sent.clear();
    // Four outputs in one batch: a create with a section and blanks around its name, a create
    // without a section, a delete of a known channel, and a delete of an id that no channel has.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::CreateChannel{"  plans  ", "work"}},
                             hub::HubPaneOutput{hub::HubPaneOutput::CreateChannel{"gone", std::nullopt}},
                             hub::HubPaneOutput{hub::HubPaneOutput::DeleteChannel{channel_id("c-ops")}},
                             hub::HubPaneOutput{hub::HubPaneOutput::DeleteChannel{0}}},
                            now);
    live.pump();
    const auto creates = take("NewChannelRequestDTO");
    ASSERT_EQ(creates.size(), 2u);
    // One counter serves both kinds of command, so the delete below gets 3. The delete that is
    // dropped sends no message.
    EXPECT_EQ(text_of(creates[0], "correlationId"), "new-channel-1");
    EXPECT_EQ(text_of(creates[1], "correlationId"), "new-channel-2");
    const auto deletes = take("RemoveChannelRequestDTO");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(text_of(deletes[0], "correlationId"), "delete-channel-3");
    EXPECT_TRUE(log.contains("[velmar-hub] delete of unknown channel 0; dropped"));

    frame("NewChannelResponseDTO", R"({"correlationId":"new-channel-1","responseType":"Accept","channelId":"c-plans"})");
    // The refusal has an empty message, so the notice has to give a reason of its own: one
    // upstream and one downstream session make the "2 sessions" in its text.
    frame("RemoveChannelResponseDTO",
          R"({"correlationId":"delete-channel-3","responseType":"Reject","message":"","upstreamSessionIds":["s1"],"downstreamSessionIds":["s2"]})");
    step(now);
    // The replies are handled in the step before, at the old time. Moving the clock on by 11
    // seconds then leaves just the unanswered create to time out.
    step(now + 11'000);  // the second create times out
    // The notices come in the order of the events: the refusal from the first step, then the
    // timeout from the second. The successful create leaves a log line and no notice.
    EXPECT_EQ(live.take_notices(),
              (std::vector<std::string>{"Could not delete channel 'ops': the server refused (2 sessions still wired to it)",
                                        "Creating channel 'gone' is not confirmed: no reply from the server, and the "
                                        "channel list does not show it yet"}));
    EXPECT_TRUE(log.contains("[velmar-hub] channel 'plans' created"));
    EXPECT_TRUE(log.contains("[velmar-hub] command 'new_channel' timed out"));
    const auto created = live.take_created_channels();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].channel, "c-plans");
    // The created channel is filed under the section the user asked for.
    const auto& filings = live.state().layout.channel_sections;
    // The create without a section files nothing, so there is a single entry. The lookup of
    // "c-plans" succeeds although no frame announced the channel, so the accepted reply was enough
    // to make its id known.
    ASSERT_EQ(filings.size(), 1u);
    EXPECT_EQ(filings.at(channel_id("c-plans")), "work");
    EXPECT_TRUE(live.take_grants_stale());
}

// A message the server refuses, or whose reply never comes, ends as the user's notice: what they
// wrote never vanishes with a log line alone; one it takes says nothing, and so does one whose
// reply was lost while the channel shows it.
TEST_F(LiveTest, AMessageThatFailsIsTheUsersNotice) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    step(now);
    sent.clear();
    const std::uint64_t ops = channel_id("c-ops");
    // The texts name the fate of each message, and the replies below pick them by position, so the
    // order here must match the indexes into `sends`.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Send{"refused", ops}},
                             hub::HubPaneOutput{hub::HubPaneOutput::Send{"unanswered", ops}},
                             hub::HubPaneOutput{hub::HubPaneOutput::Send{"taken", ops}},
                             hub::HubPaneOutput{hub::HubPaneOutput::Send{"landed", ops}}},
                            now);
    live.pump();
    const auto sends = take("SendEventRequestDTO");
    ASSERT_EQ(sends.size(), 4u);
    // The channel shows this message although its reply stays out, so its timeout must pass
    // without a notice.
    event_frame(frames::input("c-ops", "ann@example.org", "landed", "ev-9", now));
    // Takes the correlation id from the recorded message, since the client matches replies by it.
    // The message text is the same for both verdicts and reaches the user just for a rejection.
    const auto reply = [&](const json::Value& send, std::string_view verdict) {
        frame("SendEventResponseDTO", R"({"correlationId":")" + text_of(send, "correlationId") + R"(","responseType":")" +
                                          std::string(verdict) + R"(","message":"read-only channel","eventId":"e"})");
    };
    reply(sends[0], "Reject");
    reply(sends[2], "Accept");
    step(now);
    // After 31 seconds two replies are missing, for "unanswered" and "landed", yet just the first
    // of them leads to a notice.
    step(now + 31'000);  // the second send's reply is overdue
    EXPECT_EQ(live.take_notices(),
              (std::vector<std::string>{"Your message to 'ops' was not sent: read-only channel",
                                        "Your message to 'ops' is not confirmed: no reply from the server, and the "
                                        "channel does not show it yet"}));
}

// The counterpart to signing in again as the same user, where the transcript and the subscriptions
// are kept.
TEST_F(LiveTest, AnotherUserSigningInStartsFromAnEmptyHub) {
    sign_in("ann@example.org");
    event_frame(frames::channel_added("c-ops", "ops"));
    event_frame(frames::input("c-ops", "ann@example.org", "ann's note", "ev-1", now));
    step(now);
    ASSERT_EQ(live.session()->transcript().size(), 1u);
    // Puts something into the shared layout as well, because that state has to be emptied along
    // with the session.
    live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Change{hub::change::AddSection{"Desk"}}}}, now);
    ASSERT_FALSE(live.state().layout.sections.empty());
    live.push_session_event(SessionEvent{SessionEvent::Disconnected{}});
    step(now);
    // Drops ann's messages, so the subscriptions below belong to bob's sign-in alone.
    sent.clear();

    sign_in("bob@example.org");
    EXPECT_EQ(live.session()->user_id(), "bob@example.org");
    EXPECT_EQ(live.session()->transcript().size(), 0u);
    EXPECT_TRUE(live.state().layout.sections.empty()) << "ann's sections showed in bob's hub";
    EXPECT_FALSE(live.follows("c-ops"));
    EXPECT_TRUE(live.take_history_channels().empty());
    // The base channels are requested again for the new user, and ann's channel is not among them.
    EXPECT_EQ(subscribed(), (std::vector<std::string>{"agent", "sessionEvents", "channel", "admin", "schedulerEvents"}));
}

// The pane's changes (sections, filings, read marks) land in the live client's state, which
// every hosting builds its model from; a change that moves nothing reports no change.
TEST_F(LiveTest, PaneChangesShapeTheSharedState) {
    sign_in();
    event_frame(frames::channel_added("c-ops", "ops"));
    event_frame(frames::input("c-ops", "bo@example.org", "morning", "ev-1", now));
    step(now);
    const std::uint64_t ops = channel_id("c-ops");
    // Returns what the client reports for a single change, so each line below shows whether that
    // change moved anything.
    const auto change = [&](hub::HubChange record) {
        return live.apply_pane_outputs({hub::HubPaneOutput{hub::HubPaneOutput::Change{std::move(record)}}}, now);
    };
    EXPECT_TRUE(change(hub::change::AddSection{"Desk"}));
    // Blanks and slashes around the section name are stripped. The next line can therefore file
    // the channel under plain "Desk" and be told that nothing changed.
    EXPECT_TRUE(change(hub::change::SetChannelSection{" /Desk/ ", ops}));
    EXPECT_FALSE(change(hub::change::SetChannelSection{"Desk", ops}));
    EXPECT_TRUE(change(hub::change::MarkRead{ops, now, 7}));
    EXPECT_EQ(live.state().layout.channel_sections.at(ops), "Desk");
    EXPECT_EQ(live.state().read_markers.at(ops).entry, 7u);
    const hub::HubSession& session = *live.session();
    const hub::HubMember me{session.me().principal, session.me().display, std::nullopt, true, false};
    const std::vector<hub::ChannelActivity> activity = session.channel_activity();
    // Builds the model from the client's state, as a hosting would, to show that the filing
    // reaches the rows and not just the layout.
    const hub::HubModel model = hub::HubModel::build({session.transcript(), session.channels(), session.members(), me,
                                                      live.state(), ops, live.kinds(), activity});
    ASSERT_FALSE(model.rows.empty());
    EXPECT_EQ(model.rows.front().section, "Desk");
}

TEST_F(LiveTest, LauncherSlotsNeedASignInAndKeepTheirProfile) {
    // Slots come with the sign-in: before it an open is refused, and there is no status to ask
    // for.
    EXPECT_FALSE(live.open_assistant(AssistantRole::kAgentCreator, agent_creator_profile(), LaunchContext::own(""),
                                     std::nullopt, now));
    EXPECT_EQ(live.launcher_status(AssistantRole::kAgentCreator), nullptr);
    sign_in();
    EXPECT_TRUE(live.open_assistant(AssistantRole::kAgentCreator, agent_creator_profile(),
                                    LaunchContext::specialist("agent-creator", "REVIEW", std::nullopt), std::nullopt, now));
    // The orchestrator's slot already has the hub agent's profile. An open under another profile
    // is refused instead of replacing it, and the log names both.
    EXPECT_FALSE(live.open_assistant(AssistantRole::kOrchestrator, agent_creator_profile(), LaunchContext::own(""),
                                     std::nullopt, now));
    EXPECT_TRUE(log.contains("[velmar-hub] assistant Orchestrator already launches 'System/Default/Hub Agent'; an open "
                             "under 'System/Default/Multi Action' was refused (one launcher per kind)"));
    // Renewing replaces the launch that was just opened, and its own context takes the place of
    // the specialist one.
    EXPECT_TRUE(live.renew_assistant(AssistantRole::kAgentCreator, agent_creator_profile(), LaunchContext::own(""),
                                     std::nullopt, now));
    const auto fetches = live.take_launcher_fetches();
    ASSERT_EQ(fetches.size(), 1u);  // the renew dropped the specialist fetch before queueing its own
    EXPECT_EQ(fetches[0].request, FetchRequest{FetchRequest::AssetListing{}});
    // The launch is still waiting for its listing and has no linked session, so there is no
    // channel to show.
    EXPECT_FALSE(live.launcher_channel(AssistantRole::kAgentCreator));
}

}  // namespace
}  // namespace velmar::velmar_hub
