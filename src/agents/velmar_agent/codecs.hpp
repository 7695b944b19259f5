#pragma once
// Pure readings and writings of the agent client: REST bodies it sends, REST replies it reads,
// and socket frames of the watched session. No state, any thread; every reading ends in a value
// or an `AgentFailure`, never an exception.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "agents/agent/backend.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_agent {

struct WatchedEvent {
    std::string channel_id;
    std::string source_id;
    agent::AgentEvent event;

    friend bool operator==(const WatchedEvent&, const WatchedEvent&) = default;
};

// The body text of a 2xx text reply; anything else as a failure.
agent::AgentResult<std::string> check_reply(const session::RestReply& reply);
agent::AgentFailure status_failure(std::uint16_t status, std::string_view body);
// The trimmed "message" string of a JSON object body; empty otherwise.
std::string error_message(std::string_view body);
// The one-operation JSON Patch on "/runningState".
std::string running_state_body(bool paused);
session::RestRequest deploy_request(const agent::DeployRequest& request);
agent::AgentResult<std::string> read_deploy_reply(const session::RestReply& reply);
std::optional<std::int64_t> read_identity_reply(const session::RestReply& reply);
agent::AgentResult<json::Value> read_memory_reply(const session::RestReply& reply);
agent::AgentResult<std::string> read_payload_reply(const session::RestReply& reply);
std::optional<WatchedEvent> read_event(std::string_view type_name, std::string_view json_text);
// The first line, trimmed, cut to 120 characters with "…" after a cut.
std::string excerpt(std::string_view text);
// "Reply { status: 403, body: \"...\" }" and the like, for log lines.
std::string debug_form(const session::RestReply& reply);

}  // namespace velmar::velmar_agent
