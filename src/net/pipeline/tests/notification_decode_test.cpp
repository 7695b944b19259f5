/*
 * Pins down how decode_notification sorts a frame into decoded, unknown kind or undecodable, and
 * the exact texts it gives for the latter two. A table of faulty frames fixes the order of the
 * checks, a second table runs one small frame per kind, and the last test looks at envelope and
 * routing values and their defaults. Frames come mostly from event_frame; raw JSON is used where
 * the envelope or routing itself must be malformed or incomplete.
 */
#include "net/pipeline/notification_decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "net/pipeline/tests/frames.hpp"

namespace velmar::pipeline {
namespace {

using testing::decoded;
using testing::event_frame;

// "D" decoded, "K" unknown kind, "U" undecodable, with the outcome's text (empty for "D").
std::pair<char, std::string> summary(const NotificationOutcome& outcome) {
    if (std::holds_alternative<Decoded>(outcome)) return {'D', ""};
    if (auto* kind = std::get_if<UnknownKind>(&outcome)) return {'K', kind->text};
    // The two branches above leave Undecodable as the remaining alternative; std::get would throw
    // on anything else.
    return {'U', std::get<Undecodable>(outcome).text};
}

// Shows which check wins when several could fail: frame type name, then envelope, event type id,
// routing, kind and finally payload.
TEST(DecodeNotification, OutcomesAndTexts) {
    struct Case {
        std::string_view type_name;
        std::string text;
        char outcome;
        std::string message;  // the whole text, or its start when it ends in ": "
    };
    // The type name is tested before the text is parsed, so "not even json" under another type is
    // an unknown kind, not a parse error. Routing is read before the kind is looked up: "Nope"
    // without routingDetails is undecodable, while "input" with good routing is unknown. Envelope
    // errors give a position, as in column 17, the closing brace of {"channelId":"c"}; the routing
    // error for a missing eventId has none.
    const Case kCases[] = {
        {"UserChoiceRequest", "not even json", 'K', "UserChoiceRequest"},
        {"", "{}", 'K', ""},
        {"eventnotificationdto", event_frame("Input", "c", "s"), 'K', "eventnotificationdto"},
        {"EventNotificationDTO", "[", 'U', "bad EventNotificationDTO: EOF while parsing a list at line 1 column 1"},
        {"EventNotificationDTO", R"({"channelId":"c"})", 'U',
         "bad EventNotificationDTO: missing field `event` at line 1 column 17"},
        {"EventNotificationDTO", R"({"channelId":null,"event":{}})", 'U', "bad EventNotificationDTO: "},
        {"EventNotificationDTO", R"({"event":{},"event":{}})", 'U', "bad EventNotificationDTO: "},
        {"EventNotificationDTO", R"({"event":{}} x)", 'U', "bad EventNotificationDTO: "},
        {"EventNotificationDTO", R"({"event":null})", 'U', "event without eventTypeId"},
        {"EventNotificationDTO", R"({"event":[1]})", 'U', "event without eventTypeId"},
        {"EventNotificationDTO", R"({"event":{"eventTypeId":3}})", 'U', "event without eventTypeId"},
        {"EventNotificationDTO", event_frame("input", "c", "s"), 'K', "input"},
        {"EventNotificationDTO", R"({"event":{"eventTypeId":"Nope"}})", 'U', "Nope: bad routingDetails: "},
        {"EventNotificationDTO", R"({"event":{"eventTypeId":"Input","routingDetails":{}}})", 'U',
         "Input: bad routingDetails: missing field `eventId`"},
        {"EventNotificationDTO",
         R"({"event":{"eventTypeId":"Input","routingDetails":{"eventId":"e","timestamp":1.5}}})", 'U',
         "Input: bad routingDetails: "},
        {"EventNotificationDTO",
         R"({"event":{"eventTypeId":"Input","routingDetails":{"eventId":"e","timestamp":"5"}}})", 'U',
         "Input: bad routingDetails: "},
        {"EventNotificationDTO",
         R"({"event":{"eventTypeId":"Input","routingDetails":{"eventId":"e","timestamp":99999999999999999999}}})", 'U',
         "Input: bad routingDetails: "},
        {"EventNotificationDTO", event_frame("SessionProcessing", "c", "s", R"("verb":"DELETE")"), 'U',
         "SessionProcessing: unknown verb 'DELETE'"},
        {"EventNotificationDTO", event_frame("ConversationState", "c", "s", R"("state":"PAUSED")"), 'U',
         "ConversationState: unknown state 'PAUSED'"},
        {"EventNotificationDTO", event_frame("Input", "c", "s", R"("text":5)"), 'U', "Input: "},
        {"EventNotificationDTO", event_frame("Agent", "c", "s", R"("verb":"add")"), 'U', "Agent: "},
        {"EventNotificationDTO", event_frame("LLMStart", "c", "s"), 'D', ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto [outcome, message] = summary(decode_notification(c.type_name, c.text));
        EXPECT_EQ(outcome, c.outcome);
        // A message such as "Input: " fixes the part written by this decoder and leaves the
        // parser's wording after it open. An empty message does not end in ": ", so it is compared
        // exactly.
        if (c.message.ends_with(": "))
            EXPECT_TRUE(message.starts_with(c.message)) << message;
        else
            EXPECT_EQ(message, c.message);
    }
}

TEST(DecodeNotification, EveryKindDecodes) {
    // The keys are a small payload that the kind accepts; LLMStart needs none. The rows must stay
    // in the order of the payload variant's alternatives, because the loop checks them by
    // position: Input is 0, EmailReceived 1, and so on to BtNode at 15.
    const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"Input", R"("text":"hi")"},
        {"EmailReceived", R"("subject":"s")"},
        {"ScheduledMcpComplete", R"("result":"r","success":true)"},
        {"SessionProcessing", R"("verb":"add")"},
        {"FileUploaded", R"("filename":"a.txt")"},
        {"LLMComplete", R"("text":"t")"},
        {"MCPComplete", R"("text":"t")"},
        {"LLMStart", ""},
        {"LLMFragment", R"("text":"t")"},
        {"ConversationState", R"("state":"idle")"},
        {"Agent", R"("agentSessionId":"s1","verb":"add")"},
        {"Channel", R"("channelId":"c1","verb":"add")"},
        {"Auth", R"("authEventType":"USER_ONLINE")"},
        {"Asset", R"("assetType":"ROLE","verb":"remove")"},
        {"ChannelSubscription", R"("subscriptionId":"x","verb":"add")"},
        {"BtNode", R"("path":"a/b","status":"SUCCESS")"},
    };
    std::size_t index = 0;
    for (auto [type_id, keys] : kKinds) {
        SCOPED_TRACE(type_id);
        // If a frame fails, decoded records the failure and returns a default notification, so the
        // remaining kinds are still tried.
        const protocol::DecodedNotification n = decoded(event_frame(type_id, "c", "s", keys));
        EXPECT_EQ(n.payload.index(), index++);  // the variant follows the kind table's order
    }
}

TEST(DecodeNotification, EnvelopeAndRouting) {
    // "subject" is no key of an Input event's fields checked here and does not disturb decoding.
    // Unlike the repeated "event" key in the envelope, which is refused above, the repeated "text"
    // is accepted.
    const protocol::DecodedNotification n = decoded(
        R"({"subscriptionId":"sub","channelId":"c7","event":{"eventTypeId":"Input","text":"a","text":"b","subject":"x",)"
        R"("routingDetails":{"sourceId":"user:u-17","targetId":"t","topic":"p","timestamp":-5,"traceId":"tr","eventId":"e9"}}})");
    EXPECT_EQ(n.channel_id, "c7");
    // The source id is split at its prefix: "user:u-17" becomes kind kUser with id "u-17".
    EXPECT_EQ(n.routing.source, (protocol::EventSource{protocol::EventSource::Kind::kUser, "u-17"}));
    EXPECT_EQ(n.routing.target_id, "t");
    EXPECT_EQ(n.routing.topic, "p");
    // Timestamps are signed, so a negative one is kept as it is.
    EXPECT_EQ(n.routing.timestamp, -5);
    EXPECT_EQ(n.routing.trace_id, "tr");
    EXPECT_EQ(n.routing.event_id, "e9");
    EXPECT_EQ(std::get<protocol::InputWire>(n.payload).text, "b");  // a repeated key inside the event keeps the last

    // eventId is the one routing key this frame gives. Missing channel, timestamp and source fall
    // back to an empty string, 0 and kOther, whereas a missing eventId makes the frame
    // undecodable.
    const protocol::DecodedNotification bare =
        decoded(R"({"event":{"eventTypeId":"LLMStart","routingDetails":{"eventId":"e"}}})");
    EXPECT_EQ(bare.channel_id, "");
    EXPECT_EQ(bare.routing.timestamp, 0);
    EXPECT_EQ(bare.routing.source, (protocol::EventSource{protocol::EventSource::Kind::kOther, ""}));

    // The prefix must be exactly "user:", in lower case and with its colon.
    for (std::string_view source : {"USER:u-17", "use", "s1"})
        EXPECT_EQ(decoded(event_frame("LLMStart", "c", source)).routing.source.kind, protocol::EventSource::Kind::kOther);
    // Nothing after the colon still counts as a user, with an empty id.
    EXPECT_EQ(decoded(event_frame("LLMStart", "c", "user:")).routing.source,
              (protocol::EventSource{protocol::EventSource::Kind::kUser, ""}));
}

}  // namespace
}  // namespace velmar::pipeline
