/*
 * Stores the header as one vector of nodes that refer to their parent and children by index.
 * Depths and path keys are found by climbing parents, leaves by descending children in order.
 * Nodes are appended and never removed here, and moving or sorting rearranges only a parent's
 * child list, so indices stay valid while leaf order changes.
 */
#include "ui/table_model/header_tree.hpp"

#include <algorithm>

#include "ui/table_model/paths.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// The root goes in first, so the first add_node has a parent to name.
HeaderTree::HeaderTree() { nodes_.push_back(HeaderNode{}); }

const HeaderNode& HeaderTree::at(HeaderNodeId id) const {
    if (id >= nodes_.size()) broken_rule("header node indices come from the header tree");
    return nodes_[id];
}

HeaderNodeId HeaderTree::add_node(HeaderNodeId parent, std::string_view key, ColumnRef column) {
    // Called for its range check alone, before anything is appended.
    at(parent);
    const auto id = static_cast<HeaderNodeId>(nodes_.size());
    nodes_.push_back(HeaderNode{column, {}, std::string{key}, parent});
    // The parent is indexed afresh because push_back may have moved the nodes; references obtained
    // earlier from the tree can dangle for the same reason.
    nodes_[parent].children.push_back(id);
    depth_ = std::max(depth_, depth_of(id));
    return id;
}

// The root has depth 0 and its children 1. The climb ends because a parent exists before its
// children are added.
std::uint16_t HeaderTree::depth_of(HeaderNodeId id) const {
    std::uint16_t steps = 0;
    for (HeaderNodeId node = id; node != kHeaderRoot; node = at(node).parent) ++steps;
    return steps;
}

std::string HeaderTree::path_key(HeaderNodeId id) const {
    if (id == kHeaderRoot) return {};
    return join_path(path_key(at(id).parent), at(id).key);
}

namespace {

// Recursing before appending writes the keys from the root side down into one buffer, without a
// temporary string per level.
void append_path_key(const HeaderTree& tree, HeaderNodeId id, std::string& out) {
    if (id == kHeaderRoot) return;
    append_path_key(tree, tree.node(id).parent, out);
    if (!out.empty()) out.push_back(kPathSeparator);  // as join_path: no separator after an empty parent path
    out.append(tree.node(id).key);
}

}  // namespace

void HeaderTree::path_key_into(HeaderNodeId id, std::string& out) const {
    out.clear();
    append_path_key(*this, id, out);
}

void HeaderTree::collect_leaves(HeaderNodeId id, std::vector<HeaderNodeId>& out) const {
    const HeaderNode& node = at(id);
    if (node.children.empty()) {
        // A root without children is no leaf, so an empty header has none. Any other childless
        // node yields itself.
        if (id != kHeaderRoot) out.push_back(id);
        return;
    }
    for (const HeaderNodeId child : node.children) collect_leaves(child, out);
}

std::vector<HeaderNodeId> HeaderTree::leaves() const { return leaves_under(kHeaderRoot); }

std::vector<HeaderNodeId> HeaderTree::leaves_under(HeaderNodeId id) const {
    std::vector<HeaderNodeId> out;
    collect_leaves(id, out);
    return out;
}

std::pair<HeaderNodeId, HeaderNodeId> HeaderTree::leaf_span(HeaderNodeId id) const {
    // Both ends start at the node, so a childless one gives {id, id}, even the root, unlike in
    // collect_leaves.
    HeaderNodeId first = id;
    HeaderNodeId last = id;
    while (!at(first).children.empty()) first = at(first).children.front();
    while (!at(last).children.empty()) last = at(last).children.back();
    return {first, last};
}

std::optional<std::size_t> HeaderTree::child_position(HeaderNodeId parent, HeaderNodeId child) const {
    const auto& children = at(parent).children;
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) return std::nullopt;
    return static_cast<std::size_t>(found - children.begin());
}

bool HeaderTree::is_tree_column(HeaderNodeId id) const {
    const HeaderNode& node = at(id);
    // Having no children is part of the test: a group column with children under it does not
    // count.
    return id != kHeaderRoot && node.column.kind == ColumnRef::Kind::kGroup && node.children.empty();
}

std::vector<std::string> HeaderTree::keys_of(std::span<const HeaderNodeId> ids) const {
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const HeaderNodeId id : ids) keys.push_back(at(id).key);
    return keys;
}

// Counts the leading ids that are direct, non-pivot children of the parent and stops at the first
// that is not. With p a pivot, the sequence a, b, p, c gives 2, although c alone would qualify.
std::size_t HeaderTree::pinnable_prefix(std::span<const HeaderNodeId> sequence, HeaderNodeId parent) const {
    std::size_t count = 0;
    for (const HeaderNodeId id : sequence) {
        if (id == kHeaderRoot || at(id).parent != parent || at(id).column.is_pivot()) break;
        ++count;
    }
    return count;
}

void HeaderTree::move_child(HeaderNodeId parent, std::size_t from, std::size_t to) {
    at(parent);
    auto& children = nodes_[parent].children;
    // The target is the index after removal, so the last valid one puts the node at the end:
    // moving 0 to 2 in a, b, c, d gives b, c, a, d.
    if (from >= children.size() || to >= children.size()) broken_rule("header moves stay among the children");
    const HeaderNodeId moved = children[from];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(from));
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(to), moved);
}

void HeaderTree::sort_children(HeaderNodeId parent, std::span<const std::string> order) {
    at(parent);
    auto rank = [&](HeaderNodeId child) {
        const auto found = std::find(order.begin(), order.end(), nodes_[child].key);
        // False sorts before true, which puts a tree column first whatever the order says. A key
        // missing from the order ranks at order.size(), behind all listed ones, and the stable
        // sort keeps such children as they stood: order b, a turns a, c, b into b, a, c.
        return std::pair{!is_tree_column(child), static_cast<std::size_t>(found - order.begin())};
    };
    auto& children = nodes_[parent].children;
    std::stable_sort(children.begin(), children.end(),
                     [&](HeaderNodeId a, HeaderNodeId b) { return rank(a) < rank(b); });
}

std::optional<std::size_t> leaf_position_by_key(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                                std::string_view key) {
    // Compares full path keys, not a node's own key, and returns a position in the given span. The
    // first match wins, and a path string is built for each leaf tried.
    for (std::size_t position = 0; position < leaves.size(); ++position) {
        if (tree.path_key(leaves[position]) == key) return position;
    }
    return std::nullopt;
}

std::optional<HeaderNodeId> find_leaf_by_key(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                             std::string_view key) {
    const auto position = leaf_position_by_key(leaves, tree, key);
    if (!position) return std::nullopt;
    return leaves[*position];
}

}  // namespace velmar::table
