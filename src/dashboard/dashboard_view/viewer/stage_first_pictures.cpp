// First pictures: the shown panels facing the eye that have no landed record yet, which the
// renderer can only draw as glass. The stage says when they run out and when new ones come (a
// panel joins the ring, a turn brings unrecorded ones round), so a log shows how long a ring takes
// to show every panel it faces.
//
// The budget records a few of them a frame whatever they cost (its glass class). On a ring of
// thousands that is over a minute of glass, so while the ring stands at rest the stage goes on
// recording them, nearest first, until the frame's records have taken the budget's allowance. It
// does so only once the cuts of the frames before have landed: the cut is the dearer half of a
// record, and a worker queue that grew would only delay every other picture. A ring that turns,
// glides or is being handled keeps the budget's pace, so its frames cost what they did.
#include <chrono>

#include <fmt/format.h>

#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {
namespace {

// How long the camera stands and the pointer stays up before the ring counts as at rest: the
// wait the raster extents make before sizing previews.
constexpr float kRestSeconds = 0.25f;

}  // namespace

bool Stage::ring_at_rest(double now) const {
    const dashboard::Orbit& orbit = viewer_.motion.orbit;
    return !viewer_.selected && !viewer_.zoom().present() && !pointer_down && !hovered_panel && orbit.steady == 0.0f &&
           !dashboard::orbit_spinning(orbit, now) && still_s_ >= kRestSeconds && idle_s_ >= kRestSeconds;
}

double Stage::record_first_pictures(std::span<const dashboard::BudgetEntry> budget, float allowance_ms, double now,
                                    float scale, ViewerFrame& out, std::ostream& lines) {
    const double left_ms = static_cast<double>(allowance_ms) - frame_stats_.record_ms_this_frame;
    if (pictures_owed_[1] == 0 || !(left_ms > 0.0) || budget_hidden(now) || !ring_at_rest(now)) return 0.0;
    // Each record of this frame has its cut out; any beyond those is an earlier frame's still running.
    if (cuts_in_flight() > out.recorded.size()) return 0.0;
    std::vector<std::size_t> owed;
    for (std::size_t index = 0; index < std::min(budget.size(), panels_.size()); ++index) {
        const dashboard::BudgetEntry& entry = budget[index];
        // The budget's own choices of this frame are no longer dirty.
        const bool dirty = panels_[index].dirty || panel_kits_[index].content_changed;
        if (entry.glass && entry.shown && entry.facing && dirty) owed.push_back(index);
    }
    dashboard::glass_order(budget, owed);
    double cost = 0.0;
    const auto started = std::chrono::steady_clock::now();
    for (const std::size_t index : owed) {
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() >= left_ms) break;
        record_chosen(std::span(&index, 1), scale, out, lines);
        // Cut where the frame's cuts run: on the frame thread, the cut is timed with its record.
        if (settings_.cuts_inline)
            if (std::optional<CutJob> job = take_planned(panel_kits_[index].layers[0])) run_cut_job(std::move(*job));
        cost += std::isnan(budget[index].cost_ms) ? 0.0 : std::max(budget[index].cost_ms, 0.0f);
    }
    return cost;
}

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
