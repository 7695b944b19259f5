#include "app/velmar_client/frame/loop_observer.hpp"

#include <string>
#include <utility>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/log_line.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {
void say(const std::string& line) { log::line("velmar_client", line); }
}  // namespace

void ClientObserver::on_shell_note(const shell::ShellNote& note) {
    switch (note.tag) {
    case shell::ShellNoteTag::kStart: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.starts[note.label];
        break;
    }
    case shell::ShellNoteTag::kWait: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.evt_wait;
        break;
    }
    case shell::ShellNoteTag::kWindowEvent: {
        std::lock_guard lock(tallies_.lock);
        ++tallies_.events[note.label];
        break;
    }
    case shell::ShellNoteTag::kUserWake: {
        ui_shell::perf_mark("live.wake", 1);
        std::lock_guard lock(tallies_.lock);
        ++tallies_.wakes[note.label];
        break;
    }
    case shell::ShellNoteTag::kRedraw: {
        {
            std::lock_guard lock(tallies_.lock);
            ++tallies_.redraws[note.label];
        }
        if (root && note.window == *root && ui_shell::perf_recording()) {
            std::lock_guard lock(first_anim_lock_);
            if (!first_anim_) first_anim_ = std::chrono::steady_clock::now();
        }
        if (note.label == "anim" && tool_windows && tool_windows->contains(note.window))
            ui_shell::perf_mark("live.tool.anim", 1);
        break;
    }
    case shell::ShellNoteTag::kFrameNotice:
        if (hud && root && note.window != *root) hud->frame();
        break;
    case shell::ShellNoteTag::kDeferred: {
        std::lock_guard lock(tallies_.lock);
        tallies_.wakes["deferred"] += note.count;
        break;
    }
    case shell::ShellNoteTag::kIdleWait: ui_shell::perf_mark("idle.wait", 1); break;
    case shell::ShellNoteTag::kPhaseDue: ui_shell::perf_mark("phase.due", 1); break;
    case shell::ShellNoteTag::kRetryPulse: ui_shell::perf_mark("live.retry.pulse", 1); break;
    case shell::ShellNoteTag::kAnimationSummary:
        if (note.summary && root && note.window == *root && on_root_summary) on_root_summary(*note.summary);
        break;
    case shell::ShellNoteTag::kFirstFrame: say("[app] first frame presented"); break;
    case shell::ShellNoteTag::kStaleNotice:
        say(fmt::format("[render] a notice for a target that no longer exists ({}) -- dropped", note.window));
        break;
    case shell::ShellNoteTag::kOccludedBirthShown:
        say(fmt::format("[app] show on an OCCLUDED birth for {}: the surface refuses a hidden window (macOS/Metal) -- "
                        "shown, paints on its first visible frame",
                        note.window));
        break;
    default: break;
    }
}

std::optional<float> ClientObserver::take_first_anim(std::chrono::steady_clock::time_point now) {
    if (!ui_shell::perf_recording()) return std::nullopt;
    std::lock_guard lock(first_anim_lock_);
    if (!first_anim_) return std::nullopt;
    const float ms = std::chrono::duration<float, std::milli>(now - *std::exchange(first_anim_, std::nullopt)).count();
    return ms;
}

}  // namespace velmar::velmar_client
