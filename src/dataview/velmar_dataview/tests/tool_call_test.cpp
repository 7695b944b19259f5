/*
 * Tests both directions of a tool call on literal strings, without a server. Requests are compared
 * as whole JSON bodies for the two tool families, including the case where one family lacks the
 * tool. Replies run through a table of status and body pairs, which pins down
 * describe_tool_failure; that function then serves as the reference for read_tool_reply. The
 * catalogue readers are checked last, on documents with missing and empty fields.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/machine/decode.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_dataview {
namespace {

// The body is compared as text, so the order of the members and the absence of spaces count too.
// The timeout of 630,000 ms is ten and a half minutes.
TEST(ToolCall, CompactBodyOnTheToolPath) {
    const session::RestRequest call =
        build_tool_call(ToolFamily::kBrix, ToolKind::kAvailableFields, fields_parameters(ToolFamily::kBrix, "Trade"));
    EXPECT_EQ(call.method, session::RestMethod::kPost);
    EXPECT_EQ(call.path, "/api/mcp");
    EXPECT_TRUE(call.query_pairs.empty());
    EXPECT_EQ(call.timeout, std::chrono::milliseconds(630'000));
    EXPECT_FALSE(call.binary);
    EXPECT_EQ(call.priority, session::RestPriority::kNormal);
    EXPECT_EQ(call.body,
              R"({"serviceName":"Brix:dataview:availableFields","parameters":{"requestBody":{"dataType":"Trade"}}})");

    // The Seam tool takes the type directly among its parameters, under another name and without
    // the requestBody wrapper.
    const session::RestRequest seam =
        build_tool_call(ToolFamily::kSeam, ToolKind::kAvailableFields, fields_parameters(ToolFamily::kSeam, "T"));
    EXPECT_EQ(seam.body, R"({"serviceName":"seamAvailableFields","parameters":{"type":"T"}})");
}

TEST(ToolCall, SeamFamilyFallsBackToBrixNamesWithAnErrorLine) {
    test_support::LogCapture log;
    const session::RestRequest call = build_tool_call(ToolFamily::kSeam, ToolKind::kAvailableProperties, {});
    EXPECT_EQ(call.body, R"({"serviceName":"Brix:dataview:availableProperties","parameters":{}})");
    const auto lines = log.matching("AvailableProperties has no Seam tool -- the machine answers it locally; "
                                    "falling back to the Brix name");
    // One fallback gives one error line. The call still goes out under the Brix name, so the log
    // is the only sign that the family had no such tool.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::kError);
    // Request data has a Seam name, so the same family gets its own tool here.
    EXPECT_EQ(build_tool_call(ToolFamily::kSeam, ToolKind::kRequestData, {}).body,
              R"({"serviceName":"seamRequestData","parameters":{}})");
}

TEST(ToolCall, DescribesEveryAnswer) {
    // Exactly one of text and failure is set in each row, and a null text sends the row to the
    // failure checks.
    struct Case {
        std::uint16_t status;
        const char* body;
        const char* text;     // a ToolText
        const char* failure;  // a ToolFailure; a prefix when it ends with ": "
    };
    // The brace rows mark where a cut-off body ends and an unreadable one begins. " \n{{ \t" is
    // trimmed to "{{", and nothing is left once the braces go. "{ {" loses its first brace and
    // still holds "{", so it counts as unreadable. An empty "failed" text is a failure all the
    // same, and a good document under status 201 is refused, since only 200 is read as an answer.
    const Case kCases[] = {
        {200, R"({"response": {"text": "doc"}})", "doc", nullptr},
        {200, "", nullptr, "the connection closed before the tool answered"},
        {200, " \n{{ \t", nullptr, "the connection closed before the tool answered"},
        {200, "{ {", nullptr, "unreadable server reply: "},
        {200, "{ x", nullptr, "unreadable server reply: "},
        {200, R"({"failed": ""})", nullptr, ""},
        {200, R"({"failed": "no such view", "response": {"text": "t"}})", nullptr, "no such view"},
        {200, "{}", nullptr, "the server answered without a tool response"},
        {401, "", nullptr, "not authorised (sign in again)"},
        {403, R"({"message": "m"})", nullptr, "not authorised (sign in again)"},
        {429, "", nullptr, "rate limited by the server; try again shortly"},
        {500, R"({"message": "x"})", nullptr, "HTTP 500: x"},
        {500, R"({"message": ""})", nullptr, "server answered HTTP 500"},
        {500, "<html>", nullptr, "server answered HTTP 500"},
        {502, R"(["message"])", nullptr, "server answered HTTP 502"},
        {201, R"({"response": {"text": "doc"}})", nullptr, "server answered HTTP 201"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
        const ToolOutcome outcome = describe_tool_failure(c.status, c.body);
        if (c.text != nullptr) {
            ASSERT_TRUE(std::holds_alternative<ToolText>(outcome));
            EXPECT_EQ(std::get<ToolText>(outcome).text, c.text);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ToolFailure>(outcome));
        const std::string& message = std::get<ToolFailure>(outcome).message;
        // The rest of such a message is the parser's own wording, so the test asks only that
        // something follows the prefix.
        if (std::string_view(c.failure).ends_with(": ")) {
            EXPECT_TRUE(message.starts_with(c.failure) && message.size() > std::strlen(c.failure)) << message;
        } else {
            EXPECT_EQ(message, c.failure);
        }
    }
    // The timeout flag wins even when an answer text came along with it.
    EXPECT_TRUE(std::holds_alternative<ToolTimeout>(
        describe_tool_failure(200, R"({"timeout": true, "response": {"text": "late"}})")));
}

// A reply's answer is taken out of its body in place; whatever that way does not take, and
// whatever it takes, comes out as the envelope's reader reads it.
TEST(ToolCall, AnAnswerTakenInPlaceReadsAsTheEnvelopeReaderReadsIt) {
    // Two hundred rows of escaped JSON make a long text with escapes all through it. It ends in a
    // two-byte character, a surrogate pair and a newline, so unescaping has to work up to the last
    // byte.
    const std::string long_answer = [] {
        std::string text = R"({"response": {"text": ")";
        for (int row = 0; row < 200; ++row) text += R"({\"values\":[\"B)" + std::to_string(row) + R"(\",1.5]},)";
        return text + R"(\u00e9\ud83d\ude00\n"}})";
    }();
    // No outcome is written down here; each body is judged by what the envelope reader makes of
    // it. The list includes inputs where a shortcut could easily differ: a positional array, a
    // lone surrogate, a repeated member, trailing text and a string that never ends.
    const std::string kBodies[] = {
        R"({"response": {"text": "doc"}})",
        long_answer,
        R"({"response": {"text": "a\"b\\c\/d\u20ac"}, "extra": [1, {"x": "\u00e9"}]})",
        R"([null, null, ["positional"]])",
        R"({"timeout": true, "response": {"text": "late"}})",
        R"({"timeout": false, "response": {"text": "in time"}})",
        R"({"failed": "no such view", "response": {"text": "t"}})",
        R"({"response": {"text": null}})",
        R"({"response": {"text": 5}})",
        R"({"response": {"text": "\ud800"}})",
        R"({"response": {"text": "ok"}} trailing)",
        R"({"response": {"text": "ok"}, "response": {"text": "again"}})",
        R"({"response": {"text": "unterminated)",
        "{ {",
    };
    for (const std::string& body : kBodies) {
        SCOPED_TRACE(body);
        const ToolOutcome expected = describe_tool_failure(200, body);
        session::RestReply reply{session::RestReply::Reply{200, body}};
        const ToolOutcome got = read_tool_reply(reply);
        // Fatal on purpose: std::get below would throw if the two outcomes were of different
        // kinds. A timeout is settled by this check alone.
        ASSERT_EQ(got.index(), expected.index());
        if (const auto* text = std::get_if<ToolText>(&expected)) EXPECT_EQ(std::get<ToolText>(got).text, text->text);
        if (const auto* failure = std::get_if<ToolFailure>(&expected)) {
            EXPECT_EQ(std::get<ToolFailure>(got).message, failure->message);
        }
    }
}

// An entry without a usable id is dropped, and one without a name gets its id as the name. Thus
// "T" becomes {"T", "T"}, and the empty description of "U" becomes none.
TEST(ToolCall, CatalogueReadersCleanTheirEntries) {
    auto types = read_available_types(
        R"({"dataTypes": [{"type": ""}, {"name": "no type"}, {"type": "T"}, {"type": "U", "name": "", "description": ""},
                          {"type": "V", "name": "Vee", "description": "d"}]})");
    ASSERT_TRUE(types) << types.error();
    EXPECT_EQ(*types, (std::vector<DataTypeDto>{{"T", "T", std::nullopt}, {"U", "U", std::nullopt}, {"V", "Vee", "d"}}));

    auto roles = read_available_roles(R"({"roles": [{"id": ""}, {"id": "PM", "name": "Manager"}, {"id": "QA"}]})");
    ASSERT_TRUE(roles) << roles.error();
    EXPECT_EQ(*roles, (std::vector<RoleSpecDto>{{"PM", "Manager", std::nullopt}, {"QA", "QA", std::nullopt}}));

    auto properties = read_available_properties(
        R"({"properties": [{"name": "no id"}, {"id": "book", "values": ["s", 1, true, null, 1.50, {"a": [1]}]}]})");
    ASSERT_TRUE(properties) << properties.error();
    ASSERT_EQ(properties->size(), 1u);
    // Values that are not strings are kept as their JSON text: 1.50 keeps its trailing zero, and
    // the object is written without spaces.
    EXPECT_EQ((*properties)[0],
              (PropertySpec{"book", "book", "", {"s", "1", "true", "null", "1.50", R"({"a":[1]})"}, std::nullopt}));

    EXPECT_TRUE(read_available_types("nope").error().starts_with("availableTypes: "));
    EXPECT_TRUE(read_available_roles("nope").error().starts_with("availableRoles: "));
    EXPECT_TRUE(read_available_properties("nope").error().starts_with("availableProperties: "));
}

}  // namespace
}  // namespace velmar::velmar_dataview
