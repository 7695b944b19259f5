// The fields of the protocol's payload records, in declared order (the order of the positional
// form), and the one instantiation of their readers. Kept out of the records' headers: the record
// templates cost several seconds in every unit that parses them.
#include "base/json/record.hpp"
#include "net/protocol/records/channel_records.hpp"
#include "net/protocol/records/message_records.hpp"
#include "net/protocol/records/routing_record.hpp"
#include "net/protocol/records/session_records.hpp"
#include "net/protocol/records/tool_records.hpp"
#include "net/protocol/records/user_choice.hpp"

namespace velmar::protocol {

// routing_record.hpp
constexpr auto json_fields(json::Tag<RoutingWire>) {
    // The order counts as much as the keys: here timestamp is the fourth positional element, and a
    // field inserted before it would shift it and all that follow. eventId is the one field marked
    // required.
    return json::record("RoutingWire", json::field("sourceId", &RoutingWire::source_id),
                        json::field("targetId", &RoutingWire::target_id),
                        json::field("topic", &RoutingWire::topic),
                        json::field("timestamp", &RoutingWire::timestamp),
                        json::field("traceId", &RoutingWire::trace_id),
                        json::field("eventId", &RoutingWire::event_id).required());
}

// message_records.hpp
constexpr auto json_fields(json::Tag<FileReference>) {
    // The keys and their order are the same as those write_file_reference spells out by hand, so a
    // change to either belongs in both places.
    return json::record("FileReference", json::field("fileName", &FileReference::file_name),
                        json::field("mimeType", &FileReference::mime_type),
                        json::field("fileUrl", &FileReference::file_url));
}

// The two optional members sit between text and files and are marked required_in_array. In the
// positional form files is therefore the fourth element, and dropping one of the optionals would
// move it.
constexpr auto json_fields(json::Tag<InputWire>) {
    return json::record("InputWire", json::field("text", &InputWire::text),
                        json::field("modelId", &InputWire::model_id).required_in_array(),
                        json::field("parentId", &InputWire::parent_id).required_in_array(),
                        json::field("files", &InputWire::files));
}

// The type key is "contentType" here, while FileReference and FileUploadedWire use "mimeType"; the
// records are not interchangeable.
constexpr auto json_fields(json::Tag<EmailAttachmentSummary>) {
    return json::record("EmailAttachmentSummary", json::field("name", &EmailAttachmentSummary::name),
                        json::field("contentType", &EmailAttachmentSummary::content_type));
}

// No field is marked required. sentDateTime fills an integer that starts at 0, and
// attachmentSummaries is a list of the record above, so a change to that record also changes how
// e-mails are read.
constexpr auto json_fields(json::Tag<EmailWire>) {
    return json::record("EmailWire", json::field("senderEmailAddress", &EmailWire::sender_email_address),
                        json::field("sentDateTime", &EmailWire::sent_date_time),
                        json::field("recipientEmail", &EmailWire::recipient_email),
                        json::field("subject", &EmailWire::subject), json::field("body", &EmailWire::body),
                        json::field("attachmentSummaries", &EmailWire::attachment_summaries));
}

// Shares the key "text" with InputWire, but takes nothing else from the event.
constexpr auto json_fields(json::Tag<TextWire>) {
    return json::record("TextWire", json::field("text", &TextWire::text));
}

// verb is required because decode_processing_payload has to turn it into a Verb; parentId is
// optional in the struct and carries the weaker mark.
constexpr auto json_fields(json::Tag<ProcessingWire>) {
    return json::record("ProcessingWire", json::field("verb", &ProcessingWire::verb).required(),
                        json::field("parentId", &ProcessingWire::parent_id).required_in_array());
}

// All three members are strings, so swapping two lines would still compile. In the positional form
// it would then put the URL into mime_type without any type error.
constexpr auto json_fields(json::Tag<FileUploadedWire>) {
    return json::record("FileUploadedWire", json::field("filename", &FileUploadedWire::filename),
                        json::field("fileUrl", &FileUploadedWire::file_url),
                        json::field("mimeType", &FileUploadedWire::mime_type));
}

// The only field is required, since decode_state_payload has nothing to parse without it.
constexpr auto json_fields(json::Tag<StateWire>) {
    return json::record("StateWire", json::field("state", &StateWire::state).required());
}

// channel_records.hpp
constexpr auto json_fields(json::Tag<ChannelWire>) {
    // Identity and action are both required, while name and type are not. createdByUserId carries
    // the same mark as the optional members of InputWire.
    return json::record("ChannelWire", json::field("channelId", &ChannelWire::channel_id).required(),
                        json::field("channelName", &ChannelWire::channel_name),
                        json::field("channelType", &ChannelWire::channel_type),
                        json::field("verb", &ChannelWire::verb).required(),
                        json::field("createdByUserId", &ChannelWire::created_by_user_id).required_in_array());
}

// Has no required field of its own. "destination" and "destinationType" are separate keys, read
// independently, so nothing here checks that the two agree.
constexpr auto json_fields(json::Tag<SubscriptionDetailsWire>) {
    return json::record("SubscriptionDetailsWire",
                        json::field("sourceChannelId", &SubscriptionDetailsWire::source_channel_id),
                        json::field("destination", &SubscriptionDetailsWire::destination),
                        json::field("destinationType", &SubscriptionDetailsWire::destination_type));
}

// Only verb is required. Unlike ChannelWire, this record does not insist on its id, so code that
// uses subscription_id can't take its presence in the event for granted.
constexpr auto json_fields(json::Tag<ChannelSubscriptionWire>) {
    return json::record("ChannelSubscriptionWire",
                        json::field("subscriptionId", &ChannelSubscriptionWire::subscription_id),
                        json::field("verb", &ChannelSubscriptionWire::verb).required(),
                        json::field("channelSubscriptionDetails",
                                    &ChannelSubscriptionWire::channel_subscription_details));
}

// Neither field is marked required, so this record does not by itself enforce that an event type
// or any affected ids were sent.
constexpr auto json_fields(json::Tag<AuthWire>) {
    return json::record("AuthWire", json::field("authEventType", &AuthWire::auth_event_type),
                        json::field("affectedIds", &AuthWire::affected_ids));
}

// verb is left unmarked here, whereas ProcessingWire, ChannelWire, ChannelSubscriptionWire and
// SessionWire all require theirs. Code that handles this record has to allow for a verb that was
// not sent.
constexpr auto json_fields(json::Tag<AssetEventWire>) {
    return json::record("AssetEventWire", json::field("assetType", &AssetEventWire::asset_type),
                        json::field("id", &AssetEventWire::id), json::field("verb", &AssetEventWire::verb));
}

// Both fields are unmarked; in the positional form path comes first and status second.
constexpr auto json_fields(json::Tag<BtNodeWire>) {
    return json::record("BtNodeWire", json::field("path", &BtNodeWire::path),
                        json::field("status", &BtNodeWire::status));
}

// tool_records.hpp
constexpr auto json_fields(json::Tag<McpCall>) {
    // Only the from-value reader is instantiated for this record below; reading it straight from a
    // document node would need a line of its own there.
    return json::record("McpCall", json::field("userMessage", &McpCall::user_message),
                        json::field("serviceName", &McpCall::service_name),
                        json::field("parameters", &McpCall::parameters));
}

// mcpCall stands between text and failed, so in the positional form failed is the third element.
// Only mcpCall carries a mark.
constexpr auto json_fields(json::Tag<LlmCompleteWire>) {
    return json::record("LlmCompleteWire", json::field("text", &LlmCompleteWire::text),
                        json::field("mcpCall", &LlmCompleteWire::mcp_call).required_in_array(),
                        json::field("failed", &LlmCompleteWire::failed));
}

// Uses the keys "text" and "files" as InputWire does, but files is the second positional element
// here and the fourth there.
constexpr auto json_fields(json::Tag<McpCompleteWire>) {
    return json::record("McpCompleteWire", json::field("text", &McpCompleteWire::text),
                        json::field("files", &McpCompleteWire::files));
}

constexpr auto json_fields(json::Tag<ScheduledRequestWire>) {
    // Takes a single key, the service name, which McpCall also has but as its second field.
    return json::record("ScheduledRequestWire", json::field("serviceName", &ScheduledRequestWire::service_name));
}

// None of the five fields is marked required, success included, so an event without that key is
// not refused by this list.
constexpr auto json_fields(json::Tag<ScheduledWire>) {
    return json::record("ScheduledWire", json::field("result", &ScheduledWire::result),
                        json::field("success", &ScheduledWire::success),
                        json::field("scheduleId", &ScheduledWire::schedule_id),
                        json::field("properties", &ScheduledWire::properties),
                        json::field("request", &ScheduledWire::request));
}

// session_records.hpp
constexpr auto json_fields(json::Tag<McpToolConfigWire>) {
    // A one-field record: the tools sit one level down under "allowedTools", not directly in the
    // configuration's place.
    return json::record("McpToolConfigWire", json::field("allowedTools", &McpToolConfigWire::allowed_tools));
}

// Not to be confused with ChannelSubscriptionWire: this one has no verb or subscription id, and
// names its channel "channelId" instead of "sourceChannelId".
constexpr auto json_fields(json::Tag<SubscriptionWire>) {
    return json::record("SubscriptionWire", json::field("channelId", &SubscriptionWire::channel_id),
                        json::field("eventTypes", &SubscriptionWire::event_types),
                        json::field("filter", &SubscriptionWire::filter));
}

constexpr auto json_fields(json::Tag<BasicMetadataWire>) {
    using W = BasicMetadataWire;
    // Twelve fields, none marked required. Neighbours such as inputSubscriptions and
    // outputSubscriptions, or name and description, are told apart only by key and position, so
    // check each key against its member when editing.
    return json::record(
        "BasicMetadataWire", json::field("sessionConfigurationVersionId", &W::session_configuration_version_id),
        json::field("parameters", &W::parameters), json::field("mcpToolConfig", &W::mcp_tool_config),
        json::field("name", &W::name), json::field("description", &W::description),
        json::field("sessionType", &W::session_type), json::field("additionalPrompt", &W::additional_prompt),
        json::field("inputSubscriptions", &W::input_subscriptions),
        json::field("outputSubscriptions", &W::output_subscriptions), json::field("flowControl", &W::flow_control),
        json::field("sourceAgentName", &W::source_agent_name),
        json::field("sourceAgentVersionId", &W::source_agent_version_id));
}

constexpr auto json_fields(json::Tag<SessionDataWire>) {
    using W = SessionDataWire;
    // The three ways to name the configuration or template come first and are independent keys,
    // none required. sessionBasicMetadata stays last, as the ninth positional element; a new field
    // placed before it would move it.
    return json::record(
        "SessionDataWire", json::field("sessionConfigurationAssetId", &W::session_configuration_asset_id),
        json::field("templateAssetId", &W::template_asset_id), json::field("templateUri", &W::template_uri),
        json::field("createdAt", &W::created_at), json::field("userId", &W::user_id),
        json::field("inputChannelId", &W::input_channel_id), json::field("outputChannelId", &W::output_channel_id),
        json::field("runningState", &W::running_state),
        json::field("sessionBasicMetadata", &W::session_basic_metadata));
}

// The session id and the verb are required but sessionData is not, so a reader of this record must
// be ready for an event that names a session and gives no data for it.
constexpr auto json_fields(json::Tag<SessionWire>) {
    return json::record("SessionWire", json::field("agentSessionId", &SessionWire::agent_session_id).required(),
                        json::field("verb", &SessionWire::verb).required(),
                        json::field("sessionData", &SessionWire::session_data));
}

// user_choice.hpp
constexpr auto json_fields(json::Tag<UserChoiceRequestWire>) {
    using W = UserChoiceRequestWire;
    // Seven fields, none required, in the order the positional form expects. correlationId and
    // sessionId are separate keys, so neither stands in for the other.
    return json::record("UserChoiceRequestWire", json::field("correlationId", &W::correlation_id),
                        json::field("expirationEpochMillis", &W::expiration_epoch_millis),
                        json::field("sessionId", &W::session_id),
                        json::field("choiceDescription", &W::choice_description),
                        json::field("choices", &W::choices), json::field("mcpCall", &W::mcp_call),
                        json::field("payload", &W::payload));
}

// Reads the session id alone, under the same key as UserChoiceRequestWire, and does not require
// it.
constexpr auto json_fields(json::Tag<AnsweredWire>) {
    return json::record("AnsweredWire", json::field("sessionId", &AnsweredWire::session_id));
}

}  // namespace velmar::protocol

