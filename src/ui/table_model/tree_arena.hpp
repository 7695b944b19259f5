#pragma once
// The shape of a table's rows: one arena of nodes under an invisible root (node 0), groups as
// inner nodes, the pane's rows as leaves, with subtree sizes kept up to date so that the
// visible-row index never has to flatten the tree. `TreeRows<Row>` (tree_rows.hpp) adds the
// pane's rows, columns and groupings; everything that does not need the row type lives here.
//
// Children list all groups first, then all leaves. Paths name rows across rebuilds; node
// numbers index one arena only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/table_model/paths.hpp"
#include "ui/table_model/table_value.hpp"
#include "ui/table_model/once_cell.hpp"

namespace velmar::table {

using NodeId = std::uint32_t;
inline constexpr NodeId kRootNode = 0;

// Stops the program with the rule a caller broke; kept out of line so checks stay cheap.
[[noreturn]] void broken_rule(const char* rule);

// How a group's cell in a column is computed from the data rows below it.
enum class TotalKind : std::uint8_t { kNone = 0, kSum, kCount, kMean, kMin, kMax, kDistinct };

// The group cell `target` holds the minimum (or maximum) of 0 and the numeric cells of column
// `source` over the group's direct children; bar cells scale by it.
struct ChildExtent {
    std::size_t target = 0;
    bool minimum = false;
    std::size_t source = 0;
};

// A cell as numeric totals see it: an Int, a Float, or nothing they add up.
struct NumberCell {
    union {
        std::int64_t integer;
        double real;
    };
    TableValue::Kind kind = TableValue::Kind::kEmpty;

    NumberCell() : integer(0) {}
    static NumberCell of(const TableValue& value) {
        NumberCell cell;
        if (value.kind() == TableValue::Kind::kInt) {
            cell.integer = value.as_int();
            cell.kind = TableValue::Kind::kInt;
        } else if (value.kind() == TableValue::Kind::kFloat) {
            cell.real = value.as_float();
            cell.kind = TableValue::Kind::kFloat;
        }
        return cell;
    }
    TableValue value() const {
        if (kind == TableValue::Kind::kInt) return TableValue::integer(integer);
        if (kind == TableValue::Kind::kFloat) return TableValue::real(real);
        return TableValue{};
    }
};

// Rewrites node numbers through an old-to-new map, dropping those the map drops; order kept.
void remap_indices(std::vector<NodeId>& nodes, std::span<const std::optional<NodeId>> map);

class TreeArena {
public:
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;
    virtual ~TreeArena();

    // --- Shape ---------------------------------------------------------------------------
    std::size_t node_count() const { return nodes_.size(); }
    bool is_group(NodeId node) const { return at(node).group; }
    NodeId parent(NodeId node) const { return at(node).parent; }
    std::span<const NodeId> children(NodeId node) const { return at(node).children; }
    std::uint32_t group_count(NodeId node) const { return at(node).group_count; }
    std::uint64_t size(NodeId node) const { return at(node).size; }  // nodes in the subtree, itself included
    std::uint16_t depth(NodeId node) const { return at(node).depth; }
    std::uint8_t mark(NodeId node) const { return at(node).mark; }
    // A group's grouping value as it came from the first row that formed it.
    const TableValue& group_key(NodeId node) const;
    std::span<const TableValue> group_cells(NodeId node) const;

    // New groups go in key order (TableValue::compare) instead of after the existing ones.
    void set_ordered_groups(bool on) { ordered_groups_ = on; }
    bool ordered_groups() const { return ordered_groups_; }

    // --- Paths ---------------------------------------------------------------------------
    // A group's key text; a leaf's first-column text, or its position without columns.
    std::string segment_of(NodeId node) const;
    std::string path_of(NodeId node) const;
    // Scans children in order: the first match wins, so a group wins over a same-named leaf.
    std::optional<NodeId> row_by_path(std::string_view path) const;
    // The cached path map: the root and every group by path (leaves cannot be collapsed).
    std::optional<NodeId> group_by_path(std::string_view path) const;

