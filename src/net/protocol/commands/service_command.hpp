#pragma once
// One outbound socket command with everything needed to wait for its answer: the frame (request
// type name and compact JSON body), an operation name for logs and outcomes, the matcher that
// recognises its reply, a time-out and whether the frame is sent again after every reconnection.
// The builders of socket_commands.hpp make them; a service machine submits them to its pending
// command registry and reads an Ok outcome back with the reply parsers below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmar::protocol {

// A frame ready to send, without reply handling.
struct OutboundFrame {
    std::string request_type;
    std::string body;

    friend bool operator==(const OutboundFrame&, const OutboundFrame&) = default;
};

// Recognises the one reply of a command: the expected reply type (byte for byte) whose body's
// "correlationId" equals the command's. A body that does not read never matches. Stateless.
class CommandMatcher {
public:
    CommandMatcher(std::string correlation_id, std::string_view reply_type)
        : correlation_id_(std::move(correlation_id)), reply_type_(reply_type) {}

    bool matches(std::string_view type_name, std::string_view raw_json) const;
    const std::string& correlation_id() const noexcept { return correlation_id_; }
    std::string_view reply_type() const noexcept { return reply_type_; }

private:
    std::string correlation_id_;
    std::string_view reply_type_;  // one of the static reply type names
};

struct ServiceCommand {
    std::string request_type;  // e.g. "NewChannelRequestDTO", repeated inside the body
    std::string body;
    std::string_view operation;  // static, e.g. "new_channel"
    CommandMatcher matcher;
    std::uint64_t timeout_ms = 0;
    bool resend_on_reconnect = false;

    OutboundFrame frame() const { return {request_type, body}; }
};

// How a command ended.
struct ReplyOk {
    std::string type_id;  // the reply frame's type name
    std::string raw;      // the reply frame's JSON body
    friend bool operator==(const ReplyOk&, const ReplyOk&) = default;
};
struct TimedOut {
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
};
// Never sent: the session was not connected when the command was submitted.
struct Unavailable {
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
};
using ReplyOutcome = std::variant<ReplyOk, TimedOut, Unavailable>;

// The seven reply types; true for exactly these names.
bool is_command_reply(std::string_view type_name);

// Reply parsers: nothing unless the outcome is Ok with the parser's reply type and a readable
// body. `accepted` is true only for the responseType "Accept", byte for byte.
struct SendReply {
    std::string event_id;
    std::string message;
    bool accepted = false;
    friend bool operator==(const SendReply&, const SendReply&) = default;
};
struct SubscribeReply {
    std::string subscription_id;
    std::string message;
    bool accepted = false;
    friend bool operator==(const SubscribeReply&, const SubscribeReply&) = default;
};
struct RemoveReply {
    std::string text;
    bool accepted = false;
    friend bool operator==(const RemoveReply&, const RemoveReply&) = default;
};
struct NewChannelReply {
    std::string channel_name;
    std::string text;
    std::optional<std::string> channel_id;  // none when absent, null or empty
    bool accepted = false;
    friend bool operator==(const NewChannelReply&, const NewChannelReply&) = default;
};
struct RemoveChannelReply {
    std::string text;
    std::vector<std::string> downstream_session_ids;  // sorted by bytes
    std::vector<std::string> upstream_session_ids;    // sorted by bytes
    bool accepted = false;
    friend bool operator==(const RemoveChannelReply&, const RemoveChannelReply&) = default;
};
struct NewSessionReply {
    std::string session_id;  // empty when absent or null
    std::string text;
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
    bool accepted = false;
    friend bool operator==(const NewSessionReply&, const NewSessionReply&) = default;
};

std::optional<SendReply> parse_send_reply(const ReplyOutcome& outcome);
std::optional<SubscribeReply> parse_subscribe_reply(const ReplyOutcome& outcome);
std::optional<RemoveReply> parse_unsubscribe_reply(const ReplyOutcome& outcome);
std::optional<RemoveReply> parse_remove_session_reply(const ReplyOutcome& outcome);
std::optional<NewChannelReply> parse_new_channel_reply(const ReplyOutcome& outcome);
std::optional<RemoveChannelReply> parse_remove_channel_reply(const ReplyOutcome& outcome);
std::optional<NewSessionReply> parse_new_session_reply(const ReplyOutcome& outcome);

// For a refused "NewSubscriptionResponseDTO" body, the diagnostic "channel subscription
// rejected: <message>" ("(no reason given)" for an empty message); nothing for an accepted or
// unreadable one.
std::optional<std::string> subscription_reply_ingest(std::string_view body);

namespace reply_type {
inline constexpr std::string_view kSendEvent = "SendEventResponseDTO";
inline constexpr std::string_view kNewSubscription = "NewSubscriptionResponseDTO";
inline constexpr std::string_view kRemoveSubscription = "RemoveSubscriptionResponseDTO";
inline constexpr std::string_view kRemoveSession = "RemoveSessionResponseDTO";
inline constexpr std::string_view kNewChannel = "NewChannelResponseDTO";
inline constexpr std::string_view kRemoveChannel = "RemoveChannelResponseDTO";
inline constexpr std::string_view kNewSession = "NewSessionResponseV2DTO";
}  // namespace reply_type

}  // namespace velmar::protocol
