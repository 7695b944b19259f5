// The live arm's grants, asset-listing and specialist-prompt fetches against the loopback
// backend: what goes out after sign-in and a launch, what each reply does to the launch, and a
// superseded listing's reply dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hub/hub_slot/shell.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::hub_slot {
namespace {

using namespace std::chrono_literals;
using velmar_hub::LauncherState;

// The grants target is compared as a whole string, both by the handler and by seen(), so a change
// in the path makes the handler answer 404.
constexpr std::string_view kFetchGrants = "/api/auth/user/id/0/grant";
constexpr std::string_view kFetchPrompt = "/api/specialist-prompt?specialist=agent-creator&mode=REVIEW";
// Both filters and their order are part of the match: the same query with its pairs swapped would
// be answered 404 and would not be counted.
constexpr std::string_view kFetchListing = "/api/asset?filter=SESSION_CONFIGURATION&filter=PROMPT";
// Three complete rows and a fourth with a type but no id. The fourth checks that a bad row is
// logged and skipped while the launch goes on with the rest.
constexpr std::string_view kFetchAssets =
    R"([{"id":1,"type":"SESSION_CONFIGURATION","name":"System/Default/Multi Action","versions":[{"version":1,"id":11}]},
        {"id":2,"type":"SESSION_CONFIGURATION","name":"System/Default/Hub Agent","versions":[{"version":1,"id":12}]},
        {"id":3,"type":"PROMPT","name":"System/Default/Empty","versions":[{"version":1,"id":13}]},
        {"type":"PROMPT"}])";

// The defaults let every launch succeed. A test that wants a failure replaces one member and
// leaves the other two as they are.
struct FetchAnswers {
    test_support::HttpAnswer grants{.body = R"([{"grantType":"READ","resourceType":"CHANNEL","resourceId":"c1"}])"};
    test_support::HttpAnswer prompt{.body = R"({"prompt":"Review the agent."})"};
    test_support::HttpAnswer listing{.body = std::string(kFetchAssets)};
};

struct LiveFetches : testing::Test {
    FetchAnswers answers;
    // The handler reads the answers when a request arrives, so a test sets them before the request
    // goes out. The answers are declared first because the lambda uses them through this: they are
    // built before the backend starts and destroyed after it has gone.
    std::unique_ptr<test_support::HttpBackend> http = test_support::HttpBackend::start([this](const test_support::HttpSeen& seen) {
        if (seen.target == kFetchGrants) return answers.grants;
        // A prefix match, since a review of a given agent adds a targetSessionId pair to this
        // query. The other two targets are fixed and are matched whole.
        if (seen.target.starts_with(kFetchPrompt)) return answers.prompt;
        if (seen.target == kFetchListing) return answers.listing;
        return test_support::HttpAnswer{.status = 404};
    });
    // Declared after the backend because the pool needs its base URL, and before the slot, which
    // is given the pool.
    session::RestPool rest = [this] {
        session::RestConfig config;
        config.base = http->base_url();
        return session::RestPool::start_ungated(config);
    }();
    std::vector<std::string> sent_types;
    // The sender keeps only the type id of each message, which is enough to count session
    // requests, and returns true for every message. A message without the field, or with one that
    // is not a string, is passed over.
    HubSlot slot = HubSlot::go_live(
        [this](const json::Value& message) {
            const json::Value* type = message.find("clientOriginatingMessageTypeId");
            if (type != nullptr && type->as_string()) sent_types.emplace_back(*type->as_string());
            return true;
        },
        rest);
    test_support::LogCapture log;

    velmar_hub::HubLive& live() { return slot.shell().fed->session; }
    void sign_in() {
        live().push_session_event({velmar_hub::SessionEvent::Registered{"ann@example.org", "9.4.1"}});
        slot.pump(1000);
    }
    // Replies come in on another thread but take effect on a pump, so each check is preceded by
    // one. The result is false if the condition did not come true before the wait gave up.
    template <class Done>
    bool pump_until_true(Done done) {
        return test_support::wait_until([&] {
            slot.pump(1000);
            return done();
        });
    }
    bool pump_until(std::string_view line) {
        return pump_until_true([&] { return log.contains(line); });
    }
    // False for a role that has no launcher state, so it can be polled from before the launch
    // exists.
    bool requested(AssistantRole role) {
        const LauncherState* state = live().launcher_status(role);
        return state != nullptr && state->is<LauncherState::Requested>();
    }
    // Counts exact targets only: a prompt request with a targetSessionId pair does not count
    // towards the plain kFetchPrompt.
    std::size_t seen(std::string_view target) {
        std::size_t count = 0;
        for (const test_support::HttpSeen& request : http->requests()) count += request.target == target ? 1 : 0;
        return count;
    }
};

