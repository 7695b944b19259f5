// The window plan: the rows from a view above the viewport to a view below it, with their places.
#include "ui/table/table.hpp"

namespace velmar::table {

WindowPlan Table::window_plan() {
    layout();
    WindowPlan plan;
    plan.row_height = settings.row_height;
    plan.scroll = vertical.offset;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const std::vector<SweepGeometry> geometries = sweep_geometries();
    if (tree && index && settings.row_height > 0.0f) {
        const RowWindow window = visible_window(vertical.offset, vertical.view, settings.row_height);
        if (window.first < index->visible()) {
            std::vector<RowAt> rows_at;
            const std::uint64_t count = std::min<std::uint64_t>(window.count, index->visible() - window.first);
            index->window(*tree, window.first, static_cast<std::size_t>(count), rows_at);
            for (std::size_t place = 0; place < rows_at.size(); ++place) {
                const RowAt at = rows_at[place];
                if (plan.row_y.contains(at.node)) continue;
                const std::uint64_t position = window.first + place;
                const float base = static_cast<float>(position) * settings.row_height;
                const auto slide = row_offsets_.find(at.node);
                const float y = (slide == row_offsets_.end() ? 0.0f : slide->second) + base +
                                sweep_shift_at(geometries, position);
                plan.row_y.emplace(at.node, std::pair{y, base});
                plan.rows.push_back({position, at.node, at.depth});
                // Still wholly above the bottom edge of its opening parent.
                for (const SweepGeometry& geometry : geometries) {
                    if (geometry.closing || position < geometry.first_row || position >= geometry.end_row) continue;
                    if (geometry.top + sweep_shift_at(geometries, geometry.first_row - 1) + 0.5f >= settings.row_height + y) {
                        plan.hidden.insert(at.node);
                        break;
                    }
                }
            }
        }
    }
    for (const Ghost& ghost : ghosts_) {
        float trail = 0.0f;
        for (const SweepGeometry& geometry : geometries) {
            if (geometry.node == ghost.parent) trail = geometry.trail;
        }
        plan.ghost_y[ghost.node] = ghost.base + ghost.offset + trail;
        plan.ghost_opacity[ghost.node] = ghost.opacity;
    }
    (void)state_.take_armed_list();
    return plan;
}

}  // namespace velmar::table
