// The pivot leaves that share a measure, fitted as one column.
#include "ui/table/fit_request.hpp"

#include <algorithm>


namespace velmar::table {

std::vector<HeaderNodeId> same_measure_leaves(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                              std::string_view key) {
    std::vector<HeaderNodeId> out;
    for (const HeaderNodeId leaf : leaves) {
        if (tree.node(leaf).column.is_pivot() && tree.node(leaf).key == key) out.push_back(leaf);
    }
    return out;
}

}  // namespace velmar::table
