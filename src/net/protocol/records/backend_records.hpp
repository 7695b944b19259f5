#pragma once
// Records the backend sends as JSON text and the client reads under the wire reading rules:
// command replies, the backend's dashboard calls with the correlation record, channel history
// pages and schedule listings. Read each with json::read<Record>(text) (the fields, in the order of
// the positional form, are listed in backend_records.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/packed_value.hpp"
#include "base/json/read.hpp"

namespace velmar::protocol {

// The backend's verdict on a command: exactly "Accept", byte for byte; anything else refuses.
inline bool accepted(std::string_view response_type) { return response_type == "Accept"; }

// ---- Command replies ------------------------------------------------------------------------

struct SendReplyWire {  // "SendEventResponseDTO"
    std::string response_type;
    std::string message;
    std::string event_id;
};

struct SubscribeReplyWire {  // "NewSubscriptionResponseDTO"
    std::string response_type;
    std::string subscription_id;
    std::string message;
};

struct RemoveReplyWire {  // "RemoveSubscriptionResponseDTO", "RemoveSessionResponseDTO"
    std::string response_type;
    std::string text;
};

struct NewChannelReplyWire {  // "NewChannelResponseDTO"
    std::string response_type;
    std::optional<std::string> channel_id;
    std::string channel_name;
    std::string text;
};

struct RemoveChannelReplyWire {  // "RemoveChannelResponseDTO"
    std::string response_type;
    std::string text;
    std::optional<std::vector<std::string>> downstream_session_ids;
    std::optional<std::vector<std::string>> upstream_session_ids;
};

struct NewSessionDataWire {  // the channel pair of a new session
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
};

struct NewSessionReplyWire {  // "NewSessionResponseV2DTO"
    std::string response_type;
    std::optional<std::string> session_id;
    std::string text;
    std::optional<NewSessionDataWire> session_data;
};

// ---- Backend calls and correlation ----------------------------------------------------------

// Any reply frame, read only for the id that matches it to its command.
struct CorrelatedWire {
    std::string correlation_id;
};

struct BareWire {  // "ListDashboardViewsRequest", "ListDataTypesRequest"
    std::string correlation_id;
    friend bool operator==(const BareWire&, const BareWire&) = default;
};

struct ViewWire {  // "GetDashboardViewRequest"
    std::string correlation_id;
    std::string view_id;
    friend bool operator==(const ViewWire&, const ViewWire&) = default;
};

struct ApplyWire {  // "ApplyDataViewToDashboardRequest"
    std::string correlation_id;
    std::string view_id;
    std::optional<std::string> data_view_spec_json;  // kept as text, parsed when answered
    friend bool operator==(const ApplyWire&, const ApplyWire&) = default;
};

// A live feed address: both keys required in either form.
struct FeedRef {
    std::string channel;
    std::string topic;
    friend bool operator==(const FeedRef&, const FeedRef&) = default;
};

struct CreateWire {  // "CreateDashboardViewRequest"
    std::string correlation_id;
    std::string dashboard_id;
    std::string name;
    std::optional<std::string> data_view_spec_json;
    std::optional<FeedRef> feed;
    friend bool operator==(const CreateWire&, const CreateWire&) = default;
};

// ---- Channel history page -------------------------------------------------------------------

// Each event stays the exact text it had in the body; it is parsed where it is read.
struct PageWire {
    std::vector<json::RawJson> events;
};

// ---- Schedule listing -----------------------------------------------------------------------

// Parameters and event properties are kept whole, packed (to_value() gives them as a tree).
struct CallWire {  // the tool call a schedule makes
    std::string service_name;
    std::optional<json::PackedValue> parameters;
};

struct FrequencyPropertiesWire {
    std::optional<std::string> cron;
};

namespace scheduled {
// A scheduled call of the listing; not the payload of the scheduled-result event.
struct ScheduledWire {
    std::optional<std::string> schedule_id;
    std::optional<CallWire> call;
    std::string frequency;  // "ONCE", "CRON", "PUSH" or any other word, kept as sent
    std::string destination_channel_id;
    std::optional<json::PackedValue> event_properties;
    std::optional<FrequencyPropertiesWire> frequency_properties;
    std::optional<std::uint64_t> user_id;
};
}  // namespace scheduled

struct EnrichedWire {  // one entry of the listing, an "EnrichedScheduledMcpCall"
    std::optional<scheduled::ScheduledWire> scheduled_call;
    std::uint64_t next_trigger_timestamp = 0;
    std::string info_status;
    std::string info_text;
};

// The listing body: a JSON array of entries, whole or refused.
json::Result<std::vector<EnrichedWire>> read_schedule_listing(std::string_view body);

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_READ(velmar::protocol::SendReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::SubscribeReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::RemoveReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::NewChannelReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::RemoveChannelReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::NewSessionDataWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::NewSessionReplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::CorrelatedWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::BareWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::ViewWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::ApplyWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::CreateWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::PageWire);
VELMAR_JSON_EXTERN_READ(std::vector<velmar::protocol::EnrichedWire>);
