#pragma once
// A decoded event notification: the channel the event was published on, its routing details
// with the source split into a user or another principal, and its typed payload, one variant per
// event kind in the order of the kind table. The decoder that makes it from an
// "EventNotificationDTO" frame reads each payload with the decoders of this folder.
#include <cstdint>
#include <string>
#include <variant>

#include "net/protocol/records/channel_records.hpp"
#include "net/protocol/records/message_records.hpp"
#include "net/protocol/records/session_records.hpp"
#include "net/protocol/records/tool_records.hpp"
#include "net/protocol/words.hpp"

namespace velmar::protocol {

struct EventRouting {
    EventSource source;
    std::string target_id;
    std::string topic;
    std::int64_t timestamp = 0;
    std::string trace_id;
    std::string event_id;

    friend bool operator==(const EventRouting&, const EventRouting&) = default;
};

// "LLMStart" carries no payload keys.
struct LlmStartPayload {
    friend bool operator==(const LlmStartPayload&, const LlmStartPayload&) = default;
};

using EventPayload = std::variant<InputWire,                   // "Input"
                                  EmailWire,                   // "EmailReceived"
                                  ScheduledResult,             // "ScheduledMcpComplete"
                                  ProcessingPayload,           // "SessionProcessing"
                                  FileUploadedWire,            // "FileUploaded"
                                  LlmCompleteWire,             // "LLMComplete"
                                  McpCompleteWire,             // "MCPComplete"
                                  LlmStartPayload,             // "LLMStart"
                                  TextWire,                    // "LLMFragment"
                                  BusyState,                   // "ConversationState"
                                  AgentPayload,                // "Agent"
                                  ChannelPayload,              // "Channel"
                                  AuthPayload,                 // "Auth"
                                  AssetPayload,                // "Asset"
                                  ChannelSubscriptionPayload,  // "ChannelSubscription"
                                  BtNodePayload>;              // "BtNode"

struct DecodedNotification {
    std::string channel_id;
    EventRouting routing;
    EventPayload payload;

    friend bool operator==(const DecodedNotification&, const DecodedNotification&) = default;
};

}  // namespace velmar::protocol
