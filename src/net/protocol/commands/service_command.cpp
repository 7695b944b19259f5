/*
 * Recognises the replies to socket commands and reads their JSON bodies into small reply structs.
 * The matcher pairs a frame with its command by type name and correlationId; once the outcome is a
 * ReplyOk, the parser for that command reads the raw body again, this time in full. The outcome
 * parsers go through read_reply, so they share one rule: a wrong outcome, wrong type or unreadable
 * body gives nothing. A refusal by the server is still a value, with accepted false, so callers
 * have to check both.
 */
#include "net/protocol/commands/service_command.hpp"

#include <algorithm>
#include <array>

#include "base/json/read.hpp"
#include "net/protocol/records/backend_records.hpp"

namespace velmar::protocol {
namespace {

// The record of an Ok outcome of the given reply type, or nothing.
template <class Record>
std::optional<Record> read_reply(const ReplyOutcome& outcome, std::string_view reply_type) {
    const auto* ok = std::get_if<ReplyOk>(&outcome);
    // A timed-out or unavailable outcome leaves the pointer null. The type is compared before
    // parsing, so a body of another reply type is not read as this record.
    if (ok == nullptr || ok->type_id != reply_type) return std::nullopt;
    auto record = json::read<Record>(ok->raw);
    if (!record) return std::nullopt;
    return std::move(*record);
}

// An absent list and an empty one both come out empty. Sorting makes the result independent of the
// order sent: b, a becomes a, b.
std::vector<std::string> sorted_ids(std::optional<std::vector<std::string>> ids) {
    std::vector<std::string> out = ids ? std::move(*ids) : std::vector<std::string>();
    std::stable_sort(out.begin(), out.end());
    return out;
}

// Removing a subscription and removing a session have replies of the same shape, so only the
// expected type name differs.
std::optional<RemoveReply> parse_remove(const ReplyOutcome& outcome, std::string_view reply_type) {
    auto record = read_reply<RemoveReplyWire>(outcome, reply_type);
    if (!record) return std::nullopt;
    return RemoveReply{std::move(record->text), accepted(record->response_type)};
}

}  // namespace

bool CommandMatcher::matches(std::string_view type_name, std::string_view raw_json) const {
    // The cheap name comparison comes first, so frames of other types are not parsed.
    if (type_name != reply_type_) return false;
    auto reply = json::read<CorrelatedWire>(raw_json);
    // The id separates commands of one type: "subscribe-c1-5" does not take the reply meant for
    // "subscribe-c1-9".
    return reply && reply->correlation_id == correlation_id_;
}

bool is_command_reply(std::string_view type_name) {
    // A new constant in reply_type must be added here too, with the array size raised, or its
    // frames are not recognised as command replies.
    constexpr std::array<std::string_view, 7> kReplies = {
        reply_type::kSendEvent,     reply_type::kNewChannel,         reply_type::kNewSession,
        reply_type::kRemoveSession, reply_type::kRemoveChannel,      reply_type::kNewSubscription,
        reply_type::kRemoveSubscription};
    return std::find(kReplies.begin(), kReplies.end(), type_name) != kReplies.end();
}

std::optional<SendReply> parse_send_reply(const ReplyOutcome& outcome) {
    auto record = read_reply<SendReplyWire>(outcome, reply_type::kSendEvent);
    if (!record) return std::nullopt;
    return SendReply{std::move(record->event_id), std::move(record->message), accepted(record->response_type)};
}

std::optional<SubscribeReply> parse_subscribe_reply(const ReplyOutcome& outcome) {
    auto record = read_reply<SubscribeReplyWire>(outcome, reply_type::kNewSubscription);
    if (!record) return std::nullopt;
    return SubscribeReply{std::move(record->subscription_id), std::move(record->message),
                          accepted(record->response_type)};
}

std::optional<RemoveReply> parse_unsubscribe_reply(const ReplyOutcome& outcome) {
    return parse_remove(outcome, reply_type::kRemoveSubscription);
}

std::optional<RemoveReply> parse_remove_session_reply(const ReplyOutcome& outcome) {
    return parse_remove(outcome, reply_type::kRemoveSession);
}

std::optional<NewChannelReply> parse_new_channel_reply(const ReplyOutcome& outcome) {
    auto record = read_reply<NewChannelReplyWire>(outcome, reply_type::kNewChannel);
    if (!record) return std::nullopt;
    // Initialisation is positional, so nullopt holds the place of channel_id until the check
    // below. Reordering the struct's members means changing this line as well.
    NewChannelReply reply{std::move(record->channel_name), std::move(record->text), std::nullopt,
                          accepted(record->response_type)};
    // An empty id is left as none, so a channel_id that is present is never an empty string.
    if (record->channel_id && !record->channel_id->empty()) reply.channel_id = std::move(record->channel_id);
    return reply;
}

std::optional<RemoveChannelReply> parse_remove_channel_reply(const ReplyOutcome& outcome) {
    auto record = read_reply<RemoveChannelReplyWire>(outcome, reply_type::kRemoveChannel);
    if (!record) return std::nullopt;
    return RemoveChannelReply{std::move(record->text), sorted_ids(std::move(record->downstream_session_ids)),
                              sorted_ids(std::move(record->upstream_session_ids)),
                              accepted(record->response_type)};
}

std::optional<NewSessionReply> parse_new_session_reply(const ReplyOutcome& outcome) {
    auto record = read_reply<NewSessionReplyWire>(outcome, reply_type::kNewSession);
    if (!record) return std::nullopt;
    NewSessionReply reply{record->session_id.value_or(std::string()), std::move(record->text), std::nullopt,
                          std::nullopt, accepted(record->response_type)};
    // Without session data both channel ids stay none. When it is present they are taken over as
    // they are, with no check for empty strings.
    if (record->session_data) {
        reply.input_channel_id = std::move(record->session_data->input_channel_id);
        reply.output_channel_id = std::move(record->session_data->output_channel_id);
    }
    return reply;
}

// Takes a bare body instead of an outcome and does not check the type name, so the caller must
// already know that this is a subscription reply.
std::optional<std::string> subscription_reply_ingest(std::string_view body) {
    auto record = json::read<SubscribeReplyWire>(body);
    // An unreadable body must be ruled out first, as the second test reads the record. An accepted
    // reply has nothing to report.
    if (!record || accepted(record->response_type)) return std::nullopt;
    return "channel subscription rejected: " + (record->message.empty() ? std::string("(no reason given)")
                                                                          : std::move(record->message));
}

}  // namespace velmar::protocol
