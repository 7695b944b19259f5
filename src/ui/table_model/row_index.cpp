/*
 * Answers row questions from counts of hidden rows. build() turns the collapsed paths and an
 * optional lifted node into hidden rows per affected subtree, the same counts per parent by child
 * position, and the number of visible rows; collapse() updates these in place. node_at() walks
 * down from the root by the counts, row_of() sums them over the node's ancestors, and window()
 * finds its first row with node_at() and then steps through the tree. The tree passed to a query
 * must be the one the index was built from.
 */
#include "ui/table_model/row_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velmar::table {
namespace {

bool is_within(const TreeArena& tree, NodeId node, NodeId ancestor) {
    for (NodeId up = node;; up = tree.parent(up)) {
        if (up == ancestor) return true;
        if (up == kRootNode) return false;
    }
}

}  // namespace

std::int64_t RowIndex::hidden(NodeId node) const {
    const auto found = hidden_.find(node);
    return found == hidden_.end() ? 0 : found->second;
}

const PrefixCounts* RowIndex::prefix_counts(NodeId parent) const {
    const auto found = prefix_.find(parent);
    return found == prefix_.end() ? nullptr : &found->second;
}

std::int64_t RowIndex::sum_below(NodeId parent, std::uint32_t position) const {
    const PrefixCounts* counts = prefix_counts(parent);
    return counts ? counts->sum_below(position) : 0;
}

// Starts at the parent, so a group's own collapse does not hide the group itself. With nothing
// lifted, the comparison with lifted_ is false.
bool RowIndex::hidden_by_ancestor(const TreeArena& tree, NodeId node) const {
    for (NodeId up = node; up != kRootNode;) {
        up = tree.parent(up);
        if (collapsed_.contains(up) || up == lifted_) return true;
    }
    return false;
}

RowIndex RowIndex::build(const TreeArena& tree, const PathSet& collapsed_paths, std::optional<NodeId> lifted) {
    if (lifted == kRootNode) broken_rule("the root is never lifted out of a table");
    RowIndex index;
    index.lifted_ = lifted;
    for (const std::string& path : collapsed_paths) {
        const auto node = tree.group_by_path(path);
        if (node && *node != kRootNode) index.collapsed_.insert(*node);
    }

    auto collapsed_above = [&](NodeId node) {
        for (NodeId up = node; up != kRootNode;) {
            up = tree.parent(up);
            if (index.collapsed_.contains(up)) return true;
        }
        return false;
    };
    // Only the topmost hidden subtrees become seeds, so no row is counted twice. A lifted node
    // hides size(node) rows, itself included; a collapsed group hides size(node) - 1, because its
    // own row stays.
    std::vector<std::pair<NodeId, std::int64_t>> seeds;
    if (lifted && !collapsed_above(*lifted)) seeds.emplace_back(*lifted, static_cast<std::int64_t>(tree.size(*lifted)));
    for (const NodeId node : index.collapsed_) {
        if (lifted && is_within(tree, node, *lifted)) continue;
        if (collapsed_above(node)) continue;
        seeds.emplace_back(node, static_cast<std::int64_t>(tree.size(node)) - 1);
    }

    std::int64_t total = 0;
    std::unordered_map<NodeId, std::vector<std::pair<std::uint32_t, std::int64_t>>> raw;
    for (const auto& [seed, count] : seeds) {
        total += count;
        // The count is charged to the seed and every ancestor, and under each parent on the way to
        // the position of the branch that holds the seed.
        for (NodeId node = seed;; node = tree.parent(node)) {
            index.hidden_[node] += count;
            if (node == kRootNode) break;
            raw[tree.parent(node)].emplace_back(tree.position_of(node), count);
        }
    }
    for (auto& [parent, entries] : raw) {
        // Sorted because collapsed_ is iterated in no fixed order and append_sorted() needs
        // ascending positions. Two seeds below one child give the same position twice and are
        // merged there.
        std::sort(entries.begin(), entries.end());
        PrefixCounts& counts = index.prefix_[parent];
        for (const auto& [position, count] : entries) counts.append_sorted(position, count);
    }
    // size() counts the node itself and the root is not a row, hence the 1 taken off.
    index.visible_ = tree.size(kRootNode) - 1 - static_cast<std::uint64_t>(total);
    return index;
}

