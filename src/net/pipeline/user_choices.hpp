#pragma once
// User-choice frames into store writes, the local frame that marks a choice answered, and the
// session configuration an interactive agent session is launched with.
//
//   if (auto writes = user_choice_ingest(type_name, text)) apply_store_writes(store, *writes, now);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/event_store/event_store.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::pipeline {

// None unless the type name is exactly "UserChoiceRequest" or "velmar:UserChoiceAnswered";
// otherwise exactly one write: the user-choice put or removal, or a diagnostic.
std::optional<std::vector<event_store::StoreWrite>> user_choice_ingest(std::string_view type_name, std::string_view text);

// ("velmar:UserChoiceAnswered", {"sessionId":...}): fed to the store's own intake after the
// user answered, so the request's row goes at once.
std::pair<std::string, std::string> user_choice_answered_frame(std::string_view session_id);

// What the hub launches an interactive session from.
struct LaunchTemplate {
    std::string configuration_name;
    std::string prompt_name;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::optional<std::string> profile;
    std::optional<std::string> qualifier;
};

struct LaunchParams {
    protocol::SessionParams params;
    std::optional<std::string> warning;  // set when no prompt version could be attached
};
struct LaunchError {
    std::string text;
    std::vector<std::string> available;  // names of every SESSION_CONFIGURATION row, in row order
};

std::variant<LaunchParams, LaunchError> session_configuration_by_name(
    const LaunchTemplate& launch, const std::vector<protocol::CapabilityAsset>& assets, std::string_view label,
    std::string_view additional_prompt, std::int64_t number);

}  // namespace velmar::pipeline
