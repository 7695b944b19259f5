#pragma once
// The offline agent backend: a few sessions, their behaviour-tree templates and memory documents
// held in memory. Every request is answered at the next pump; while a session is watched, a
// simulated clock walks its tree node by node and reports each step as the live service would.
// Frame thread only.
//
//   AgentMock mock;                 // seeded with the demo sessions
//   mock.set_tick_period(1500);
//   mock.pump(now_ms);
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agents/agent/backend.hpp"
#include "agents/agent/node_path.hpp"

namespace velmar::agent {

struct MockTemplate {
    std::string asset_path;  // the agent asset that deploy looks up
    std::string template_id;  // also its payload URI
    std::string text;  // the behaviour-tree template (YAML)
    std::vector<std::string> node_paths;
};

class AgentMock final : public AgentBackend {
public:
    AgentMock();  // seeded

    void set_tick_period(std::uint64_t period_ms) { tick_period_ = period_ms; }
    void add_template(MockTemplate added);
    void add_session(AgentSession row, json::Value memory, std::vector<std::string> node_paths);

    JobId set_paused(const std::string& session_id, bool paused) override;
    JobId hang_up(const std::string& session_id) override;
    JobId deploy(const DeployRequest& request) override;
    JobId fetch_memory(const std::string& session_id) override;
    JobId fetch_payload(const std::string& payload_uri) override;
    void watch(const std::optional<std::string>& session_id) override;
    void pump(std::uint64_t now_ms) override;
    std::vector<AgentOutcome> take_outcomes() override { return std::exchange(ready_, {}); }
    bool is_busy() const override { return !pending_.empty(); }

    std::size_t session_count() const noexcept { return sessions_.size(); }
    std::size_t template_count() const noexcept { return templates_.size(); }

private:
    struct MockAgentEntry {
        AgentSession row;
        std::vector<std::string> node_paths;
        std::optional<AgentOutcome::BtState> last_state;
        json::Value memory;
        std::uint64_t cursor = 0;
    };

    void seed();
    void answer(AgentOutcome outcome) { pending_.emplace_back(answer_delay_, std::move(outcome)); }
    MockAgentEntry* find(const std::string& session_id);
    void tick();

    std::optional<std::uint64_t> tick_period_;
    std::vector<MockAgentEntry> sessions_;
    std::vector<MockTemplate> templates_;
    std::vector<std::pair<std::uint32_t, AgentOutcome>> pending_;  // (pumps to wait, answer)
    std::vector<AgentOutcome> ready_;
    std::optional<std::string> watched_;
    std::unordered_map<std::string, std::string> payloads_;
    JobId jobs_ = 0;  // shared by the requests and the ticks
    std::uint64_t last_tick_ = 0;
    std::uint64_t now_ = 0;
    std::uint64_t next_session_ = 100;
    std::uint32_t answer_delay_ = 1;
    bool connection_announced_ = false;
    bool list_changed_ = false;
};

}  // namespace velmar::agent
