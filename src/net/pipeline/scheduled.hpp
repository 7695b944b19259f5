#pragma once
// Scheduled tool calls kept by the backend under "/api/mcp/scheduled": signals (a recurring
// "echo" into a channel) and subscriptions (a data view's data published on a cron or live).
// Builders of the create, run-once and cancel requests with their refusals, the listing reader
// and the accessors the feeds and hub clients use. All pure.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "net/protocol/records/backend_records.hpp"

namespace velmar::pipeline {

inline constexpr std::string_view kScheduledPath = "/api/mcp/scheduled";

// "ONCE", "CRON", "PUSH" (exact), or another word kept as it came.
struct FeedSchedule {
    enum class Kind : std::uint8_t { kOnce, kCron, kPush, kOther };
    Kind kind = Kind::kOther;
    std::string other;
    static FeedSchedule parse(std::string_view word);
    friend bool operator==(const FeedSchedule&, const FeedSchedule&) = default;
};
// "PENDING", "OK", "ERROR" (exact), or another word kept as it came.
struct ScheduleStatus {
    enum class Kind : std::uint8_t { kPending, kOk, kError, kOther };
    Kind kind = Kind::kOther;
    std::string other;
    static ScheduleStatus parse(std::string_view word);
    friend bool operator==(const ScheduleStatus&, const ScheduleStatus&) = default;
};

// The client's record of one listed scheduled call.
struct ScheduleEntry {
    std::optional<std::uint64_t> user_id;
    std::string schedule_id;  // never empty
    std::string tool_name;
    std::string destination_channel_id;
    std::string info_text;
    std::optional<std::string> cron;  // only a non-empty one
    FeedSchedule frequency;
    ScheduleStatus status;
    json::Value parameters;        // an object
    json::Value event_properties;  // an object
    std::uint64_t next_trigger = 0;  // ms since the epoch; 0 when none

    friend bool operator==(const ScheduleEntry&, const ScheduleEntry&) = default;
};

// What a "ScheduledMcpInfo" event says about a scheduled call.
struct ScheduleInfo {
    std::string schedule_id;
    std::string verb;
    std::optional<ScheduleStatus> status;
    std::string text;
    friend bool operator==(const ScheduleInfo&, const ScheduleInfo&) = default;
};

struct SignalRequest {
    std::string channel_id;
    std::string topic;
    std::string description;  // what the triggered agents see
    std::string cron;
};
struct SubscriptionRequest {
    std::string channel_id;
    std::string topic;
    json::Value spec;                 // the data view specification
    std::optional<std::string> cron;  // none: live
    bool seam_backed = false;         // the data seam refreshes only on a schedule
};
using PublishRequest = std::variant<SignalRequest, SubscriptionRequest>;

// A request for the REST transport.
struct ScheduleRequest {
    std::string_view method;  // "POST" or "DELETE"
    std::string path;
    std::optional<std::string> body;
    friend bool operator==(const ScheduleRequest&, const ScheduleRequest&) = default;
};

std::expected<ScheduleRequest, std::string> publish_request_body(const PublishRequest& request);
ScheduleRequest schedule_post_request(const ScheduleEntry& entry);  // runs the call once now
ScheduleRequest cancel_schedule_request(std::string_view schedule_id);

std::expected<std::vector<ScheduleEntry>, std::string> decode_schedule_list(std::string_view text);
std::optional<ScheduleEntry> decode_one_schedule(std::string_view text);
// Drops entries without a scheduled call or a schedule id; moves everything else into place.
std::vector<ScheduleEntry> schedule_entries(std::vector<protocol::EnrichedWire> wires);
std::optional<ScheduleInfo> schedule_event_row(std::string_view frame_text);

bool is_request_data_call(const ScheduleEntry& entry);
std::optional<json::Value> schedule_request_body(const ScheduleEntry& entry);
std::string schedule_input_text(const ScheduleEntry& entry);
std::string scheduled_topic(const ScheduleEntry& entry);
bool schedule_is_signal(const ScheduleEntry& entry);
std::string json_topic(const json::Value& object);
// A string as it is; missing or null as ""; anything else as its compact JSON.
std::string json_text_of(const json::Value& object, std::string_view member);

}  // namespace velmar::pipeline
