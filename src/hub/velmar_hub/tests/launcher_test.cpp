/*
 * Drives the assistant launcher directly, with no transport: each test opens a launch, feeds in
 * what a host would deliver (prompt, asset listing, session reply, live sessions) and checks the
 * state. What the launcher wants done comes out as queued fetches, effects and notes. The take
 * calls drain those queues, so an expectation sees just what was added since the previous take. A
 * session reply counts only after mark_sent has named its job, and only under that same number.
 */
#include "hub/velmar_hub/launcher.hpp"

#include <gtest/gtest.h>

namespace velmar::velmar_hub {
namespace {

// A version id of 0 stands for an asset without versions; another value gives it a single version
// with that id.
protocol::CapabilityAsset asset(std::string type, std::string name, std::int64_t version_id) {
    protocol::CapabilityAsset out;
    out.type = std::move(type);
    out.name = std::move(name);
    if (version_id != 0) out.versions.push_back(protocol::AssetVersion{1, version_id, 0, 0, {}});
    return out;
}

// Holds the configuration that the hub agent's profile needs but not the one of the agent creator,
// which a later test uses to make a launch fail. The second entry has another type and must not be
// taken for a configuration.
const std::vector<protocol::CapabilityAsset> kListing = {asset("SESSION_CONFIGURATION", "System/Default/Hub Agent", 11),
                                                         asset("PROMPT", "System/Default/Empty", 12)};

// Uses the type name the launcher expects for a session reply; under another name the same body
// would count as undecodable.
protocol::ReplyOutcome session_reply(std::string_view body) {
    return protocol::ReplyOk{"NewSessionResponseV2DTO", std::string(body)};
}

// A launcher that asked for its session under job 5.
AssistantLauncher requested() {
    AssistantLauncher launcher("ann@example.org", hub_agent_profile());
    launcher.open(LaunchContext::own(""), std::nullopt);
    launcher.on_asset_listing(kListing, 1000);
    // Ties the request to job 5, so tests that start here must answer with 5 to be heard.
    launcher.mark_sent(5);
    // Empties what the setup queued, so a test that counts effects or fetches later sees only its
    // own.
    launcher.take_effects();
    launcher.take_fetches();
    return launcher;
}

// The placeholder makes a launch that did not fail show up as a readable mismatch instead of a
// null dereference.
std::string failure_of(const AssistantLauncher& launcher) {
    const auto* failed = std::get_if<LauncherState::Failed>(&launcher.state().value);
    return failed != nullptr ? failed->text : "<not failed>";
}

// Follows one launch from open to a linked session, and then through a refused second open and a
// reset.
TEST(AssistantLauncher, OwnContextRunsToALinkedSession) {
    AssistantLauncher launcher("ann@example.org", hub_agent_profile());
    launcher.open(LaunchContext::own(""), std::nullopt);
    EXPECT_EQ(launcher.take_fetches(), (std::vector{FetchRequest{FetchRequest::AssetListing{}}}));
    launcher.on_asset_listing(kListing, 1000);
    const auto* asked = std::get_if<LauncherState::Requested>(&launcher.state().value);
    ASSERT_NE(asked, nullptr);
    // The label joins the user, the profile's part and the time given to on_asset_listing, here
    // 1000.
    EXPECT_EQ(asked->label, "ann@example.org#general-purpose-hub-agent#1000");
    auto effects = launcher.take_effects();
    ASSERT_EQ(effects.size(), 1u);
    // std::get throws if the effect is of another kind, so this line checks the kind as well as
    // the request type.
    EXPECT_EQ(std::get<LauncherEffect::SubmitCommand>(effects[0].value).command.request_type, "NewSessionRequestV2DTO");

    // The body lacks the channel pair that an accepted session needs. A launcher that took it
    // would leave Requested, so the unchanged state proves that the reply was passed over.
    launcher.on_session_reply(session_reply(R"({"responseType":"Accept"})"), 5);  // not marked sent: ignored
    EXPECT_TRUE(launcher.state().is<LauncherState::Requested>());
    launcher.mark_sent(5);
    launcher.on_session_reply(session_reply(R"({"responseType":"Accept"})"), 6);  // another job
    EXPECT_TRUE(launcher.state().is<LauncherState::Requested>());
    // Replies for other jobs are dropped silently, without a note for the user.
    EXPECT_TRUE(launcher.take_notes().empty());

    launcher.on_session_reply(
        session_reply(R"({"responseType":"Accept","sessionData":{"inputChannelId":"in","outputChannelId":"out"}})"), 5);
    const auto* linked = std::get_if<LauncherState::Linked>(&launcher.state().value);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->session, "");  // no session id: the empty one
    // The order matters to whoever carries out the effects: both channels are followed, input
    // first, before the session is announced as linked.
    effects = launcher.take_effects();
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(std::get<LauncherEffect::FollowChannel>(effects[0].value).channel, "in");
    EXPECT_EQ(std::get<LauncherEffect::FollowChannel>(effects[1].value).channel, "out");
    EXPECT_EQ(std::get<LauncherEffect::SessionLinked>(effects[2].value).greeting, "How can I help you today?");

