#pragma once
// What only the root window has once init has run: its timing switches, fonts, waker, renderer,
// HUD and pool, and the modifiers held on it. The App holds one after init.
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

struct RootDriver {
    std::optional<std::uint64_t> stall_ms;
    std::optional<double> phase_ms;
    bool golden = false;  // a golden run plan exists
    Fonts fonts;
    platform::Waker waker;
    ui_shell_gfx::RenderHandle* render = nullptr;
    std::shared_ptr<ui_shell_gfx::PerfHud> hud;
    std::shared_ptr<ui_shell::WorkerPool> worker_pool;
    bool threaded = false;
    bool renderer_settings = true;  // the settings reader always sets it
    bool phase_loop = false;
    std::uint32_t modifiers = 0;  // Shift 0x4, Control 0x20, Alt 0x100
    std::function<void()> apply_renderer_fonts;  // the root renderer re-applies its fonts
};

}  // namespace velmar::velmar_client