void RowIndex::collapse(const TreeArena& tree, NodeId node) {
    if (node == kRootNode || !tree.is_group(node)) return;
    // Entered in the set before the visibility checks, so is_collapsed() also holds for a group
    // that is out of sight and changes no counts.
    if (!collapsed_.insert(node).second) return;
    if (lifted_ && is_within(tree, node, *lifted_)) return;
    if (hidden_by_ancestor(tree, node)) return;
    // Rows already hidden inside are not charged again: a group of size 10 with 3 hidden adds 10 -
    // 1 - 3 = 6, and its hidden count becomes 9.
    const std::int64_t newly_hidden = static_cast<std::int64_t>(tree.size(node)) - 1 - hidden(node);
    visible_ -= static_cast<std::uint64_t>(newly_hidden);
    if (newly_hidden == 0) return;
    for (NodeId current = node;; current = tree.parent(current)) {
        hidden_[current] += newly_hidden;
        if (current == kRootNode) break;
        prefix_[tree.parent(current)].add(tree.position_of(current), newly_hidden);
    }
}

// Each round picks the child whose visible rows cover the offset, then returns it or descends with
// the offset counted from its first child. With A (size 4, collapsed) before B (size 3) under the
// root, B starts at 4 - 3 = 1, so row 2 is 1 inside B and becomes offset 0, B's first child.
std::optional<RowAt> RowIndex::node_at(const TreeArena& tree, std::uint64_t row) const {
    if (row >= visible_) return std::nullopt;
    NodeId parent = kRootNode;
    std::uint64_t offset = row;
    while (true) {
        const auto children = tree.children(parent);
        if (children.empty()) return std::nullopt;
        const PrefixCounts* counts = prefix_counts(parent);
        auto start_of = [&](std::uint32_t k) {
            const std::uint64_t expanded = tree.child_offset(parent, k);
            return expanded - static_cast<std::uint64_t>(counts ? counts->sum_below(k) : 0);
        };
        // Last child whose start is not above the offset.
        std::uint32_t low = 0, high = static_cast<std::uint32_t>(children.size());
        // A lifted child has no visible rows and shares its start with the next sibling, so
        // searching for the last match passes over it.
        while (high - low > 1) {
            const std::uint32_t mid = low + (high - low) / 2;
            if (start_of(mid) <= offset) {
                low = mid;
            } else {
                high = mid;
            }
        }
        const NodeId child = children[low];
        const std::uint64_t inside = offset - start_of(low);
        const auto extent = static_cast<std::int64_t>(tree.size(child)) - hidden(child);
        if (static_cast<std::int64_t>(inside) >= extent) return std::nullopt;
        if (inside == 0) return RowAt{child, tree.depth(child)};
        parent = child;
        offset = inside - 1;
    }
}

std::optional<std::uint64_t> RowIndex::row_of(const TreeArena& tree, NodeId node) const {
    if (node == kRootNode || node == lifted_) return std::nullopt;
    std::uint64_t row = 0;
    bool hidden = false;
    tree.walk_places(node, [&](const TreeArena::Place& place) {
        const NodeId parent = place.parent;
        // A collapsed or lifted ancestor hides the node (the node itself may be collapsed).
        if (parent != kRootNode && (parent == lifted_ || collapsed_.contains(parent))) {
            hidden = true;
            return false;
        }
        // The node's offset is its parent's child_offset at its position.
        row += place.offset - static_cast<std::uint64_t>(sum_below(parent, place.position));
        // Counts the parent's own row. In the example at node_at(), B's second child gets 1 within
        // B, 1 for B itself and 4 - 3 at the root: row 3.
        if (parent != kRootNode) ++row;
        return true;
    });
    if (hidden) return std::nullopt;
    return row;
}

