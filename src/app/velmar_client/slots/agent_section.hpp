#pragma once
// The agent slot as the App holds it: the agents pane's model (the agent workspace) over the agent
// mock offline or the live agent service, behind the slot's section and backend interfaces. The
// workspace's template parses and memory flattens leave as the slot's preparations, so they run on
// the build pool the slot is given. Frame thread only.
//
//   app.agent = mock_agent_slot(app.worker_pool);
//   app.agent->pump(now_ms);                          // the App's pump
//   if (agent::AgentWorkspace* model = slot_agents(*app.agent)) run_pane.sync(*model, fonts);
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agents/agent/workspace.hpp"
#include "app/velmar_client/slots/agent_slot.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_client {

// The agent workspace behind the slot's section interface. `pump` syncs the workspace with the
// agents backend it was made over (the slot's backend handle only answers for the slot).
class AgentWorkspaceSection final : public AgentSection {
public:
    explicit AgentWorkspaceSection(std::shared_ptr<agent::AgentBackend> backend) : backend_(std::move(backend)) {}

    agent::AgentWorkspace& workspace() noexcept { return workspace_; }

    bool pump(AgentBackend& backend, std::uint64_t now_ms) override;
    std::vector<AgentPreparation> take_preparations() override;
    bool adopt(AgentPrepared prepared) override;
    // Requests waiting to be sent, or preparations whose results wait for the slot's pump to adopt
    // them: either way the slot has work at its next pump.
    bool has_waiting_requests() const override;
    bool has_requests_in_flight() const override { return workspace_.has_requests_in_flight(); }
    bool has_current_agent() const override { return workspace_.selection().has_value(); }
    const std::vector<std::pair<std::string, std::string>>& agents() const override;

private:
    std::shared_ptr<agent::AgentBackend> backend_;
    agent::AgentWorkspace workspace_;
    // The job of the newest preparation sent out of each kind, to answer for it when it dies.
    std::map<AgentPrepKind, agent::JobId> awaited_;
    // (id, display name) of the listed agents, rebuilt when the list moves.
    mutable std::vector<std::pair<std::string, std::string>> agents_;
    mutable std::optional<std::uint64_t> agents_for_;
};

// The slot's handle on the agents backend: the mock has answers queued while it is busy.
class AgentArm final : public AgentBackend {
public:
    explicit AgentArm(std::shared_ptr<agent::AgentBackend> backend) : backend_(std::move(backend)) {}
    bool has_queued() const override { return backend_->is_busy(); }
    bool is_ready() const override { return !backend_->is_busy(); }

private:
    std::shared_ptr<agent::AgentBackend> backend_;
};

// The agent slot over the agent mock; its preparations go to `pool` when there is one.
std::unique_ptr<AgentSlot> mock_agent_slot(std::shared_ptr<ui_shell::WorkerPool> pool);
// The agent slot over the live service's backend; writes the go-live line.
std::unique_ptr<AgentSlot> live_agent_slot_over(std::shared_ptr<agent::AgentBackend> live,
                                                std::shared_ptr<ui_shell::WorkerPool> pool, SayFn say = {});

// The agent workspace behind a slot built here; none for another section.
agent::AgentWorkspace* slot_agents(AgentSlot& slot);

}  // namespace velmar::velmar_client
