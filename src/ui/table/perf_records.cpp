#include "ui/table/perf_records.hpp"

#include <any>

#include "shell/ui_shell/perf.hpp"

namespace velmar::table {
namespace {

constexpr std::string_view kLastToggleSlot = "table.last_toggle";

}  // namespace

void perf_set_last_toggle(const ToggleTiming& timing) {
    if (!ui_shell::perf_recording()) return;
    ui_shell::perf_put_record(kLastToggleSlot, timing);
}

std::optional<ToggleTiming> perf_take_last_toggle() {
    auto record = ui_shell::perf_take_record(kLastToggleSlot);
    if (!record) return std::nullopt;
    if (const auto* timing = std::any_cast<ToggleTiming>(&*record)) return *timing;
    return std::nullopt;
}

}  // namespace velmar::table
