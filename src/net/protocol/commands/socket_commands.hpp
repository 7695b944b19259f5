#pragma once
// Builders of the socket commands. Each is a pure function: no clock, no state. Where a
// correlationId or a time stamp comes from a number, the caller passes it (`n`, its current time
// in milliseconds, the same `now` it gives the pending-command registry). Bodies are compact JSON
// with "clientOriginatingMessageTypeId" first and the keys in the backend's fixed order.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/commands/service_command.hpp"
#include "net/protocol/records/message_records.hpp"

namespace velmar::protocol {

// What an interactive session is opened with.
struct SessionParams {
    std::string name;  // also the command's correlationId
    std::string additional_prompt;
    std::vector<std::string> tools_requiring_user_approval;
    std::optional<std::string> profile_id;
    std::int64_t session_configuration_version_id = 0;
    std::map<std::string, std::string> parameters;  // written in ascending byte order of keys
    std::int64_t not_interactive_linger_seconds = 0;
};

// An Input event from the user to a channel; correlationId "user:<user id>-<n>".
ServiceCommand send_input(std::string_view channel_id, std::string_view text, std::span<const FileReference> files,
                          std::string_view user_id, std::int64_t n);
// The name is sent with Unicode white space trimmed at both ends, as a "SHARED" channel.
ServiceCommand new_channel(std::string_view channel_name, std::string_view correlation_id);
ServiceCommand remove_channel(std::string_view channel_id, std::string_view correlation_id);
ServiceCommand remove_session(std::string_view session_id, std::string_view correlation_id);
// Every event of the channel; the only command sent again after each reconnection.
// correlationId "subscribe-<channel id>-<n>".
ServiceCommand subscribe_channel(std::string_view channel_id, std::int64_t n);
// Only the given event types; not sent again on reconnection.
ServiceCommand subscribe_channel_types(std::string_view channel_id, std::span<const std::string> event_types,
                                       std::int64_t n);
ServiceCommand unsubscribe_channel(std::string_view subscription_id, std::string_view correlation_id);
ServiceCommand new_interactive_session(const SessionParams& params);
// The user's answer to a user-choice request; expects no reply.
OutboundFrame answer_user_choice(std::string_view correlation_id, std::optional<std::string_view> choice,
                                 std::optional<std::string_view> reason);

// Text with Unicode white space (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000) removed at both ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace velmar::protocol
