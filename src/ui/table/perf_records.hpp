#pragma once
// The table's records in the shell's performance registry, kept in a record slot the table names:
// the timing of the latest group toggle, which the performance display takes once per report.
// Kept only while recording is on.
#include <chrono>
#include <optional>
#include <string_view>

namespace velmar::table {

struct ToggleTiming {
    std::string_view action;  // "expand", "collapse", "expand_level" or "collapse_level"
    std::chrono::nanoseconds state_change{0};
    std::chrono::nanoseconds whole{0};
};

// Replaces the last-toggle record; does nothing while performance recording is off.
void perf_set_last_toggle(const ToggleTiming& timing);
// The record, leaving the slot empty; nothing when it is empty.
std::optional<ToggleTiming> perf_take_last_toggle();

}  // namespace velmar::table
