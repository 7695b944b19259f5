#include "app/velmar_client/windows/tool_frames.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "base/panic.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

constexpr const char* kSpans[] = {"browser.frame", "assistant.frame", "assistant.frame",
                                  "inspector.frame", "editor.frame",    "teams.frame"};

FrameOutcome idle_outcome(const SatelliteSlot& record) {
    FrameOutcome outcome;
    outcome.owed = record.frame.wants_frame;
    outcome.frame_number = record.frame.frame_count;
    return outcome;
}

}  // namespace

TargetSize satellite_frame_begin(const SatelliteSlot& record, const ToolFrameServices& services) {
    const float scale = record.window ? record.window->scale() : 1.0f;
    // The frame is as large as the window's render target, not the window's own idea of its size.
    // (A pass with no renderer behind it takes the window's inner size.)
    auto [width, height] = services.target_size ? services.target_size(record.window_id)
                           : record.window    ? record.window->inner_size()
                                              : std::pair<std::uint32_t, std::uint32_t>{1, 1};
    return {std::max(width, 1u), std::max(height, 1u), scale};
}

FrameOutcome frame_tool_window(App& app, std::size_t slot, float dt, const ToolFrameServices& services) {
    auto& record = satellites_of(app)[slot];
    if (!record) return {};
    if (!record->shown) {
        record->frame.frame_produced = false;
        return idle_outcome(*record);
    }
    if (!root_driver_of(app)) return idle_outcome(*record);

    ui_shell::ScopedPerfSpan span(kSpans[slot]);
    bool animating = false;
    FrameOutcome outcome;
    if (slot == kBrowserSlot) {
        // The browser's own window shows the root viewer's browser layer, which the frame loop paints.
        if (!services.browser) return idle_outcome(*record);
        const auto [width, height, scale] = satellite_frame_begin(*record, services);
        outcome.sheet = services.browser(width / scale, height / scale, scale, animating);
    } else {
        ToolPanePort* pane = tool_panes_of(app)[slot].get();
        VELMAR_ASSERT(pane, "internal error: entered unreachable code: which named it");
        // Every tool content paints a sheet; a pane that paints none has nothing to send.
        auto* content = dynamic_cast<SatelliteContent*>(pane);
        if (!content) return idle_outcome(*record);

        const auto [width, height, scale] = satellite_frame_begin(*record, services);
        const FrameRect area{0, 0, width / scale, height / scale};
        // White behind light themes; a dark one's own background.
        const auto& bg = services.background;
        const bool dark = 0.2126f * bg[0] + 0.7152f * bg[1] + 0.0722f * bg[2] < 0.5f;
        const std::array<float, 3> clear = dark ? bg : std::array<float, 3>{1, 1, 1};
        outcome.sheet = content->frame(area, dt, scale, clear, animating);
    }
    VELMAR_ASSERT(record, "the tool stands");
    if (outcome.sheet) {
        ++record->frame.frame_count;
        outcome.clock_flag = true;
        outcome.clock_ms = services.clock_ms ? services.clock_ms() : 0.0;
    }
    record->frame.unchanged = !outcome.sheet;
    record->frame.wants_frame = animating;
    record->frame.frame_produced = outcome.sheet != nullptr;
    outcome.frame_number = record->frame.frame_count;
    outcome.owed = animating;
    return outcome;
}

}  // namespace velmar::velmar_client
