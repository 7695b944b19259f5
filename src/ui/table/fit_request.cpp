// The texts a fit measures in a cell by default, and the pivot leaves that share a measure.
#include "ui/table/fit_request.hpp"

#include <algorithm>

#include "ui/table_model/table_value.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

void default_fit_texts(const FitCell& cell, float width, std::vector<FitText>& out) {
    const TreeArena& rows = cell.rows;
    const NodeId node = cell.row.node;
    if (cell.column.kind == ColumnRef::Kind::kGroup) {
        const float indent = static_cast<float>(std::max(cell.row.depth - 1, 0)) * 16.0f + 8.0f;
        const bool parent = !rows.children(node).empty();
        out.push_back({rows.segment_of(node), indent + 20.0f, width - 8.0f, {}, {}, true, parent, false});
        return;
    }
    if (cell.column.kind != ColumnRef::Kind::kColumn) return;
    std::string text = table_value_text(rows.node_cell_value(node, cell.column.index));
    if (!text.empty()) out.push_back({std::move(text), 8.0f, width - 8.0f, {}, {}, false, false, false});
}

std::vector<HeaderNodeId> same_measure_leaves(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                              std::string_view key) {
    std::vector<HeaderNodeId> out;
    for (const HeaderNodeId leaf : leaves) {
        if (tree.node(leaf).column.is_pivot() && tree.node(leaf).key == key) out.push_back(leaf);
    }
    return out;
}

}  // namespace velmar::table
