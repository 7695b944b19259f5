// First pictures: the shown panels facing the eye that have no landed record yet, which the
// renderer can only draw as glass. The stage says when they run out and when new ones come (a
// panel joins the ring, a turn brings unrecorded ones round), so a log shows how long a ring takes
// to show every panel it faces.
#include <fmt/format.h>

#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {

void Stage::note_first_pictures(std::span<const dashboard::BudgetEntry> budget, std::ostream& lines) {
    // Docked flat or paused, nothing on the ring is shown: the count would say nothing of it.
    if (budget_hidden(viewer_.now_ms())) return;
    std::size_t facing = 0, legible = 0;
    for (const dashboard::BudgetEntry& entry : budget) facing += entry.glass && entry.shown && entry.facing;
    for (const std::size_t index : legible_)
        if (index < budget.size()) legible += budget[index].glass && budget[index].shown;
    const bool changed = (legible == 0) != (pictures_owed_[0] == 0) || (facing == 0) != (pictures_owed_[1] == 0);
    pictures_owed_ = {legible, facing};
    if (!changed) return;
    lines << fmt::format("[viewer] first pictures owed: {} legible and {} facing panel(s)\n", legible, facing);
}

}  // namespace velmar::dashboard_view
