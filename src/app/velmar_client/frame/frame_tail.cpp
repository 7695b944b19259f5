#include "app/velmar_client/frame/frame_tail.hpp"

#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

float lap_ms(std::chrono::steady_clock::time_point& since, std::chrono::steady_clock::time_point now) {
    const float elapsed = std::chrono::duration<float, std::milli>(now - since).count();
    since = now;
    return elapsed;
}

FrameTailOutcome settle_frame_tail(const FrameRecord& record, std::uint8_t present_code,
                                   std::chrono::steady_clock::time_point now, bool has_deck, bool viewer_backlog) {
    FrameTailOutcome outcome;
    const auto frame_time = [&] {
        // The record is taken with this tail, so its start instant moves on a copy.
        if (std::optional<std::chrono::steady_clock::time_point> start = record.started)
            outcome.frame_ms = lap_ms(*start, now);
    };
    if (present_code == kPresentedCode) {
        outcome.hud_frame = !has_deck;
        outcome.stamp_tail = true;
        frame_time();
    } else if (present_code < kPresentedCode) {
        if (!record.submitted) {
            outcome.unsubmitted_frame = true;
        } else if (record.notice_seen) {
            // Answered but not presented: the surface was not acquired. Drop the retained
            // picture so the next frame submits it again instead of waiting for a change.
            outcome.acquire_failed = record.report_failures.value_or(0);
            outcome.discard_picture = true;
        }
    } else {
        outcome.backlog_mark = viewer_backlog;
        outcome.stamp_tail = true;
        frame_time();
    }
    return outcome;
}

void mark_frame_tail(const FrameTailOutcome& outcome) {
    if (outcome.discard_picture) ui_shell::perf_mark("acquire.failed", outcome.acquire_failed);
    if (outcome.backlog_mark) ui_shell::perf_mark("live.viewer.render_backlog", 1);
}

}  // namespace velmar::velmar_client