    // --- Positions -----------------------------------------------------------------------
    // A node's parent, position and offset from one cache entry: walks up a large tree touch
    // one line a level instead of the node and the cache apart.
    struct Place {
        std::uint64_t offset = 0;
        std::uint32_t position = 0;
        NodeId parent = 0;
    };
    Place place_of(NodeId node) const;
    // The places of `node` and of each ancestor below the root, from the node up, while
    // `visit(const Place&)` returns true. Past the node itself every read stays in a small array
    // of parents, so a walk from a random row of a large tree costs one far read.
    template <class Visit>
    void walk_places(NodeId node, Visit&& visit) const;
    std::uint32_t position_of(NodeId node) const;  // among the parent's children
    std::uint64_t offset_of(NodeId node) const;    // sum of the sizes of the siblings before it
    // Rows of the parent's fully expanded subtree (without the parent) before its k-th child.
    std::uint64_t child_offset(NodeId parent, std::uint64_t k) const;
    // Fills both caches now, so that a build worker pays for them rather than the frame.
    void build_caches() const;

    // --- Changes -------------------------------------------------------------------------
    // Moves a node with its subtree; false (tree unchanged but for its caches) when the node
    // is the root, the new parent is a leaf, or the new parent lies in the node's subtree.
    bool move_node(NodeId node, NodeId new_parent, std::uint64_t position);
    // Finds or creates the groups for `keys` below the group `start`; returns the innermost one.
    NodeId insert_group_path(NodeId start, std::span<const TableValue> keys);
    // Makes a new group under `parent` for a build that knows no sibling has an equal key
    // (else insert_group_path). The group index is left to be rebuilt when next asked for, so a
    // large build never probes it; under a parent with few groups a later insert reads the
    // siblings instead.
    NodeId append_group(NodeId parent, const TableValue& key);
    // Makes a run of groups under `parent`, one a key and numbered in order from the returned
    // one, as that many append_group calls would: the parent's children grow once and its
    // ancestors' sizes are counted once for the run.
    NodeId append_groups(NodeId parent, std::span<const TableValue> keys);
    // Makes room for `more` groups at once, so that a large build grows no array step by step.
    void reserve_groups(std::size_t more);
    // Drops every node whose flag in `keep` (one a node) is 0 or that hangs below a dropped
    // one; the rest keep their order and are numbered again from 0 (the root). Returns the
    // old-to-new map, none for a dropped node; the tree is untouched when every node stays.
    std::vector<std::optional<NodeId>> prune_row_tree(std::span<const std::uint8_t> keep);

    // --- Cells and totals ----------------------------------------------------------------
    virtual std::size_t column_count() const = 0;
    virtual TotalKind column_total(std::size_t column) const = 0;
    // A leaf's value in a column; nothing when the column's getter yields nothing.
    virtual std::optional<TableValue> leaf_value(NodeId leaf, std::size_t column) const = 0;
    // Re-aggregation after filtering leaves this column's group cells as they are.
    virtual bool column_keeps_group_cells(std::size_t) const { return false; }

    // A group's stored cell or a leaf's getter value; Empty when missing or out of range.
    TableValue node_cell_value(NodeId node, std::size_t column) const;
    // Appends the data rows under `node`, depth first in child order.
    void leaf_rows(NodeId node, std::vector<NodeId>& out) const;
    // The group cell that holds the child extent of (column, minimum); Empty when unregistered.
    TableValue extent_cell(std::size_t column, bool minimum, NodeId node) const;
    // Writes one group cell (a total filled from elsewhere), growing the cell list with Empty;
    // a data row's cells come from its getters, so a value for one is dropped.
    void set_cell(NodeId node, std::size_t column, TableValue value);
    // A group's cells to write in place, at least `width` of them (grown with Empty), for a
    // build that fills several cells of each of many groups.
    std::span<TableValue> writable_group_cells(NodeId group, std::size_t width);
    void add_child_extent(ChildExtent extent);
    std::span<const ChildExtent> child_extents() const { return extents_; }
    // Every group's cells from its data rows, then the child extents.
    void recompute_totals();
    // One group's child extents: each target gets the minimum or maximum of 0 and the source
    // column's numbers over the direct children.
    void apply_extents(NodeId node, std::span<const ChildExtent> extents);
    // The tree's own child extents, of every group or of one node (nothing for a data row).
    void recompute_extents();
    void recompute_node_extents(NodeId node);
    // A SipHash-1-3 (zero keys) of the shape and the segments, to tell trees apart cheaply.
    std::uint64_t fingerprint() const;

protected:
    TreeArena();
    TreeArena(TreeArena&&) noexcept;
    TreeArena& operator=(TreeArena&&) noexcept;

