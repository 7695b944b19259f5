/*
 * Works out, for each panel, the figures a frame budget needs to choose what to repaint: nearness,
 * estimated cost and a set of flags. budget_entries calls budget_entry with each panel's position
 * in the span, and that position is what gets compared with the selected index, so both must count
 * the same list.
 */
#include "dashboard/dashboard_view/budget/budget_entries.hpp"

#include <algorithm>
#include <cmath>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"

namespace velmar::dashboard_view {
namespace {

float raster_cost(const PanelKit& state, float gpu_ms_per_megatexel) {
    const float target = std::max(static_cast<float>(state.target_texels[0]) * static_cast<float>(state.target_texels[1]), 1.0f);
    const float measured =
        std::max(static_cast<float>(state.measured_texels[0]) * static_cast<float>(state.measured_texels[1]), 1.0f);
    // Scales the measured time by area: 2 ms for 500 x 500 texels becomes 8 ms for a 1000 x 1000
    // target. Both areas are at least 1, so an unmeasured panel does not divide by zero.
    const float scaled = target / measured * std::max(state.raster_cost_ms, 0.0f);
    const float gpu = std::max(gpu_ms_per_megatexel, 0.0f) * target / 1'000'000.0f;
    return std::fmax(scaled, gpu);  // a NaN on one side yields the other
}

// The selected panel always faces; else the panel's front (its rotation applied to +z) must not
// point away from the eye; else only a forced panel counts. A panel at the eye has no direction
// to it and faces (a zero dot product).
bool facing(const BudgetPanel& panel, const PanelKit& state, const dashboard::Vec3& to_eye, float distance,
            std::size_t index, const BudgetInputs& inputs) {
    if (inputs.selected == index) return true;
    const float inverse = 1.0f / distance;
    // At zero distance the inverse is infinite, and at infinite distance it is zero; both end in
    // the zero vector.
    const dashboard::Vec3 u = std::isfinite(inverse) && inverse > 0.0f
                                  ? dashboard::Vec3{to_eye.x * inverse, to_eye.y * inverse, to_eye.z * inverse}
                                  : dashboard::Vec3{0.0f, 0.0f, 0.0f};
    const dashboard::Vec3 normal = dashboard::rotate(panel.pose.rotation, dashboard::Vec3{0.0f, 0.0f, 1.0f});
    if (normal.x * u.x + normal.y * u.y + normal.z * u.z >= 0.0f) return true;
    return state.forced;
}

}  // namespace

std::vector<dashboard::BudgetEntry> budget_entries(std::span<const BudgetPanel> panels, const BudgetInputs& inputs) {
    std::vector<dashboard::BudgetEntry> entries;
    entries.reserve(panels.size());
    for (std::size_t index = 0; index < panels.size(); ++index) entries.push_back(budget_entry(panels[index], index, inputs));
    return entries;
}

dashboard::BudgetEntry budget_entry(const BudgetPanel& panel, std::size_t index, const BudgetInputs& inputs) {
    // panel.state is null by default and is dereferenced here, so the caller must set it first.
    const PanelKit& state = *panel.state;
    const dashboard::Vec3 to_eye{inputs.eye.x - panel.pose.position.x, inputs.eye.y - panel.pose.position.y,
                                 inputs.eye.z - panel.pose.position.z};
    const float distance = std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z);

    dashboard::BudgetEntry entry;
    // A panel 2 units away scores 0.5; the floor on the distance caps the score at about 1000 for
    // a panel at the eye.
    entry.score = 1.0f / std::max(distance, 0.001f);
    entry.cost_ms = raster_cost(state, inputs.gpu_ms_per_megatexel);
    entry.dirty = panel.dirty || state.content_changed;
    entry.glass = !state.has_records;
    entry.retarget = state.pending;
    // Presence is blended at now_ms, so a panel still partly faded in or out counts as shown.
    entry.shown = !inputs.hide_all && dashboard::scene_blend_value(state.presence, inputs.now_ms) > 0.0f;
    entry.facing = facing(panel, state, to_eye, distance, index, inputs);
    return entry;
}

}  // namespace velmar::dashboard_view
