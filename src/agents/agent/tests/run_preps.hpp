#pragma once
// Runs the workspace's queued preparations on the calling thread and applies them, as a worker
// pool would: true when any result was applied.
#include "agents/agent/workspace.hpp"

namespace velmar::agent::testing_preps {

inline bool run_preps(AgentWorkspace& workspace) {
    bool applied = false;
    for (PrepJob& job : workspace.take_prep_jobs()) applied |= workspace.apply_prep(run_prep(std::move(job)));
    return applied;
}

}  // namespace velmar::agent::testing_preps
