/*
 * Sorts the shell's notes by tag into wake tallies, HUD counts, performance marks and printed
 * lines. The root id, the HUD, the tool windows and the summary callback may each be unset and are
 * tested before use, so notes that arrive without them skip that part. A redraw of the root window
 * stamps the time that take_first_anim later reads through the same tallies.
 */
#include "app/velmar_client/frame/loop_observer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/log_line.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {
void say(const std::string& line) { log::line("velmar_client", line); }

// The shell's start causes, by the label of their note, as the tally orders them.
std::optional<shell::ShellTally::Start> start_of(std::string_view cause) {
    using Start = shell::ShellTally::Start;
    if (cause == "init") return Start::kInit;
    if (cause == "poll") return Start::kPoll;
    if (cause == "cancelled") return Start::kCancelled;
    if (cause == "deadline") return Start::kResumed;
    // A cause not listed above gives no start, and the caller then leaves the tally alone.
    return std::nullopt;
}

}  // namespace

void ClientObserver::on_shell_note(const shell::ShellNote& note) {
    // Also false while no set of tool windows is held, so such a window is then treated like any
    // other.
    const bool tool = tool_windows && tool_windows->contains(note.window).has_value();
    switch (note.tag) {
    case shell::ShellNoteTag::kStart:
        if (const auto start = start_of(note.label)) tallies_.count_state(*start);
        break;
    case shell::ShellNoteTag::kWait: tallies_.count_pulse(); break;
    case shell::ShellNoteTag::kWindowEvent: tallies_.count_wait(note.label); break;
    case shell::ShellNoteTag::kUserWake:
        ui_shell::perf_mark("live.wake", 1);
        tallies_.count_event(note.label);
        break;
    case shell::ShellNoteTag::kRedraw:
        tallies_.count_anim(note.label);
        // Any label stamps the root's redraw, whereas the mark below needs both the label "anim"
        // and a tool window.
        if (root && note.window == *root) tallies_.mark_first_anim(std::chrono::steady_clock::now());
        if (note.label == "anim" && tool) ui_shell::perf_mark("live.tool.anim", 1);
        break;
    case shell::ShellNoteTag::kFrameNotice:
        if (!hud) break;
        // Two separate counts: a present is counted for windows that are not tool windows, and a
        // frame for windows other than the root. A notice for the root with count 1 adds a present
        // but no frame. A count of 2 is skipped before the narrowing cast.
        if (!tool && note.count <= 1) hud->count_present(static_cast<std::uint8_t>(note.count));
        if (!root || note.window != *root) hud->frame();
        break;
    case shell::ShellNoteTag::kDeferred: tallies_.count_event("deferred", note.count); break;
    case shell::ShellNoteTag::kIdleWait: ui_shell::perf_mark("idle.wait", 1); break;
    case shell::ShellNoteTag::kPhaseDue: ui_shell::perf_mark("phase.due", 1); break;
    case shell::ShellNoteTag::kRetryPulse: ui_shell::perf_mark("live.retry.pulse", 1); break;
    case shell::ShellNoteTag::kShowForced:
        if (hud) hud->count_show_forced();
        break;
    case shell::ShellNoteTag::kWakeLatency:
        if (hud) hud->sample_wake_latency(static_cast<float>(note.millis));
        break;
    case shell::ShellNoteTag::kAnimationSummary:
        // The callback is tested too, because calling an empty std::function throws.
        if (note.summary && root && note.window == *root && on_root_summary) on_root_summary(*note.summary);
        break;
    case shell::ShellNoteTag::kFirstFrame: say("[app] first frame presented"); break;
    case shell::ShellNoteTag::kStaleNotice:
        say(fmt::format("[render] a notice for a target that no longer exists ({}) -- dropped", note.window));
        break;
    case shell::ShellNoteTag::kOccludedBirthShown:
        if (hud) hud->count_occluded_birth();
        say(fmt::format("[app] show on an OCCLUDED birth for {}: the surface refuses a hidden window (macOS/Metal) -- "
                        "shown, paints on its first visible frame",
                        note.window));
        break;
    default: break;
    }
}

std::optional<float> ClientObserver::take_first_anim(std::chrono::steady_clock::time_point now) {
    return tallies_.take_first_anim(now);
}

}  // namespace velmar::velmar_client
