/*
 * Narrows a built row tree: a depth-first walk marks the nodes that stay, the arena is rebuilt
 * from the marked ones, and groups that lost rows have their cells combined again. The rebuild
 * renumbers nodes, so the list of partial groups goes through the old-to-new map before the
 * roll-up reads it. Inner groups stand before outer ones in that list, which lets an outer group
 * combine values already refreshed. Ranges are derived last, from the rolled-up cells.
 */
#include "dataview/dataview/build/filter_stage.hpp"

#include <algorithm>
#include <span>

#include "ui/table_model/totals.hpp"

namespace velmar::dataview {
namespace {

using table::NodeId;
using table::TableValue;

// What a subtree reports to its parent. `partial` covers losses at any depth, so a dropped leaf
// makes each group above it that stays due for a roll-up.
struct Match {
    bool stays = false;
    bool partial = false;
};

class Matcher {
public:
    Matcher(const TableData& data, const RowFilter& filter, std::vector<std::uint8_t>& keep,
            std::vector<NodeId>& partial)
        : data_(data), filter_(filter), keep_(keep), partial_(partial) {}

    // A row passes when it or one of its groups matches the global query (tested only at the
    // filter's level when it has one) and every column query passes on its own value; a group
    // stays when any of its rows stays.
    Match run(NodeId node, bool ancestor_matched, bool tested_above) {
        const AnswerTree& tree = data_.tree;
        // Tells a failed global test from one that never took place. With level 2, a leaf at depth
        // 1 is untested and the global query cannot drop it; with level 1, a leaf at depth 2 takes
        // over the verdict of its group.
        bool tested = tested_above;
        bool matched = ancestor_matched;
        if (node != table::kRootNode && filter_.global &&
            (!filter_.level || *filter_.level == tree.depth(node))) {
            tested = true;
            matched = matched || filter_.global(tree.group_key(node));
        }
        const auto children = tree.children(node);
        // A node without children counts as a row at whatever depth it sits. A childless root
        // falls through to the loop instead, so an empty tree still keeps its root.
        if (node != table::kRootNode && children.empty()) {
            bool stays = !(filter_.global && tested && !matched);
            for (const ColumnQuery& query : filter_.columns) {
                if (!stays) break;
                stays = query.matches(query.pivot ? data_.pivot_cell_value(node, query.pivot->path, query.pivot->measure)
                                                  : data_.cell(node, query.column));
            }
            keep_[node] = stays;
            return {stays, false};
        }
        Match result;
        // Visits every child even once one stays, because a node's `keep` entry is written only in
        // its own call.
        for (const NodeId child : children) {
            const Match below = run(child, matched, tested);
            result.stays = result.stays || below.stays;
            result.partial = result.partial || !below.stays || below.partial;
        }
        if (node == table::kRootNode) result.stays = true;
        // Listed after the recursion, hence inner groups first and the root last. A root that lost
        // all its rows is listed too, since it is forced to stay.
        if (result.stays && result.partial) partial_.push_back(node);
        keep_[node] = result.stays;
        return result;
    }

private:
    const TableData& data_;
    const RowFilter& filter_;
    std::vector<std::uint8_t>& keep_;
    std::vector<NodeId>& partial_;
};

void note_unavailable(std::vector<std::size_t>& columns, std::size_t column) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
}

}  // namespace

// Unless nothing was dropped, old node numbers are void once this returns and must be translated
// through the map. For example, `keep` {1, 1, 0, 1} with node 3 under node 2 gives {0, 1, none,
// none}.
std::vector<std::optional<NodeId>> retain_marked(TableData& data, const std::vector<std::uint8_t>& keep) {
    const AnswerTree& old = data.tree;
    const std::size_t count = old.node_count();
    std::vector<std::optional<NodeId>> map(count);
    map[table::kRootNode] = table::kRootNode;
    bool all_stay = true;
    // Parents precede their children in the arena, so one pass in arena order sees each
    // parent's fate first; a flagged node under a dropped group goes with it.
    for (NodeId node = 1; node < count; ++node) {
        const bool stays = keep[node] != 0 && map[old.parent(node)].has_value();
        all_stay = all_stay && stays;
        // The 0 only marks the node as staying; its real number is filled in later, by the rebuild
        // or the identity map.
        if (stays) map[node] = 0;
    }
    if (all_stay) {
        for (NodeId node = 0; node < count; ++node) map[node] = node;
        return map;
    }
    // Rebuilt in old arena order: siblings keep their order and the shape signature, which
    // walks the arena, stays that of the kept rows.
    AnswerTree kept({}, arena_columns(data.columns));
    // Ordering and ranges are settings of the arena, not of its nodes; without the copied ranges
    // the later `recompute_extents` would have none to derive.
    kept.set_ordered_groups(old.ordered_groups());
    for (const table::ChildExtent& extent : old.child_extents()) kept.add_child_extent(extent);
    for (NodeId node = 1; node < count; ++node) {
        if (!map[node]) continue;
        const TableValue& key = old.group_key(node);
        // The parent's entry already holds its new number, because it was inserted earlier in this
        // loop.
        const NodeId fresh = kept.insert_group_path(*map[old.parent(node)], std::span<const TableValue>(&key, 1));
        const auto cells = old.group_cells(node);
        for (std::size_t column = 0; column < cells.size(); ++column) kept.set_cell(fresh, column, cells[column]);
        map[node] = fresh;
    }
    data.tree = std::move(kept);
    if (!data.pivot_cells.empty()) {
        std::vector<std::vector<TableValue>> pivot_cells(data.tree.node_count());
        // `set_pivot_cell` grows this list on demand, so it can be shorter than the tree. If node
        // 5 became 3, the cells in slot 5 move to slot 3.
        for (NodeId node = 0; node < count && node < data.pivot_cells.size(); ++node) {
            if (map[node]) pivot_cells[*map[node]] = std::move(data.pivot_cells[node]);
        }
        data.pivot_cells = std::move(pivot_cells);
    }
    return map;
}