TEST_F(LiveFetches, SignInFetchesGrantsAndAReviewLaunchResolvesThroughPromptAndListing) {
    sign_in();
    ASSERT_TRUE(pump_until("[hub] grants: 1 rows"));
    EXPECT_TRUE(live().session()->grants_known());

    ASSERT_TRUE(slot.start_conversation(AssistantRole::kAgentCreator, 1000, false));
    ASSERT_TRUE(pump_until_true([&] { return requested(AssistantRole::kAgentCreator); }));
    // The count is the length of the decoded prompt: "Review the agent." has 17 characters.
    EXPECT_TRUE(log.contains("[hub] specialist prompt for AgentCreator: 17 chars"));
    EXPECT_TRUE(log.contains("[hub] asset row skipped: asset without id"));
    EXPECT_EQ(seen(kFetchGrants), 1u);
    EXPECT_EQ(seen(kFetchPrompt), 1u);
    EXPECT_EQ(seen(kFetchListing), 1u);
    // The launch was pumped many times and had two replies to wait for, yet it may ask for a
    // session only once.
    EXPECT_EQ(std::count(sent_types.begin(), sent_types.end(), "NewSessionRequestV2DTO"), 1);
    // A fetch leaves its list when its reply is taken, so after a finished launch both lists are
    // empty.
    EXPECT_TRUE(slot.shell().fed->prompt_fetches.empty());
    EXPECT_TRUE(slot.shell().fed->listing_fetches.empty());
}

TEST_F(LiveFetches, AReviewLaunchAsksTheSpecialistPromptForTheAgentsPath) {
    sign_in();
    ASSERT_TRUE(pump_until("[hub] grants: 1 rows"));
    const ReviewTarget target{"Desk/FX-Watcher", "FX Watcher"};
    ASSERT_TRUE(slot.start_conversation(AssistantRole::kAgentCreator, 1000, false, &target));
    ASSERT_TRUE(pump_until_true([&] { return requested(AssistantRole::kAgentCreator); }));
    // The path goes out as a query value, so its slash is escaped: "Desk/FX-Watcher" becomes
    // "Desk%2FFX-Watcher", with the hyphen left alone.
    EXPECT_EQ(seen(std::string(kFetchPrompt) + "&targetSessionId=Desk%2FFX-Watcher"), 1u);
}

// An agent without a session is reviewed without a target: the query has its two pairs only.
TEST_F(LiveFetches, AReviewOfAnAgentWithoutASessionAsksWithoutATarget) {
    sign_in();
    ASSERT_TRUE(pump_until("[hub] grants: 1 rows"));
    const ReviewTarget target{"", "FX Watcher"};
    ASSERT_TRUE(slot.start_conversation(AssistantRole::kAgentCreator, 1000, false, &target));
    ASSERT_TRUE(pump_until_true([&] { return requested(AssistantRole::kAgentCreator); }));
    EXPECT_EQ(seen(std::string(kFetchPrompt)), 1u);
    // Rules out the near miss of a pair sent with an empty value, which the exact count above
    // would not name.
    EXPECT_EQ(seen(std::string(kFetchPrompt) + "&targetSessionId="), 0u);
}

TEST_F(LiveFetches, FailedRepliesEndTheLaunchWithTheirText) {
    struct Case {
        AssistantRole role;
        // A pointer to member names the answer to replace, so one loop can break the prompt, the
        // listing or the grants.
        test_support::HttpAnswer FetchAnswers::*broken;
        test_support::HttpAnswer answer;
        std::string line, status;
    };
    // The prompt case goes through two steps: status 404 with a message decodes to "HTTP 404: no
    // skills", which the Agent Creator's failure text then puts in brackets. The listing's error
    // has no such wrapping and leaves out the body "down". Failed grants do not end the launch, so
    // that status still says it is starting.
    const Case kCases[] = {
        {AssistantRole::kAgentCreator, &FetchAnswers::prompt, {.status = 404, .body = R"({"message":"no skills"})"},
         "[hub] specialist prompt for AgentCreator failed: HTTP 404: no skills -- nothing launches",
         "Could not start: Could not load the Agent Creator's instructions from the server. The assistant has not "
         "started — check the server is reachable and the agentic-context skills are seeded, then try again. "
         "(HTTP 404: no skills)"},
        {AssistantRole::kOrchestrator, &FetchAnswers::listing, {.status = 500, .body = "down"},
         "[hub] asset listing for Orchestrator failed: HTTP 500",
         "Could not start: could not load the session configuration: HTTP 500"},
        {AssistantRole::kOrchestrator, &FetchAnswers::listing, {.body = R"({"not":"a list"})"},
         "[hub] asset listing for Orchestrator failed: asset list body is not a JSON array",
         "Could not start: could not load the session configuration: asset list body is not a JSON array"},
        {AssistantRole::kOrchestrator, &FetchAnswers::grants, {.status = 503},
         "[hub] grants fetch failed: HTTP 503 -- the rail lists every channel (the pre-grants interim) and nothing "
         "is deletable until the next ask (the next Ready or own verb)",
         "Starting the conversation…"},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.line);
        // Restores the answer the previous case broke, so that each case has exactly one failure.
        answers = FetchAnswers{};
        answers.*test.broken = test.answer;
        // A new slot for each case, since a launch left over from the case before would change
        // what the next start does. The pool and the backend are shared.
        slot = HubSlot::go_live([](const json::Value&) { return true; }, rest);
        sign_in();
        slot.start_conversation(test.role, 1000, false);
        ASSERT_TRUE(pump_until(test.line));
        // Polled with further pumps, so the test does not depend on the status being settled at
        // the moment the line is logged.
        ASSERT_TRUE(pump_until_true([&] { return slot.status_text(test.role) == test.status; }))
            << slot.status_text(test.role).value_or("<none>");
    }
}

