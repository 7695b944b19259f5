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

void EulerTour::build(std::size_t arc_count, std::span<const std::uint32_t> arcs) {
    left_.assign(arc_count, kNone);
    right_.assign(arc_count, kNone);
    up_.assign(arc_count, kNone);
    count_.assign(arc_count, 0);
    priority_.resize(arc_count);
    for (std::uint32_t arc = 0; arc < arc_count; ++arc) priority_[arc] = mix(arc);
    // A treap from a sequence in one pass: the right spine on a stack, higher priorities above.
    std::vector<std::uint32_t> spine;
    for (const std::uint32_t arc : arcs) {
        std::uint32_t last = kNone;
        while (!spine.empty() && priority_[spine.back()] < priority_[arc]) {
            last = spine.back();
            spine.pop_back();
        }
        left_[arc] = last;
        if (last != kNone) up_[last] = arc;
        if (!spine.empty()) {
            right_[spine.back()] = arc;
            up_[arc] = spine.back();
        }
        spine.push_back(arc);
    }
    root_ = spine.empty() ? kNone : spine.front();
    // Counts, children before parents.
    std::vector<std::pair<std::uint32_t, bool>> walk;
    if (root_ != kNone) walk.push_back({root_, false});
    while (!walk.empty()) {
        auto [node, children_done] = walk.back();
        walk.pop_back();
        if (children_done) {
            refresh(node);
            continue;
        }
        walk.push_back({node, true});
        if (left_[node] != kNone) walk.push_back({left_[node], false});
        if (right_[node] != kNone) walk.push_back({right_[node], false});
    }
}

void EulerTour::refresh(std::uint32_t node) {
    count_[node] = 1 + (left_[node] != kNone ? count_[left_[node]] : 0) + (right_[node] != kNone ? count_[right_[node]] : 0);
}

std::size_t EulerTour::position(std::uint32_t arc) const {
    std::size_t before = left_[arc] != kNone ? count_[left_[arc]] : 0;
    for (std::uint32_t node = arc; up_[node] != kNone; node = up_[node]) {
        const std::uint32_t parent = up_[node];
        if (right_[parent] == node) before += 1 + (left_[parent] != kNone ? count_[left_[parent]] : 0);
    }
    return before;
}

std::uint32_t EulerTour::top(std::uint32_t node) const {
    while (up_[node] != kNone) node = up_[node];
    return node;
}

std::uint32_t EulerTour::merge(std::uint32_t left, std::uint32_t right) {
    if (left == kNone) return right;
    if (right == kNone) return left;
    if (priority_[left] >= priority_[right]) {
        const std::uint32_t child = merge(right_[left], right);
        right_[left] = child;
        up_[child] = left;
        refresh(left);
        return left;
    }
    const std::uint32_t child = merge(left, left_[right]);
    left_[right] = child;
    up_[child] = right;
    refresh(right);
    return right;
}

EulerTour::Pair EulerTour::split(std::uint32_t tree, std::size_t count) {
    if (tree == kNone) return {kNone, kNone};
    const std::size_t left_count = left_[tree] != kNone ? count_[left_[tree]] : 0;
    if (count <= left_count) {
        const Pair parts = split(left_[tree], count);
        left_[tree] = parts.right;
        if (parts.right != kNone) up_[parts.right] = tree;
        refresh(tree);
        if (parts.left != kNone) up_[parts.left] = kNone;
        up_[tree] = kNone;
        return {parts.left, tree};
    }
    const Pair parts = split(right_[tree], count - left_count - 1);
    right_[tree] = parts.left;
    if (parts.left != kNone) up_[parts.left] = tree;
    refresh(tree);
    if (parts.right != kNone) up_[parts.right] = kNone;
    up_[tree] = kNone;
    return {tree, parts.right};
}

void EulerTour::single(std::uint32_t arc) {
    left_[arc] = right_[arc] = up_[arc] = kNone;
    count_[arc] = 1;
}

void EulerTour::move(std::uint32_t down, std::uint32_t up, std::uint32_t start, std::uint32_t before,
                     std::uint32_t new_down, std::uint32_t new_up) {
    const std::size_t first = position(down), last = position(up);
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
    single(new_down);
    single(new_up);
    root_ = merge(merge(merge(at.left, new_down), merge(inside, new_up)), at.right);
}

}  // namespace velmar::diagram
