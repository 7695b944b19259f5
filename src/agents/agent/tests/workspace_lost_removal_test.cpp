// A removal whose reply never came answers out of reach: the person reads that it failed, and a
// restart does not relaunch a second copy of an agent that may still run.
#include <gtest/gtest.h>

#include <set>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"

namespace velmar::agent {
namespace {

// The offline backend, whose removals are carried out but whose answers to them never come.
class LostRemovals final : public AgentBackend {
public:
    JobId set_paused(const std::string& session_id, bool paused) override { return inner.set_paused(session_id, paused); }
    JobId hang_up(const std::string& session_id) override { return *lost_.insert(inner.hang_up(session_id)).first; }
    JobId deploy(const DeployRequest& request) override {
        ++deploys;
        return inner.deploy(request);
    }
    JobId fetch_memory(const std::string& session_id) override { return inner.fetch_memory(session_id); }
    JobId fetch_payload(const std::string& payload_uri) override { return inner.fetch_payload(payload_uri); }
    void watch(const std::optional<std::string>& session_id) override { inner.watch(session_id); }
    void pump(std::uint64_t now_ms) override { inner.pump(now_ms); }
    std::vector<AgentOutcome> take_outcomes() override {
        std::vector<AgentOutcome> outcomes = inner.take_outcomes();
        for (AgentOutcome& outcome : outcomes)
            if (auto* done = std::get_if<AgentOutcome::Done>(&outcome.value); done && lost_.contains(done->job))
                done->result = AgentFailure{AgentFailure::Unreachable{}};
        return outcomes;
    }
    bool is_busy() const override { return inner.is_busy(); }

    AgentMock inner;
    int deploys = 0;

private:
    std::set<JobId> lost_;
};

TEST(WorkspaceLostRemoval, FailsOutOfReachAndARestartDoesNotRelaunch) {
    LostRemovals backend;
    AgentWorkspace workspace;
    std::uint64_t now = 1'000'000;
    const auto sync = [&] { workspace.sync(backend, now += 16); };
    sync();
    workspace.remove("session:2");
    workspace.restart("session:1");
    for (int step = 0; step < 4; ++step) sync();
    EXPECT_EQ(workspace.notices(),
              (std::vector<std::string>{
                  "Failed to remove session 'ops/mail/Receipts': the server could not be reached",
                  "Failed to remove session 'ops/mail/Invoice Triage': the server could not be reached"}));
    EXPECT_EQ(backend.deploys, 0);
}

}  // namespace
}  // namespace velmar::agent
