// The agent client's pure readings and writings.
#include <gtest/gtest.h>

#include "agents/velmar_agent/codecs.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_agent {
namespace {

using agent::AgentFailure;

// Builds only the text alternative of a reply; the binary and failed alternatives are written out
// in the table below, since they carry no status with a string body.
session::RestReply codec_reply(std::uint16_t status, std::string body) {
    return {session::RestReply::Reply{status, std::move(body)}};
}

// A success hands back the body, so 204 with no body gives an empty string. A JSON "message" is
// trimmed and shown, "  busy  " becoming "busy", while a body that is not JSON falls back to the
// status. Binary content fails even with status 200, because the callers need text.
TEST(AgentCodecs, ReplyChecksMapStatusesToFailures) {
    struct Case {
        session::RestReply reply;
        agent::AgentResult<std::string> want;
    };
    const Case cases[] = {
        {codec_reply(204, ""), std::string()},
        {codec_reply(300, ""), AgentFailure::message("server answered HTTP 300")},
        {codec_reply(401, ""), AgentFailure{AgentFailure::NotAuthorised{}}},
        {codec_reply(403, ""), AgentFailure{AgentFailure::NotAuthorised{}}},
        {codec_reply(404, ""), AgentFailure{AgentFailure::NotFound{}}},
        {codec_reply(500, R"({"message":"  busy  "})"), AgentFailure::message("busy")},
        {codec_reply(500, "busy"), AgentFailure::message("server answered HTTP 500")},
        {{session::RestReply::Binary{200, {1, 2}}}, AgentFailure::message("server answered HTTP 200")},
        {{session::RestReply::Failed{"reset"}}, AgentFailure{AgentFailure::Unreachable{}}},
    };
    // Has to exist before the loop, or the transport failure would be logged with nobody
    // listening. The Unreachable result carries no text, so "reset" can be checked only through
    // the log.
    test_support::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(debug_form(c.reply));
        EXPECT_EQ(check_reply(c.reply), c.want);
    }
    EXPECT_TRUE(log.contains("[velmar-agent] transport failure: reset"));
}