    // Appends a leaf for row slot `row` as the parent's last child; nothing when it is a leaf.
    std::optional<NodeId> append_leaf(NodeId parent, std::uint32_t row);
    // Appends a leaf for each row slot from `first_row` on, under parents[k] (each a group), in
    // slot order: what as many append_leaf calls give, with each group's children grown once.
    void append_leaves(std::span<const NodeId> parents, std::uint32_t first_row);
    std::uint32_t row_slot(NodeId leaf) const { return at(leaf).payload; }
    // Every row's number in `column` by row slot (Empty where it has none), read in one pass;
    // false when the rows can only be read a cell at a time through leaf_value.
    virtual bool row_numbers(std::size_t column, std::vector<NumberCell>& by_row) const;
    void reserve_nodes(std::size_t more);
    // The child group of `parent` whose key meets `key`, created when missing.
    NodeId find_or_create_group(NodeId parent, const TableValue& key);

private:
    struct Node {
        NodeId parent = 0;
        std::uint32_t payload = 0;  // group slot or row slot
        std::uint64_t size = 1;
        std::uint32_t group_count = 0;
        std::uint16_t depth = 0;
        std::uint8_t mark = 0;
        bool group = false;
        std::vector<NodeId> children;
    };
    // The group index: open addressing over (hash of parent and key, group node), one flat
    // array however many groups, so a build of a million groups allocates nothing per group.
    // Node 0 (the root, never indexed) marks a free slot.
    struct GroupSlot {
        std::uint32_t hash = 0;  // the high half; the low bits pick the slot
        NodeId node = kRootNode;
        NodeId parent = kRootNode;
        std::uint32_t group = 0;  // into keys_, so a probe never reads the node array
    };
    // Eight bytes a node: its position and its parent's slot in `parents`, where the root and
    // every node with children are listed side by side with what their children's offsets need.
    // A child's offset is kept for the children before the parent's run of one-row children
    // (its leaves) and counted on from there, so leaves need no offset of their own.
    struct PlaceSlot {
        std::uint32_t position = 0;
        std::uint32_t parent_slot = 0;
    };
    struct ParentSlot {
        NodeId node = kRootNode;
        std::uint32_t unit_from = 0;      // children from here on are one row each
        std::uint32_t offsets_from = 0;   // into `offsets`: children 0..unit_from
        PlaceSlot place;                  // the parent's own; unused for the root
    };
    struct Positions {
        std::vector<PlaceSlot> nodes;
        std::vector<ParentSlot> parents;  // the root first
        std::vector<std::uint64_t> offsets;
        std::uint64_t offset(const ParentSlot& parent, std::uint32_t position) const {
            if (position < parent.unit_from) return offsets[parent.offsets_from + position];
            return offsets[parent.offsets_from + parent.unit_from] + (position - parent.unit_from);
        }
    };
    // The root and every group by a hash of its path: entries in the order the map was filled
    // in, each bucket a chain from its last entry back to its first, so that a lookup meets the
    // entries of one hash newest first and confirms them against the path itself. Holding no
    // path texts keeps the index two flat arrays even for a million groups, and chaining the
    // entries as they come spares a sort of them.
    struct PathEntry {
        std::uint64_t hash = 0;
        NodeId node = 0;
        std::uint32_t previous = 0;  // the bucket's entry filled before this one, + 1; 0 ends
    };
    // From this many groups the path index is made by two threads.
    static constexpr std::size_t kSideBySidePaths = 100'000;
    struct PathMap {
        std::vector<PathEntry> entries;
        std::vector<std::uint32_t> last;  // by bucket (the hash's low bits): an entry + 1; 0 is none
    };

