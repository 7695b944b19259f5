#pragma once
// The App's windows as it holds them: a dashboard window (the root or one of its own) with the
// ports of what it shows and its state, and a tool window's slot. A file that walks the windows
// needs these, not the rest of the record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/viewer_host.hpp"
#include "app/velmar_client/app/window_handle.hpp"
#include "app/velmar_client/app/window_state.hpp"

namespace velmar::velmar_client {

using RedrawReasons = std::vector<std::string>;

struct DashboardWindow {
    std::unique_ptr<ViewerPort> viewer;       // absent until the viewer is built
    std::unique_ptr<DeckPort> deck;           // the root window's only
    // A window popped out of another: where its one dashboard goes back when the window closes
    // with nothing left of its own. Forgotten once the window holds two panes or more.
    std::optional<PanePlacement> origin;
    std::unique_ptr<ViewerHost> hosted;       // the host of its dashboards' cards and rooms
    RedrawReasons redraw;
    float refresh_period = 0.0f;  // the monitor's, as read
    std::shared_ptr<WindowHandle> window;     // absent for the root until the shell hands it over
    std::uint64_t window_id = 0;
    DashboardWindowState state;               // titles, marks, last frame
};

// A tool window, born hidden until the user's verb shows it. Its slot stands from the ask on;
// `window_id` is 0 until the shell made the window.
struct SatelliteSlot {
    bool shown = false;
    RedrawReasons redraw;
    std::shared_ptr<WindowHandle> window;
    std::uint64_t window_id = 0;
    ToolFrameState frame;  // pointer, frame memo and counts
};

}  // namespace velmar::velmar_client
