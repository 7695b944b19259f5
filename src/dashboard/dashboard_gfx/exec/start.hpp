#pragma once
// The one entry through which start-up creates the dashboard renderer: settles the process clock
// for golden runs and picks the inline or the threaded executor.
#include <optional>

#include "dashboard/dashboard_gfx/exec/executor.hpp"
#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"

namespace velmar::dashboard_gfx {

struct RenderOptions {
    std::optional<double> fixed_step_ms;  // DASH_GOLDEN
    bool summary = false;                 // DASH_PERF exactly "1"
    bool wait_for_draw = false;           // a golden run: each publish returns once its frame is drawn
};
RenderOptions render_options_from_env();

// Puts the process clock on a fixed grid of `step_ms` and says so; on refusal the wall clock
// stays. Called before anything reads the clock (a golden run's set-up, or start_renderer).
bool fix_process_clock(double step_ms);

RenderHandle start_renderer(std::unique_ptr<RenderHost> host,
                            std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows,
                            const RenderOptions& options, WakeCallback wake);

}  // namespace velmar::dashboard_gfx