TEST_F(LiveFetches, ARestartedLaunchDropsTheEarlierListingsReply) {
    // The first listing's answer is held until the restart's reply has been taken; the gate opens
    // at the end whatever happens, so that the backend's thread never waits on a test that left.
    auto earlier = std::make_shared<test_support::Latch>();
    // The deleter releases the gate and frees nothing; the shared pointer owns the latch. An
    // ASSERT that returns early therefore still opens it.
    const std::unique_ptr<test_support::Latch, void (*)(test_support::Latch*)> open_at_end(earlier.get(),
                                                                                        [](test_support::Latch* gate) { gate->release(); });
    auto listings = std::make_shared<std::atomic<int>>(0);
    http->set_handler([this, listings, earlier](const test_support::HttpSeen& seen) {
        // The counter moves only for listing requests, because && stops at any other target. The
        // first listing makes it 1 and waits; the restart's makes it 2 and is answered at once.
        if (seen.target == kFetchListing && ++*listings == 1) earlier->wait();
        if (seen.target == kFetchGrants) return answers.grants;
        if (seen.target == kFetchPrompt) return answers.prompt;
        if (seen.target == kFetchListing) return answers.listing;
        return test_support::HttpAnswer{.status = 404};
    });
    sign_in();
    slot.start_conversation(AssistantRole::kOrchestrator, 1000, false);
    slot.pump(1000);  // the first listing goes out
    // The backend must have seen the first listing before the restart. Otherwise the restart's
    // request could arrive first and be the one held at the gate.
    ASSERT_TRUE(test_support::wait_until([&] { return seen(kFetchListing) == 1; }));
    slot.start_conversation(AssistantRole::kOrchestrator, 1000, true);
    slot.pump(1000);  // the restart's listing replaces it
    ASSERT_TRUE(pump_until_true([&] { return seen(kFetchListing) == 2 && requested(AssistantRole::kOrchestrator); }));
    // Everything posted so far is taken; the earlier reply is the next to post, which the pool
    // tells as its list stops being empty.
    auto posted = std::make_shared<std::atomic<int>>(0);
    // Set only now, so that the replies of the restart are not counted as the late one.
    rest.set_notify([posted] { ++*posted; });
    slot.pump(1000);
    earlier->release();
    ASSERT_TRUE(test_support::wait_until([&] { return posted->load() > 0; }));
    for (int round = 0; round < 5; ++round) slot.pump(1000);
    // The first launch never got its listing, so the one request is the restart's. A late reply
    // that was still acted on could make it 2.
    EXPECT_EQ(std::count(sent_types.begin(), sent_types.end(), "NewSessionRequestV2DTO"), 1);
    EXPECT_FALSE(log.contains("asset listing ignored"));
}

// A reopen that has to start the conversation again forgets the fetches of the launch before it;
// a reopen of a conversation that is still starting keeps them, so that their replies still land.
TEST_F(LiveFetches, AReopenForgetsTheEarlierLaunchsFetchesOnlyWhenItRestarts) {
    sign_in();
    // An id made up by the test, with no request sent for it here, so no reply is expected to take
    // the entry out. If it goes, the start forgot it.
    const session::RestId stale{9001};
    auto& fed = *slot.shell().fed;
    const auto holds = [&] {
        return std::any_of(fed.listing_fetches.begin(), fed.listing_fetches.end(),
                           [&](const auto& entry) { return entry.first == stale; });
    };
    fed.listing_fetches.emplace_back(stale, AssistantRole::kOrchestrator);
    ASSERT_TRUE(slot.start_conversation(AssistantRole::kOrchestrator, 1000, false));  // no conversation yet
    EXPECT_FALSE(holds());

    // These two checks establish the second half's precondition: a launcher that is missing or
    // idle would make the next call a restart, and the entry would rightly be forgotten.
    ASSERT_NE(live().launcher_status(AssistantRole::kOrchestrator), nullptr);
    ASSERT_FALSE(live().launcher_status(AssistantRole::kOrchestrator)->is<LauncherState::Idle>());
    fed.listing_fetches.emplace_back(stale, AssistantRole::kOrchestrator);
    slot.start_conversation(AssistantRole::kOrchestrator, 1000, false);  // still starting: it goes on
    EXPECT_TRUE(holds());
}

}  // namespace
}  // namespace velmar::hub_slot
