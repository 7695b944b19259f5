#pragma once
// Settling a dashboard window's frame once the runner is done with it: what came back from the
// renderer decides whether the frame counts, whether its picture must be submitted again (a
// surface that could not be acquired), and what the performance HUD is given.
#include <chrono>
#include <cstdint>
#include <optional>

namespace velmar::velmar_client {

// The record a window's frame opens when it is built and the render notices fill in.
struct FrameRecord {
    std::optional<std::chrono::steady_clock::time_point> started;  // timed frames only
    bool submitted = false;    // a new picture went to the renderer
    bool notice_seen = false;  // the renderer answered this frame
    std::optional<std::uint64_t> report_failures;  // the last frame report's acquire failures
    bool presented = false;          // the renderer presented this frame
    std::uint8_t visibility = 0;     // as the renderer last reported it
    std::uint64_t report_pending = 0;  // the last frame report's pending render work
};

// The runner's present codes.
inline constexpr std::uint8_t kPresentedCode = 2;
inline constexpr std::uint8_t kThreadedCode = 4;

struct FrameTailOutcome {
    bool hud_frame = false;      // count a frame on the HUD (only for a window without a deck)
    bool stamp_tail = false;     // the window's last-tail instant becomes now
    std::optional<float> frame_ms;  // the frame time handed to the HUD
    std::uint64_t acquire_failed = 0;  // raised on the "acquire.failed" mark
    bool discard_picture = false;      // the next frame submits a new picture
    bool unsubmitted_frame = false;    // the HUD's count of frames that submitted no picture
    bool backlog_mark = false;         // "live.viewer.render_backlog"
};

// The milliseconds from `since` to `now`; `since` becomes `now`.
float lap_ms(std::chrono::steady_clock::time_point& since, std::chrono::steady_clock::time_point now);

FrameTailOutcome settle_frame_tail(const FrameRecord& record, std::uint8_t present_code,
                                   std::chrono::steady_clock::time_point now, bool has_deck, bool viewer_backlog);
// Records the outcome's marks.
void mark_frame_tail(const FrameTailOutcome& outcome);

}  // namespace velmar::velmar_client