// Bodies are compared as exact text, so a change of key order or an added space fails here even
// when the JSON means the same.
TEST(AgentCodecs, BodiesAreCompactAndInOrder) {
    EXPECT_EQ(running_state_body(true), R"([{"op":"add","path":"/runningState","value":"paused"}])");
    EXPECT_EQ(running_state_body(false), R"([{"op":"add","path":"/runningState","value":"running"}])");
    const session::RestRequest deploy = deploy_request({"agents/triage", "Triage", "sorts mail", true});
    EXPECT_EQ(deploy.method, session::RestMethod::kPost);
    EXPECT_EQ(deploy.path, "/api/mcp");
    // 630'000 ms is ten and a half minutes.
    EXPECT_EQ(deploy.timeout, std::chrono::milliseconds(630'000));
    EXPECT_EQ(deploy.body, R"({"serviceName":"deployAgent","parameters":{"agentName":"agents/triage",)"
                           R"("sessionName":"Triage","description":"sorts mail","createMissingChannels":true,)"
                           R"("allowMultiple":true}})");
}

TEST(AgentCodecs, RepliesReadTheirDocuments) {
    // The tool's answer is JSON held inside a JSON string, so it is decoded twice: first the
    // reply, then its "text", which yields s-9.
    EXPECT_EQ(read_deploy_reply(codec_reply(200, R"({"response":{"text":"{\"sessionId\":\"s-9\"}"}})")),
              (agent::AgentResult<std::string>{std::string("s-9")}));
    // An empty id is no id: the user sees what the tool said instead.
    EXPECT_EQ(read_deploy_reply(codec_reply(200, R"({"response":{"text":"{\"sessionId\":\"\"}\nmore"}})")),
              (agent::AgentResult<std::string>{AgentFailure::message(R"({"sessionId":""})")}));
    EXPECT_EQ(read_identity_reply(codec_reply(200, R"({"id":42})")), 42);
    // A fractional id is refused rather than cut down to 4.
    EXPECT_EQ(read_identity_reply(codec_reply(200, R"({"id":4.5})")), std::nullopt);
    EXPECT_EQ(read_memory_reply(codec_reply(200, R"({"memory":{"b":1.50,"a":[]}})")),
              (agent::AgentResult<json::Value>{*json::parse(R"({"b":1.50,"a":[]})")}));
    // A reply without "memory" counts as an empty memory, not as a failure.
    EXPECT_EQ(read_memory_reply(codec_reply(200, R"({"other":1})")),
              (agent::AgentResult<json::Value>{json::Value(json::Object{})}));
    // std::get throws if the reading succeeded, so a wrong success fails the test too.
    EXPECT_TRUE(std::get<AgentFailure>(read_memory_reply(codec_reply(200, "{")))
                    .value.index() == 2);  // Message "undecodable memory reply: ..."
    // A missing payloadType is accepted as a template; only a different type that is actually
    // named is refused, even when content is present.
    EXPECT_EQ(read_payload_reply(codec_reply(200, R"({"content":"root: Repeat"})")),
              (agent::AgentResult<std::string>{std::string("root: Repeat")}));
    EXPECT_EQ(read_payload_reply(codec_reply(200, R"({"payloadType":"DASHBOARD","content":"x"})")),
              (agent::AgentResult<std::string>{AgentFailure::message("payload is a DASHBOARD, not a TEMPLATE")}));
    EXPECT_EQ(read_payload_reply(codec_reply(200, R"({"payloadType":"TEMPLATE"})")),
              (agent::AgentResult<std::string>{AgentFailure::message("payload carries no content")}));
}

TEST(AgentCodecs, UndecodableRepliesSayWhereTheyBroke) {
    struct Case {
        const char* body;
        std::string_view memory;   // read_memory_reply's message
        std::string_view payload;  // read_payload_reply's message
    };
    // Columns count from one. In the second body the bracket after the comma is character 14, and
    // in the third the "t" of "tail" is character 17, just past the skipped space. Cut-off input
    // reports the last character there was, hence column 1 for a lone brace.
    const Case cases[] = {
        {"{", "undecodable memory reply: EOF while parsing an object at line 1 column 1",
         "undecodable payload reply: EOF while parsing an object at line 1 column 1"},
        {R"({"memory":[1,]})", "undecodable memory reply: trailing comma at line 1 column 14",
         "undecodable payload reply: trailing comma at line 1 column 14"},
        {R"({"content":"x"} tail)", "undecodable memory reply: trailing characters at line 1 column 17",
         "undecodable payload reply: trailing characters at line 1 column 17"},
    };
    // Generic because the two readers have different success types. A success or another kind of
    // failure becomes "(no message)", which matches no expected text, so the comparison fails with
    // a readable value.
    const auto message_of = [](const auto& result) {
        const auto* failure = std::get_if<AgentFailure>(&result);
        const auto* message = failure ? std::get_if<AgentFailure::Message>(&failure->value) : nullptr;
        return message ? message->text : std::string("(no message)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(message_of(read_memory_reply(codec_reply(200, c.body))), c.memory);
        EXPECT_EQ(message_of(read_payload_reply(codec_reply(200, c.body))), c.payload);
    }
}

TEST(AgentCodecs, EventsSummariseByKind) {
    struct Case {
        const char* event;  // the members of "event" after its routing details
        const char* kind;
        const char* text;
        bool system;
    };
    // Which member supplies the text depends on the kind. LLMComplete text is trimmed and cut at
    // its first line, a verb keeps its spaces, and a BtNode without a status shows NONE. A kind
    // with no rule of its own shows its name and ignores "text".
    const Case cases[] = {
        {R"("eventTypeId":"LLMComplete","text":"  done\r\nnext")", "LLMComplete", "done", false},
        {R"("eventTypeId":"EmailReceived","subject":"Q3")", "EmailReceived", "Q3", false},
        {R"("eventTypeId":"SessionProcessing","verb":" started ")", "SessionProcessing", " started ", true},
        {R"("eventTypeId":"BtNode","path":"Repeat/0:LLM")", "BtNode", "Repeat/0:LLM \u00b7 NONE", true},
        {R"("eventTypeId":"Custom","text":"ignored")", "Custom", "Custom", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The case's members follow the routing details inside "event"; the two closing braces end
        // the event and then the whole body.
        const std::string frame = std::string(R"({"channelId":"c1","event":{"routingDetails":{"sourceId":"s1",)"
                                              R"("timestamp":12,"eventId":"e1"},)") + c.event + "}}";
        const auto read = read_event("EventNotificationDTO", frame);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, (WatchedEvent{"c1", "s1", {"e1", c.kind, c.text, 12, c.system}}));
    }
    // A timestamp of 1.5 reads as 0 and the event is still kept, even without a channel, source or
    // event id.
    EXPECT_EQ(read_event("EventNotificationDTO", R"({"event":{"eventTypeId":"Input","routingDetails":{"timestamp":1.5}}})")
                  ->event.time,
              0);
    // Both the frame type and the eventTypeId are required: a well-formed event under another
    // type, or one without a kind, gives nothing.
    EXPECT_FALSE(read_event("Other", R"({"event":{"eventTypeId":"Input"}})"));
    EXPECT_FALSE(read_event("EventNotificationDTO", R"({"event":{"text":"no kind"}})"));
}

TEST(AgentCodecs, ExcerptCutsAtCharactersNotBytes) {
    const std::string exact(120, 'x');
    EXPECT_EQ(excerpt(exact), exact);
    // Each of these characters takes two bytes in UTF-8, so the 121 make 242 bytes. Cutting by
    // bytes would keep only 60 of them; the limit is 120 characters, and the ellipsis comes on top
    // of it.
    std::string wide;
    for (int count = 0; count < 121; ++count) wide += "\u00e9";
    std::string kept;
    for (int count = 0; count < 120; ++count) kept += "\u00e9";
    EXPECT_EQ(excerpt(wide), kept + "\u2026");
    EXPECT_EQ(excerpt("  one \nline two"), "one");
}

}  // namespace
}  // namespace velmar::velmar_agent
