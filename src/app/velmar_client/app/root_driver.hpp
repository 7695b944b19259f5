#pragma once
// What only the root window has once init has run: its timing switches, the golden run's plan,
// fonts, waker, renderer and the viewer panes go home to, HUD and pool, and the modifiers held on
// it. The App holds one after init.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/velmar_client/app/ports.hpp"
#include "platform/event_loop.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::ui_shell_gfx {
class PerfHud;
class RenderHandle;
}  // namespace velmar::ui_shell_gfx

namespace velmar::velmar_client {

struct GoldenRun;

struct RootDriver {
    std::optional<std::uint64_t> stall_ms;
    std::optional<double> phase_ms;
    // The golden run's plan, the one its driver plays; none without a golden run. It steps at the
    // root's frame period, which init stores in it.
    std::shared_ptr<GoldenRun> golden;
    Fonts fonts;
    platform::Waker waker;
    ui_shell_gfx::RenderHandle* render = nullptr;
    // The root viewer, owned by the first window: a dashboard pane with no window to go back to
    // docks there.
    ViewerPort* dock = nullptr;
    std::shared_ptr<ui_shell_gfx::PerfHud> hud;
    std::shared_ptr<ui_shell::WorkerPool> worker_pool;
    bool threaded = false;
    bool renderer_settings = true;  // the settings reader always sets it
    bool phase_loop = false;
    Modifiers modifiers = 0;
    std::function<void()> apply_renderer_fonts;  // the root renderer re-applies its fonts
};

}  // namespace velmar::velmar_client
