#pragma once
// Payload records of the events about the backend's shared objects: "Channel", "ChannelSubscription",
// "Auth", "Asset" and "BtNode", and the decoders that turn each event object into its payload.
// Words of channel type, destination type and node status become enumerations (an unknown word
// is no failure); a verb must be ADD or REMOVE; auth and asset words stay text, as sent.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/read.hpp"
#include "net/protocol/words.hpp"

namespace velmar::protocol {

struct ChannelWire {
    std::string channel_id;
    std::string channel_name;
    std::string channel_type;
    std::string verb;
    std::optional<std::int64_t> created_by_user_id;

    friend bool operator==(const ChannelWire&, const ChannelWire&) = default;
};

struct SubscriptionDetailsWire {
    std::string source_channel_id;
    std::string destination;       // id of the receiving session or socket
    std::string destination_type;  // "SESSION", "WEBSOCKET" or another word

    friend bool operator==(const SubscriptionDetailsWire&, const SubscriptionDetailsWire&) = default;
};

struct ChannelSubscriptionWire {
    std::string subscription_id;
    std::string verb;
    std::optional<SubscriptionDetailsWire> channel_subscription_details;

    friend bool operator==(const ChannelSubscriptionWire&, const ChannelSubscriptionWire&) = default;
};

struct AuthWire {
    std::string auth_event_type;
    std::vector<std::string> affected_ids;

    friend bool operator==(const AuthWire&, const AuthWire&) = default;
};

// Unlike the other records, the verb is not required: a missing one is the empty word, which
// then fails as an unknown verb.
struct AssetEventWire {
    std::string asset_type;
    std::optional<std::int64_t> id;
    std::string verb;

    friend bool operator==(const AssetEventWire&, const AssetEventWire&) = default;
};

struct BtNodeWire {
    std::string path;
    std::optional<std::string> status;

    friend bool operator==(const BtNodeWire&, const BtNodeWire&) = default;
};

// Where a channel subscription delivers: a session or a socket, with its id.
struct SubscriptionDestination {
    enum class Kind : std::uint8_t { kWebSocket, kSession };
    Kind kind = Kind::kSession;
    std::string id;

    friend bool operator==(const SubscriptionDestination&, const SubscriptionDestination&) = default;
};

struct ChannelPayload {
    Verb verb = Verb::kAdd;
    std::string channel_id;
    std::string channel_name;
    ChannelType channel_type = ChannelType::kShared;
    std::optional<std::int64_t> created_by_user_id;

    friend bool operator==(const ChannelPayload&, const ChannelPayload&) = default;
};

struct ChannelSubscriptionPayload {
    Verb verb = Verb::kAdd;
    std::string subscription_id;
    std::optional<std::string> source_channel_id;  // none without details
    std::optional<SubscriptionDestination> destination;

    friend bool operator==(const ChannelSubscriptionPayload&, const ChannelSubscriptionPayload&) = default;
};

struct AuthPayload {
    std::string auth_event_type;  // exactly as sent ("USER_ONLINE", "ROLE_ADDED", ...)
    std::vector<std::string> affected_ids;

    friend bool operator==(const AuthPayload&, const AuthPayload&) = default;
};

struct AssetPayload {
    Verb verb = Verb::kAdd;
    std::string asset_type;  // exactly as sent
    std::optional<std::int64_t> id;

    friend bool operator==(const AssetPayload&, const AssetPayload&) = default;
};

struct BtNodePayload {
    std::string path;
    BtStatus status = BtStatus::kUnknown;

    friend bool operator==(const BtNodePayload&, const BtNodePayload&) = default;
};

// Each given the event type id (used only in texts) and the whole event object. Errors: "<id>: "
// and the reader's message, or "<id>: unknown verb '<word>'".
template <class Tree>
std::expected<ChannelPayload, std::string> decode_channel_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<ChannelSubscriptionPayload, std::string> decode_channel_subscription_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<AuthPayload, std::string> decode_auth_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<AssetPayload, std::string> decode_asset_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<BtNodePayload, std::string> decode_bt_node_payload(std::string_view type_id, const Tree& event);

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::ChannelWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::ChannelWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::SubscriptionDetailsWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::ChannelSubscriptionWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::ChannelSubscriptionWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::AuthWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::AuthWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::AssetEventWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::AssetEventWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::BtNodeWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::BtNodeWire);
