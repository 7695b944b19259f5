#include "dashboard/dashboard_gfx/exec/start.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "base/env.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"

namespace velmar::dashboard_gfx {

RenderOptions render_options_from_env() {
    RenderOptions options;
    if (env::get("DASH_GOLDEN")) options.fixed_step_ms = 16.66666753590107;
    options.summary = env::equals("DASH_PERF", "1");
    return options;
}

RenderHandle start_renderer(std::unique_ptr<RenderHost> host,
                            std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows,
                            const RenderOptions& options, WakeCallback wake) {
    const bool inline_arm = env_flag("DASH_RENDER_INLINE");
    if (options.fixed_step_ms) {
        if (auto fixed = dashboard::clock_set_fixed(*options.fixed_step_ms); !fixed) {
            log::line("dashboard_gfx", fmt::format("[render] clock: FIXED REFUSED -- {}; the wall clock serves", fixed.error()));
        } else {
            log::line("dashboard_gfx", fmt::format("[render] clock: FIXED {:.2f} ms (one process clock on a frame-count grid, stepped "
                                   "once per root frame and read by the renderer; the wall clock otherwise)",
                                   *options.fixed_step_ms));
        }
    }
    if (inline_arm) {
        log::line("dashboard_gfx", "[render] executor: INLINE (DASH_RENDER_INLINE is set: frames are drawn inside publish on the "
                   "frame thread; unset it for the render thread)");
        auto executor = std::make_unique<InlineExecutor>(std::move(host), std::move(windows));
        executor->set_summary(options.summary);
        return RenderHandle(std::move(executor));
    }
    log::line("dashboard_gfx", "[render] executor: THREADED (frames are drawn on the dashboard-render thread at normal priority; "
               "DASH_RENDER_INLINE=1 draws them on the frame thread)");
    return RenderHandle(ThreadedExecutor::spawn(std::move(host), std::move(windows), std::move(wake), options.summary,
                                                 options.wait_for_draw));
}

}  // namespace velmar::dashboard_gfx
