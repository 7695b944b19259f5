/*
 * Decodes events about channels, subscriptions, logins, assets and nodes in two stages.
 * read_payload first fills a wire record from the event, and its error is passed on unchanged; the
 * decoder then turns words into enumerations and moves the strings into the payload. Where a
 * payload has a verb, an unknown one fails the event before anything is moved out of the wire
 * record. The decoders share no state and can be called in any order.
 */
#include "net/protocol/records/channel_records.hpp"

#include "base/json/document.hpp"
#include "net/protocol/records/message_records.hpp"

namespace velmar::protocol {

template <class Tree>
std::expected<ChannelPayload, std::string> decode_channel_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<ChannelWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    const Verb verb = parse_verb(wire->verb);
    // The error quotes the word as it was sent, which the enumeration value no longer holds.
    if (verb == Verb::kUnknown) return std::unexpected(unknown_verb_error(type_id, wire->verb));
    return ChannelPayload{verb, std::move(wire->channel_id), std::move(wire->channel_name),
                          parse_channel_type(wire->channel_type), wire->created_by_user_id};
}

template <class Tree>
std::expected<ChannelSubscriptionPayload, std::string> decode_channel_subscription_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<ChannelSubscriptionWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    const Verb verb = parse_verb(wire->verb);
    if (verb == Verb::kUnknown) return std::unexpected(unknown_verb_error(type_id, wire->verb));

    // Both optionals start empty and stay so when the event carries no details.
    ChannelSubscriptionPayload payload{verb, std::move(wire->subscription_id), std::nullopt, std::nullopt};
    // Bound by reference so that the strings inside can be moved out instead of copied.
    if (auto& details = wire->channel_subscription_details) {
        payload.source_channel_id = std::move(details->source_channel_id);
        // Any other destination type leaves the destination empty without failing the event. A
        // type of "QUEUE", for example, still gives a payload with its source channel set, so
        // users must check the destination separately.
        if (ascii_upper_equals(details->destination_type, "SESSION"))
            payload.destination = {SubscriptionDestination::Kind::kSession, std::move(details->destination)};
        else if (ascii_upper_equals(details->destination_type, "WEBSOCKET"))
            payload.destination = {SubscriptionDestination::Kind::kWebSocket, std::move(details->destination)};
    }
    return payload;
}

// This payload has no verb, so the only failure is one from read_payload; an unfamiliar event type
// passes through as text.
template <class Tree>
std::expected<AuthPayload, std::string> decode_auth_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<AuthWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    return AuthPayload{std::move(wire->auth_event_type), std::move(wire->affected_ids)};
}

template <class Tree>
std::expected<AssetPayload, std::string> decode_asset_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<AssetEventWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    const Verb verb = parse_verb(wire->verb);
    // A missing verb arrives as the empty word and is refused here, with an error that ends in
    // unknown verb ''.
    if (verb == Verb::kUnknown) return std::unexpected(unknown_verb_error(type_id, wire->verb));
    // A missing id is not an error; it stays an empty optional for the user to handle.
    return AssetPayload{verb, std::move(wire->asset_type), wire->id};
}

template <class Tree>
std::expected<BtNodePayload, std::string> decode_bt_node_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<BtNodeWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    // A missing status is handed to the parser as empty text, so absent and empty are treated
    // alike and neither fails the event.
    return BtNodePayload{std::move(wire->path), parse_bt_status(wire->status.value_or(std::string()))};
}

// Events come as trees in tests and tools, as document nodes off the wire.
template std::expected<ChannelPayload, std::string> decode_channel_payload(std::string_view, const json::Value&);
// Each decoder needs one line for each tree type; without it, a caller in another source file
// would compile but not link.
template std::expected<ChannelPayload, std::string> decode_channel_payload(std::string_view, const json::DocNode&);
template std::expected<ChannelSubscriptionPayload, std::string> decode_channel_subscription_payload(std::string_view, const json::Value&);
template std::expected<ChannelSubscriptionPayload, std::string> decode_channel_subscription_payload(std::string_view, const json::DocNode&);
template std::expected<AuthPayload, std::string> decode_auth_payload(std::string_view, const json::Value&);
template std::expected<AuthPayload, std::string> decode_auth_payload(std::string_view, const json::DocNode&);
template std::expected<AssetPayload, std::string> decode_asset_payload(std::string_view, const json::Value&);
template std::expected<AssetPayload, std::string> decode_asset_payload(std::string_view, const json::DocNode&);
template std::expected<BtNodePayload, std::string> decode_bt_node_payload(std::string_view, const json::Value&);
template std::expected<BtNodePayload, std::string> decode_bt_node_payload(std::string_view, const json::DocNode&);

}  // namespace velmar::protocol
