/*
 * Converts the rows a collection delivers into the records the hub reads. Each collection
 * converter takes the same variant, asks rows_of for the one vector type it understands, and
 * returns an empty result when the variant holds another. Events take one more step: hub_events
 * passes each notification through transcript_event, which picks the kind from the payload's type.
 * session_ids works on rows that are already in the hub's form. The functions share no state, so
 * they can be called in any order.
 */
#include "hub/velmar_hub/rows.hpp"

#include <type_traits>

namespace velmar::velmar_hub {
namespace {

using Kind = hub::TranscriptEventKind;

// std::get_if gives null when the variant holds another type, so callers test a pointer instead of
// catching an exception. The pointer refers into `rows` and is valid only while that variant lives
// and keeps its alternative.
template <class T>
const T* rows_of(const pipeline::CollectionRows& rows) {
    return std::get_if<T>(&rows);
}

// The event keeps its kind as a plain byte, which lets kUnrenderable share the field with the
// enumeration's values.
std::uint8_t code(Kind kind) { return static_cast<std::uint8_t>(kind); }

// Events that are not part of a channel's transcript show as unrenderable.
constexpr std::uint8_t kUnrenderable = 255;

}  // namespace

// Fills the routing fields first, for whatever payload arrives, then lets the payload's own type
// decide the kind and the remaining fields. Fields that a payload does not set keep the defaults
// of TranscriptEvent.
hub::TranscriptEvent transcript_event(const event_store::NotificationWire& notification) {
    hub::TranscriptEvent event;
    const protocol::EventRouting& routing = notification.routing;
    // Of the source kinds, kOther alone marks an agent as the author.
    event.from_agent = routing.source.kind == protocol::EventSource::Kind::kOther;
    event.author = routing.source.text;
    event.to = routing.target_id;
    event.id = routing.event_id;
    event.time = routing.timestamp;
    event.channel = notification.channel_id;
    // Must be set before the visit: a payload type without a branch below changes nothing, so its
    // event leaves here with 255.
    event.kind = kUnrenderable;
    // The lambda is instantiated once per payload alternative, and `if constexpr` drops the
    // branches for other types, so each branch may name fields that only its own type has.
    // Decaying strips the const reference, without which no is_same test would match.
    std::visit(
        [&](const auto& payload) {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, protocol::InputWire>) {
                event.kind = code(Kind::kMessage);
                event.text = payload.text;
            } else if constexpr (std::is_same_v<P, protocol::EmailWire>) {
                event.kind = code(Kind::kEmail);
                event.sender = payload.sender_email_address;
                event.subject = payload.subject;
                event.body = payload.body;
                // Just the attachment names reach the transcript, in the order of the summaries.
                for (const auto& attachment : payload.attachment_summaries) event.attachments.push_back(attachment.name);
            } else if constexpr (std::is_same_v<P, protocol::ScheduledResult>) {
                event.kind = code(Kind::kScheduled);
                event.complete = payload.success;
                event.request = payload.properties;
                event.tool = payload.service_name;
                event.content = payload.result;
                // The title comes from the routing, unlike the other fields of this branch.
                event.title = routing.topic;
            } else if constexpr (std::is_same_v<P, protocol::ProcessingPayload>) {
                event.kind = code(Kind::kProcessing);
                // A remove verb means the processing is over; with another verb the event stays
                // incomplete.
                event.complete = payload.verb == protocol::Verb::kRemove;
            } else if constexpr (std::is_same_v<P, protocol::FileUploadedWire>) {
                event.kind = code(Kind::kFile);
                event.filename = payload.filename;
                event.file_url = payload.file_url;
                event.mime_type = payload.mime_type;
            } else if constexpr (std::is_same_v<P, protocol::LlmCompleteWire>) {
                // An answer is a tool call without a user message unless it asks for a tool.
                event.kind = code(Kind::kToolCall);
                event.content = payload.text;
                if (payload.mcp_call) {
                    event.user_message = payload.mcp_call->user_message;
                    event.service_name = payload.mcp_call->service_name;
                    // Null parameters leave the field at its default, so a reader can tell a call
                    // without parameters from one that has some.
                    if (!payload.mcp_call->parameters.is_null()) event.parameters = json::write(payload.mcp_call->parameters);
                }
            } else if constexpr (std::is_same_v<P, protocol::McpCompleteWire>) {
                event.kind = code(Kind::kToolResult);
                event.result = payload.text;
                for (const auto& file : payload.files) event.files.push_back(file.file_name);
            }
        },
        notification.payload);
    return event;
}