    // A linked launcher refuses a second open with a note and keeps its session; after a reset the
    // same call starts over in Resolving.
    launcher.open(LaunchContext::own(""), std::nullopt);
    EXPECT_EQ(launcher.take_notes(), (std::vector<std::string>{"open ignored: a session is already open (use renew)"}));
    launcher.reset();
    launcher.open(LaunchContext::own(""), std::nullopt);
    EXPECT_TRUE(launcher.state().is<LauncherState::Resolving>());
}

// A specialist launch runs in two steps: the prompt is fetched first, and its arrival is what
// queues the asset listing.
TEST(AssistantLauncher, SpecialistContextWaitsForItsPrompt) {
    AssistantLauncher launcher("ann@example.org", agent_creator_profile());
    launcher.open(LaunchContext::specialist("agent-creator", "REVIEW", "s7"), "Looking at it");
    EXPECT_EQ(launcher.take_fetches(),
              (std::vector{FetchRequest{FetchRequest::Specialist{{"agent-creator", "REVIEW", "s7"}}}}));
    launcher.on_asset_listing(kListing, 1);  // too early
    launcher.on_specialist_prompt("Review it.");
    // The first prompt has already become the launch's context, so the second one is refused as if
    // the context had been given at the start.
    launcher.on_specialist_prompt("again");
    EXPECT_EQ(launcher.take_notes(), (std::vector<std::string>{
                                         "asset listing ignored: the specialist prompt has not landed yet",
                                         "specialist prompt ignored: this launch carries its own context"}));
    EXPECT_EQ(launcher.take_fetches(), (std::vector{FetchRequest{FetchRequest::AssetListing{}}}));
    launcher.on_asset_listing(kListing, 1);  // the creator's configuration is not listed
    // The message names just the assets of the wanted type: the PROMPT entry of the listing does
    // not appear among the available ones.
    EXPECT_EQ(failure_of(launcher),
              "no SESSION_CONFIGURATION named 'System/Default/Multi Action'; available: [\"System/Default/Hub Agent\"]");

    AssistantLauncher failing("ann@example.org", agent_creator_profile());
    failing.open(LaunchContext::specialist("agent-creator", "REVIEW", std::nullopt), std::nullopt);
    // The user sees a fixed sentence, with the cause appended in brackets at the end.
    failing.on_specialist_prompt_failed("HTTP 500");
    EXPECT_TRUE(failure_of(failing).starts_with("Could not load the Agent Creator's instructions"));
    EXPECT_TRUE(failure_of(failing).ends_with(" (HTTP 500)"));
}

TEST(AssistantLauncher, SessionRepliesThatFailTheLaunch) {
    struct Case {
        protocol::ReplyOutcome outcome;
        const char* failure;
    };
    // Two cases end without a server reply, and one carries a reply of the wrong type. The
    // accepted one has an input channel but no output channel, which is as bad as none. A
    // rejection shows the server's own text when there is one and a fixed sentence otherwise.
    const Case cases[] = {
        {protocol::TimedOut{}, "the server did not answer the session request in time"},
        {protocol::Unavailable{}, "not connected -- the session request was not sent"},
        {protocol::ReplyOk{"SendEventResponseDTO", "{}"}, "undecodable session reply"},
        {session_reply(R"({"responseType":"Accept","sessionData":{"inputChannelId":"in"}})"),
         "session accepted without its channel pair"},
        {session_reply(R"({"responseType":"Reject","text":"quota reached"})"), "quota reached"},
        {session_reply(R"({"responseType":"Reject"})"), "the server rejected the session"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new launcher in Requested, since the case before has left its
        // own in Failed.
        AssistantLauncher launcher = requested();
        launcher.on_session_reply(c.outcome, 5);
        EXPECT_EQ(failure_of(launcher), c.failure);
    }
}

// A session missing from the live list ends only once it has been on it. The list {"other"} comes
// before "s1" was seen and changes nothing; after {"s1"}, the empty list ends the launch. Without
// this rule a list that lags behind the reply would end a new session at once.
TEST(AssistantLauncher, EndsOnlyAfterTheServerListedTheSession) {
    AssistantLauncher launcher = requested();
    launcher.on_session_reply(
        session_reply(R"({"responseType":"Accept","sessionId":"s1","sessionData":{"inputChannelId":"i","outputChannelId":"o"}})"),
        5);
    launcher.on_live_sessions({"other"});
    EXPECT_TRUE(launcher.state().is<LauncherState::Linked>());
    launcher.on_live_sessions({"s1"});
    launcher.on_live_sessions({});
    EXPECT_TRUE(launcher.state().is<LauncherState::Ended>());
}

TEST(AssistantLauncher, OneAnswerInFlight) {
    AssistantLauncher launcher = requested();
    launcher.answer("q", "y", std::nullopt);
    EXPECT_EQ(launcher.take_notes(), (std::vector<std::string>{"answer ignored: no session is linked"}));
    launcher.on_session_reply(
        session_reply(R"({"responseType":"Accept","sessionId":"s1","sessionData":{"inputChannelId":"i","outputChannelId":"o"}})"),
        5);
    launcher.take_effects();
    launcher.answer("q", "y", std::nullopt);
    // The second answer is dropped, not queued: one effect remains although answer was called
    // twice.
    launcher.answer("q", "n", std::nullopt);
    EXPECT_EQ(launcher.take_notes(), (std::vector<std::string>{"answer ignored: a previous answer is still posting"}));
    EXPECT_EQ(launcher.take_effects().size(), 1u);

    // A failed post frees the slot, so the same question can be answered again below.
    launcher.on_answer_outcome(false);
    EXPECT_EQ(launcher.take_notes(),
              (std::vector<std::string>{"answer not sent: not connected -- the question stands"}));
    launcher.answer("q", "y", std::nullopt);  // accepted again
    launcher.on_answer_outcome(true);
    auto effects = launcher.take_effects();
    // The first effect is the repeated answer itself, and the second reports it as posted.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(std::get<LauncherEffect::AnswerPosted>(effects[1].value).session, "s1");
    launcher.on_answer_outcome(true);  // nothing in flight: nothing happens
    EXPECT_TRUE(launcher.take_effects().empty());
    // Resetting a linked launcher is no misuse and leaves no note.
    launcher.reset();
    EXPECT_TRUE(launcher.take_notes().empty());
}

}  // namespace
}  // namespace velmar::velmar_hub
