#pragma once
// What the App keeps per window for its window side: a tool window's pointer, frame counts and
// the renderer's reports for it, and a dashboard window's title, marks stamp and identity labels. (An unchanged frame is held back where it is built: a dashboard window's by the
// viewer's scene comparison, a tool window's by its content's frame cache.)
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::ui_shell_gfx {
struct NoticeRecords;
}  // namespace velmar::ui_shell_gfx

namespace velmar::velmar_client {

// What the renderer's frame reports for a window added up to: the reports, their pending work,
// surfaces not acquired and late frames, the newest frame time, and the newest deck snapshot
// (the root window's deck takes it).
struct RenderLedger {
    std::uint64_t reports = 0, pending_work = 0, failures = 0, late = 0, very_late = 0;
    std::optional<float> frame_ms;
    std::optional<std::uint64_t> deck_value;
    void add(const RenderLedger& other) {
        reports += other.reports;
        pending_work += other.pending_work;
        failures += other.failures;
        late += other.late;
        very_late += other.very_late;
        if (other.frame_ms) frame_ms = other.frame_ms;
        if (other.deck_value) deck_value = other.deck_value;
    }
};

struct ToolFrameState {
    float pointer_x = 0.0f, pointer_y = 0.0f;  // logical; presses use the last stored position
    std::uint64_t frame_count = 0;
    bool wants_frame = false;     // animating at the last frame: one more follows
    bool frame_produced = false;
    bool unchanged = false;
    // Since the last frame tail: a picture went to the renderer, it came back presented, the
    // painter still had work; the visibility the renderer reported (2: none yet).
    bool submitted = false, presented = false, busy = false;
    std::uint8_t visibility = 2;
    RenderLedger rendered;  // the window's reports merged at its frames
    // What the renderer last painted for the window, from its paint-records notices.
    std::shared_ptr<const ui_shell_gfx::NoticeRecords> paint_records;
};

// The persistence host's change counters, the principal and the panel count as last seen: the
// panels' marks are compared again only when one of them moved.
struct PanelStamp {
    std::array<std::uint64_t, 5> counters{};
    std::string principal;
    std::size_t panels = 0;
    friend bool operator==(const PanelStamp&, const PanelStamp&) = default;
};

// The timing row of a dashboard window's last update, read by the HUD and the performance ledger.
struct FrameStatistics {
    bool owed_before = false;  // the window owed a frame when this update began
    float dt_ms = 0.0f;
    bool first_anim = false;
    float first_anim_ms = 0.0f;
    std::uint64_t pending_work = 0;
    float since_update_ms = 0.0f, frame_period_ms = 0.0f, since_built_ms = 0.0f;
    // Measured only with the HUD on: the update's own time less the viewer's frame, and the
    // frame's pending items.
    std::optional<float> update_ms;
    std::optional<std::uint32_t> pending_items;
    std::chrono::steady_clock::time_point at{};
    std::size_t panels = 0;
};

// A dashboard window's frame bookkeeping between updates.
struct DeckFrameState {
    std::optional<std::chrono::steady_clock::time_point> last_update, last_built;
    bool owed = false;            // another frame wanted; the golden step sets it too
    // Set by each update, cleared by the frame tail while nothing is owed: the next update then
    // starts with owed-before false.
    bool updated = false;
    std::optional<std::chrono::steady_clock::time_point> last_tail;
    std::uint64_t frame_number = 0;
    // Frames per second over samples of at least 0.25 s (root window).
    std::uint32_t fps_frames = 0;
    std::optional<std::chrono::steady_clock::time_point> fps_start;
    float fps = 0.0f, ms_per_frame = 0.0f;
    std::uint32_t stall_counter = 0;
    FrameStatistics statistics;
};

struct DashboardWindowState {
    std::string title;                  // as last set on the window
    std::optional<PanelStamp> stamp;    // none at birth and after a panel came or went
    std::optional<std::pair<std::string, std::string>> identity;  // root window: caption and text
    bool awaiting = false;              // stays open, empty, for a dashboard expected back
    float pointer_x = 0.0f, pointer_y = 0.0f;  // logical, as the hosts last saw it
    DeckFrameState frame;
};

// A pane carried from one dashboard window toward another (the App holds at most one). Lifted:
// over no window that took it; over a target: that window's docked dashboard holds the pane for
// its drop preview, and `content` waits empty.
struct PanelCarry {
    enum class State : std::uint8_t { kLifted, kOverTarget };
    State state = State::kLifted;
    std::uint64_t target = 0;  // window id, over a target
    PanelHome home;            // where the pane goes back, read as it was lifted
    std::uint64_t source = 0;  // window id it was lifted from
    std::unique_ptr<DashboardPayload> content;  // the pane with its title
    std::array<double, 2> screen{};             // where it was last moved, physical screen pixels
};

}  // namespace velmar::velmar_client
