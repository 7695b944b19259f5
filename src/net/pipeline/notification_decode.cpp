#include "net/pipeline/notification_decode.hpp"

#include <expected>
#include <utility>

#include "base/json/json.hpp"
#include "net/velmar/wire/routing_record.hpp"

namespace velmar::pipeline {
namespace {

using velmar::EventPayload;

// The frame's JSON text; history frames also carry "subscriptionId", skipped like any unknown key.
struct NotificationWire {
    std::string channel_id;
    json::Value event;
};
constexpr auto json_fields(json::Tag<NotificationWire>) {
    return json::record("NotificationWire", json::field("channelId", &NotificationWire::channel_id),
                        json::field("event", &NotificationWire::event).required());
}

template <class Decoder>
std::expected<EventPayload, std::string> payload_of(Decoder decode, std::string_view type_id,
                                                    const json::Value& event) {
    auto payload = decode(type_id, event);
    if (!payload) return std::unexpected(std::move(payload.error()));
    return EventPayload(std::move(*payload));
}

using PayloadDecoder = std::expected<EventPayload, std::string> (*)(std::string_view, const json::Value&);

struct KindEntry {
    std::string_view type_id;
    PayloadDecoder decode;
};

// The kinds, compared exactly; "LLMStart" reads no payload keys.
constexpr KindEntry kKinds[] = {
    {"Input", [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_input_payload, id, e); }},
    {"EmailReceived",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_email_payload, id, e); }},
    {"ScheduledMcpComplete",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_scheduled_payload, id, e); }},
    {"SessionProcessing",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_processing_payload, id, e); }},
    {"FileUploaded",
     [](std::string_view id, const json::Value& e) {
         return payload_of(velmar::decode_file_uploaded_payload, id, e);
     }},
    {"LLMComplete",
     [](std::string_view id, const json::Value& e) {
         return payload_of(velmar::decode_llm_complete_payload, id, e);
     }},
    {"MCPComplete",
     [](std::string_view id, const json::Value& e) {
         return payload_of(velmar::decode_mcp_complete_payload, id, e);
     }},
    {"LLMStart",
     [](std::string_view, const json::Value&) -> std::expected<EventPayload, std::string> {
         return EventPayload(velmar::LlmStartPayload{});
     }},
    {"LLMFragment",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_fragment_payload, id, e); }},
    {"ConversationState",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_state_payload, id, e); }},
    {"Agent", [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_agent_payload, id, e); }},
    {"Channel",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_channel_payload, id, e); }},
    {"Auth", [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_auth_payload, id, e); }},
    {"Asset", [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_asset_payload, id, e); }},
    {"ChannelSubscription",
     [](std::string_view id, const json::Value& e) {
         return payload_of(velmar::decode_channel_subscription_payload, id, e);
     }},
    {"BtNode",
     [](std::string_view id, const json::Value& e) { return payload_of(velmar::decode_bt_node_payload, id, e); }},
};

const KindEntry* find_kind(std::string_view type_id) {
    for (const KindEntry& kind : kKinds)
        if (kind.type_id == type_id) return &kind;
    return nullptr;
}

}  // namespace

NotificationOutcome decode_notification(std::string_view type_name, std::string_view text) {
    if (type_name != kEventNotificationType) return UnknownKind{std::string(type_name)};

    auto wire = json::read<NotificationWire>(text);
    if (!wire) return Undecodable{"bad EventNotificationDTO: " + wire.error().text()};
    const json::Value& event = wire->event;

    const json::Value* type_value = event.find("eventTypeId");
    const std::string* type_text = type_value == nullptr ? nullptr : type_value->as_string();
    if (type_text == nullptr) return Undecodable{"event without eventTypeId"};
    const std::string& type_id = *type_text;

    static const json::Value kNull;
    const json::Value* routing_value = event.find("routingDetails");
    auto routing = json::from_value<velmar::RoutingWire>(routing_value == nullptr ? kNull : *routing_value);
    if (!routing) return Undecodable{type_id + ": bad routingDetails: " + routing.error().message};

    const KindEntry* kind = find_kind(type_id);
    if (kind == nullptr) return UnknownKind{type_id};
    auto payload = kind->decode(type_id, event);
    if (!payload) return Undecodable{std::move(payload.error())};

    velmar::DecodedNotification notification{
        .channel_id = std::move(wire->channel_id),
        .routing = {.source = velmar::parse_event_source(routing->source_id),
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
