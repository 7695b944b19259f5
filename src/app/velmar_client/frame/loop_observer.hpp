#pragma once
// What the window shell's loop tells the client: its wake tallies, the root window's first redraw
// and animation summaries, and the lines the client prints for shell notes.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/velmar_client/app/window_types.hpp"
#include "shell/ui_shell_gfx/perf_hud.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

namespace velmar::velmar_client {

using ui_shell_gfx::WindowId;

// The loop's wake tallies and the lines the client prints for shell notes.
class ClientObserver final : public ui_shell_gfx::ShellObserver {
public:
    void on_shell_note(const ui_shell_gfx::ShellNote& note) override;
    ui_shell_gfx::ShellTally& tallies() noexcept { return tallies_; }
    // Set by the App while the frame timing report is on: the root window's animation summaries.
    std::function<void(const ui_shell_gfx::AnimationSummary&)> on_root_summary;
    std::optional<WindowId> root;
    // The frame timing report (DASH_PERF=1), which counts the frames of the other windows.
    std::shared_ptr<ui_shell_gfx::PerfHud> hud;
    // The ids of the tool windows that have arrived; their animation redraws are marked apart.
    std::shared_ptr<const ToolWindows> tool_windows;
    // The time since the root window's first redraw after the last take, in milliseconds, and the
    // take clears it; none while performance is not recorded or nothing was stamped.
    std::optional<float> take_first_anim(std::chrono::steady_clock::time_point now);

private:
    ui_shell_gfx::ShellTally tallies_;
};

}  // namespace velmar::velmar_client
