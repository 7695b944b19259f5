#pragma once
// The App's answer to a window's frame event: the window is looked up and its frame built, a
// dashboard window's by the deck update, a tool window's by stepping its host. The root
// window's frame also reports the worker pools' inline retirements (with the HUD on) and runs
// the golden step.
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/velmar_client/windows/deck_update.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"

namespace velmar::velmar_client {

class App;

struct FrameServices {
    DeckUpdateServices deck;
    ToolFrameServices tool;
    // The golden run's action due at this root frame, applied (it may set the root's owed flag).
    std::function<void()> golden_step;
    // A counted performance mark; the perf registry when empty.
    std::function<void(std::string_view name, std::uint64_t count)> mark_count;
};

FrameOutcome frame_window(App& app, std::uint64_t window, float dt, const FrameServices& services);

}  // namespace velmar::velmar_client
