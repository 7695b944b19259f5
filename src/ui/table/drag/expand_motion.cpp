// Toggling a group moves the rows instead of jumping: an opening band draws the children out
// from under their parent while the rows below are pushed down; a closing band lets the hidden
// rows slide up under the parent as ghosts while the rows below follow.
#include <algorithm>
#include <cmath>

#include "ui/table/drag/motion_laws.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {

std::uint64_t Table::visible_descendants(NodeId node) const {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index || !index->row_of(*tree, node)) return 0;
    if (index->is_collapsed(node)) return 0;
    const auto hidden = static_cast<std::uint64_t>(std::max<std::int64_t>(index->hidden(node), 0));
    return tree->size(node) - 1 - std::min(hidden, tree->size(node) - 1);
}

std::vector<SweepGeometry> Table::sweep_geometries() const {
    std::vector<SweepGeometry> geometries;
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index) return geometries;
    for (const Sweep& sweep : sweeps_) {
        const auto row = index->row_of(*tree, sweep.node);
        if (!row) continue;
        geometries.push_back(sweep_geometry(sweep, *row, visible_descendants(sweep.node), settings.row_height));
    }
    return geometries;
}

void Table::start_sweep(NodeId group, bool opening, std::uint64_t rows_before, std::vector<Ghost> leaving,
                        bool no_other_sweeps) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const float h = settings.row_height;
    const auto row = tree && index ? index->row_of(*tree, group) : std::nullopt;
    // A sweep still running for this parent is taken over from what it had reached.
    std::optional<float> shown;
    if (const auto running = std::find_if(sweeps_.begin(), sweeps_.end(), [&](const Sweep& s) { return s.node == group; });
        running != sweeps_.end()) {
        shown = running->closing ? running->remaining : std::max(running->size - running->remaining, 0.0f);
        sweeps_.erase(running);
    }
    std::erase_if(ghosts_, [&](const Ghost& ghost) { return ghost.parent == group; });
    if (!row || !(h > 0.0f)) return;
    const float duration_of = no_other_sweeps ? 1.0f : 0.0f;
    if (opening) {
        const float height = static_cast<float>(visible_descendants(group)) * h;
        const float remaining = shown ? std::max(height - *shown, 0.0f) : height;
        if (remaining > kSettled) {
            sweeps_.push_back({group, remaining, 0.0f, height, 0.0f, remaining,
                               duration_of * sweep_duration(remaining), false});
        }
        return;
    }
    const float height = static_cast<float>(rows_before) * h;
    const float open = shown ? std::min(height, std::max(*shown, 0.0f)) : height;
    // Only the part in view closes smoothly, in whole rows; the rows after it jump by the rest.
    const float band_top = static_cast<float>(*row + 1) * h;
    const float in_view = std::clamp(vertical.offset + vertical.view + h - band_top, 0.0f, height);
    const float closing = open > in_view ? open - std::floor((open - in_view) / h) * h : open;
    if (closing <= kSettled) return;
    sweeps_.push_back({group, closing, height - open + closing, static_cast<float>(tree->size(group)), 0.0f, closing,
                       duration_of * sweep_duration(closing), true});
    for (Ghost& ghost : leaving) ghost.base -= open - height;
    ghosts_.insert(ghosts_.end(), leaving.begin(), leaving.end());
}

void Table::advance_sweeps(float dt) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    std::vector<NodeId> ended;
    std::erase_if(sweeps_, [&](Sweep& sweep) {
        bool alive = tree && index && index->row_of(*tree, sweep.node).has_value();
        if (alive && sweep.closing) alive = std::fabs(static_cast<float>(tree->size(sweep.node)) - sweep.size) <= 0.5f;
        if (alive && !sweep.closing) {
            const float whole = static_cast<float>(visible_descendants(sweep.node)) * settings.row_height;
            alive = std::fabs(whole - sweep.size) <= 0.5f;  // the subtree changed under it
        }
        if (alive) alive = advance_sweep(sweep, dt);
        if (!alive) ended.push_back(sweep.node);
        return !alive;
    });
    for (const NodeId node : ended) {
        std::erase_if(ghosts_, [node](const Ghost& ghost) { return ghost.parent == node; });
    }
}

}  // namespace velmar::table
