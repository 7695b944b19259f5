/*
 * Counts event-loop activity into fixed tables under one mutex, and keeps a single first-animation
 * stamp under a second one, so stamping never waits for a report that is reading the counters. The
 * counting and stamping calls return before locking while performance recording is off; clearing
 * works regardless.
 */
#include "shell/ui_shell_gfx/shell_tally.hpp"

#include <algorithm>
#include <utility>

#include "shell/ui_shell/perf.hpp"

namespace velmar::ui_shell_gfx {

// The names are viewed, not copied, so the caller's array must outlive the tally. Names past kRoom
// are cut, which keeps each found index inside counts_.
NamedTally::NamedTally(std::span<const std::string_view> names) : names_(names.first(std::min(names.size(), kRoom))) {
    const auto other = std::find(names_.begin(), names_.end(), std::string_view("other"));
    if (other != names_.end()) other_ = static_cast<std::size_t>(other - names_.begin());
}

void NamedTally::count(std::string_view name, std::uint64_t times) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end()) {
        counts_[static_cast<std::size_t>(found - names_.begin())] += times;
    } else if (other_) {
        // Of the shell's tables only the redraw one lists "other": an unlisted reason lands at
        // index 11, while an unlisted wake or event goes to overflow_.
        counts_[*other_] += times;
    } else {
        overflow_ += times;
    }
}

void NamedTally::clear() {
    counts_.fill(0);
    overflow_ = 0;
}

// Without this check the constructor would silently drop the extra names of a longer list.
static_assert(ShellTally::kWakeNames.size() <= NamedTally::kRoom && ShellTally::kRedrawNames.size() <= NamedTally::kRoom &&
                  ShellTally::kEventNames.size() <= NamedTally::kRoom,
              "a named tally has room for twelve names");

ShellTally::ShellTally() : wakes_(kWakeNames), redraws_(kRedrawNames), events_(kEventNames) {}

void ShellTally::count_state(Start start) {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(lock_);
    // The enumerators run from 0 to 3 and index the four starts_ directly.
    ++starts_[static_cast<std::size_t>(start)];
}

void ShellTally::count_pulse() {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(lock_);
    ++evt_wait_;
}

void ShellTally::count_wait(std::string_view event) {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(lock_);
    events_.count(event);
}

void ShellTally::count_event(std::string_view wake, std::uint64_t times) {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(lock_);
    wakes_.count(wake, times);
}

void ShellTally::count_anim(std::string_view reason) {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(lock_);
    redraws_.count(reason);
}

void ShellTally::mark_first_anim(Instant now) {
    if (!ui_shell::perf_recording()) return;
    std::lock_guard lock(first_lock_);
    // The earliest stamp wins: marks at 100 and 130 ms, then a take at 150 ms, give 50; a second
    // take gives none.
    if (!first_anim_) first_anim_ = now;
}

std::optional<float> ShellTally::take_first_anim(Instant now) {
    if (!ui_shell::perf_recording()) return std::nullopt;
    std::lock_guard lock(first_lock_);
    if (!first_anim_) return std::nullopt;
    const Instant stamped = *std::exchange(first_anim_, std::nullopt);
    return std::chrono::duration<float, std::milli>(now - stamped).count();
}

void ShellTally::clear_tables() {
    std::lock_guard lock(lock_);
    wakes_.clear();
    redraws_.clear();
    events_.clear();
}

// The caller must already hold lock_, which is not recursive, so this cannot call clear_tables().
void ShellTally::reset_locked() {
    starts_.fill(0);
    evt_wait_ = 0;
    wakes_.clear();
    redraws_.clear();
    events_.clear();
}

}  // namespace velmar::ui_shell_gfx
