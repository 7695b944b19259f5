#include "app/velmar_client/windows/tool_frames.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "base/panic.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

constexpr const char* kSpans[] = {"browser.frame", "assistant.frame", "assistant.frame",
                                  "inspector.frame", "editor.frame",    "teams.frame"};

FrameOutcome idle_outcome(const SatelliteWindow& record) {
    FrameOutcome outcome;
    outcome.owed = record.frame.wants_frame;
    outcome.frame_number = record.frame.frame_count;
    return outcome;
}

}  // namespace

TargetSize satellite_frame_begin(const SatelliteWindow& record, const ToolFrameServices& services) {
    const float scale = record.window ? record.window->scale() : 1.0f;
    // The frame is as large as the window's render target, not the window's own idea of its size.
    // (A pass with no renderer behind it takes the window's inner size.)
    auto [width, height] = services.target_size ? services.target_size(record.window_id)
                           : record.window    ? record.window->inner_size()
                                              : std::pair<std::uint32_t, std::uint32_t>{1, 1};
    return {std::max(width, 1u), std::max(height, 1u), scale};
}

std::optional<FrameDescription> satellite_frame_build(SatelliteWindow& record, std::uint32_t width, std::uint32_t height,
                                                 float scale, bool animating, bool capture,
                                                 const ToolFrameServices& services) {
    if (capture && services.golden_readback) services.golden_readback(record.window_id);
    FrameDescription description;
    description.window_id = record.window_id;
    description.width = width;
    description.height = height;
    description.scale = scale;
    description.items = record.frame.paint;
    const bool changed = record.frame.memo.replace(std::move(description), animating, false, capture);
    record.frame.unchanged = !changed;
    if (!changed) return std::nullopt;
    FrameDescription& sent = *record.frame.memo.last();
    sent.number = ++record.frame.frame_count;
    sent.clock_ms = services.clock_ms ? services.clock_ms() : 0.0;
    return sent;
}

FrameOutcome frame_tool_window(App& app, std::size_t slot, float dt, const ToolFrameServices& services) {
    auto& record = satellites_of(app)[slot];
    if (!record) return {};
    if (!record->shown) {
        record->frame.frame_produced = false;
        return idle_outcome(*record);
    }
    if (!root_driver_of(app)) return idle_outcome(*record);

    const bool capture = slot == 0 && services.browser_capture;
    ui_shell::ScopedPerfSpan span(kSpans[slot]);
    BrowserPort* browser = slot == 0 && !windows_of(app).empty() && windows_of(app).front().viewer
                               ? windows_of(app).front().viewer->browser()
                               : nullptr;
    ToolPanePort* pane = slot == 0 ? nullptr : tool_panes_of(app)[slot].get();
    VELMAR_ASSERT(browser || pane, "internal error: entered unreachable code: which named it");

    const auto [width, height, scale] = satellite_frame_begin(*record, services);
    const FrameRect area{0, 0, width / scale, height / scale};

    // Dark themes tint the tool windows; light ones leave them white.
    const auto& bg = services.background;
    const bool dark = 0.2126f * bg[0] + 0.7152f * bg[1] + 0.0722f * bg[2] < 0.5f;
    const std::array<float, 3> tint = dark ? services.dark_tint : std::array<float, 3>{1, 1, 1};

    if (auto* content = dynamic_cast<SatelliteContent*>(pane)) {
        // White behind light themes; a dark one's own background.
        const std::array<float, 3> clear = dark ? bg : std::array<float, 3>{1, 1, 1};
        bool animating = false;
        FrameOutcome outcome;
        outcome.sheet = content->frame(area, dt, scale, clear, animating);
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
        outcome.repaint = true;
        outcome.owed = animating;
        return outcome;
    }

    std::vector<PaintedItem>& paint = record->frame.paint;
    paint.clear();
    bool animating = false;
    if (browser) {
        animating = browser->advance(dt);
        browser->paint(area, scale, paint);
    } else {
        animating = pane->step(area, dt, scale);
        pane->paint_tool_view(area, scale, tint, paint);
    }

    VELMAR_ASSERT(record, "the tool stands");
    FrameOutcome outcome;
    outcome.frame = satellite_frame_build(*record, width, height, scale, animating || record->frame.wants_frame, capture, services);
    if (outcome.frame) {
        outcome.clock_flag = true;
        outcome.clock_ms = outcome.frame->clock_ms;
    }
    record->frame.wants_frame = animating;
    record->frame.frame_produced = outcome.frame.has_value();
    outcome.frame_number = record->frame.frame_count;
    outcome.repaint = true;
    outcome.owed = animating;
    return outcome;
}

}  // namespace velmar::velmar_client
