// One subscription per channel on a connection: the second request for a channel is answered from
// the first one's response, removals wait for the last holder, refusals are not kept, and a
// dropped connection forgets everything.
#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "net/session/shared_subscriptions.hpp"

namespace velmar::session {
namespace {

std::string subscribe(std::string_view channel, std::string_view id, std::string_view types = "[]") {
    return R"({"clientOriginatingMessageTypeId":"NewSubscriptionRequestDTO","correlationId":")" + std::string(id) +
           R"(","channelId":")" + std::string(channel) + R"(","eventTypes":)" + std::string(types) +
           R"(,"filter":null,"fullEvents":["ScheduledMcpComplete"]})";
}
std::string response(std::string_view id, std::string_view type, std::string_view subscription = "sub-1") {
    return R"({"serverOriginatingMessageTypeId":"NewSubscriptionResponseDTO","correlationId":")" + std::string(id) +
           R"(","responseType":")" + std::string(type) + R"(","subscriptionId":")" + std::string(subscription) + R"("})";
}
std::string removal(std::string_view id, std::string_view subscription = "sub-1") {
    return R"({"clientOriginatingMessageTypeId":"RemoveSubscriptionRequestDTO","correlationId":")" + std::string(id) +
           R"(","subscriptionId":")" + std::string(subscription) + R"("})";
}
std::string member(const std::string& text, std::string_view key) {
    auto message = json::parse(text);
    const json::Value* value = message ? message->find(key) : nullptr;
    return value && value->as_string() ? std::string(*value->as_string()) : std::string();
}

TEST(SharedSubscriptions, OneRequestPerChannelEachRequesterAnswered) {
    SharedSubscriptions table;
    EXPECT_TRUE(table.on_send(subscribe("admin", "a-1")).send);
    EXPECT_TRUE(table.on_send(subscribe("asset", "b-1")).send);
    EXPECT_TRUE(table.on_send(subscribe("admin", "c-1", R"(["Auth"])")).send) << "other event types are another subscription";
    // Held while the first is on its way; the same correlation id is served by the server's reply.
    const SharedSubscriptions::Outbound held = table.on_send(subscribe("admin", "d-1"));
    EXPECT_FALSE(held.send);
    EXPECT_TRUE(held.answers.empty());
    EXPECT_FALSE(table.on_send(subscribe("admin", "a-1")).send);

    const std::vector<std::string> answers = table.on_receive("NewSubscriptionResponseDTO", response("a-1", "Accept"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(member(answers[0], "correlationId"), "d-1");
    EXPECT_EQ(member(answers[0], "subscriptionId"), "sub-1");
    EXPECT_EQ(member(answers[0], "serverOriginatingMessageTypeId"), "NewSubscriptionResponseDTO");

    // Once accepted, a later request is answered at once.
    const SharedSubscriptions::Outbound late = table.on_send(subscribe("admin", "e-1"));
    EXPECT_FALSE(late.send);
    ASSERT_EQ(late.answers.size(), 1u);
    EXPECT_EQ(member(late.answers[0], "correlationId"), "e-1");
    EXPECT_EQ(member(late.answers[0], "responseType"), "Accept");

    // Four holders: three removals are answered here, the last goes to the server.
    for (const char* id : {"r-1", "r-2", "r-3"}) {
        const SharedSubscriptions::Outbound out = table.on_send(removal(id));
        EXPECT_FALSE(out.send) << id;
        ASSERT_EQ(out.answers.size(), 1u) << id;
        EXPECT_EQ(member(out.answers[0], "serverOriginatingMessageTypeId"), "RemoveSubscriptionResponseDTO");
        EXPECT_EQ(member(out.answers[0], "correlationId"), id);
    }
    EXPECT_TRUE(table.on_send(removal("r-4")).send);
    EXPECT_TRUE(table.on_send(subscribe("admin", "f-1")).send) << "removed: the next request asks the server";
    // Other frames pass untouched.
    EXPECT_TRUE(table.on_send(R"({"clientOriginatingMessageTypeId":"SendEventRequestDTO"})").send);
    EXPECT_TRUE(table.on_send("not json SubscriptionRequestDTO").send);
    EXPECT_TRUE(table.on_receive("EventNotificationDTO", response("f-1", "Accept")).empty());
}

TEST(SharedSubscriptions, AnUnansweredRequestIsAskedAgain) {
    SharedSubscriptions table;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(table.on_send(subscribe("agent", "a-1"), start).send);
    EXPECT_FALSE(table.on_send(subscribe("agent", "b-1"), start + std::chrono::seconds(1)).send);
    EXPECT_TRUE(table.on_send(subscribe("agent", "c-1"), start + SharedSubscriptions::kAnswerWait).send);
    // The new request's answer serves the one still waiting.
    const std::vector<std::string> answers = table.on_receive("NewSubscriptionResponseDTO", response("c-1", "Accept"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(member(answers[0], "correlationId"), "b-1");
}

TEST(SharedSubscriptions, RefusalsReachTheWaitingAndAreNotKept) {
    SharedSubscriptions table;
    EXPECT_TRUE(table.on_send(subscribe("data/sales", "a-1")).send);
    EXPECT_FALSE(table.on_send(subscribe("data/sales", "b-1")).send);
    const std::vector<std::string> answers = table.on_receive("NewSubscriptionResponseDTO", response("a-1", "Reject"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(member(answers[0], "correlationId"), "b-1");
    EXPECT_EQ(member(answers[0], "responseType"), "Reject");
    EXPECT_TRUE(table.on_send(subscribe("data/sales", "c-1")).send);

    // A dropped connection forgets every subscription: the services ask again on the next one.
    table.on_receive("NewSubscriptionResponseDTO", response("c-1", "Accept"));
    table.reset();
    EXPECT_TRUE(table.on_send(subscribe("data/sales", "d-1")).send);
}

}  // namespace
}  // namespace velmar::session
