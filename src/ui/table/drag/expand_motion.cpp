// Toggling a group moves the rows instead of jumping: an opening band draws the children out
// from under their parent while the rows below are pushed down; a closing band lets the hidden
// rows slide up under the parent as ghosts while the rows below follow.
#include <algorithm>
#include <cmath>

#include "ui/table/motion_laws.hpp"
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
                        bool no_other_sweeps, float old_scroll) {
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
    std::erase_if(ghosts_, [&](const Ghost& ghost) { return ghost.anchored && ghost.parent == group; });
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
    const float in_view = std::clamp(old_scroll + vertical.view + h - band_top, 0.0f, height);
    const float closing = open > in_view ? open - std::floor((open - in_view) / h) * h : open;
    if (closing <= kSettled) return;
    sweeps_.push_back({group, closing, height - open + closing, static_cast<float>(tree->size(group)), 0.0f, closing,
                       duration_of * sweep_duration(closing), true});
    // A ghost is drawn under its parent, which the bands above move: its base leaves their
    // shift out, or a band above would move it twice.
    const float above = sweep_shift_at(sweep_geometries(), *row);
    for (Ghost& ghost : leaving) ghost.base -= open - height + above;
    ghosts_.insert(ghosts_.end(), leaving.begin(), leaving.end());
}

void Table::carry_scroll(float delta) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const float h = settings.row_height;
    if (!(std::fabs(delta) > kSettled) || !tree || !index || !(h > 0.0f)) return;
    const float reach = 3.0f * std::max(vertical.view, 0.0f);
    const RowWindow window = visible_window(vertical.offset, vertical.view, h);
    std::vector<RowAt> in_view;
    if (window.first < index->visible()) {
        const std::uint64_t count = std::min<std::uint64_t>(window.count, index->visible() - window.first);
        index->window(*tree, window.first, static_cast<std::size_t>(count), in_view);
    }
    for (const RowAt& at : in_view) row_offsets_.try_emplace(at.node, 0.0f);
    for (auto& [node, offset] : row_offsets_) offset = std::clamp(offset + delta, -reach, reach);
    std::erase_if(row_offsets_, [](const auto& entry) { return std::fabs(entry.second) <= kSettled; });
    for (Ghost& ghost : ghosts_) {
        if (ghost.anchored) {
            ghost.offset += delta;
        } else {
            ghost.base += delta;
        }
    }
}

void Table::advance_sweeps(float dt) {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    const float h = settings.row_height;
    // What an ended sweep still had to move, and the first row it displaced: the rows take it
    // over as slide offsets, so a band cut short by a change under it glides instead of jumping.
    struct Ended {
        NodeId node = kRootNode;
        std::optional<std::uint64_t> shift_row;
        float residual = 0.0f;
    };
    std::vector<Ended> ended;
    std::erase_if(sweeps_, [&](Sweep& sweep) {
        const auto row = tree && index ? index->row_of(*tree, sweep.node) : std::nullopt;
        if (!row) {
            ended.push_back({sweep.node, std::nullopt, 0.0f});
            return true;
        }
        const float whole = static_cast<float>(visible_descendants(sweep.node)) * h;
        const bool changed = sweep.closing ? std::fabs(static_cast<float>(tree->size(sweep.node)) - sweep.size) > 0.5f
                                           : std::fabs(whole - sweep.size) > 0.5f;
        if (!changed && advance_sweep(sweep, dt)) return false;
        const float residual = sweep.closing ? sweep.remaining : -std::min(sweep.remaining, whole);
        ended.push_back({sweep.node, *row + 1, residual});
        return true;
    });
    std::vector<RowAt> moved;
    for (const Ended& end : ended) {
        std::erase_if(ghosts_, [&](const Ghost& ghost) { return ghost.anchored && ghost.parent == end.node; });
        if (!end.shift_row || !(std::fabs(end.residual) > kSettled) || !(h > 0.0f)) continue;
        const float s = vertical.offset, v = vertical.view;
        const auto first = std::max(*end.shift_row,
                                    static_cast<std::uint64_t>(std::floor(std::max(s - v - end.residual, 0.0f) / h)));
        const auto last = static_cast<std::uint64_t>(std::ceil(std::max(s + 2.0f * v - end.residual, 0.0f) / h));
        const std::uint64_t count = last < first ? 1 : last - first + 1;
        moved.clear();
        index->window(*tree, first, static_cast<std::size_t>(count), moved);
        for (const RowAt& at : moved) row_offsets_[at.node] += end.residual;
    }
}

}  // namespace velmar::table
