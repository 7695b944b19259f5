#pragma once
// Keys and rows of the event store's tables.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "net/protocol/records/channel_records.hpp"
#include "net/protocol/records/notification.hpp"
#include "net/protocol/records/session_records.hpp"
#include "net/protocol/records/tool_records.hpp"
#include "net/protocol/words.hpp"

namespace velmar::event_store {

// Two texts compared part by part: (channel id, event id) or (source channel id, subscription id).
struct TextPair {
    std::string first;
    std::string second;

    friend bool operator==(const TextPair&, const TextPair&) = default;
};
struct TextPairHash {
    std::size_t operator()(const TextPair& pair) const noexcept {
        const std::size_t a = std::hash<std::string_view>{}(pair.first);
        const std::size_t b = std::hash<std::string_view>{}(pair.second);
        return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    }
};
// (channel id, event id): one row per event and channel.
using TranscriptKey = TextPair;
// (source channel id, subscription id).
using SubscriptionKey = TextPair;

struct ChannelRow {
    std::optional<std::int64_t> created_by;
    std::string channel_id;
    std::string name;
    protocol::ChannelType channel_type = protocol::ChannelType::kShared;

    friend bool operator==(const ChannelRow&, const ChannelRow&) = default;
};

// Only a SESSION or WEBSOCKET destination becomes a row.
using ChannelSubscriptionRow = protocol::SubscriptionDestination;

// The session as the route builds it from an "Agent" event: every field of the session's data
// and metadata, flattened.
using SessionRow = protocol::SessionRecord;

using NotificationWire = protocol::DecodedNotification;

struct DiagnosticRow {
    std::string text;
    std::uint64_t time = 0;  // the intake's `now`, milliseconds since the Unix epoch

    friend bool operator==(const DiagnosticRow&, const DiagnosticRow&) = default;
};

// The text an agent session is streaming right now.
struct LiveTurnRow {
    std::string text;          // so far; empty when the turn has just begun
    std::string channel;       // the session's output channel
    std::uint64_t started = 0;  // routing time stamp of the event that began the turn

    friend bool operator==(const LiveTurnRow&, const LiveTurnRow&) = default;
};

// The open user-choice request of a session (the session id is the key).
struct UserChoiceRow {
    std::string correlation_id;
    std::string choice_description;
    json::StringValueObject choices;
    std::optional<protocol::McpCall> tool_call;
    std::optional<json::Value> payload;
    std::int64_t expiration = 0;     // expirationEpochMillis
    std::uint64_t received_at = 0;  // set from `now` when the row is written

    friend bool operator==(const UserChoiceRow&, const UserChoiceRow&) = default;
};

// The latest behaviour-tree node state of a session.
struct BtStateRow {
    std::string path;
    std::uint64_t at = 0;  // the event's routing time stamp
    protocol::BtStatus status = protocol::BtStatus::kUnknown;

    friend bool operator==(const BtStateRow&, const BtStateRow&) = default;
};

}  // namespace velmar::event_store
