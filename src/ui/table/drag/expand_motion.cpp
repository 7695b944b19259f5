// The bands of toggled groups in the frame step: an opening band draws the children out from
// under their parent while the rows below are pushed down; a closing band lets the hidden rows
// slide up under the parent as ghosts while the rows below follow.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/table/motion_laws.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {

std::uint64_t Table::visible_descendants(NodeId node) const {
    const RowIndex* index = row_index();
    const TreeArena* tree = rows();
    return index && tree ? index->visible_descendants(*tree, node) : 0;
}

std::optional<SweepGeometry> SweepGeometry::of(const Table& table, const Sweep& sweep) {
    const TreeArena* tree = table.rows();
    const RowIndex* index = table.row_index();
    if (!tree || !index) return std::nullopt;
    const std::optional<std::uint64_t> row = index->row_of(*tree, sweep.node);
    if (!row) return std::nullopt;
    return sweep_geometry(sweep, *row, index->visible_descendants(*tree, sweep.node), table.settings.row_height,
                          table.drop_gap());
}

std::vector<SweepGeometry> Table::sweep_geometries() const {
    std::vector<SweepGeometry> geometries;
    for (const Sweep& sweep : sweeps_) {
        if (std::optional<SweepGeometry> geometry = SweepGeometry::of(*this, sweep)) geometries.push_back(*geometry);
    }
    return geometries;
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
        const std::optional<SweepGeometry> of = SweepGeometry::of(*this, sweep);
        if (!of) {
            ended.push_back({sweep.node, std::nullopt, 0.0f});
            return true;
        }
        const SweepGeometry& geometry = *of;
        const float whole = geometry.whole;
        const bool changed = sweep.closing ? std::fabs(static_cast<float>(tree->size(sweep.node)) - sweep.size) > 0.5f
                                           : std::fabs(whole - sweep.size) > 0.5f;
        if (!changed) {
            if (sweep.style == SweepStyle::kSettling && !sweep.closing) {
                // Scrolling down while the band reveals widens what it reveals.
                const float reach = std::max(std::min(vertical.offset + vertical.view + h - geometry.top, whole), 0.0f);
                if (sweep.extent < reach) {
                    sweep.remaining += reach - sweep.extent;
                    sweep.extent = reach;
                }
            }
            if (advance_sweep(sweep, dt)) return false;
        }
        ended.push_back({sweep.node, geometry.shift_row, sweep_residual(sweep, whole)});
        return true;
    });
    std::vector<RowAt> moved;
    for (const Ended& end : ended) {
        std::erase_if(ghosts_, [&](const Ghost& ghost) { return ghost.anchored && ghost.parent == end.node; });
        if (!end.shift_row || !(std::fabs(end.residual) > kSettled) || !(h > 0.0f)) continue;
        const float s = vertical.offset, v = vertical.view;
        const std::uint64_t first =
            std::max(*end.shift_row, saturate(std::floor(std::max(s - v - end.residual, 0.0f) / h)));
        const std::uint64_t last = saturate(std::ceil(std::max(s + 2.0f * v - end.residual, 0.0f) / h));
        const std::uint64_t spread = last - first;  // +1 below, saturating
        const std::uint64_t count = last < first ? 1 : spread + (spread < std::numeric_limits<std::uint64_t>::max());
        moved.clear();
        index->window(*tree, first, static_cast<std::size_t>(count), moved);
        for (const RowAt& at : moved) row_offsets_[at.node] += end.residual;
    }
}

}  // namespace velmar::table