// Calls node_at() once and then moves in pre-order: into the first child of an open group, else to
// the next sibling, else to the next sibling of the nearest ancestor that has one. It ends early
// when the rows run out.
void RowIndex::window(const TreeArena& tree, std::uint64_t first, std::size_t count, std::vector<RowAt>& out) const {
    out.clear();
    const auto start = node_at(tree, first);
    if (!start) return;
    out.push_back(*start);

    // (parent, position) from the root down to the current node. A child's kind and depth follow
    // from its parent (groups come first; depth is the stack's height), so the walk never reads
    // the leaves themselves.
    struct Level {
        NodeId parent;
        std::uint32_t position;
    };
    std::vector<Level> stack;
    for (NodeId current = start->node; current != kRootNode; current = tree.parent(current)) {
        stack.push_back(Level{tree.parent(current), tree.position_of(current)});
    }
    std::reverse(stack.begin(), stack.end());

    NodeId current = start->node;
    bool current_is_group = tree.is_group(current);
    while (out.size() < count) {
        std::optional<std::uint32_t> descend;
        if (current_is_group && !collapsed_.contains(current)) {
            const auto children = tree.children(current);
            for (std::uint32_t k = 0; k < children.size(); ++k) {
                if (children[k] != lifted_) {
                    descend = k;
                    break;
                }
            }
        }
        Level* level = nullptr;
        if (descend) {
            stack.push_back(Level{current, *descend});
            level = &stack.back();
        } else {
            // The next sibling of the deepest level that has one, passing over a lifted node.
            while (!stack.empty()) {
                Level& deepest = stack.back();
                const auto siblings = tree.children(deepest.parent);
                std::uint32_t next = deepest.position + 1;
                // One step is enough, as at most one node is lifted.
                if (next < siblings.size() && siblings[next] == lifted_) ++next;
                if (next < siblings.size()) {
                    deepest.position = next;
                    level = &deepest;
                    break;
                }
                stack.pop_back();
            }
            if (!level) return;
        }
        current = tree.children(level->parent)[level->position];
        current_is_group = level->position < tree.group_count(level->parent);
        out.push_back(RowAt{current, static_cast<std::uint16_t>(stack.size())});
    }
}

std::vector<ProbeHit> probe_rows(const RowIndex* index, const TreeArena& tree, float row_height,
                                 std::optional<std::uint64_t> drop_gap, std::span<const RowProbe> probes) {
    std::vector<ProbeHit> hits;
    hits.reserve(probes.size());
    for (const RowProbe& probe : probes) {
        // A position above the band counts as its first row. std::max returns a NaN given as its
        // first argument, so the conversion below has to test for it.
        const double rows = std::floor(std::max((probe.y - probe.top) / row_height, 0.0f));
        const std::uint64_t step =
            rows >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                           : static_cast<std::uint64_t>(std::isnan(rows) ? 0.0 : rows);
        const std::uint64_t row =
            step > std::numeric_limits<std::uint64_t>::max() - probe.base_row ? std::numeric_limits<std::uint64_t>::max()
                                                                              : probe.base_row + step;
        ProbeHit hit{std::nullopt, probe.y, row, probe.top, probe.y - probe.top};
        if (index) {
            if (const auto at = index->node_at(tree, row)) {
                // From the gap on, slots run one ahead of rows: row_height 20, gap 2, top 60,
                // base_row 2 and y 90 give row 3, slot 4 and a local offset of 90 - 80 = 10.
                const std::uint64_t slot = row + (drop_gap && *drop_gap <= row ? 1 : 0);
                hit.node = at->node;
                hit.local_offset = probe.y - static_cast<float>(slot) * row_height;
            }
        }
        hits.push_back(hit);
    }
    return hits;
}

std::uint64_t RowIndex::visible_descendants(const TreeArena& tree, NodeId node) const {
    if (node == kRootNode) return visible();
    // row_of() is empty for a lifted node and for one below a collapsed or lifted ancestor, so
    // these give 0 whatever their hidden count says.
    if (!row_of(tree, node) || is_collapsed(node)) return 0;
    const std::uint64_t below = tree.size(node) - 1;
    return below - std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(hidden(node), 0)), below);
}

}  // namespace velmar::table