std::vector<hub::ChannelRow> hub_channel_rows(const pipeline::CollectionRows& rows) {
    std::vector<hub::ChannelRow> out;
    const auto* views = rows_of<std::vector<pipeline::ChannelView>>(rows);
    if (views == nullptr) return out;
    for (const pipeline::ChannelView& view : *views) {
        // The initialiser is positional and must follow the field order of hub::ChannelRow.
        // Members start empty and are filled by the loop below.
        hub::ChannelRow row{view.key, view.name, {}, std::nullopt, static_cast<std::uint8_t>(view.kind), view.channel_type};
        // A member with the session flag becomes an agent principal; a member with another flag
        // becomes a user.
        for (const event_store::ChannelMember& member : view.members)
            row.members.push_back(member.flag == event_store::kSessionMember ? hub::PrincipalId::agent(member.text)
                                                                             : hub::PrincipalId::user(member.text));
        out.push_back(std::move(row));
    }
    return out;
}

// Each event is allocated once behind a pointer to const, so holders of a snapshot can share it
// without copying and cannot change it through that pointer.
hub::EventSnapshot hub_events(const pipeline::CollectionRows& rows) {
    hub::EventSnapshot out;
    const auto* events = rows_of<std::vector<event_store::NotificationWire>>(rows);
    if (events == nullptr) return out;
    out.reserve(events->size());
    for (const event_store::NotificationWire& notification : *events)
        out.push_back(std::make_shared<const hub::TranscriptEvent>(transcript_event(notification)));
    return out;
}

std::vector<hub::SessionRow> hub_session_rows(const pipeline::CollectionRows& rows) {
    std::vector<hub::SessionRow> out;
    const auto* sessions = rows_of<std::vector<event_store::SessionRow>>(rows);
    if (sessions == nullptr) return out;
    for (const event_store::SessionRow& session : *sessions) {
        std::optional<std::uint64_t> owner;
        // A missing or negative user id leaves the session without an owner. The sign test comes
        // before the cast because -1 would otherwise turn into 18446744073709551615; an id of 0 is
        // kept.
        if (session.user_id && *session.user_id >= 0) owner = static_cast<std::uint64_t>(*session.user_id);
        out.push_back(hub::SessionRow{owner, session.agent_session_id, session.name, session.input_channel_id,
                                      session.output_channel_id});
    }
    return out;
}

// Keeps the order of the rows, and repeats a key that occurs twice.
std::vector<std::string> session_ids(const std::vector<hub::SessionRow>& rows) {
    std::vector<std::string> ids;
    for (const hub::SessionRow& row : rows) ids.push_back(row.key);
    return ids;
}

hub::ConversationStates hub_conversation_states(const pipeline::CollectionRows& rows) {
    hub::ConversationStates out;
    // emplace does not overwrite: when a session is listed twice, the second row leaves the first
    // one's state in place.
    if (const auto* states = rows_of<std::vector<std::pair<std::string, protocol::BusyState>>>(rows))
        for (const auto& [session, state] : *states) out.emplace(session, static_cast<std::uint8_t>(state));
    return out;
}

std::vector<hub::LiveTurn> hub_live_turns(const pipeline::CollectionRows& rows) {
    std::vector<hub::LiveTurn> out;
    // Rows of another type skip the loop, and the result stays empty.
    if (const auto* turns = rows_of<std::vector<std::pair<std::string, event_store::LiveTurnRow>>>(rows))
        for (const auto& [session, turn] : *turns)
            out.push_back(hub::LiveTurn{session, turn.text, turn.channel, static_cast<std::int64_t>(turn.started)});
    return out;
}

// Builds one row per open choice, keyed by its session, with the tool approval attached when the
// choice belongs to a tool call.
std::vector<hub::UserChoiceRow> hub_questions(const pipeline::CollectionRows& rows) {
    std::vector<hub::UserChoiceRow> out;
    const auto* choices = rows_of<std::vector<std::pair<std::string, event_store::UserChoiceRow>>>(rows);
    if (choices == nullptr) return out;
    for (const auto& [session, choice] : *choices) {
        hub::UserChoiceRow row;
        row.session = session;
        row.id = choice.correlation_id;
        row.text = choice.choice_description;
        // The options keep the order of the entries, so they can be shown as they came.
        for (const auto& [id, label] : choice.choices.entries) row.choices.push_back(hub::ChoiceOption{id, label});
        // A plain question has no tool call, and its approval stays unset; that is how a reader
        // tells the two apart.
        if (choice.tool_call) {
            std::optional<json::Value> arguments;
            // JSON null is turned into an absent value here, so the approval does not carry
            // arguments that are merely null.
            if (!choice.tool_call->parameters.is_null()) arguments = choice.tool_call->parameters;
            row.approval = hub::ApprovalRequest{choice.tool_call->user_message, choice.tool_call->service_name,
                                                std::move(arguments)};
        }
        row.request = choice.payload;
        row.time = static_cast<std::int64_t>(choice.received_at);
        row.expiry = choice.expiration;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace velmar::velmar_hub
