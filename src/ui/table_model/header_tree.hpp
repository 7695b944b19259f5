#pragma once
// The column header of a table as a tree: group headings over the columns below them, one leaf
// a column. The leaf order (pre-order) is the left-to-right order on screen; each node's path key
// (its key and its ancestors', joined by U+001F) names it in the table state, so widths, orders
// and filters survive rebuilding the tree. Node indices last only as long as this tree.
//
//   HeaderTree tree;
//   tree.add_node(kHeaderRoot, "Desk", ColumnRef::group());        // the tree column
//   const HeaderNodeId pnl = tree.add_node(kHeaderRoot, "pnl", ColumnRef::column(0));
//   tree.path_key(pnl);                                               // "pnl"
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::table {

using HeaderNodeId = std::uint32_t;
inline constexpr HeaderNodeId kHeaderRoot = 0;

// What a header node stands for. The kind codes are compared by other code and stay fixed.
struct ColumnRef {
    enum class Kind : std::uint8_t { kColumn = 0, kPivot = 1, kGroup = 2 };
    Kind kind = Kind::kGroup;
    std::uint32_t index = 0;    // kColumn: the view column, hidden ones counted
    std::uint32_t path = 0;     // kPivot: the view's pivot path
    std::uint32_t measure = 0;  // kPivot: the view's measure

    static ColumnRef column(std::uint32_t index) { return {Kind::kColumn, index, 0, 0}; }
    static ColumnRef pivot(std::uint32_t path, std::uint32_t measure) { return {Kind::kPivot, 0, path, measure}; }
    static ColumnRef group() { return {}; }
    bool is_pivot() const { return kind == Kind::kPivot; }
    friend bool operator==(const ColumnRef&, const ColumnRef&) = default;
};

struct HeaderNode {
    ColumnRef column;
    std::vector<HeaderNodeId> children;
    std::string key;
    HeaderNodeId parent = kHeaderRoot;
};

class HeaderTree {
public:
    HeaderTree();  // the root alone: a group without children, depth 0

    HeaderNodeId add_node(HeaderNodeId parent, std::string_view key, ColumnRef column);

    std::size_t size() const { return nodes_.size(); }
    const HeaderNode& node(HeaderNodeId id) const { return at(id); }
    std::span<const HeaderNode> nodes() const { return nodes_; }
    // Header rows: the most parent steps from any node to the root.
    std::uint16_t depth() const { return depth_; }
    // Parent steps from the node to the root (1 for the root's children).
    std::uint16_t depth_of(HeaderNodeId id) const;

    std::string path_key(HeaderNodeId id) const;
    // The same key written into `out` (cleared first), which keeps its storage.
    void path_key_into(HeaderNodeId id, std::string& out) const;
    // A node that is not the root and has no children.
    bool is_leaf(HeaderNodeId id) const { return id != kHeaderRoot && at(id).children.empty(); }
    // The leaves under the node in pre-order; a childless node other than the root is its own leaf.
    void collect_leaves(HeaderNodeId id, std::vector<HeaderNodeId>& out) const;
    std::vector<HeaderNodeId> leaves() const;
    std::vector<HeaderNodeId> leaves_under(HeaderNodeId id) const;
    // First and last leaf under the node (the node itself twice when it has no children).
    std::pair<HeaderNodeId, HeaderNodeId> leaf_span(HeaderNodeId id) const;
    std::optional<std::size_t> child_position(HeaderNodeId parent, HeaderNodeId child) const;
    // The childless Group column that shows the row hierarchy.
    bool is_tree_column(HeaderNodeId id) const;
    std::vector<std::string> keys_of(std::span<const HeaderNodeId> ids) const;
    // Leading leaves of `sequence` that sit directly under `parent` and are not pivot measures.
    std::size_t pinnable_prefix(std::span<const HeaderNodeId> sequence, HeaderNodeId parent) const;

    // `to` counts positions after the child was taken out.
    void move_child(HeaderNodeId parent, std::size_t from, std::size_t to);
    // Children in the order of `order` (keys not in it last, in their current order); the tree
    // column always first.
    void sort_children(HeaderNodeId parent, std::span<const std::string> order);

private:
    const HeaderNode& at(HeaderNodeId id) const;

    std::vector<HeaderNode> nodes_;
    std::uint16_t depth_ = 0;
};

// The first of `leaves` whose path key is `key`, byte for byte, and its position in the list.
std::optional<HeaderNodeId> find_leaf_by_key(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                             std::string_view key);
std::optional<std::size_t> leaf_position_by_key(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                                std::string_view key);

}  // namespace velmar::table
