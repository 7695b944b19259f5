/*
 * Checks the commands sent over the socket and the handling of their replies. A builder returns a
 * ServiceCommand with its JSON body, timeout, resend flag and a matcher; the matcher recognises
 * the reply by frame type and correlation id, and a parser then turns the outcome into a typed
 * reply or nothing. Bodies are compared as exact text, so a change in key order shows up here. The
 * last part covers the filter for command replies and the text made from a refused subscription.
 */
#include "net/protocol/commands/service_command.hpp"
#include "net/protocol/commands/socket_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.hpp"

namespace velmar::protocol {
namespace {

TEST(SocketCommands, BodiesTimeoutsAndFlags) {
    // Passed to subscribe_channel_types below; the types must appear in the body in this order.
    const std::vector<std::string> types = {"Input", "LLMComplete"};
    // Each row holds the command, its body, operation name, timeout in milliseconds and resend
    // flag. The subscribe builders make their own correlation id from channel and number: "ch" and
    // 7 give "subscribe-ch-7". The other commands here take it from the caller. With no types,
    // subscribe_channel_types writes the same body as subscribe_channel, but under another
    // operation name and without being sent again after a reconnect.
    const std::tuple<ServiceCommand, std::string_view, std::string_view, std::uint64_t, bool> kCases[] = {
        {new_channel(" \n desk \t", "c-1"),
         R"({"clientOriginatingMessageTypeId":"NewChannelRequestDTO","correlationId":"c-1","channelName":"desk","channelType":"SHARED"})",
         "new_channel", 10000, false},
        {remove_channel("ch", "c-2"),
         R"({"clientOriginatingMessageTypeId":"RemoveChannelRequestDTO","correlationId":"c-2","channelId":"ch"})",
         "remove_channel", 10000, false},
        {remove_session("s1", "c-3"),
         R"({"clientOriginatingMessageTypeId":"RemoveSessionRequestDTO","sessionId":"s1","correlationId":"c-3"})",
         "remove_session", 30000, false},
        {subscribe_channel("ch", 7),
         R"({"clientOriginatingMessageTypeId":"NewSubscriptionRequestDTO","correlationId":"subscribe-ch-7","channelId":"ch","eventTypes":[],"filter":null,"fullEvents":["ScheduledMcpComplete"]})",
         "subscribe_channel", 15000, true},
        {subscribe_channel_types("ch", types, 8),
         R"({"clientOriginatingMessageTypeId":"NewSubscriptionRequestDTO","correlationId":"subscribe-ch-8","channelId":"ch","eventTypes":["Input","LLMComplete"],"filter":null,"fullEvents":["ScheduledMcpComplete"]})",
         "subscribe_channel_types", 15000, false},
        {subscribe_channel_types("ch", {}, 7),
         R"({"clientOriginatingMessageTypeId":"NewSubscriptionRequestDTO","correlationId":"subscribe-ch-7","channelId":"ch","eventTypes":[],"filter":null,"fullEvents":["ScheduledMcpComplete"]})",
         "subscribe_channel_types", 15000, false},
        {unsubscribe_channel("sub-1", "c-4"),
         R"({"clientOriginatingMessageTypeId":"RemoveSubscriptionRequestDTO","correlationId":"c-4","subscriptionId":"sub-1"})",
         "unsubscribe_channel", 30000, false},
    };
    for (const auto& [command, body, operation, timeout, resend] : kCases) {
        SCOPED_TRACE(std::string(operation));
        EXPECT_EQ(command.body, body);
        EXPECT_EQ(command.operation, operation);
        EXPECT_EQ(command.timeout_ms, timeout);
        EXPECT_EQ(command.resend_on_reconnect, resend);
        // The body repeats the frame type, and the matcher keeps the body's correlationId.
        auto parsed = json::parse(command.body);
        // The lookups below go through the parsed body, so the test stops here if it is not valid
        // JSON.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed->find("clientOriginatingMessageTypeId")->as_string(), command.request_type);
        // The id is stored twice, in the body and in the matcher. If they differed, a reply that
        // echoes the body's id would not be matched to its command.
        EXPECT_EQ(*parsed->find("correlationId")->as_string(), command.matcher.correlation_id());
    }
    // A name made just of spaces, here including the three-byte ideographic space, is trimmed to
    // "" and still written; the builder does not refuse it.
    EXPECT_EQ(new_channel(" \xE3\x80\x80 ", "c").body.find(R"("channelName":"")") != std::string::npos, true);
}

TEST(SocketCommands, SendInput) {
    const FileReference files[] = {{"a.csv", "text/csv", "u1"}};
    // The sender and the time form one id: "42" and 1700 give "user:42-1700", used both as
    // correlation id and as trace id. The quote in the channel id is there to show that arguments
    // are escaped.
    const ServiceCommand command = send_input("ch-\"1", "hi\n", files, "42", 1700);
    EXPECT_EQ(command.request_type, "SendEventRequestDTO");
    // The message text keeps its final line break, unlike a channel name, which is trimmed. Values
    // that are not supplied are still written, as null or "".
    EXPECT_EQ(command.body,
              R"({"clientOriginatingMessageTypeId":"SendEventRequestDTO","correlationId":"user:42-1700","event":)"
              R"({"eventTypeId":"Input","routingDetails":{"sourceId":"user:42","targetId":"ch-\"1","topic":"",)"
              R"("timestamp":1700,"traceId":"user:42-1700","eventId":""},"text":"hi\n","modelId":null,"parentId":"",)"
              R"("files":[{"fileName":"a.csv","mimeType":"text/csv","fileUrl":"u1"}]}})");
    EXPECT_EQ(command.matcher.reply_type(), "SendEventResponseDTO");
    EXPECT_EQ(command.timeout_ms, 30000u);
    // Without files the key stays in the body with an empty list.
    EXPECT_NE(send_input("c", "", {}, "1", 2).body.find(R"("files":[])"), std::string::npos);
}

TEST(SocketCommands, InteractiveSessionAndUserChoice) {
    SessionParams params;
    params.name = "Desk \u00e9";
    params.additional_prompt = "p";
    params.tools_requiring_user_approval = {"trade"};
    params.session_configuration_version_id = 12;
    // Given as b, a but written as a, b, so the body does not depend on the order in which the
    // parameters were supplied.
    params.parameters = {{"b", "2"}, {"a", "1"}};
    // A negative value has to reach the body as the number -1, neither dropped nor turned into
    // null.
    params.not_interactive_linger_seconds = -1;
    const ServiceCommand command = new_interactive_session(params);
    // Unset options are written as null and empty lists as [], so the body keeps the same keys
    // whatever was filled in. The tools that need approval are listed, while the allowed tools
    // stay null.
    EXPECT_EQ(command.body,
              "{\"clientOriginatingMessageTypeId\":\"NewSessionRequestV2DTO\",\"correlationId\":\"Desk \u00e9\","
              "\"notInteractiveLingerSeconds\":-1,\"basicMetadata\":{\"sessionConfigurationVersionId\":12,"
              "\"parameters\":{\"a\":\"1\",\"b\":\"2\"},\"mcpToolConfig\":{\"allowedTools\":null,"
              "\"toolsRequiringUserApproval\":[\"trade\"]},\"name\":\"Desk \u00e9\",\"description\":\"\","
              "\"sessionType\":\"INTERACTIVE\",\"additionalPrompt\":\"p\",\"inputSubscriptions\":[],"
              "\"flowControl\":null,\"outputSubscriptions\":[],\"interactivePrompt\":null,\"sourceAgentName\":null,"
              "\"sourceAgentVersionId\":null},\"profileId\":null}");
    // The session name doubles as the correlation id, so the reply is matched by name.
    EXPECT_EQ(command.matcher.correlation_id(), "Desk \u00e9");
    // Reuses the parameters with a profile added. The search text ends in "}", which shows that
    // the profile is the last key of the body.
    params.profile_id = "pr";
    EXPECT_NE(new_interactive_session(params).body.find(R"("profileId":"pr"})"), std::string::npos);

    // An answer is a plain frame of type and body, and the id of the question becomes its
    // correlation id. An unset choice or reason is written as null, not left out.
    EXPECT_EQ(answer_user_choice("q-1", std::nullopt, std::nullopt),
              (OutboundFrame{"UserChoiceResponse",
                             R"({"clientOriginatingMessageTypeId":"UserChoiceResponse","correlationId":"q-1","choice":null,"reason":null})"}));
    EXPECT_EQ(answer_user_choice("q-1", "yes", "ok\x01").body,
              R"({"clientOriginatingMessageTypeId":"UserChoiceResponse","correlationId":"q-1","choice":"yes","reason":"ok\u0001"})");
}

TEST(SocketCommands, TrimsUnicodeSpace) {
    // White space beyond ASCII is trimmed too: C2 A0 is the no-break space and E3 80 80 the
    // ideographic space. E2 80 8B, the zero-width space, is not white space in Unicode and stays.
    // Spaces inside the text stay as well. A cut-off sequence such as a lone C2 at the end is left
    // alone, as is a letter that takes two bytes.
    const std::tuple<std::string_view, std::string_view> kCases[] = {
        {"  a b  ", "a b"}, {"\t\n\r", ""}, {"\xC2\xA0x\xE3\x80\x80", "x"}, {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
        {"", ""}, {"\xC3\xA9", "\xC3\xA9"}, {"x\xC2", "x\xC2"},
    };
    for (auto [text, want] : kCases) EXPECT_EQ(trim_unicode_space(text), want) << text;
}

TEST(CommandMatcher, MatchesTypeAndCorrelationExactly) {
    const CommandMatcher matcher("Abc", reply_type::kNewChannel);
    // Type and id must both match exactly, so "abc" does not match "Abc". The body has to be
    // readable as a whole: text after the object or a repeated correlationId means no match, even
    // if the id itself is right.
    const std::tuple<std::string_view, std::string_view, bool> kCases[] = {
        {"NewChannelResponseDTO", R"({"correlationId":"Abc","responseType":"Accept"})", true},
        {"NewChannelResponseDTO", R"({"correlationId":"abc"})", false},
        {"RemoveChannelResponseDTO", R"({"correlationId":"Abc"})", false},
        {"NewChannelResponseDTO", R"({"x":1})", false},
        {"NewChannelResponseDTO", R"({"correlationId":"Abc"} x)", false},
        {"NewChannelResponseDTO", R"({"correlationId":"Abc","correlationId":"Abc"})", false},
        {"NewChannelResponseDTO", "not json", false},
    };
    for (auto [type, body, want] : kCases) EXPECT_EQ(matcher.matches(type, body), want) << type << " " << body;
    // A missing correlationId is read as "". A matcher with an empty id therefore accepts a reply
    // without one, as long as the type fits.
    EXPECT_TRUE(CommandMatcher("", reply_type::kNewChannel).matches("NewChannelResponseDTO", R"({"x":1})"));
}

TEST(ReplyParsers, AcceptOnlyBodyParsesForEveryType) {
    // The smallest accepted reply. Whatever it lacks must take a default instead of making the
    // parser give up: texts become "", lists become empty and optional ids stay unset.
    const std::string accept = R"({"responseType":"Accept"})";
    // Wraps the same body as a successful outcome of the given type, since the parsers take an
    // outcome and check its type before they use the body.
    auto ok = [&](std::string_view type) { return ReplyOutcome{ReplyOk{std::string(type), accept}}; };
    EXPECT_EQ(parse_send_reply(ok(reply_type::kSendEvent)), (SendReply{"", "", true}));
    EXPECT_EQ(parse_subscribe_reply(ok(reply_type::kNewSubscription)), (SubscribeReply{"", "", true}));
    EXPECT_EQ(parse_unsubscribe_reply(ok(reply_type::kRemoveSubscription)), (RemoveReply{"", true}));
    EXPECT_EQ(parse_remove_session_reply(ok(reply_type::kRemoveSession)), (RemoveReply{"", true}));
    EXPECT_EQ(parse_new_channel_reply(ok(reply_type::kNewChannel)), (NewChannelReply{"", "", std::nullopt, true}));
    EXPECT_EQ(parse_remove_channel_reply(ok(reply_type::kRemoveChannel)), (RemoveChannelReply{"", {}, {}, true}));
    EXPECT_EQ(parse_new_session_reply(ok(reply_type::kNewSession)),
              (NewSessionReply{"", "", std::nullopt, std::nullopt, true}));

    // Wrong type, other outcomes and unreadable bodies give nothing.
    EXPECT_FALSE(parse_send_reply(ok(reply_type::kNewChannel)));
    // A timeout carries no body, so the result is empty. A refusal, by contrast, gives a reply
    // whose accepted flag is false; callers must keep the two apart.
    EXPECT_FALSE(parse_send_reply(ReplyOutcome{TimedOut{}}));
    EXPECT_FALSE(parse_send_reply(ReplyOutcome{Unavailable{}}));
    // The type is right, but a null verdict makes the record unreadable, which counts as no reply
    // at all and not as a refusal.
    EXPECT_FALSE(parse_send_reply(ReplyOutcome{ReplyOk{"SendEventResponseDTO", R"({"responseType":null})"}}));
}

TEST(ReplyParsers, FieldRules) {
    auto ok = [](std::string_view type, std::string_view body) {
        return ReplyOutcome{ReplyOk{std::string(type), std::string(body)}};
    };
    // Any verdict other than the exact "Accept" is a refusal. The reply itself must still be
    // present, as the arrow reads through it.
    for (std::string_view verdict : {"accept", "Accepted", " Accept", ""})
        EXPECT_FALSE(parse_send_reply(ok(reply_type::kSendEvent, R"({"responseType":")" + std::string(verdict) + "\"}"))
                         ->accepted);
    // An empty channel id is turned into an unset one, so a caller has one case to check for "no
    // channel".
    EXPECT_EQ(parse_new_channel_reply(ok(reply_type::kNewChannel, R"({"responseType":"Accept","channelId":"","channelName":"desk"})"))
                  ->channel_id,
              std::nullopt);
    // The id is passed on even though the verdict is missing, so a channel id alone does not mean
    // that the request was accepted.
    EXPECT_EQ(parse_new_channel_reply(ok(reply_type::kNewChannel, R"({"channelId":"c9"})"))->channel_id, "c9");
    // Upper and lower case make different ids, so "b" and "B" both stay. The expected ids are
    // given in byte order, not in the order of the reply.
    EXPECT_EQ(parse_remove_channel_reply(ok(reply_type::kRemoveChannel, R"({"downstreamSessionIds":["b","a","B"]})")),
              (RemoveChannelReply{"", {"B", "a", "b"}, {}, false}));
    // A null session id becomes "", whereas the channel ids, missing from the empty session data,
    // stay unset.
    EXPECT_EQ(parse_new_session_reply(ok(reply_type::kNewSession, R"({"sessionId":null,"sessionData":{}})")),
              (NewSessionReply{"", "", std::nullopt, std::nullopt, false}));
    // Input and output channel are independent: one can be set while the other is null.
    EXPECT_EQ(parse_new_session_reply(
                  ok(reply_type::kNewSession,
                     R"({"responseType":"Accept","sessionId":"s","sessionData":{"inputChannelId":"in","outputChannelId":null}})")),
              (NewSessionReply{"s", "", "in", std::nullopt, true}));
}

TEST(ReplyParsers, CommandReplyFilterAndSubscriptionIngest) {
    // The seven reply types a command can expect, compared as whole words.
    for (std::string_view type : {"SendEventResponseDTO", "NewChannelResponseDTO", "NewSessionResponseV2DTO",
                                  "RemoveSessionResponseDTO", "RemoveChannelResponseDTO",
                                  "NewSubscriptionResponseDTO", "RemoveSubscriptionResponseDTO"})
        EXPECT_TRUE(is_command_reply(type)) << type;
    // One letter more or a missing "DTO" is enough to fail, so the filter does not go by prefix.
    // Event notifications are not command replies.
    for (std::string_view type : {"SendEventResponseDTOx", "", "SendEventResponse", "EventNotificationDTO"})
        EXPECT_FALSE(is_command_reply(type)) << type;

    // Gives a text to report when a readable reply is a refusal. An empty or missing message is
    // replaced by "(no reason given)".
    EXPECT_EQ(subscription_reply_ingest(R"({"responseType":"Rejected","message":"no access"})"),
              "channel subscription rejected: no access");
    EXPECT_EQ(subscription_reply_ingest(R"({"responseType":"Rejected","message":""})"),
              "channel subscription rejected: (no reason given)");
    // Without a verdict the reply counts as refused, as it does in the parsers above.
    EXPECT_EQ(subscription_reply_ingest(R"({})"), "channel subscription rejected: (no reason given)");
    // An accepted subscription has nothing to report, so the result is unset.
    EXPECT_EQ(subscription_reply_ingest(R"({"responseType":"Accept","subscriptionId":"s-1"})"), std::nullopt);
    // A body that cannot be read gives no text either, so an unset result does not prove that the
    // subscription was accepted.
    EXPECT_EQ(subscription_reply_ingest("not json"), std::nullopt);
}

}  // namespace
}  // namespace velmar::protocol
