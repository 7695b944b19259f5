/*
 * Drives a SeamMachine by hand, with no network: commands and session events go in, and the tests
 * read what the machine wants sent or reported from its public queues. Once connected, a command
 * becomes a numbered entry in rest_calls; its reply goes back through decode_inline under that
 * number and ends in outcomes, or in drop_results for a schema drop. Outcomes and frames stay
 * queued until a test clears them, so sizes and indexes count from the last clear.
 */
#include <gtest/gtest.h>

#include "agentdata/data_seam/machine/seam_machine.hpp"
#include "base/json/value.hpp"

namespace velmar::data_seam {
namespace {

using agentdata::outcome::Changed;
using agentdata::outcome::Failed;
using agentdata::outcome::NeedsConfirm;
using agentdata::outcome::SchemaGone;
using agentdata::outcome::Session;

session::SessionEvent connected_event() { return {session::SessionAuthenticated{}}; }

session::SessionEvent frame_event(std::string type, std::string body) {
    return {session::SessionFrame{session::ServerFrame{std::move(type), std::move(body), {}}}};
}

// The HTTP reply of a tool call whose document is `text`.
session::RestReply tool_reply(std::string_view text) {
    // The document travels as a JSON string inside the JSON envelope, so its quotes need escaping:
    // {"a":1} is sent as "{\"a\":1}". Pasted in raw it would be an object, not a string.
    std::string body = R"({"response":{"text":)";
    json::write_string(text, body);
    body += "}}";
    return session::RestReply{session::RestReply::Reply{200, std::move(body)}};
}

std::string tool_of(const session::RestRequest& request) {
    auto body = json::parse(*request.body);
    return std::string(*body->find("serviceName")->as_string());
}

std::vector<std::string> channels_of(const std::vector<std::string>& frames) {
    std::vector<std::string> channels;
    for (const std::string& frame : frames) {
        auto body = json::parse(frame);
        EXPECT_TRUE(body) << frame;
        const json::Value* channel = body ? body->pointer("/channelId") : nullptr;
        // A frame with no channelId string is returned whole, so a failed comparison prints the
        // odd frame instead of hiding it.
        channels.push_back(channel && channel->as_string() ? std::string(*channel->as_string()) : frame);
    }
    return channels;
}

class SeamMachineTest : public testing::Test {
protected:
    // Answers the oldest queued call with `text`, decoded as the pump would without a finish step.
    void answer_next(std::string_view text) {
        ASSERT_FALSE(machine_.rest_calls.empty());
        const std::uint64_t number = machine_.rest_calls.front().first;
        // The entry goes before the reply is decoded, because decoding can queue a follow-up call;
        // rest_calls then holds just what is still unanswered.
        machine_.rest_calls.erase(machine_.rest_calls.begin());
        machine_.decode_inline(number, tool_reply(text));
    }

