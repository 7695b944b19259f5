/*
 * Checks how JSON turns into tool-call records. Most cases parse a literal with tree() and pass
 * the value to json::from_value, then compare single fields, the whole record or the written-back
 * JSON. Reads that should fail go through tree_error, which reduces a result to its message or
 * "ok". The later tests enter through decode_scheduled_payload and decode_user_choice_request, so
 * they also cover what those functions add on top of the plain record reader.
 */
#include "net/protocol/records/tool_records.hpp"
#include "net/protocol/records/user_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;
using testing::tree_error;

// The eventTypeId key has no field in the record and does not fail the read; absent keys leave
// their defaults.
TEST(ToolRecords, LlmCompleteDefaultsAndToolCall) {
    auto plain = json::from_value<LlmCompleteWire>(tree(R"({"eventTypeId":"LLMComplete","text":"done"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (LlmCompleteWire{"done", std::nullopt, false}));

    auto with_null = json::from_value<LlmCompleteWire>(tree(R"({"mcpCall":null})"));
    ASSERT_TRUE(with_null);
    EXPECT_FALSE(with_null->mcp_call);

    // A call given with only its service name keeps parameters as JSON null, not as an empty
    // object.
    auto call = json::from_value<LlmCompleteWire>(tree(R"({"mcpCall":{"serviceName":"q"},"failed":true})"));
    ASSERT_TRUE(call);
    ASSERT_TRUE(call->mcp_call);
    EXPECT_EQ(call->mcp_call->service_name, "q");
    EXPECT_TRUE(call->mcp_call->parameters.is_null());
    EXPECT_TRUE(call->failed);

    // An array fills the fields in declared order: "t" is the text, the inner array is the call,
    // and the missing third element leaves failed at its default. The number comes back as 2.50,
    // so its digits are kept as written and not normalised to 2.5.
    auto positional = json::from_value<LlmCompleteWire>(tree(R"(["t",["m","s",[1,2.50]]])"));
    ASSERT_TRUE(positional);
    EXPECT_EQ(json::write(positional->mcp_call->parameters), "[1,2.50]");
}

TEST(ToolRecords, ErrorTexts) {
    // The messages are computed while this array is built, so every read has run before the loop
    // starts. Null is accepted for mcpCall but not for failed, files or success. One positional
    // element is too few for LlmCompleteWire although two are enough, while ScheduledRequestWire
    // accepts an empty array.
    const std::tuple<std::string, std::string> kCases[] = {
        {tree_error<LlmCompleteWire>(R"({"mcpCall":"x"})"), "invalid type: string \"x\", expected struct McpCall"},
        {tree_error<LlmCompleteWire>(R"({"failed":"true"})"), "invalid type: string \"true\", expected a boolean"},
        {tree_error<LlmCompleteWire>(R"({"failed":1})"), "invalid type: integer `1`, expected a boolean"},
        {tree_error<LlmCompleteWire>(R"({"failed":null})"), "invalid type: null, expected a boolean"},
        {tree_error<LlmCompleteWire>(R"(["t"])"), "invalid length 1, expected struct LlmCompleteWire with 3 elements"},
        {tree_error<McpCompleteWire>(R"({"files":null})"), "invalid type: null, expected a sequence"},
        {tree_error<ScheduledWire>(R"({"success":null})"), "invalid type: null, expected a boolean"},
        {tree_error<ScheduledWire>(R"({"request":5})"), "invalid type: integer `5`, expected struct ScheduledRequestWire"},
        {tree_error<ScheduledRequestWire>("[]"), "ok"},
    };
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
}

TEST(ToolRecords, McpCompleteFilesDefault) {
    auto result = json::from_value<McpCompleteWire>(tree(R"({"text":"r","files":[{"fileName":"f"}]})"));
    ASSERT_TRUE(result);
    // An assertion, because indexing files[0] on an empty vector would be undefined.
    ASSERT_EQ(result->files.size(), 1u);
    EXPECT_EQ(result->files[0].file_url, "");
}

// Absent, null and empty-string ids all end up as nullopt, so callers have one form of "not given"
// to handle. Absent or null properties become an empty object, while any other value passes
// through unchanged, even the bare number 5.
TEST(ToolRecords, ScheduledResultFolding) {
    struct Case {
        const char* event;
        std::optional<std::string> schedule_id;
        std::optional<std::string> service_name;
        const char* properties;
    };
    const Case kCases[] = {
        {R"({"request":{}})", std::nullopt, std::nullopt, "{}"},
        {R"({"request":null,"properties":null})", std::nullopt, std::nullopt, "{}"},
        {R"({"request":{"serviceName":""},"scheduleId":""})", std::nullopt, std::nullopt, "{}"},
        {R"({"request":{"serviceName":"svc"},"scheduleId":"s1","properties":5})", "s1", "svc", "5"},
        {R"({"properties":{"b":1,"a":[2]}})", std::nullopt, std::nullopt, R"({"b":1,"a":[2]})"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.event);
        auto result = decode_scheduled_payload("ScheduledMcpComplete", tree(c.event));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->schedule_id, c.schedule_id);
        EXPECT_EQ(result->service_name, c.service_name);
        // Comparing the written text also pins key order: "b" stays ahead of "a" as in the input.
        EXPECT_EQ(json::write(result->properties), c.properties);
    }
    // The decoder puts the event type it was given in front of the reader's message, and its error
    // is a plain string with no message member.
    EXPECT_EQ(decode_scheduled_payload("ScheduledMcpComplete", tree(R"({"success":"yes"})")).error(),
              "ScheduledMcpComplete: invalid type: string \"yes\", expected a boolean");
}

// The tool call inside a user-choice request read from its text: null is absent, anything else
// is an McpCall or fails the request.
TEST(ToolRecords, McpCallFromText) {
    // Whitespace before null does not matter, but a word that merely starts like null fails
    // instead of counting as absent. A key repeated inside the call fails the request as well.
    const std::tuple<std::string_view, bool, bool> kCases[] = {
        // mcpCall's text                          reads  present
        {"null", true, false},
        {"  \n null", true, false},
        {R"({"serviceName":"q"})", true, true},
        {"nul", false, false},
        {"ni", false, false},
        {R"({"serviceName":"a","serviceName":"b"})", false, false},
    };
    for (auto [text, reads, present] : kCases) {
        SCOPED_TRACE(std::string(text));
        // The case text is spliced in unquoted, so a malformed one such as "nul" makes the whole
        // request malformed.
        const auto request = decode_user_choice_request(std::string(R"({"correlationId":"c","mcpCall":)") +
                                                        std::string(text) + "}");
        ASSERT_EQ(request.has_value(), reads);
        // A failed read holds no request, so the checks below must not touch it.
        if (!reads) continue;
        EXPECT_EQ(request->mcp_call.has_value(), present);
        if (present) {
            EXPECT_EQ(request->mcp_call->user_message, "");
            EXPECT_TRUE(request->mcp_call->parameters.is_null());
        }
    }
}

}  // namespace
}  // namespace velmar::protocol