// json_fields returns auto, so each definition has to be seen before a reader built on it is
// instantiated; that is why these lines follow all the field lists. A record read both from a
// json::Value and from a json::DocNode gets two lines.
VELMAR_JSON_FROM_VALUE(velmar::protocol::RoutingWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::RoutingWire);
// FileReference gets no from-node line, in step with the declarations in message_records.hpp. The
// same holds for EmailAttachmentSummary; both occur as list elements inside other records.
VELMAR_JSON_FROM_VALUE(velmar::protocol::FileReference);
// Each line for a message record pairs with a VELMAR_JSON_EXTERN_ line in message_records.hpp, so
// add or remove the two together.
VELMAR_JSON_FROM_VALUE(velmar::protocol::InputWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::InputWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::EmailAttachmentSummary);
VELMAR_JSON_FROM_VALUE(velmar::protocol::EmailWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::EmailWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::TextWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::TextWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::ProcessingWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::ProcessingWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::FileUploadedWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::FileUploadedWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::StateWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::StateWire);
// The channel event records have both forms; SubscriptionDetailsWire has only the value form.
VELMAR_JSON_FROM_VALUE(velmar::protocol::ChannelWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::ChannelWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::SubscriptionDetailsWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::ChannelSubscriptionWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::ChannelSubscriptionWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::AuthWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::AuthWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::AssetEventWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::AssetEventWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::BtNodeWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::BtNodeWire);
// Of the tool records, the two completion records and ScheduledWire have both forms, while McpCall
// and ScheduledRequestWire have the value form alone.
VELMAR_JSON_FROM_VALUE(velmar::protocol::McpCall);
VELMAR_JSON_FROM_VALUE(velmar::protocol::LlmCompleteWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::LlmCompleteWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::McpCompleteWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::McpCompleteWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::ScheduledRequestWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::ScheduledWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::ScheduledWire);
// SessionWire is the only session record here with a node form; the four before it are read from
// values.
VELMAR_JSON_FROM_VALUE(velmar::protocol::McpToolConfigWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::SubscriptionWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::BasicMetadataWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::SessionDataWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::SessionWire);
VELMAR_JSON_FROM_NODE(velmar::protocol::SessionWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::UserChoiceRequestWire);
VELMAR_JSON_FROM_VALUE(velmar::protocol::AnsweredWire);
// This type belongs to the json namespace, not to the protocol records, and has its value reader
// instantiated alongside them.
VELMAR_JSON_FROM_VALUE(velmar::json::StringValueObject);
// A third kind of reader, instantiated for just these three records in addition to their value
// form. The one for FileReference is declared in message_records.hpp.
VELMAR_JSON_READ(velmar::protocol::FileReference);
VELMAR_JSON_READ(velmar::protocol::UserChoiceRequestWire);
VELMAR_JSON_READ(velmar::protocol::AnsweredWire);
