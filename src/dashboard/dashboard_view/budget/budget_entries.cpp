#include "dashboard/dashboard_view/budget/budget_entries.hpp"

#include <algorithm>
#include <cmath>

#include "dashboard/dashboard_view/records/panel_record.hpp"

namespace velmar::dashboard_view {

std::vector<dashboard::BudgetEntry> budget_entries(std::span<const BudgetPanel> panels, const BudgetInputs& inputs) {
    std::vector<dashboard::BudgetEntry> entries;
    entries.reserve(panels.size());
    for (std::size_t index = 0; index < panels.size(); ++index) {
        const BudgetPanel& panel = panels[index];
        const PanelKit& state = *panel.state;
        const float dx = inputs.eye.x - panel.pose.position.x, dy = inputs.eye.y - panel.pose.position.y,
                    dz = inputs.eye.z - panel.pose.position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);

        dashboard::BudgetEntry entry;
        entry.score = 1.0f / std::max(distance, 0.001f);
        entry.cost_ms = static_cast<float>(state.layers[0].last_record_ms);
        entry.dirty = panel.dirty || state.content_changed;
        entry.glass = !state.has_records;
        // Raster retargets and turning away from the eye are the renderer's to weigh, over its own
        // rasters; what the viewer records is a panel's content, whatever its raster or its side.
        entry.retarget = false;
        entry.shown = !inputs.hide_all && dashboard::scene_blend_value(state.presence, inputs.now_ms) > 0.0f;
        entry.facing = true;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace velmar::dashboard_view
