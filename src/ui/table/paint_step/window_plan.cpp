// The window plan: the rows from a view above the viewport to a view below it, with their places,
// plus the rows that sweeps displace into view from further away.
#include <algorithm>
#include <cmath>

#include "ui/table/table.hpp"

namespace velmar::table {

WindowPlan Table::window_plan() {
    layout();
    WindowPlan plan;
    plan.row_height = settings.row_height;
    plan.scroll = vertical.offset;
    plan.gap = drop_gap();
    plan.sweeps = sweep_geometries();
    const float h = settings.row_height;
    const float s = vertical.offset, v = vertical.view;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (tree && h > 0.0f) {
        std::vector<RowProbe> probes;
        probes.reserve(plan.sweeps.size());
        for (const SweepGeometry& geometry : plan.sweeps) {
            probes.push_back({geometry.reveal_bottom, geometry.top, geometry.first_row});
        }
        plan.edges = probe_rows(index, *tree, h, plan.gap, probes);
    }
    if (tree && index && h > 0.0f) {
        const std::vector<SweepGeometry>& geometries = plan.sweeps;
        // Rows after a band are drawn displaced by it, so rows from outside the window can show.
        const std::vector<RowWindow> windows = windows_under_bands(s, v, h, geometries);
        std::vector<RowAt> rows_at;
        for (const RowWindow& part : windows) {
            if (part.first >= index->visible()) continue;
            const std::uint64_t count = std::min<std::uint64_t>(part.count, index->visible() - part.first);
            rows_at.clear();
            index->window(*tree, part.first, static_cast<std::size_t>(count), rows_at);
            for (std::size_t place = 0; place < rows_at.size(); ++place) {
                const RowAt at = rows_at[place];
                if (plan.row_y.contains(at.node)) continue;
                const std::uint64_t position = part.first + place;
                const float base = static_cast<float>(plan.gap && position >= *plan.gap ? position + 1 : position) * h;
                const auto slide = row_offsets_.find(at.node);
                const float y = (slide == row_offsets_.end() ? 0.0f : slide->second) + base +
                                sweep_shift_at(geometries, position);
                plan.row_y.emplace(at.node, std::pair{y, base});
                plan.rows.push_back({position, at.node, at.depth});
                // Still wholly above the bottom edge of its opening parent, or below what a
                // settling band has revealed so far.
                for (const SweepGeometry& geometry : geometries) {
                    if (geometry.closing || position < geometry.first_row || position >= geometry.end_row) continue;
                    const bool hides = geometry.style == SweepStyle::kTimed
                                           ? geometry.top + sweep_shift_at(geometries, geometry.first_row - 1) + 0.5f >= h + y
                                           : geometry.reveal_bottom - 0.5f <= base;
                    if (hides) {
                        plan.hidden.insert(at.node);
                        break;
                    }
                }
            }
        }
        std::sort(plan.rows.begin(), plan.rows.end(),
                  [](const PlannedRow& a, const PlannedRow& b) { return a.position < b.position; });
    }
    for (const Ghost& ghost : ghosts_) {
        plan.ghost_y[ghost.node] = ghost_y(ghost, plan.sweeps);
        plan.ghost_opacity[ghost.node] = ghost.opacity;
    }
    (void)state_.take_armed_list();
    return plan;
}

float Table::ghost_y(const Ghost& ghost, const std::vector<SweepGeometry>& geometries) {
    float trail = 0.0f;
    if (ghost.anchored) {
        for (const SweepGeometry& geometry : geometries) {
            if (geometry.node == ghost.parent) trail = geometry.trail;
        }
    }
    return ghost.base + ghost.offset + trail;
}

}  // namespace velmar::table
