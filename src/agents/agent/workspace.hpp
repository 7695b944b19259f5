#pragma once
// The agents pane's model between the pane and the backend (live or mock): the sessions as the
// backend last listed them, the selection with its template, memory, tree node and events, the
// pause overrides that show a requested state at once, and the notices of failed actions.
// Actions only queue requests; one `sync` a pump sends them, lets the backend run and applies
// its outcomes. Template parsing and memory flattening are preparation jobs for a worker pool.
// Frame thread, except `run_prep`.
//
//   workspace.pause(id);
//   changed |= workspace.sync(backend, now_ms);
//   for (PrepJob& job : workspace.take_prep_jobs()) pool.submit([job] { return run_prep(job); });
//   workspace.apply_prep(std::move(result));   // back on the frame thread
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "agents/agent/backend.hpp"
#include "agents/agent/event_log.hpp"
#include "agents/agent/memory.hpp"
#include "ui/tree_template/tree_template.hpp"

namespace velmar::agent {

std::string describe_agent_error(const AgentFailure& failure);

struct PauseOverride {
    std::string session_id;
    bool paused = false;
    friend bool operator==(const PauseOverride&, const PauseOverride&) = default;
};

struct TemplateState {
    struct NotRecorded {};
    struct Loading {};
    struct Ready {
        std::shared_ptr<const treechart::TreeChartTemplate> parsed;
    };
    struct Failed {
        std::string text;
    };
    std::variant<NotRecorded, Loading, Ready, Failed> value;
};

struct MemoryState {
    struct Idle {};
    struct Loading {};
    struct Ready {
        std::vector<MemoryEntry> entries;
    };
    struct Failed {
        std::string text;
    };
    std::variant<Idle, Loading, Ready, Failed> value;
};

struct TemplatePrep {
    JobId job = 0;
    std::string payload;
};
struct MemoryPrep {
    JobId job = 0;
    json::Value document;
};
using PrepJob = std::variant<TemplatePrep, MemoryPrep>;

struct TemplatePrepResult {
    JobId job = 0;
    std::variant<std::shared_ptr<const treechart::TreeChartTemplate>, std::string> result;  // parsed, or "line {}: {}"
};
struct MemoryPrepResult {
    JobId job = 0;
    std::vector<MemoryEntry> entries;
};
using PrepResult = std::variant<TemplatePrepResult, MemoryPrepResult>;

// Any thread: touches nothing of the workspace.
PrepResult run_prep(PrepJob job);

struct WorkspaceCounters {
    std::uint64_t generation = 0;
    std::uint64_t list = 0;
    std::uint64_t selection = 0;
    std::uint64_t template_ = 0;
    std::uint64_t node_path = 0;
    std::uint64_t memory = 0;
    std::uint64_t events = 0;
    std::uint64_t notices = 0;
    std::uint64_t connection = 0;
};

class AgentWorkspace {
public:
    // True when anything changed.
    bool sync(AgentBackend& backend, std::uint64_t now_ms);
    void select(std::optional<std::string> session_id);
    void pause(const std::string& session_id) { set_paused(session_id, true); }
    void resume(const std::string& session_id) { set_paused(session_id, false); }
    void set_paused(const std::string& session_id, bool paused);
    void remove(const std::string& session_id);  // the pane's "delete"
    // Removes the session and, once the backend confirms, deploys it again from its source asset.
    void restart(const std::string& session_id);
    void refresh_memory();
    void dismiss_notice(std::size_t index);

    std::vector<PrepJob> take_prep_jobs() { return std::exchange(prep_queue_, {}); }
    bool apply_prep(PrepResult result);  // false when no longer awaited

