#include "app/velmar_client/windows/frame_window.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

// Batches a pool had to retire on the caller's thread since the last frame.
void report_retirements(const std::shared_ptr<ui_shell::WorkerPool>& pool, const FrameServices& services) {
    if (!pool) return;
    const std::uint64_t batches = pool->take_fallback_batches();
    const std::uint64_t micros = pool->take_fallback_micros();
    if (batches == 0 && micros == 0) return;
    const auto mark = [&](std::string_view name, std::uint64_t count) {
        if (services.mark_count) services.mark_count(name, count);
        else ui_shell::perf_mark_count(name, count);
    };
    mark("retire.fallback.batches", batches);
    mark("retire.fallback.window_us", micros);
}

}  // namespace

FrameOutcome frame_window(App& app, std::uint64_t window, float dt, const FrameServices& services) {
    const auto found = viewer_for_window(app, window);
    if (!found) return {};
    if (found->role != WindowRole::kDashboard) return frame_tool_window(app, tool_slot(found->role), dt, services.tool);
    if (!root_driver_of(app) || !windows_of(app)[found->index].viewer) return {};
    FrameOutcome outcome;
    if (found->index > 0) {
        deck_update(outcome, app, found->index, dt, services.deck);
        return outcome;
    }
    if (root_driver_of(app)->hud) {
        report_retirements(worker_pool_of(app), services);
        report_retirements(ctl_pool_of(app), services);
    }
    deck_update(outcome, app, 0, dt, services.deck);
    if (services.golden_step) services.golden_step();
    outcome.owed = outcome.owed || windows_of(app).front().state.frame.owed;
    return outcome;
}

}  // namespace velmar::velmar_client
