#pragma once
// Payload records of the events that end a model's answer ("LLMComplete"), return a tool's result
// ("MCPComplete") and return a scheduled tool call's result ("ScheduledMcpComplete"), with the
// tool call McpCall, which user-choice requests carry too (read there from JSON text).
//
// The event payload ScheduledWire is not the schedule listing's record of the same name.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/read.hpp"
#include "net/protocol/records/message_records.hpp"

namespace velmar::protocol {

// A tool call. `parameters` is any JSON and keeps null as a null value; every field has a
// default, so the positional form may be shorter than three values.
struct McpCall {
    std::string user_message;
    std::string service_name;
    json::Value parameters;

    friend bool operator==(const McpCall&, const McpCall&) = default;
};

// "LLMComplete"
struct LlmCompleteWire {
    std::string text;
    std::optional<McpCall> mcp_call;  // the tool call the answer asks for
    bool failed = false;              // the model's turn failed

    friend bool operator==(const LlmCompleteWire&, const LlmCompleteWire&) = default;
};

// "MCPComplete"
struct McpCompleteWire {
    std::string text;
    std::vector<FileReference> files;

    friend bool operator==(const McpCompleteWire&, const McpCompleteWire&) = default;
};

struct ScheduledRequestWire {
    std::optional<std::string> service_name;

    friend bool operator==(const ScheduledRequestWire&, const ScheduledRequestWire&) = default;
};

// "ScheduledMcpComplete", as sent.
struct ScheduledWire {
    std::string result;
    bool success = false;
    std::optional<std::string> schedule_id;
    std::optional<json::Value> properties;  // null is absent
    std::optional<ScheduledRequestWire> request;

    friend bool operator==(const ScheduledWire&, const ScheduledWire&) = default;
};

// What a decoded "ScheduledMcpComplete" holds: empty ids count as none, and missing properties
// as an empty object.
struct ScheduledResult {
    std::string result;
    bool success = false;
    std::optional<std::string> schedule_id;
    std::optional<std::string> service_name;
    json::Value properties;

    friend bool operator==(const ScheduledResult&, const ScheduledResult&) = default;
};
ScheduledResult make_scheduled_result(ScheduledWire wire);

template <class Tree>
std::expected<LlmCompleteWire, std::string> decode_llm_complete_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<McpCompleteWire, std::string> decode_mcp_complete_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<ScheduledResult, std::string> decode_scheduled_payload(std::string_view type_id, const Tree& event);

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::McpCall);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::LlmCompleteWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::LlmCompleteWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::McpCompleteWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::McpCompleteWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::ScheduledRequestWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::ScheduledWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::ScheduledWire);
