#pragma once
// The closed question an agent puts to the user ("UserChoiceRequest" frames) and the client's own
// mark that it was answered ("velmar:UserChoiceAnswered"), read from the frame's JSON text.
// The readers judge nothing: an empty correlation id, a missing session id or an expiry in the
// past come back as read, for the intake to decide.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/read.hpp"
#include "net/protocol/records/tool_records.hpp"

namespace velmar::protocol {

struct UserChoiceRequestWire {
    std::string correlation_id;            // the answer refers to it
    std::int64_t expiration_epoch_millis = 0;
    std::optional<std::string> session_id;  // the asking agent session
    std::string choice_description;        // the question as shown
    json::StringValueObject choices;       // (key, label) pairs in document order; keys may repeat
    std::optional<McpCall> mcp_call;       // the tool call that raised the question
    std::optional<json::Value> payload;

    friend bool operator==(const UserChoiceRequestWire&, const UserChoiceRequestWire&) = default;
};

struct AnsweredWire {
    std::string session_id;

    friend bool operator==(const AnsweredWire&, const AnsweredWire&) = default;
};

inline constexpr std::string_view kUserChoiceRequestType = "UserChoiceRequest";
inline constexpr std::string_view kUserChoiceAnsweredType = "velmar:UserChoiceAnswered";

// Whole-text readers; errors carry the line and column (json::Error::text()).
json::Result<UserChoiceRequestWire> decode_user_choice_request(std::string_view text);
json::Result<AnsweredWire> decode_user_choice_answered(std::string_view text);

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::UserChoiceRequestWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::AnsweredWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::UserChoiceRequestWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::AnsweredWire);