    SeamMachine machine_;
};

TEST_F(SeamMachineTest, RequestsWaitForTheConnectionAndCancelsRemoveThem) {
    machine_.on_command(seam::Catalog{1});
    machine_.on_command(seam::Explain{{"s", "SELECT 1", {}, 0, 0}, 2});
    machine_.on_command(seam::Describe{"s", 3});
    machine_.on_command(seam::Cancel{2});
    // Before the session is authenticated, jobs are held inside the machine; Cancel takes job 2
    // out while it is still waiting there.
    EXPECT_TRUE(machine_.rest_calls.empty());

    machine_.on_session_event(connected_event());
    ASSERT_EQ(machine_.rest_calls.size(), 2u);
    EXPECT_EQ(tool_of(machine_.rest_calls[0].second), "seamCatalog");
    EXPECT_EQ(tool_of(machine_.rest_calls[1].second), "seamDescribe");
    // The numbers have no gap between them: the cancelled Explain used none up.
    EXPECT_EQ(machine_.rest_calls[0].first + 1, machine_.rest_calls[1].first);
    ASSERT_EQ(machine_.outcomes.size(), 1u);
    EXPECT_EQ(std::get<Session>(machine_.outcomes[0]).state, 1);
    EXPECT_FALSE(machine_.idle());

    // a submitted request's reply is dropped once its job is cancelled
    const std::uint64_t describe = machine_.rest_calls[1].first;
    machine_.on_command(seam::Cancel{3});
    // Cancel also removes a call still lying in rest_calls. Its number was saved first, so that
    // the late reply below can arrive for a job that is gone and leave outcomes at the single
    // session report.
    ASSERT_EQ(machine_.rest_calls.size(), 1u);
    machine_.decode_inline(describe, tool_reply("{}"));
    EXPECT_EQ(machine_.outcomes.size(), 1u);
}

// Five events give three reports: connected is 1 and its repeat is swallowed, reconnecting is 0
// and the second attempt is swallowed although its number differs, disconnected is 2.
TEST_F(SeamMachineTest, SessionStatesAreReportedOnlyOnChange) {
    machine_.on_session_event(connected_event());
    machine_.on_session_event(connected_event());
    machine_.on_session_event({session::SessionReconnecting{1}});
    machine_.on_session_event({session::SessionReconnecting{2}});
    machine_.on_session_event({session::SessionDisconnected{}});
    std::vector<int> states;
    for (const JobOutcome& outcome : machine_.outcomes) states.push_back(std::get<Session>(outcome).state);
    EXPECT_EQ(states, (std::vector<int>{1, 0, 2}));
}

TEST_F(SeamMachineTest, CataloguesKeepOneSubscriptionPerSchema) {
    machine_.on_command(seam::Catalog{1});
    machine_.on_session_event(connected_event());
    answer_next(R"({"schemas":[{"schema":"b"},{"schema":"a"},{"schema":"C"}]})");
    // The reply lists b, a, C, but the frames come in byte order, where capitals sort before small
    // letters.
    EXPECT_EQ(channels_of(machine_.outbound), (std::vector<std::string>{"data/C", "data/a", "data/b"}));
    ASSERT_EQ(machine_.outcomes.size(), 2u);
    EXPECT_EQ(std::get<agentdata::outcome::Catalog>(machine_.outcomes[1]).catalog.schemas.size(), 3u);
    // Three subscriptions are still unanswered here; waiting for those answers does not keep the
    // machine busy.
    EXPECT_TRUE(machine_.idle());
    machine_.outbound.clear();

    // a schema that left is forgotten; a new one is subscribed at once
    machine_.on_command(seam::Catalog{2});
    // The known set goes from C, a, b to a, d. Schema a is not asked for twice, and no frame is
    // sent for the two that left.
    answer_next(R"({"schemas":[{"schema":"a"},{"schema":"d"}]})");
    EXPECT_EQ(channels_of(machine_.outbound), (std::vector<std::string>{"data/d"}));
    machine_.outbound.clear();

    // every connection asks again, refused channels included
    machine_.on_session_event(frame_event("NewSubscriptionResponseDTO",
                                          R"({"correlationId":"subscribe-data/a-0","responseType":"Reject"})"));
    // The channel comes from the correlation id, with subscribe- cut from the front and -0 from
    // the end. The answer has no message, hence the fixed reason text.
    ASSERT_EQ(machine_.refused.size(), 1u);
    EXPECT_EQ(machine_.refused[0], (std::pair<std::string, std::string>{"data/a", "(no reason given)"}));
    machine_.on_session_event(connected_event());
    EXPECT_EQ(channels_of(machine_.outbound), (std::vector<std::string>{"data/a", "data/d"}));
}

TEST_F(SeamMachineTest, ChangeEventsBecomeChangedOrSchemaGone) {
    machine_.on_command(seam::Catalog{1});
    machine_.on_session_event(connected_event());
    answer_next(R"({"schemas":[{"schema":"a"}]})");
    machine_.outcomes.clear();
    machine_.outbound.clear();
    machine_.on_session_event(frame_event("EventNotificationDTO", R"({"channelId":"data/a","event":{"table":"t"}})"));
    machine_.on_session_event(frame_event("EventNotificationDTO", R"({"channelId":"data/","event":{}})"));
    machine_.on_session_event(frame_event("EventNotificationDTO", R"({"channelId":"data/a","event":{"op":"drop"}})"));
    // Three frames give two outcomes: data/ with nothing behind the slash names no schema and is
    // passed over. An event with op drop becomes SchemaGone in place of Changed, not in addition
    // to it.
    ASSERT_EQ(machine_.outcomes.size(), 2u);
    EXPECT_EQ(std::get<Changed>(machine_.outcomes[0]).relation, "t");
    EXPECT_EQ(std::get<SchemaGone>(machine_.outcomes[1]).schema, "a");
    // the dropped schema is no longer known: a new connection subscribes nothing
    machine_.on_session_event(connected_event());
    EXPECT_TRUE(machine_.outbound.empty());
}

TEST_F(SeamMachineTest, RepliesBecomeOutcomesOfTheirJob) {
    machine_.on_session_event(connected_event());
    machine_.outcomes.clear();
    machine_.on_command(seam::Execute{{"s", "DELETE FROM t", {}, std::nullopt}, 7});
    answer_next(R"({"needsConfirm":{"token":"k","estimate":900}})");
    machine_.on_command(seam::Query{{"s", "SELECT", {}, 0, 10}, 8});
    machine_.on_command(seam::Explain{{"s", "SELECT", {}, 0, 10}, 9});
    // Answers go to the oldest call, so the syntax error belongs to Query job 8 and the text that
    // is not JSON to Explain job 9.
    answer_next(R"({"error":{"kind":"SYNTAX","message":"near SELECT"}})");
    answer_next("not json");
    EXPECT_TRUE(machine_.rest_calls.empty());  // a confirmation ask sends nothing by itself
    ASSERT_EQ(machine_.outcomes.size(), 3u);
    const auto& ask = std::get<NeedsConfirm>(machine_.outcomes[0]);
    EXPECT_EQ(ask.token, "k");
    EXPECT_EQ(ask.estimate, 900u);
    EXPECT_EQ(ask.job, 7u);
    EXPECT_EQ(std::get<Failed>(machine_.outcomes[1]).error,
              (agentdata::DataError{"near SELECT", agentdata::DataErrorKind::kSyntax}));
    EXPECT_EQ(std::get<Failed>(machine_.outcomes[1]).job, 8u);
    EXPECT_EQ(std::get<Failed>(machine_.outcomes[2]).job, 9u);
    EXPECT_TRUE(std::get<Failed>(machine_.outcomes[2]).error.message.starts_with("unreadable plan: "));
}

TEST_F(SeamMachineTest, DropsConfirmThemselvesOnce) {
    struct Case {
        std::string_view first;
        std::optional<std::string_view> second;  // none: the first reply ends the drop
        // The reply on success, the bare message on failure; the error kind, PERMISSION_DENIED in
        // the second row, is not part of the result.
        std::variant<wire::SeamDropReply, std::string> result;
    };
    // Replies that ask for no confirmation end the drop at once. After an ask with k1, a second
    // reply that says dropped wins even beside a new ask for k2; one that holds only an ask ends
    // the drop with an error and no third call; other text is quoted back in the message.
    const Case kCases[] = {
        {R"({"dropped":true,"export":{"file":"f","fileUrl":"https://h/f?sig=secret","auditRows":3}})", {},
         wire::SeamDropReply{"s", "f", "https://h/f?sig=secret", 3}},
        {R"({"error":{"kind":"PERMISSION_DENIED","message":"owners only"}})", {}, std::string("owners only")},
        {R"({"affected":0})", {}, std::string(R"(the drop did not say dropped: {"affected":0})")},
        {R"({"needsConfirm":{"token":"k1"}})", R"({"needsConfirm":{"token":"k2"},"dropped":true})",
         wire::SeamDropReply{"s", "", "", 0}},
        {R"({"needsConfirm":{"token":"k1"}})", R"({"needsConfirm":{"token":"k2"}})",
         std::string("the server asked to confirm again (the confirm token expired) -- nothing was dropped; "
                     "drop the schema again")},
        {R"({"needsConfirm":{"token":"k1"}})", R"({"affected":1})",
         std::string(R"(the drop did not say dropped: {"affected":1})")},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.first);
        SeamMachine machine;
        machine.on_session_event(connected_event());
        machine.on_command(seam::DropSchema{"s", 4});
        const auto first = machine.rest_calls.front();
        machine.rest_calls.clear();
        machine.decode_inline(first.first, tool_reply(test.first));
        if (test.second) {
            ASSERT_EQ(machine.rest_calls.size(), 1u);
            const auto& [number, request] = machine.rest_calls.front();
            // The confirmation is a new call under a new number, carrying k1 from the first reply;
            // no result is reported until it is answered.
            EXPECT_NE(number, first.first);
            EXPECT_EQ(request.body, R"({"serviceName":"seamDropSchema","parameters":{"schema":"s","confirmToken":"k1"}})");
            EXPECT_TRUE(machine.drop_results.empty());
            machine.decode_inline(number, tool_reply(*test.second));
        }
        ASSERT_EQ(machine.drop_results.size(), 1u);
        EXPECT_EQ(machine.drop_results[0].schema, "s");
        EXPECT_EQ(machine.drop_results[0].job, 4u);
        EXPECT_EQ(machine.drop_results[0].result, test.result);
        EXPECT_EQ(machine.outcomes.size(), 1u);  // the Session report only
        EXPECT_TRUE(machine.idle());
    }
}

// A read whose answer was lost failed; a statement or a drop may have changed the data, so its
// lost answer is "not confirmed".
TEST_F(SeamMachineTest, FailedTransportFailsReadsAndLeavesChangesNotConfirmed) {
    const session::RestReply lost{session::RestReply::Failed{"reset"}};
    const agentdata::DataError error{"reset", agentdata::DataErrorKind::kUnavailable};
    const agentdata::DataError not_confirmed{
        "Running the statement is not confirmed: no reply from the server, and whether it changed the data cannot be "
        "asked; the history shows what ran",
        agentdata::DataErrorKind::kUnavailable};
    // decode_reply is static and works from the pending job and the reply alone, so no machine or
    // connection is set up. A drop is decoded into two parts, and both must carry the error.
    const auto drop = SeamMachine::decode_reply(pending::DropSchema{"s", false}, lost);
    const auto& parts = std::get<reply::Drop>(drop);
    EXPECT_EQ(parts.execute.error(), not_confirmed);
    EXPECT_EQ(parts.drop.error(), not_confirmed);
    EXPECT_EQ(std::get<reply::Execute>(SeamMachine::decode_reply(pending::Execute{}, lost)).value.error(), not_confirmed);
    // Reads hand on the transport's own text, reset. The error kind is the same as for the changes
    // above, so only the message tells the two apart.
    EXPECT_EQ(std::get<reply::Listing>(SeamMachine::decode_reply(pending::Describe{"s"}, lost)).value.error(), error);
    EXPECT_EQ(std::get<reply::Page>(SeamMachine::decode_reply(pending::Query{}, lost)).value.error(), error);
}

}  // namespace
}  // namespace velmar::data_seam
