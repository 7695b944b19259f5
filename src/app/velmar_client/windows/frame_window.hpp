#pragma once
// The App's answer to a tool window's frame event: the window is looked up and its host stepped.
// Dashboard windows are framed by the client's frames (their viewers build their own frames
// around the deck update); this answers none for them.
#include <cstdint>

#include "app/velmar_client/windows/tool_frames.hpp"

namespace velmar::velmar_client {

class App;

struct FrameServices {
    ToolFrameServices tool;
};

FrameOutcome frame_window(App& app, std::uint64_t window, float dt, const FrameServices& services);

}  // namespace velmar::velmar_client
