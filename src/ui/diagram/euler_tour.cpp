#include "ui/diagram/euler_tour.hpp"

#include <cassert>
#include <utility>

namespace velmar::diagram {
namespace {

// Priorities from the arc id alone, so equal inputs build equal trees.
std::uint32_t mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

}  // namespace

std::uint32_t EulerTour::priority(std::uint32_t arc) { return mix(arc); }

void EulerTour::build(std::size_t arc_count, std::span<const std::uint32_t> arcs) {
    nodes_.assign(arc_count, Node{kNone, kNone, kNone, 0});
    // A treap from a sequence in one pass: the right spine on a stack, higher priorities above.
    std::vector<std::uint32_t> spine;
    for (const std::uint32_t arc : arcs) {
        std::uint32_t last = kNone;
        while (!spine.empty() && priority(spine.back()) < priority(arc)) {
            last = spine.back();
            spine.pop_back();
        }
        nodes_[arc].left = last;
        if (last != kNone) nodes_[last].up = arc;
        if (!spine.empty()) {
            nodes_[spine.back()].right = arc;
            nodes_[arc].up = spine.back();
        }
        spine.push_back(arc);
    }
    root_ = spine.empty() ? kNone : spine.front();
    // Counts, children before parents.
    std::vector<std::pair<std::uint32_t, bool>> walk;
    if (root_ != kNone) walk.push_back({root_, false});
    while (!walk.empty()) {
        const auto [node, children_done] = walk.back();
        walk.pop_back();
        if (children_done) {
            refresh(node);
            continue;
        }
        walk.push_back({node, true});
        if (nodes_[node].left != kNone) walk.push_back({nodes_[node].left, false});
        if (nodes_[node].right != kNone) walk.push_back({nodes_[node].right, false});
    }
}

void EulerTour::refresh(std::uint32_t node) {
    Node& at = nodes_[node];
    at.count = 1 + count(at.left) + count(at.right);
}

std::size_t EulerTour::position(std::uint32_t arc) const {
    std::size_t before = count(nodes_[arc].left);
    for (std::uint32_t node = arc, parent = nodes_[arc].up; parent != kNone; node = parent, parent = nodes_[parent].up)
        if (nodes_[parent].right == node) before += 1 + count(nodes_[parent].left);
    return before;
}

std::uint32_t EulerTour::merge(std::uint32_t left, std::uint32_t right) {
    if (left == kNone) return right;
    if (right == kNone) return left;
    if (priority(left) >= priority(right)) {
        const std::uint32_t child = merge(nodes_[left].right, right);
        nodes_[left].right = child;
        nodes_[child].up = left;
        refresh(left);
        return left;
    }
    const std::uint32_t child = merge(left, nodes_[right].left);
    nodes_[right].left = child;
    nodes_[child].up = right;
    refresh(right);
    return right;
}

EulerTour::Pair EulerTour::split(std::uint32_t tree, std::size_t count_left) {
    if (tree == kNone) return {kNone, kNone};
    Node& at = nodes_[tree];
    at.up = kNone;
    const std::size_t left_count = count(at.left);
    if (count_left <= left_count) {
        const Pair parts = split(at.left, count_left);
        nodes_[tree].left = parts.right;
        if (parts.right != kNone) nodes_[parts.right].up = tree;
        refresh(tree);
        return {parts.left, tree};
    }
    const Pair parts = split(at.right, count_left - left_count - 1);
    nodes_[tree].right = parts.left;
    if (parts.left != kNone) nodes_[parts.left].up = tree;
    refresh(tree);
    return {tree, parts.right};
}

void EulerTour::move(std::size_t first, std::size_t last, std::uint32_t start, std::uint32_t before,
                     std::uint32_t new_down, std::uint32_t new_up) {
    assert(first < last && "the downward arc of a tree edge comes before its upward arc");
    // head | down | inside | up | tail
    const Pair head_rest = split(root_, first);
    const Pair down_rest = split(head_rest.right, 1);
    const Pair inside_rest = split(down_rest.right, last - first - 1);
    const Pair up_tail = split(inside_rest.right, 1);
    std::uint32_t inside = inside_rest.left;
    if (start != kNone) {
        const Pair turned = split(inside, position(start));
        inside = merge(turned.right, turned.left);
    }
    const std::uint32_t rest = merge(head_rest.left, up_tail.right);
    const Pair at = before == kNone ? Pair{kNone, rest} : split(rest, position(before));
    nodes_[new_down] = Node{kNone, kNone, kNone, 1};
    nodes_[new_up] = Node{kNone, kNone, kNone, 1};
    root_ = merge(merge(merge(at.left, new_down), merge(inside, new_up)), at.right);
}

}  // namespace velmar::diagram
