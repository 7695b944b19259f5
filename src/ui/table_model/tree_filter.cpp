/*
 * Marks the nodes to keep in one recursive walk, prunes the others, then recomputes the cells of
 * the surviving groups that lost something below them. The walk carries the global query's state
 * down and the keep results up, so it lists a group after the groups beneath it. The retotalling
 * depends on that order, because a group above childless groups is computed from its children's
 * cells, which must already be new. Node ids change hands at the prune: the list is remapped
 * before any cell is written.
 */
#include "ui/table_model/tree_filter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/table_model/totals.hpp"

namespace velmar::table {
namespace {

// What a subtree reports to its parent. A node that is not kept still matters to the parent, since
// its loss makes the parent partial.
struct Walked {
    bool kept = false;
    bool partial = false;
};

// Holds references only, so the tree, the filter and both output vectors must outlive the walk.
// The keep vector is indexed by node id without a bounds check and needs a slot for each node.
class Marker {
public:
    Marker(const TreeArena& tree, const CompiledFilter& filter, std::vector<std::uint8_t>& keep,
           std::vector<NodeId>& partial)
        : tree_(tree), filter_(filter), keep_(keep), partial_(partial) {}

    // Both flags are passed by value, so what one branch finds never reaches its siblings. The
    // recursion goes as deep as the tree.
    Walked walk(NodeId node, bool matched_above, bool tested_above) {
        bool tested = tested_above;
        bool matched = matched_above;
        // With a level set, only nodes at that depth are tested; without one, each node below the
        // root is. The root has nothing to offer and is skipped.
        if (node != kRootNode && filter_.global && (!filter_.level || *filter_.level == tree_.depth(node))) {
            tested = true;
            // A match above settles the whole subtree, so descendants of a matching group are not
            // compared again.
            matched = matched || offers_match(node);
        }
        const auto children = tree_.children(node);
        if (node != kRootNode && children.empty()) {
            // An untested path passes the global query: with the level at 2, a childless group at
            // depth 1 is judged by its column queries alone. Column queries are applied only here,
            // never to a group with children.
            const bool kept = !(filter_.global && tested && !matched) && columns_match(node);
            keep_[node] = kept;
            return {kept, false};
        }
        Walked result;
        for (const NodeId child : children) {
            const Walked below = walk(child, matched, tested);
            result.kept = result.kept || below.kept;
            // A lost child and a loss deeper down count alike, so the mark climbs to each
            // ancestor.
            result.partial = result.partial || !below.kept || below.partial;
        }
        // The root stays even when nothing below it does, and is then listed as partial so that
        // its totals are redone.
        if (node == kRootNode) result.kept = true;
        if (result.kept && result.partial) partial_.push_back(node);
        keep_[node] = result.kept;
        return result;
    }

private:
    // A group offers its key value, a data row its segment (first column's) text.
    bool offers_match(NodeId node) const {
        if (tree_.is_group(node)) return match_filter_value(filter_.global->alternatives, tree_.group_key(node));
        return match_filter_text(filter_.global->alternatives, tree_.segment_of(node));
    }
    bool columns_match(NodeId node) const {
        for (const auto& [column, query] : filter_.columns) {
            // A row tree holds no pivot cells: a pivot query reads an empty one.
            const TableValue cell = column.is_pivot() ? TableValue{} : tree_.node_cell_value(node, column.index);
            if (!match_filter_value(query.alternatives, cell)) return false;
        }
        return true;
    }

