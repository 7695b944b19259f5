#include "ui/table/perf_records.hpp"

#include <any>

#include "shell/ui_shell/perf.hpp"

namespace velmar::table {

void perf_set_last_toggle(const ToggleTiming& timing) {
    if (!ui_shell::perf_recording()) return;
    ui_shell::perf_put_toggle_record(timing);
}

std::optional<ToggleTiming> perf_take_last_toggle() {
    auto record = ui_shell::perf_take_toggle_record();
    if (!record) return std::nullopt;
    if (const auto* timing = std::any_cast<ToggleTiming>(&*record)) return *timing;
    return std::nullopt;
}

}  // namespace velmar::table
