/*
 * Reads a frame in stages: the envelope, the event's type id, its routing details, then the
 * payload through a table that maps type ids to decoders. Each stage that fails returns at once
 * with an outcome saying what was wrong. The stages after the envelope read nodes of the packed
 * event, so the parsed wire has to stay alive until the notification has been built.
 */
#include "net/pipeline/notification_decode.hpp"

#include <expected>
#include <utility>

#include "base/json/json.hpp"
#include "net/protocol/records/routing_record.hpp"

namespace velmar::pipeline {
namespace {

using protocol::EventPayload;

// The frame's JSON text; history frames also carry "subscriptionId", skipped like any unknown key.
// The event is packed in one block and read as document nodes: no tree is built for it.
struct NotificationWire {
    std::string channel_id;
    json::PackedValue event;
};
// Maps the envelope's keys to its members; of the two, "event" is the one marked as required.
constexpr auto json_fields(json::Tag<NotificationWire>) {
    return json::record("NotificationWire", json::field("channelId", &NotificationWire::channel_id),
                        json::field("event", &NotificationWire::event).required());
}

// Adapts a kind's decoder to the table's common signature.
template <auto Decode>
std::expected<EventPayload, std::string> decode_as(std::string_view type_id, const json::DocNode& event) {
    // Decode is a template argument, so each instantiation is a plain function whose pointer fits
    // in KindEntry. The error text passes through unchanged and the record is wrapped in the
    // variant.
    auto payload = Decode(type_id, event);
    if (!payload) return std::unexpected(std::move(payload.error()));
    return EventPayload(std::move(*payload));
}

std::expected<EventPayload, std::string> decode_llm_start(std::string_view, const json::DocNode&) {
    return EventPayload(protocol::LlmStartPayload{});
}

using PayloadDecoder = std::expected<EventPayload, std::string> (*)(std::string_view, const json::DocNode&);

struct KindEntry {
    std::string_view type_id;
    PayloadDecoder decode;
};

// The kinds, compared exactly; "LLMStart" reads no payload keys.
constexpr KindEntry kKinds[] = {
    {"Input", decode_as<protocol::decode_input_payload<json::DocNode>>},
    {"EmailReceived", decode_as<protocol::decode_email_payload<json::DocNode>>},
    {"ScheduledMcpComplete", decode_as<protocol::decode_scheduled_payload<json::DocNode>>},
    {"SessionProcessing", decode_as<protocol::decode_processing_payload<json::DocNode>>},
    {"FileUploaded", decode_as<protocol::decode_file_uploaded_payload<json::DocNode>>},
    {"LLMComplete", decode_as<protocol::decode_llm_complete_payload<json::DocNode>>},
    {"MCPComplete", decode_as<protocol::decode_mcp_complete_payload<json::DocNode>>},
    {"LLMStart", decode_llm_start},
    {"LLMFragment", decode_as<protocol::decode_fragment_payload<json::DocNode>>},
    {"ConversationState", decode_as<protocol::decode_state_payload<json::DocNode>>},
    {"Agent", decode_as<protocol::decode_agent_payload<json::DocNode>>},
    {"Channel", decode_as<protocol::decode_channel_payload<json::DocNode>>},
    {"Auth", decode_as<protocol::decode_auth_payload<json::DocNode>>},
    {"Asset", decode_as<protocol::decode_asset_payload<json::DocNode>>},
    {"ChannelSubscription", decode_as<protocol::decode_channel_subscription_payload<json::DocNode>>},
    {"BtNode", decode_as<protocol::decode_bt_node_payload<json::DocNode>>},
};

// A linear scan of the table; null means the type id is not listed, and matching is
// case-sensitive.
const KindEntry* find_kind(std::string_view type_id) {
    for (const KindEntry& kind : kKinds)
        if (kind.type_id == type_id) return &kind;
    return nullptr;
}

}  // namespace

NotificationOutcome decode_notification(std::string_view type_name, std::string_view text) {
    // Tested before the text is read, so a frame of another type is reported by name even when its
    // text is malformed.
    if (type_name != kEventNotificationType) return UnknownKind{std::string(type_name)};

    auto wire = json::read<NotificationWire>(text);
    if (!wire) return Undecodable{"bad EventNotificationDTO: " + wire.error().text()};
    const json::DocNode& event = wire->event.root();

    const json::DocNode* type_value = event.find("eventTypeId");
    const std::optional<std::string_view> type_text = type_value == nullptr ? std::nullopt : type_value->as_string();
    // A missing eventTypeId and one that yields no string end the same way.
    if (!type_text) return Undecodable{"event without eventTypeId"};
    const std::string type_id(*type_text);

    // Stands in for a missing routingDetails, so the RoutingWire reader decides whether absence is
    // an error.
    static const json::DocNode kNull;
    const json::DocNode* routing_value = event.find("routingDetails");
    auto routing = json::from_node<protocol::RoutingWire>(routing_value == nullptr ? kNull : *routing_value);
    if (!routing) return Undecodable{type_id + ": bad routingDetails: " + routing.error().message};

    // Looked up after the routing is read, so an unlisted kind with bad routing comes out as
    // Undecodable and not as UnknownKind.
    const KindEntry* kind = find_kind(type_id);
    if (kind == nullptr) return UnknownKind{type_id};
    auto payload = kind->decode(type_id, event);
    if (!payload) return Undecodable{std::move(payload.error())};

    protocol::DecodedNotification notification{
        .channel_id = std::move(wire->channel_id),
        .routing = {.source = protocol::parse_event_source(routing->source_id),
                    .target_id = std::move(routing->target_id),
                    .topic = std::move(routing->topic),
                    .timestamp = routing->timestamp,
                    .trace_id = std::move(routing->trace_id),
                    .event_id = std::move(routing->event_id)},
        .payload = std::move(*payload),
    };
    return Decoded{std::move(notification)};
}

}  // namespace velmar::pipeline