    // The large arrays of the last tree let go, kept for the next build: a rebuild of a big table
    // reuses pages already mapped instead of faulting fresh ones in.
    struct Spare;
    static Spare& spare();
    // Threads still mapping the pages of arrays reserved for a build, joined when the arrays go.
    struct PageMapping;
    void recycle() noexcept;

    const Node& at(NodeId node) const {
        if (node >= nodes_.size()) broken_rule("node numbers passed to a tree come from that tree");
        return nodes_[node];
    }
    void grow_ancestors(NodeId from, std::int64_t delta);
    // Places a new group under `parent` (in key order when asked), outside the group index.
    NodeId create_group(NodeId parent, const TableValue& key);
    // Appends the node of a new group of `parent` to the arena, not yet among its children.
    NodeId push_group_node(NodeId parent, const TableValue& key);
    void index_group(NodeId group, std::size_t slot, std::uint64_t hash);
    // Below this many groups a parent's children are read instead of rebuilding a stale index.
    static constexpr std::uint32_t kScannedGroups = 256;
    void ensure_group_index();
    void grow_group_index(std::size_t groups);
    std::uint64_t slot_hash(const GroupSlot& slot) const;
    // The slot holding the group of (parent, key), else the free slot where it would go.
    std::size_t find_group_slot(NodeId parent, const TableValue& key, std::uint64_t hash) const;
    const PathMap& path_map() const;
    const Positions& positions() const;
    bool leaf_matches(NodeId leaf, std::string_view segment) const;
    std::string joined_group_path(NodeId group) const;
    void invalidate_positions() { positions_.reset(); }
    // Group cells of one group, `cell_width_` of them; every group has as many.
    TableValue* cells_of(std::uint32_t group) { return cells_.data() + std::size_t{group} * cell_width_; }
    const TableValue* cells_of(std::uint32_t group) const { return cells_.data() + std::size_t{group} * cell_width_; }
    // Gives every group at least `width` cells, the new ones Empty.
    void widen_cells(std::size_t width);
    void widen_for(std::span<const ChildExtent> extents);
    void fold_extents(NodeId node, std::span<const ChildExtent> extents);
    std::uint32_t add_group_slot(const TableValue& key);

    std::vector<Node> nodes_;
    // By group slot (a group node's payload; slot 0 is the root's): its key, and its cells in
    // one array for all groups, so a build of a million groups allocates no cell list per group.
    std::vector<TableValue> keys_;
    std::vector<TableValue> cells_;
    std::size_t cell_width_ = 0;
    std::vector<ChildExtent> extents_;
    std::vector<GroupSlot> group_slots_;
    std::size_t indexed_groups_ = 0;
    bool group_index_valid_ = true;
    bool ordered_groups_ = false;
    OnceCell<PathMap> path_map_;
    OnceCell<Positions> positions_;
    std::unique_ptr<PageMapping> mapping_;
};

template <class Visit>
void TreeArena::walk_places(NodeId node, Visit&& visit) const {
    const Positions& cache = positions();
    if (node >= cache.nodes.size()) broken_rule("node numbers passed to a tree come from that tree");
    if (node == kRootNode) return;
    PlaceSlot place = cache.nodes[node];
    for (;;) {
        const ParentSlot& parent = cache.parents[place.parent_slot];
        if (!visit(Place{cache.offset(parent, place.position), place.position, parent.node})) return;
        if (parent.node == kRootNode) return;
        place = parent.place;
    }
}

}  // namespace velmar::table
