/*
 * Reads the render options from the environment, then settles the clock and builds one of two
 * executors. The order in start_renderer matters: the fixed clock is set first, so neither
 * executor exists yet when the time source changes. The host and the windows are moved into the
 * chosen executor, and the caller gets back a handle around it.
 */
#include "dashboard/dashboard_gfx/exec/start.hpp"

#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "base/env.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"

namespace velmar::dashboard_gfx {

namespace {

// Start-up lines are for the person at the terminal only: they go to standard error, not the log.
void say(std::string_view text) { terminal_line(text); }

}  // namespace

RenderOptions render_options_from_env() {
    RenderOptions options;
    if (env::get("DASH_GOLDEN")) options.fixed_step_ms = 16.66666753590107;
    options.summary = env::equals("DASH_PERF", "1");
    // wait_for_draw has no environment setting here and stays false, so a caller that needs each
    // publish to wait sets it on the returned options.
    return options;
}

bool fix_process_clock(double step_ms) {
    if (auto fixed = dashboard::clock_set_fixed(step_ms); !fixed) {
        say(fmt::format("[render] clock: FIXED REFUSED -- {}; the wall clock serves", fixed.error()));
        return false;
    }
    say(fmt::format("[render] clock: FIXED {:.2f} ms (M5 S2 commit 1 + the fix's R-3 -- the ONE process clock "
                          "on a frame-count grid, stepped once per ROOT FRAME by the golden driver and READ by the "
                          "render side; every UI stamp and every descriptor epoch reads the same grid; DASH_GOLDEN's; "
                          "the wall clock otherwise)",
                          step_ms));
    return true;
}

RenderHandle start_renderer(std::unique_ptr<RenderHost> host,
                            std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows,
                            const RenderOptions& options, WakeCallback wake) {
    const bool inline_arm = env_flag("DASH_RENDER_INLINE");
    // The result is not looked at: after a refusal the renderer still starts, on the wall clock.
    if (options.fixed_step_ms) fix_process_clock(*options.fixed_step_ms);
    if (inline_arm) {
        say("[render] executor: INLINE (DASH_RENDER_INLINE=1 -- the loop body runs inside publish on "
                                   "the UI thread; unset it for the render thread)");
        // Neither `wake` nor wait_for_draw is passed on in this arm; they reach the threaded
        // executor only.
        auto executor = std::make_unique<InlineExecutor>(std::move(host), std::move(windows));
        executor->set_summary(options.summary);
        return RenderHandle(std::move(executor));
    }
    say("[render] executor: THREADED (M4b S1b -- the host on the `dashboard-render` thread at normal "
                               "priority; DASH_RENDER_INLINE=1 reverts to the inline arm)");
    return RenderHandle(ThreadedExecutor::spawn(std::move(host), std::move(windows), std::move(wake), options.summary,
                                                 options.wait_for_draw));
}

}  // namespace velmar::dashboard_gfx
