/*
 * Carries the table's timings into the shell's performance registry and back: a toggle is
 * converted to the shell's own toggle record, a fit is kept as it is in a named slot.
 */
#include "ui/table/perf_records.hpp"

#include <any>

#include "shell/ui_shell/perf.hpp"

namespace velmar::table {
namespace {

constexpr std::string_view kLastFitSlot = "table.last_fit";

template <class Record>
std::optional<Record> take_record(std::string_view slot) {
    auto record = ui_shell::perf_take_record(slot);
    if (!record) return std::nullopt;
    // The pointer form of any_cast gives null on a type mismatch and does not throw, so a record
    // of another type reads as none.
    if (const auto* kept = std::any_cast<Record>(&*record)) return *kept;
    return std::nullopt;
}

}  // namespace

void perf_set_last_toggle(const ToggleTiming& timing) {
    if (!ui_shell::perf_recording()) return;
    ui_shell::perf_put_toggle_record({timing.action, timing.whole, timing.state_change});
}

std::optional<ToggleTiming> perf_take_last_toggle() {
    const std::optional<ui_shell::ToggleRecord> record = ui_shell::perf_take_toggle_record();
    if (!record) return std::nullopt;
    // The shell's animate_rows holds state_change, and its duration holds whole.
    return ToggleTiming{record->name, record->animate_rows, record->duration};
}

void perf_set_last_fit(const FitTiming& timing) {
    if (!ui_shell::perf_recording()) return;
    ui_shell::perf_put_record(kLastFitSlot, timing);
}

std::optional<FitTiming> perf_take_last_fit() { return take_record<FitTiming>(kLastFitSlot); }

}  // namespace velmar::table
