#pragma once
// The frame of a tool window (assistants, inspector, editor, teams): the content is stepped and
// paints its sheet, which goes to the renderer only when it differs from the last one sent. The
// browser's own window paints the root viewer's browser layer through the frame loop's service
// and keeps the same record. A hidden tool window costs its lookup and nothing else.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <optional>

#include "app/velmar_client/app/window_state.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}

namespace velmar::velmar_client {

class App;

// The App's answer for one window frame.
struct FrameOutcome {
    bool clock_flag = false;  // the runner takes `clock_ms` as the frame's time
    double clock_ms = 0.0;
    // A satellite window's new picture; none when it is unchanged (or the pane paints items).
    std::shared_ptr<const dashboard_gfx::SheetContent> sheet;
    std::uint64_t frame_number = 0;
    bool owed = false;  // another frame wanted after this one
};

struct ToolFrameServices {
    std::function<double()> clock_ms;  // the process clock
    // The root viewer's background in linear light: a dark theme's tool windows clear to it.
    std::array<float, 3> background{1, 1, 1};
    // The size in pixels of a window's render target (refreshed first); (1, 1) without one. Unset
    // (no renderer), the window's inner size stands in.
    std::function<std::pair<std::uint32_t, std::uint32_t>(std::uint64_t window)> target_size;
    // The browser's own window: its sheet at a logical size and scale, painted by the frame loop
    // from the root viewer's browser layer; sets `animating` while the browser moves. Unset, the
    // browser window draws nothing.
    std::function<std::shared_ptr<const dashboard_gfx::SheetContent>(float width, float height, float scale,
                                                                    bool& animating)>
        browser;
};

struct SatelliteSlot;

// A tool window's render target: its size in pixels (at least 1 by 1) and the window's scale.
struct TargetSize {
    std::uint32_t width = 1, height = 1;
    float scale = 1.0f;
};
TargetSize satellite_frame_begin(const SatelliteSlot& record, const ToolFrameServices& services);
// The frame of tool window `slot` of `satellites` (0 browser .. 5 teams).
FrameOutcome frame_tool_window(App& app, std::size_t slot, float dt, const ToolFrameServices& services);

}  // namespace velmar::velmar_client
