#pragma once
// The one way the agents pane's model reaches agent sessions: the live client and the offline mock
// both implement `AgentBackend`. Every call returns at once; what the server answers comes back
// later from `take_outcomes`, paired with the call by its job id. Frame thread only.
//
//   const JobId job = backend.set_paused(session_id, true);
//   backend.pump(now_ms);
//   for (AgentOutcome& outcome : backend.take_outcomes()) apply(outcome);
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::agent {

using JobId = std::uint64_t;

struct DeployRequest {
    std::string agent_name;  // the agent asset's path
    std::string session_name;
    std::string description;
    bool allow_multiple = false;

    friend bool operator==(const DeployRequest&, const DeployRequest&) = default;
};

struct ChannelSubscription {
    std::string channel_id;
    std::string channel_name;  // the channel id again when the name is not known
    std::vector<std::string> event_types;
    std::optional<json::Value> filter;

    friend bool operator==(const ChannelSubscription&, const ChannelSubscription&) = default;
};

struct AgentSession {
    std::optional<std::uint64_t> source_agent_version_id;
    std::optional<std::uint64_t> session_configuration_version_id;
    std::string session_id;
    std::string display_name;  // "/" separates folder segments in the pane's tree
    std::string description;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<ChannelSubscription> input_subscriptions;
    std::vector<ChannelSubscription> output_subscriptions;
    std::optional<std::string> source_agent_name;
    std::optional<std::string> template_payload_uri;
    std::optional<std::string> session_configuration;
    std::optional<std::string> input_channel_id;
    std::optional<std::string> output_channel_id;
    std::optional<std::string> inline_prompt;
    std::optional<std::vector<std::string>> tools;
    std::optional<json::Value> flow_control;
    bool paused = false;
    bool deletable = false;
    bool operable = false;

    friend bool operator==(const AgentSession&, const AgentSession&) = default;
};

struct AgentEvent {
    std::string event_id;
    std::string kind;  // the event type id, "Input", "BtNode", ...
    std::string text;  // one-line summary
    std::int64_t time = 0;  // milliseconds since the Unix epoch
    bool system = false;

    friend bool operator==(const AgentEvent&, const AgentEvent&) = default;
};

struct AgentFailure {
    struct NotFound {
        friend bool operator==(const NotFound&, const NotFound&) = default;
    };
    struct NotAuthorised {
        friend bool operator==(const NotAuthorised&, const NotAuthorised&) = default;
    };
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    struct Unreachable {
        friend bool operator==(const Unreachable&, const Unreachable&) = default;
    };
    // Sent, its reply was lost, and what the server did could not be seen afterwards.
    struct NotConfirmed {
        friend bool operator==(const NotConfirmed&, const NotConfirmed&) = default;
    };
    std::variant<NotFound, NotAuthorised, Message, Unreachable, NotConfirmed> value;

    friend bool operator==(const AgentFailure&, const AgentFailure&) = default;
    static AgentFailure message(std::string text) { return {Message{std::move(text)}}; }
};

// Success or why it failed.
template <class T>
using AgentResult = std::variant<T, AgentFailure>;
struct Success {
    friend bool operator==(const Success&, const Success&) = default;
};

enum class ConnectionState : std::uint8_t { kConnecting = 0, kReady = 1, kDown = 2 };

struct AgentOutcome {
    struct List {
        std::vector<AgentSession> sessions;  // by display name, then session id, byte-wise
        friend bool operator==(const List&, const List&) = default;
    };
    struct Done {
        JobId job = 0;
        AgentResult<Success> result;
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Deployed {
        JobId job = 0;
        AgentResult<std::string> result;  // the new session's id
        friend bool operator==(const Deployed&, const Deployed&) = default;
    };
    struct Memory {
        JobId job = 0;
        AgentResult<json::Value> result;
        friend bool operator==(const Memory&, const Memory&) = default;
    };
    struct Payload {
        JobId job = 0;
        AgentResult<std::string> result;
        friend bool operator==(const Payload&, const Payload&) = default;
    };
    struct BtState {
        std::string session_id;
        std::string node_path;
        std::uint64_t time = 0;
        std::uint8_t status = 3;  // NodeStatus: success, failure, running, none
        friend bool operator==(const BtState&, const BtState&) = default;
    };
    struct Connection {
        ConnectionState state = ConnectionState::kConnecting;
        friend bool operator==(const Connection&, const Connection&) = default;
    };
    struct Event {
        std::string session_id;
        AgentEvent event;
        friend bool operator==(const Event&, const Event&) = default;
    };
    std::variant<List, Done, Deployed, Memory, Payload, BtState, Connection, Event> value;

    friend bool operator==(const AgentOutcome&, const AgentOutcome&) = default;
};

// The order of a `List`: by display name, then session id, both byte by byte; stable.
void sort_session_rows(std::vector<AgentSession>& rows);

class AgentBackend {
public:
    virtual ~AgentBackend() = default;

    virtual JobId set_paused(const std::string& session_id, bool paused) = 0;
    virtual JobId hang_up(const std::string& session_id) = 0;  // removes the session for good
    virtual JobId deploy(const DeployRequest& request) = 0;
    virtual JobId fetch_memory(const std::string& session_id) = 0;
    virtual JobId fetch_payload(const std::string& payload_uri) = 0;
    // Only the watched session's events and behaviour-tree state are reported; none stops.
    virtual void watch(const std::optional<std::string>& session_id) = 0;
    virtual void pump(std::uint64_t now_ms) = 0;
    virtual std::vector<AgentOutcome> take_outcomes() = 0;
    // Answers are still to come.
    virtual bool is_busy() const = 0;
};

}  // namespace velmar::agent
