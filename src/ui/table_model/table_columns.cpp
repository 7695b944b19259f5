/*
 * Turns a table's columns, groupings and pivot paths into a tree of header nodes, with each parent
 * added before its children. The pivot builder starts from the flat header and hangs its value
 * groups under the same root, so the plain columns come first. Leaves refer to columns, measures
 * and paths by their index in the view, which is why hidden entries are skipped during the walk
 * and not removed beforehand.
 */
#include "ui/table_model/table_columns.hpp"

namespace velmar::table {

BarMap bar_map() {
    BarMap map;
    map.emplace("Bar", BarEntry{{0}, kBarCellKind});
    map.emplace("SignedBar", BarEntry{{0, 1}, kDivergingBarCellKind});
    return map;
}

const BarEntry* bar_map_find(const BarMap& map, std::string_view word) {
    const auto found = map.find(word);
    return found == map.end() ? nullptr : &found->second;
}

std::string tree_column_label(std::span<const std::string> groupings) {
    std::string label;
    for (const std::string& key : groupings) {
        if (!label.empty()) label += " / ";
        label += key;
    }
    return label;
}

HeaderTree build_flat_header(const TableColumns& view) {
    HeaderTree tree;
    tree.add_node(kHeaderRoot, tree_column_label(view.groupings), ColumnRef::group());
    for (std::size_t index = 0; index < view.columns.size(); ++index) {
        const ColumnInfo& column = view.columns[index];
        if (!column.hidden) tree.add_node(kHeaderRoot, column.key, ColumnRef::column(static_cast<std::uint32_t>(index)));
    }
    return tree;
}

HeaderTree pivot_column_tree(const TableColumns& view) {
    HeaderTree tree = build_flat_header(view);
    // Group nodes by the prefix of path values they stand for, each value written with its
    // length first so that no two prefixes share a key.
    TextMap<HeaderNodeId> groups;
    std::string prefix;
    for (std::size_t path = 0; path < view.pivot_paths.size(); ++path) {
        HeaderNodeId parent = kHeaderRoot;
        prefix.clear();
        for (const std::string& value : view.pivot_paths[path]) {
            // The path "ab", "c" gives the keys "2:ab" and "2:ab1:c", while "a", "bc" gives "1:a"
            // and "1:a2:bc"; joined plainly, both would end as "abc" and share a group.
            prefix += std::to_string(value.size());
            prefix += ':';
            prefix += value;
            const auto [at, fresh] = groups.try_emplace(prefix, kHeaderRoot);
            if (fresh) at->second = tree.add_node(parent, value, ColumnRef::group());
            parent = at->second;
        }
        // A path without values leaves the parent at the root, so its measure leaves stand beside
        // the plain columns.
        for (std::size_t measure = 0; measure < view.measures.size(); ++measure) {
            if (view.measures[measure].hidden) continue;
            tree.add_node(parent, view.measures[measure].key,
                          ColumnRef::pivot(static_cast<std::uint32_t>(path), static_cast<std::uint32_t>(measure)));
        }
    }
    return tree;
}

}  // namespace velmar::table
