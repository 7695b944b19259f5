/*
 * Fits the agent workspace into the slot's interfaces and builds slots around it. Preparation jobs
 * leave the workspace as closures, and their results come back through `adopt`, which gives them
 * to the workspace. In between, `awaited_` holds the newest job of each kind, so that a
 * preparation that dies can still be answered.
 */
#include "app/velmar_client/slots/agent_section.hpp"

#include "agents/agent/mock.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

// A finished preparation as it travels back to the slot.
struct PreparedResult final : AgentPayload {
    explicit PreparedResult(agent::PrepResult prepared) : result(std::move(prepared)) {}
    agent::PrepResult result;
};

// Whatever isn't a template counts as memory, so a third type of job would need its own kind here
// and its own failure answer in `adopt`.
AgentPrepKind kind_of(const agent::PrepJob& job) {
    return std::holds_alternative<agent::TemplatePrep>(job) ? AgentPrepKind::kTemplate : AgentPrepKind::kMemory;
}

}  // namespace

bool AgentWorkspaceSection::pump(AgentBackend&, std::uint64_t now_ms) { return workspace_.sync(*backend_, now_ms); }

std::vector<AgentPreparation> AgentWorkspaceSection::take_preparations() {
    std::vector<AgentPreparation> items;
    for (agent::PrepJob& job : workspace_.take_prep_jobs()) {
        const AgentPrepKind kind = kind_of(job);
        // A newer job replaces the older one of its kind. With job 4 out and job 5 taken, 5 is
        // awaited; a result for 4 still goes to the workspace but leaves 5 awaited.
        awaited_[kind] = std::visit([](const auto& prep) { return prep.job; }, job);
        // The closure owns its job and moves it out when run, so it can run only once. It doesn't
        // capture the section, so it touches none of the section's state on a worker.
        items.push_back(AgentPreparation{kind, [job = std::move(job)]() mutable -> std::unique_ptr<AgentPayload> {
                                             return std::make_unique<PreparedResult>(agent::run_prep(std::move(job)));
                                         }});
    }
    return items;
}

bool AgentWorkspaceSection::adopt(AgentPrepared prepared) {
    const auto awaited = awaited_.find(prepared.kind);
    std::optional<agent::JobId> job;
    if (awaited != awaited_.end()) job = awaited->second;
    // The cast also gives null for an empty payload, which sends a dead preparation to the failure
    // answers below.
    if (auto* payload = dynamic_cast<PreparedResult*>(prepared.payload.get())) {
        const agent::JobId done = std::visit([](const auto& result) { return result.job; }, payload->result);
        // An empty `job` never equals a finished one, so the erase is reached only with a valid
        // iterator.
        if (job == done) awaited_.erase(awaited);
        return workspace_.apply_prep(std::move(payload->result));
    }
    if (!job) return false;
    awaited_.erase(awaited);
    // A preparation that died: the template shows its error, the memory shows empty.
    if (prepared.kind == AgentPrepKind::kTemplate)
        return workspace_.apply_prep(
            agent::TemplatePrepResult{*job, prepared.error.value_or("the template preparation returned nothing")});
    return workspace_.apply_prep(agent::MemoryPrepResult{*job, {}});
}

bool AgentWorkspaceSection::has_waiting_requests() const {
    return workspace_.has_waiting_requests() || !awaited_.empty();
}

const std::vector<std::pair<std::string, std::string>>& AgentWorkspaceSection::agents() const {
    // `agents_for_` starts empty, so the first call builds the list whatever the counter says.
    if (agents_for_ != workspace_.counters().list) {
        agents_.clear();
        for (const agent::AgentSession& row : workspace_.rows()) agents_.emplace_back(row.session_id, row.display_name);
        agents_for_ = workspace_.counters().list;
    }
    return agents_;
}

std::unique_ptr<AgentSlot> mock_agent_slot(std::shared_ptr<ui_shell::WorkerPool> pool) {
    auto backend = std::make_shared<agent::AgentMock>();
    // A watched demo session moves on every 1.5 s, as a live one would.
    backend->set_tick_period(1500);
    // The section and the arm share one backend, so the arm's busy answer is about the same
    // backend the section syncs with.
    auto slot = std::make_unique<AgentSlot>(
        AgentSlot::mock(std::make_unique<AgentWorkspaceSection>(backend), std::make_unique<AgentArm>(backend)));
    if (pool) slot->set_worker(std::move(pool));
    return slot;
}

std::unique_ptr<AgentSlot> live_agent_slot_over(std::shared_ptr<agent::AgentBackend> live,
                                                std::shared_ptr<ui_shell::WorkerPool> pool, SayFn say) {
    auto slot = std::make_unique<AgentSlot>(AgentSlot::go_live(std::make_unique<AgentWorkspaceSection>(live),
                                                               std::make_unique<AgentArm>(live), std::move(say)));
    if (pool) slot->set_worker(std::move(pool));
    return slot;
}

agent::AgentWorkspace* slot_agents(AgentSlot& slot) {
    // The write record ends with this function but the returned pointer doesn't, so use the
    // pointer only while the slot still holds this section.
    auto record = slot.handle()->write("agent workspace");
    auto* section = dynamic_cast<AgentWorkspaceSection*>(record->section.get());
    return section ? &section->workspace() : nullptr;
}

}  // namespace velmar::velmar_client
