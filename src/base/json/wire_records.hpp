#pragma once
// Records the backend sends as JSON text and the client reads under the wire reading rules:
// command replies, the backend's dashboard calls with the correlation record, channel history
// pages and schedule listings. Read each with json::read<Record>(text); every field keeps the
// declared order, which is also the order of the positional form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"

namespace velmar::json::wire {

// The backend's verdict on a command: exactly "Accept", byte for byte; anything else refuses.
inline bool accepted(std::string_view response_type) { return response_type == "Accept"; }

// ---- Command replies ------------------------------------------------------------------------

struct SendReplyWire {  // "SendEventResponseDTO"
    std::string response_type;
    std::string message;
    std::string event_id;
};
constexpr auto json_fields(Tag<SendReplyWire>) {
    return record("SendReplyWire", field("responseType", &SendReplyWire::response_type),
                  field("message", &SendReplyWire::message),
                  field("eventId", &SendReplyWire::event_id));
}

struct SubscribeReplyWire {  // "NewSubscriptionResponseDTO"
    std::string response_type;
    std::string subscription_id;
    std::string message;
};
constexpr auto json_fields(Tag<SubscribeReplyWire>) {
    return record("SubscribeReplyWire", field("responseType", &SubscribeReplyWire::response_type),
                  field("subscriptionId", &SubscribeReplyWire::subscription_id),
                  field("message", &SubscribeReplyWire::message));
}

struct RemoveReplyWire {  // "RemoveSubscriptionResponseDTO", "RemoveSessionResponseDTO"
    std::string response_type;
    std::string text;
};
constexpr auto json_fields(Tag<RemoveReplyWire>) {
    return record("RemoveReplyWire", field("responseType", &RemoveReplyWire::response_type),
                  field("text", &RemoveReplyWire::text));
}

struct NewChannelReplyWire {  // "NewChannelResponseDTO"
    std::string response_type;
    std::optional<std::string> channel_id;
    std::string channel_name;
    std::string text;
};
constexpr auto json_fields(Tag<NewChannelReplyWire>) {
    return record("NewChannelReplyWire",
                  field("responseType", &NewChannelReplyWire::response_type),
                  field("channelId", &NewChannelReplyWire::channel_id),
                  field("channelName", &NewChannelReplyWire::channel_name),
                  field("text", &NewChannelReplyWire::text));
}

struct RemoveChannelReplyWire {  // "RemoveChannelResponseDTO"
    std::string response_type;
    std::string text;
    std::optional<std::vector<std::string>> downstream_session_ids;
    std::optional<std::vector<std::string>> upstream_session_ids;
};
constexpr auto json_fields(Tag<RemoveChannelReplyWire>) {
    return record("RemoveChannelReplyWire",
                  field("responseType", &RemoveChannelReplyWire::response_type),
                  field("text", &RemoveChannelReplyWire::text),
                  field("downstreamSessionIds", &RemoveChannelReplyWire::downstream_session_ids),
                  field("upstreamSessionIds", &RemoveChannelReplyWire::upstream_session_ids));
}

struct NewSessionDataWire {  // the channel pair of a new session
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
};
constexpr auto json_fields(Tag<NewSessionDataWire>) {
    return record("NewSessionDataWire",
                  field("inputChannelId", &NewSessionDataWire::input_channel_id),
                  field("outputChannelId", &NewSessionDataWire::output_channel_id));
}

struct NewSessionReplyWire {  // "NewSessionResponseV2DTO"
    std::string response_type;
    std::optional<std::string> session_id;
    std::string text;
    std::optional<NewSessionDataWire> session_data;
};
constexpr auto json_fields(Tag<NewSessionReplyWire>) {
    return record("NewSessionReplyWire",
                  field("responseType", &NewSessionReplyWire::response_type),
                  field("sessionId", &NewSessionReplyWire::session_id),
                  field("text", &NewSessionReplyWire::text),
                  field("sessionData", &NewSessionReplyWire::session_data));
}

// ---- Backend calls and correlation ----------------------------------------------------------

// Any reply frame, read only for the id that matches it to its command.
struct CorrelatedWire {
    std::string correlation_id;
};
constexpr auto json_fields(Tag<CorrelatedWire>) {
    return record("CorrelatedWire", field("correlationId", &CorrelatedWire::correlation_id));
}

struct BareWire {  // "ListDashboardViewsRequest", "ListDataTypesRequest"
    std::string correlation_id;
};
constexpr auto json_fields(Tag<BareWire>) {
    return record("BareWire", field("correlationId", &BareWire::correlation_id));
}

struct ViewWire {  // "GetDashboardViewRequest"
    std::string correlation_id;
    std::string view_id;
};
constexpr auto json_fields(Tag<ViewWire>) {
    return record("ViewWire", field("correlationId", &ViewWire::correlation_id),
                  field("viewId", &ViewWire::view_id));
}

struct ApplyWire {  // "ApplyDataViewToDashboardRequest"
    std::string correlation_id;
    std::string view_id;
    std::optional<std::string> data_view_spec_json;  // kept as text, parsed when answered
};
constexpr auto json_fields(Tag<ApplyWire>) {
    return record("ApplyWire", field("correlationId", &ApplyWire::correlation_id),
                  field("viewId", &ApplyWire::view_id),
                  field("dataViewSpecJson", &ApplyWire::data_view_spec_json));
}

// A live feed address: both keys required in either form.
struct FeedRef {
    std::string channel;
    std::string topic;
};
constexpr auto json_fields(Tag<FeedRef>) {
    return record("FeedRef", field("channel", &FeedRef::channel).required(),
                  field("topic", &FeedRef::topic).required());
}

struct CreateWire {  // "CreateDashboardViewRequest"
    std::string correlation_id;
    std::string dashboard_id;
    std::string name;
    std::optional<std::string> data_view_spec_json;
    std::optional<FeedRef> feed;
};
constexpr auto json_fields(Tag<CreateWire>) {
    return record("CreateWire", field("correlationId", &CreateWire::correlation_id),
                  field("dashboardId", &CreateWire::dashboard_id),
                  field("name", &CreateWire::name),
                  field("dataViewSpecJson", &CreateWire::data_view_spec_json),
                  field("feed", &CreateWire::feed));
}

// ---- Channel history page -------------------------------------------------------------------

// Each event stays the exact text it had in the body; it is parsed where it is read.
struct PageWire {
    std::vector<RawJson> events;
};
constexpr auto json_fields(Tag<PageWire>) {
    return record("PageWire", field("events", &PageWire::events));
}

// ---- Schedule listing -----------------------------------------------------------------------

struct CallWire {  // the tool call a schedule makes
    std::string service_name;
    std::optional<Value> parameters;
};
constexpr auto json_fields(Tag<CallWire>) {
    return record("CallWire", field("serviceName", &CallWire::service_name),
                  field("parameters", &CallWire::parameters));
}

struct FrequencyPropertiesWire {
    std::optional<std::string> cron;
};
constexpr auto json_fields(Tag<FrequencyPropertiesWire>) {
    return record("FrequencyPropertiesWire", field("cron", &FrequencyPropertiesWire::cron));
}

namespace scheduled {
// A scheduled call of the listing; not the payload of the scheduled-result event.
struct ScheduledWire {
    std::optional<std::string> schedule_id;
    std::optional<CallWire> call;
    std::string frequency;  // "ONCE", "CRON", "PUSH" or any other word, kept as sent
    std::string destination_channel_id;
    std::optional<Value> event_properties;
    std::optional<FrequencyPropertiesWire> frequency_properties;
    std::optional<std::uint64_t> user_id;
};
constexpr auto json_fields(Tag<ScheduledWire>) {
    return record("ScheduledWire", field("scheduleId", &ScheduledWire::schedule_id),
                  field("call", &ScheduledWire::call),
                  field("frequency", &ScheduledWire::frequency),
                  field("destinationChannelId", &ScheduledWire::destination_channel_id),
                  field("eventProperties", &ScheduledWire::event_properties),
                  field("frequencyProperties", &ScheduledWire::frequency_properties),
                  field("userId", &ScheduledWire::user_id));
}
}  // namespace scheduled

struct EnrichedWire {  // one entry of the listing, an "EnrichedScheduledMcpCall"
    std::optional<scheduled::ScheduledWire> scheduled_call;
    std::uint64_t next_trigger_timestamp = 0;
    std::string info_status;
    std::string info_text;
};
constexpr auto json_fields(Tag<EnrichedWire>) {
    return record("EnrichedWire", field("scheduledCall", &EnrichedWire::scheduled_call),
                  field("nextTriggerTimestamp", &EnrichedWire::next_trigger_timestamp),
                  field("infoStatus", &EnrichedWire::info_status),
                  field("infoText", &EnrichedWire::info_text));
}

// The listing body: a JSON array of entries, whole or refused.
inline Result<std::vector<EnrichedWire>> read_schedule_listing(std::string_view body) {
    return read<std::vector<EnrichedWire>>(body);
}

}  // namespace velmar::json::wire
