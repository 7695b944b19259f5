/*
 * Checks the text decoders for user-choice requests and answers, which take JSON text directly
 * instead of a parsed tree. Successful reads are compared with a record or field by field; failed
 * reads are compared by message and, for requests, must also carry a position in the text.
 * Together the cases fix which fields accept null, how the array form maps to fields, and where
 * repeated keys are allowed.
 */
#include "net/protocol/records/user_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace velmar::protocol {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(UserChoice, EmptyObjectGivesDefaults) {
    // Whitespace on either side of the object is accepted; other text after it is not, as the
    // Failures cases show.
    auto request = decode_user_choice_request(" {} \n");
    ASSERT_TRUE(request) << request.error().text();
    EXPECT_EQ(*request, UserChoiceRequestWire{});
}

TEST(UserChoice, FullRequest) {
    // The input mixes value kinds on purpose: a negative time, a repeated choice key, numbers with
    // trailing zeros and a payload that is an array.
    auto request = decode_user_choice_request(R"({
        "clientOriginatingMessageTypeId": "UserChoiceRequest",
        "correlationId": "q-1", "expirationEpochMillis": -5, "sessionId": "s1",
        "choiceDescription": "Run it?",
        "choices": {"yes": "Approve", "no": "Reject", "n": 2, "o": {"x": [1]}, "yes": "Again"},
        "mcpCall": {"userMessage": "m", "serviceName": "svc", "parameters": {"b": 1, "a": 1.50}},
        "payload": [null, {"k": true}]
    })");
    ASSERT_TRUE(request) << request.error().text();
    EXPECT_EQ(request->correlation_id, "q-1");
    EXPECT_EQ(request->expiration_epoch_millis, -5);
    EXPECT_EQ(request->session_id, "s1");
    EXPECT_EQ(request->choice_description, "Run it?");
    // Labels of other kinds are their compact JSON; a repeated key gives a second pair.
    EXPECT_EQ(request->choices.entries,
              (Pairs{{"yes", "Approve"}, {"no", "Reject"}, {"n", "2"}, {"o", R"({"x":[1]})"}, {"yes", "Again"}}));
    ASSERT_TRUE(request->mcp_call);
    EXPECT_EQ(request->mcp_call->service_name, "svc");
    // Nested JSON is written back compactly, with its key order and the digits of 1.50 unchanged.
    EXPECT_EQ(json::write(request->mcp_call->parameters), R"({"b":1,"a":1.50})");
    ASSERT_TRUE(request->payload);
    EXPECT_EQ(json::write(*request->payload), R"([null,{"k":true}])");
}

// Null in these four fields equals leaving them out. A null payload therefore reads as no payload,
// not as a payload holding JSON null.
TEST(UserChoice, NullsAndArrayForm) {
    auto nulls = decode_user_choice_request(R"({"sessionId":null,"choices":null,"mcpCall":null,"payload":null})");
    ASSERT_TRUE(nulls) << nulls.error().text();
    EXPECT_EQ(*nulls, UserChoiceRequestWire{});

    // Three elements fill the first three fields; the rest keep their defaults, which is why the
    // expected record below sets only those three.
    auto positional = decode_user_choice_request(R"(["q-2", 1700000000000, "s9"])");
    ASSERT_TRUE(positional) << positional.error().text();
    UserChoiceRequestWire want;
    want.correlation_id = "q-2";
    want.expiration_epoch_millis = 1700000000000;
    want.session_id = "s9";
    EXPECT_EQ(*positional, want);

    auto answered = decode_user_choice_answered(R"({"sessionId":"s1","correlationId":"q-1"})");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->session_id, "s1");
}

TEST(UserChoice, Failures) {
    // Null is refused for correlationId although sessionId takes it. The time must be written as
    // an integer: 1.0 is refused, and so is 9223372036854775808, one more than the largest 64-bit
    // signed value. A repeated record field is an error, unlike a repeated key inside choices. The
    // array with 8 at its end has one element more than the record has fields, so the reader stops
    // with trailing characters.
    const std::tuple<std::string_view, std::string_view> kCases[] = {
        {R"({"correlationId":null})", "invalid type: null, expected a string"},
        {R"({"correlationId":5})", "invalid type: integer `5`, expected a string"},
        {R"({"expirationEpochMillis":1.0})", "invalid number"},
        {R"({"expirationEpochMillis":"5"})", "invalid type: string \"5\", expected i64"},
        {R"({"expirationEpochMillis":9223372036854775808})", "invalid number"},
        {R"({"choices":["a"]})", "invalid type: sequence, expected an object of string values"},
        {R"({"choices":"a"})", "invalid type: string \"a\", expected an object of string values"},
        {R"({"correlationId":"a","correlationId":"b"})", "duplicate field `correlationId`"},
        {R"(["a",1,null,"d",null,null,null,8])", "trailing characters"},
        {R"({} {})", "trailing characters"},
        {R"("q")", "invalid type: string \"q\", expected struct UserChoiceRequestWire"},
        {R"({"mcpCall":"x"})", "invalid type: string \"x\", expected struct McpCall"},
        {R"({"payload":{"a":}})", ""},  // malformed JSON: any reader message
    };
    for (auto [text, message] : kCases) {
        SCOPED_TRACE(std::string(text));
        auto request = decode_user_choice_request(text);
        ASSERT_FALSE(request);
        // An empty expected message means the wording is left open; the position checks below
        // still apply to that case.
        if (!message.empty()) {
            EXPECT_EQ(request.error().message, message);
        }
        EXPECT_GT(request.error().line, 0u);  // text errors carry their position
        EXPECT_NE(request.error().text().find(" at line "), std::string::npos);
    }
    // In an answer sessionId must be a string, so the null that a request accepts fails here.
    EXPECT_EQ(decode_user_choice_answered(R"({"sessionId":null})").error().message,
              "invalid type: null, expected a string");
    EXPECT_EQ(decode_user_choice_answered("7").error().message, "invalid type: integer `7`, expected struct AnsweredWire");
}

}  // namespace
}  // namespace velmar::protocol
