// The window plan: the rows from a view above the viewport to a view below it, with their places.
#include "ui/table/table.hpp"

namespace velmar::table {

// Lays the table out first, then lists the rows of visible_window, clipped to the rows that exist.
// row_y holds two content positions per node, with the current slide and without it; scroll is not
// subtracted but handed over separately. Row 10 at height 28 with a slide of -14 gives {266, 280}.
WindowPlan Table::window_plan() {
    layout();
    WindowPlan plan;
    plan.row_height = settings.row_height;
    plan.scroll = vertical.offset;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (tree && index && settings.row_height > 0.0f) {
        const RowWindow window = visible_window(vertical.offset, vertical.view, settings.row_height);
        if (window.first < index->visible()) {
            std::vector<RowAt> rows_at;
            const std::uint64_t count = std::min<std::uint64_t>(window.count, index->visible() - window.first);
            index->window(*tree, window.first, static_cast<std::size_t>(count), rows_at);
            for (std::size_t place = 0; place < rows_at.size(); ++place) {
                const RowAt at = rows_at[place];
                // A node met twice keeps its first place. Positions come from place, so skipping
                // one does not move the rows after it.
                if (plan.row_y.contains(at.node)) continue;
                const std::uint64_t position = window.first + place;
                const float base = static_cast<float>(position) * settings.row_height;
                const auto slide = row_offsets_.find(at.node);
                plan.row_y.emplace(at.node, std::pair{base + (slide == row_offsets_.end() ? 0.0f : slide->second), base});
                plan.rows.push_back({position, at.node, at.depth});
            }
        }
    }
    (void)state_.take_armed_list();
    return plan;
}

}  // namespace velmar::table
