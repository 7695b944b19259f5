#pragma once
// The table's records in the shell's performance registry, kept in record slots the table names:
// the timing of the latest group toggle and of the latest column fit, which the performance
// display takes once per report. Kept only while recording is on.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velmar::table {

struct ToggleTiming {
    std::string_view action;  // "expand", "collapse", "expand_level" or "collapse_level"
    std::chrono::nanoseconds state_change{0};
    std::chrono::nanoseconds whole{0};
};

struct FitTiming {
    std::size_t columns = 0;  // columns the fit measured
    std::chrono::nanoseconds measure{0};
};

// Replaces the last-toggle record; does nothing while performance recording is off. The slot is
// the shell registry's own: the performance display, below the table, takes it there
// (`ui_shell::perf_take_toggle_record`), and `perf_take_last_toggle` is the same take.
void perf_set_last_toggle(const ToggleTiming& timing);
std::optional<ToggleTiming> perf_take_last_toggle();
void perf_set_last_fit(const FitTiming& timing);
std::optional<FitTiming> perf_take_last_fit();

}  // namespace velmar::table