namespace {

// `target`'s value columns again from its current cells and those of `rows`.
void roll_up_cells(TableData& data, NodeId target, std::span<const NodeId> rows, std::vector<std::size_t>& na_columns) {
    const std::vector<NodeId> from(rows.begin(), rows.end());  // the target's cells may move
    // The root is never shown, so its values never count as lost.
    const bool reports = target != table::kRootNode;
    std::vector<TableValue> values;
    for (std::size_t column = 0; column < data.columns.size(); ++column) {
        if (data.columns[column].range) continue;  // derived afterwards
        values.clear();
        for (const NodeId row : from) values.push_back(data.cell(row, column));
        // Takes the target's present value as well as the rows' values, so the old cell must not
        // be overwritten before this call.
        TableValue after = table::combine_group_cells(data.columns[column].total, data.cell(target, column), values);
        if (reports && after.kind() == TableValue::Kind::kNotAvailable) note_unavailable(na_columns, column);
        data.tree.set_cell(target, column, std::move(after));
    }
}

// The same for `target`'s measures under every pivot path.
void roll_up_pivot_cells(TableData& data, NodeId target, std::span<const NodeId> rows,
                         std::vector<std::size_t>& na_measures) {
    const std::vector<NodeId> from(rows.begin(), rows.end());
    const bool reports = target != table::kRootNode;
    std::vector<TableValue> values;
    for (std::size_t path = 0; path < data.pivot_paths.size(); ++path) {
        for (std::size_t measure = 0; measure < data.measures.size(); ++measure) {
            if (data.measures[measure].range) continue;
            values.clear();
            for (const NodeId row : from) values.push_back(data.pivot_cell_value(row, path, measure));
            TableValue after = table::combine_group_cells(data.measures[measure].total,
                                                          data.pivot_cell_value(target, path, measure), values);
            // Noted by measure alone, so one lost under three paths is still listed once.
            if (reports && after.kind() == TableValue::Kind::kNotAvailable) note_unavailable(na_measures, measure);
            data.set_pivot_cell(target, path, measure, std::move(after));
        }
    }
}

// Masks, counts and prunes the tree; returns the groups that lost rows under their new numbers.
std::vector<NodeId> cut_tree(TableData& data, const RowFilter& filter, FilterStats& stats) {
    FilterMask mask = filter_mask(data, filter);
    // Counts dropped groups as well as leaves: a group whose two rows both fail adds 3. The root
    // is marked 1 and adds nothing.
    stats.hidden = static_cast<std::uint64_t>(std::count(mask.keep.begin(), mask.keep.end(), 0));
    const std::vector<std::optional<NodeId>> map = retain_marked(data, mask.keep);
    std::vector<NodeId> groups;
    groups.reserve(mask.partial.size());
    for (const NodeId group : mask.partial) {
        if (map[group]) groups.push_back(*map[group]);
    }
    return groups;
}

}  // namespace

FilterMask filter_mask(const TableData& data, const RowFilter& filter) {
    FilterMask mask;
    mask.keep.assign(data.tree.node_count(), 0);
    mask.keep[table::kRootNode] = 1;
    Matcher(data, filter, mask.keep, mask.partial).run(table::kRootNode, false, false);
    mask.keep[table::kRootNode] = 1;
    return mask;
}

// Reads direct children only. With A over B over the rows, B has to come before A, or A would
// combine B's stale values.
void recompute_partial_groups(TableData& data, std::span<const NodeId> groups, std::vector<std::size_t>& na_columns) {
    for (const NodeId group : groups) roll_up_cells(data, group, data.tree.children(group), na_columns);
}

void recompute_total_row(TableData& data, NodeId total, std::span<const NodeId> rows, FilterStats& stats) {
    roll_up_cells(data, total, rows, stats.na_columns);
    data.tree.recompute_node_extents(total);
}

void recompute_pivot_total_row(TableData& data, NodeId total, std::span<const NodeId> rows, FilterStats& stats) {
    recompute_total_row(data, total, rows, stats);
    roll_up_pivot_cells(data, total, rows, stats.na_measures);
    // A node's ranges come from its children, so new totals measures also change the ranges of the
    // node above them.
    data.recompute_pivot_extents();
}

FilterStats filter_tree(TableData& data, const RowFilter& filter) {
    FilterStats stats;
    // A filter with a level but no queries also counts as empty, and node numbers then stay as
    // they are.
    if (filter.empty()) return stats;
    const std::vector<NodeId> groups = cut_tree(data, filter, stats);
    recompute_partial_groups(data, groups, stats.na_columns);
    data.tree.recompute_extents();
    return stats;
}

FilterStats apply_pivot_filter(TableData& data, const RowFilter& filter) {
    FilterStats stats;
    if (filter.empty()) return stats;
    const std::vector<NodeId> groups = cut_tree(data, filter, stats);
    recompute_partial_groups(data, groups, stats.na_columns);
    for (const NodeId group : groups) roll_up_pivot_cells(data, group, data.tree.children(group), stats.na_measures);
    data.tree.recompute_extents();
    data.recompute_pivot_extents();
    return stats;
}

}  // namespace velmar::dataview
