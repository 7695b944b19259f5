#pragma once
// The agent session that an "Agent" event carries (SessionWire with its data, metadata, tool
// configuration and subscriptions) and the typed SessionRecord the event store keeps of it.
// The records are read from the event tree; the client never writes them (a new session's
// metadata is another record, written by the new-session command).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/read.hpp"
#include "net/protocol/words.hpp"

namespace velmar::protocol {

struct McpToolConfigWire {
    std::optional<std::vector<std::string>> allowed_tools;  // an empty array is a present, empty list

    friend bool operator==(const McpToolConfigWire&, const McpToolConfigWire&) = default;
};

struct SubscriptionWire {
    std::string channel_id;
    std::vector<std::string> event_types;
    std::optional<json::Value> filter;  // kept whole; null is absent

    friend bool operator==(const SubscriptionWire&, const SubscriptionWire&) = default;
};

struct BasicMetadataWire {
    std::optional<std::int64_t> session_configuration_version_id;
    json::StringValueObject parameters;  // null gives the empty list
    std::optional<McpToolConfigWire> mcp_tool_config;
    std::string name;
    std::string description;
    std::optional<std::string> session_type;
    std::optional<std::string> additional_prompt;
    std::vector<SubscriptionWire> input_subscriptions;
    std::vector<SubscriptionWire> output_subscriptions;
    std::optional<json::Value> flow_control;
    std::optional<std::string> source_agent_name;
    std::optional<std::int64_t> source_agent_version_id;

    friend bool operator==(const BasicMetadataWire&, const BasicMetadataWire&) = default;
};

struct SessionDataWire {
    std::optional<std::int64_t> session_configuration_asset_id;
    std::optional<std::int64_t> template_asset_id;
    std::optional<std::string> template_uri;
    std::optional<std::int64_t> created_at;  // as the backend states it
    std::optional<std::int64_t> user_id;
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
    std::optional<std::string> running_state;
    std::optional<BasicMetadataWire> session_basic_metadata;

    friend bool operator==(const SessionDataWire&, const SessionDataWire&) = default;
};

// The whole "Agent" event object.
struct SessionWire {
    std::string agent_session_id;
    std::string verb;
    std::optional<SessionDataWire> session_data;

    friend bool operator==(const SessionWire&, const SessionWire&) = default;
};

struct SubscriptionRecord {
    std::string channel_id;
    std::vector<std::string> event_types;
    std::optional<json::Value> filter;

    friend bool operator==(const SubscriptionRecord&, const SubscriptionRecord&) = default;
};
// Moves each subscription's fields unchanged, in order.
std::vector<SubscriptionRecord> to_subscription_records(std::vector<SubscriptionWire> wires);

// The typed session: every field of the three session records, the state words kept only as
// their enumerations.
struct SessionRecord {
    std::string agent_session_id;
    std::optional<std::int64_t> session_configuration_asset_id;
    std::optional<std::int64_t> template_asset_id;
    std::optional<std::string> template_uri;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> user_id;
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
    RunningState running_state = RunningState::kRunning;
    std::optional<std::int64_t> session_configuration_version_id;
    json::StringValueObject parameters;
    std::string name;
    std::string description;
    SessionType session_type = SessionType::kUnknown;
    std::optional<std::string> additional_prompt;
    std::vector<SubscriptionRecord> input_subscriptions;
    std::vector<SubscriptionRecord> output_subscriptions;
    std::optional<json::Value> flow_control;
    std::optional<std::string> source_agent_name;
    std::optional<std::int64_t> source_agent_version_id;
    std::optional<std::vector<std::string>> allowed_tools;  // none without mcpToolConfig/allowedTools

    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};
SessionRecord make_session_record(SessionWire wire);

// What a decoded "Agent" event holds.
struct AgentPayload {
    Verb verb = Verb::kAdd;
    SessionRecord session;

    friend bool operator==(const AgentPayload&, const AgentPayload&) = default;
};
// Reads the SessionWire, then checks the verb (a record error takes precedence over an unknown
// verb). Errors: "<id>: <reader message>" or "<id>: unknown verb '<word>'".
template <class Tree>
std::expected<AgentPayload, std::string> decode_agent_payload(std::string_view type_id, const Tree& event);

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::McpToolConfigWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::SubscriptionWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::BasicMetadataWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::SessionDataWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::SessionWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::SessionWire);
