#pragma once
// An agent backend for the pane's tests: it answers with whatever the test queued, and numbers
// every request.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agents/agent/backend.hpp"

namespace velmar::agents_pane::testing_backend {

class ScriptedAgentBackend final : public agent::AgentBackend {
public:
    std::vector<agent::AgentOutcome> queued;
    agent::JobId set_paused(const std::string&, bool) override { return ++jobs; }
    agent::JobId hang_up(const std::string&) override { return ++jobs; }
    agent::JobId deploy(const agent::DeployRequest&) override { return ++jobs; }
    agent::JobId fetch_memory(const std::string&) override { return ++jobs; }
    agent::JobId fetch_payload(const std::string&) override { return ++jobs; }
    void watch(const std::optional<std::string>&) override {}
    void pump(std::uint64_t) override {}
    std::vector<agent::AgentOutcome> take_outcomes() override { return std::exchange(queued, {}); }
    bool is_busy() const override { return false; }
    agent::JobId jobs = 0;
};

}  // namespace velmar::agents_pane::testing_backend