    const std::vector<AgentSession>& rows() const noexcept { return rows_; }
    const std::vector<PauseOverride>& pause_overrides() const noexcept { return overrides_; }
    // The paused state the pane shows: the override when there is one, else the row's.
    bool shown_paused(const AgentSession& row) const;
    const std::optional<std::string>& selection() const noexcept { return selection_; }
    const TemplateState& template_state() const noexcept { return template_; }
    const MemoryState& memory_state() const noexcept { return memory_; }
    const std::optional<std::string>& node_path() const noexcept { return node_path_; }
    const std::vector<AgentEvent>& events() const noexcept { return event_view_; }
    const std::vector<std::string>& notices() const noexcept { return notices_; }
    ConnectionState connection() const noexcept { return connection_; }
    std::uint64_t last_sync() const noexcept { return last_sync_; }
    const WorkspaceCounters& counters() const noexcept { return counters_; }
    std::uint64_t stale_outcomes() const noexcept { return stale_; }
    // Requests queued for the next sync, and requests sent whose outcome has not arrived.
    bool has_waiting_requests() const noexcept { return !requests_.empty(); }
    bool has_requests_in_flight() const noexcept { return !jobs_.empty(); }

private:
    struct AgentRequest {
        struct Watch {
            std::optional<std::string> session_id;
        };
        struct FetchPayload {
            std::string uri;
        };
        struct FetchMemory {
            std::string session_id;
        };
        struct SetPaused {
            std::string session_id;
            bool paused = false;
        };
        struct HangUp {
            std::string session_id;
        };
        struct Deploy {
            DeployRequest request;
        };
        std::variant<Watch, FetchPayload, FetchMemory, SetPaused, HangUp, Deploy> value;
    };
    struct PendingPause {
        std::string session_id;
        std::string display_name;
        bool paused = false;
    };
    struct PendingRemoval {
        std::string session_id;
        std::string display_name;
        std::optional<DeployRequest> redeploy;
    };
    struct PendingOp {
        struct Payload {};
        struct Memory {};
        struct Pause {
            std::string session_id;
            std::string display_name;
            bool paused = false;
        };
        struct Remove {
            std::string display_name;
            std::optional<DeployRequest> redeploy;
        };
        struct Relaunch {
            std::string session_name;
            std::string agent_name;
        };
        std::variant<Payload, Memory, Pause, Remove, Relaunch> value;
    };
    enum class PrepKind : std::uint8_t { kTemplate = 0, kMemory = 1 };

    void send(AgentBackend& backend, AgentRequest request);
    void apply(AgentOutcome outcome, bool& events_inserted);
    void apply_done(JobId job, const AgentResult<Success>& result);
    void cancel_fetch(PrepKind kind);
    void drop_queued_fetches(bool payloads, bool memory);
    void queue_prep(PrepJob job, PrepKind kind);
    void add_notice(std::string text);
    const AgentSession* row_of(const std::string& session_id) const;
    void bump(std::uint64_t& counter) {
        ++counter;
        ++counters_.generation;
    }

    std::optional<JobId> template_fetch_;
    std::optional<JobId> memory_fetch_;
    std::vector<AgentSession> rows_;
    std::vector<PauseOverride> overrides_;
    std::vector<AgentEvent> event_view_;
    std::vector<std::string> notices_;
    std::optional<std::string> selection_;
    std::optional<std::string> node_path_;
    TemplateState template_{TemplateState::NotRecorded{}};
    MemoryState memory_{MemoryState::Idle{}};
    WorkspaceCounters counters_;
    ConnectionState connection_ = ConnectionState::kConnecting;
    std::vector<AgentRequest> requests_;
    std::vector<PendingPause> pending_pauses_;
    std::vector<PendingRemoval> pending_removals_;
    std::vector<PrepJob> prep_queue_;
    std::vector<std::pair<JobId, PrepKind>> awaited_preps_;
    std::optional<std::string> watched_;
    std::unordered_map<JobId, PendingOp> jobs_;
    AgentEventLog event_log_;
    std::uint64_t last_sync_ = 0;
    std::uint64_t stale_ = 0;
};

}  // namespace velmar::agent
