#pragma once
// The visible-row index of a tree: which groups are collapsed and how many rows each hides,
// kept only for the collapsed nodes and their ancestors. It answers how many rows are visible,
// which node stands at a row, at which row a node stands and which rows follow a row, each by a
// walk down or up the tree with a binary search a level, never by flattening the rows.
//
//   RowIndex index = RowIndex::build(tree, *state.collapsed(), std::nullopt);
//   index.window(tree, first_row, 60, rows);  // (node, depth) of the rows in view
//
// During a row drag one node (with its subtree) can be lifted out: its rows are hidden without
// collapsing anything. Node numbers refer to one tree; rebuild after the tree changes.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/table_model/paths.hpp"
#include "ui/table_model/prefix_counts.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

struct RowAt {
    NodeId node;
    std::uint16_t depth;
    friend bool operator==(const RowAt&, const RowAt&) = default;
};

class RowIndex {
public:
    // Collapsed paths that name no group are ignored; they take effect when the group appears.
    static RowIndex build(const TreeArena& tree, const PathSet& collapsed_paths, std::optional<NodeId> lifted);
    // Adds one collapse in time proportional to the node's depth.
    void collapse(const TreeArena& tree, NodeId node);

    bool is_collapsed(NodeId node) const { return collapsed_.contains(node); }
    std::optional<NodeId> lifted() const { return lifted_; }
    std::uint64_t visible() const { return visible_; }
    std::optional<RowAt> node_at(const TreeArena& tree, std::uint64_t row) const;
    std::optional<std::uint64_t> row_of(const TreeArena& tree, NodeId node) const;
    // Rows shown below `node` inside its subtree: every visible row for the root, none for a
    // node that is hidden or collapsed.
    std::uint64_t visible_descendants(const TreeArena& tree, NodeId node) const;
    // The row at `first` and up to `count` - 1 rows after it (the first even for count 0),
    // written into `out` after clearing it.
    void window(const TreeArena& tree, std::uint64_t first, std::size_t count, std::vector<RowAt>& out) const;

    std::int64_t hidden(NodeId node) const;
    const PrefixCounts* prefix_counts(NodeId parent) const;

private:
    std::int64_t sum_below(NodeId parent, std::uint32_t position) const;
    bool hidden_by_ancestor(const TreeArena& tree, NodeId node) const;  // collapsed or lifted above it

    std::optional<NodeId> lifted_;
    std::unordered_map<NodeId, std::int64_t> hidden_;
    std::unordered_map<NodeId, PrefixCounts> prefix_;
    std::unordered_set<NodeId> collapsed_;
    std::uint64_t visible_ = 0;
};

// A probe of the expand and collapse animation: a vertical position in a band of rows whose top
// is `top` and whose first row is `base_row`.
struct RowProbe {
    float y = 0.0f;
    float top = 0.0f;
    std::uint64_t base_row = 0;
};
struct ProbeHit {
    std::optional<NodeId> node;
    float local_offset = 0.0f;  // y from the top of the row's slot, or y when no node
    std::uint64_t row = 0;
    float top = 0.0f;
    float in_band = 0.0f;  // y - top
};
// One hit a probe, in probe order. Without an index every probe finds no node. A drop gap open
// at a slot at or above a row pushes that row one slot down.
std::vector<ProbeHit> probe_rows(const RowIndex* index, const TreeArena& tree, float row_height,
                                 std::optional<std::uint64_t> drop_gap, std::span<const RowProbe> probes);

}  // namespace velmar::table