    const TreeArena& tree_;
    const CompiledFilter& filter_;
    std::vector<std::uint8_t>& keep_;
    std::vector<NodeId>& partial_;
};

// A group's count from its kept children: a row counts one, a group its own count.
TableValue count_children(const TreeArena& tree, NodeId group, std::size_t column) {
    constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
    // Wider than the cells, so adding many 64-bit counts cannot overflow before the clamp at the
    // end. Two rows and a child group counting 3 give 5.
    __int128 count = 0;
    for (const NodeId child : tree.children(group)) {
        if (!tree.is_group(child)) {
            ++count;
            continue;
        }
        const TableValue cell = tree.node_cell_value(child, column);
        if (cell.kind() == TableValue::Kind::kInt) {
            count += cell.as_int();
        } else if (cell.kind() == TableValue::Kind::kFloat && !std::isnan(cell.as_float())) {
            const double value = cell.as_float();
            // Casting a double outside the 64-bit range is undefined, so such values are clamped
            // first. The highest limit rounds up to 2^63 as a double, which is why the test is >=
            // and not >.
            count += value <= static_cast<double>(kLowest)    ? kLowest
                     : value >= static_cast<double>(kHighest) ? kHighest
                                                              : static_cast<std::int64_t>(value);
        }
    }
    return TableValue::integer(count > kHighest ? kHighest : count < kLowest ? kLowest : static_cast<std::int64_t>(count));
}

// Reads only the direct children, so child groups must have been totalled already. The cells
// vector is scratch space that the caller reuses between calls.
TableValue combine_children(const TreeArena& tree, NodeId group, std::size_t column, std::vector<TableValue>& cells) {
    const TotalKind kind = tree.column_total(column);
    const auto children = tree.children(group);
    switch (kind) {
        case TotalKind::kCount: return count_children(tree, group, column);
        case TotalKind::kSum:
        case TotalKind::kMin:
        case TotalKind::kMax: return total_over_nodes(tree, kind, children, column);
        case TotalKind::kDistinct:
            cells.clear();
            for (const NodeId child : children) {
                TableValue cell = tree.node_cell_value(child, column);
                // A group whose own text is unknown leaves its parent's unknown too.
                if (tree.is_group(child) &&
                    (cell.kind() == TableValue::Kind::kNotAvailable || table_value_text(cell).empty())) {
                    return TableValue::not_available();
                }
                cells.push_back(std::move(cell));
            }
            return total_over_values(kind, cells);
        // Other kinds are not rebuilt from the children: the group's present cell is what goes in.
        default: return combine_group_cells(kind, tree.node_cell_value(group, column), {});
    }
}

void note_unavailable(std::vector<std::size_t>& columns, std::size_t column) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
}

}  // namespace

std::vector<NodeId> mark_filtered_tree(const TreeArena& tree, const CompiledFilter& filter,
                                       std::vector<std::uint8_t>& keep) {
    std::vector<NodeId> partial;
    Marker(tree, filter, keep, partial).walk(kRootNode, false, false);
    return partial;
}

bool has_only_row_leaves(const TreeArena& tree, NodeId node) {
    if (!tree.is_group(node)) return true;
    const auto children = tree.children(node);
    // The empty check is needed because all_of is true for no children, which would let a
    // childless group pass.
    return !children.empty() &&
           std::all_of(children.begin(), children.end(), [&](NodeId child) { return has_only_row_leaves(tree, child); });
}

FilterOutcome apply_filter(TreeArena& tree, const CompiledFilter& filter) {
    FilterOutcome outcome;
    // With no query at all the tree is left untouched and the outcome is empty.
    if (!filter.global && filter.columns.empty()) return outcome;
    std::vector<std::uint8_t> keep(tree.node_count(), 0);
    keep[kRootNode] = 1;
    std::vector<NodeId> partial = mark_filtered_tree(tree, filter, keep);
    keep[kRootNode] = 1;
    // Groups count too: a group whose two rows both fail adds 3.
    outcome.hidden = static_cast<std::uint64_t>(std::count(keep.begin(), keep.end(), std::uint8_t{0}));
    const std::vector<std::optional<NodeId>> map = tree.prune_row_tree(keep);
    // The ids were collected before the prune, so they are translated before use. Each listed
    // group was kept and therefore still has a node.
    remap_indices(partial, map);

    std::vector<NodeId> rows;
    std::vector<TableValue> cells;
    for (const NodeId group : partial) {
        // Groups over data rows alone are totalled again from those rows, as a fresh build
        // would; groups above childless groups only have their children's cells to go by.
        const bool from_rows = has_only_row_leaves(tree, group);
        rows.clear();
        if (from_rows) tree.leaf_rows(group, rows);
        for (std::size_t column = 0; column < tree.column_count(); ++column) {
            if (tree.column_keeps_group_cells(column)) continue;
            TableValue cell = from_rows ? total_over_rows(tree, tree.column_total(column), rows, column)
                                        : combine_children(tree, group, column, cells);
            // The root's own n/a is not reported, though its cell is still set.
            if (group != kRootNode && cell.kind() == TableValue::Kind::kNotAvailable) {
                note_unavailable(outcome.na_columns, column);
            }
            tree.set_cell(group, column, std::move(cell));
        }
    }
    tree.recompute_extents();
    return outcome;
}

}  // namespace velmar::table
