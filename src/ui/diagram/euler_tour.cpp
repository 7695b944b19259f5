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

// Both walks below go down one spine at a time and note the nodes whose children changed; their
// counts are set again afterwards, deepest first.
void EulerTour::refresh_path() {
    for (auto node = path_.rbegin(); node != path_.rend(); ++node) refresh(*node);
    path_.clear();
}

std::uint32_t EulerTour::merge(std::uint32_t left, std::uint32_t right) {
    if (left == kNone) return right;
    if (right == kNone) return left;
    std::uint32_t root = kNone, parent = kNone;
    bool parent_right = false;  // which child of `parent` the next node becomes
    const auto attach = [&](std::uint32_t node) {
        nodes_[node].up = parent;
        if (parent == kNone) root = node;
        else if (parent_right) nodes_[parent].right = node;
        else nodes_[parent].left = node;
    };
    while (left != kNone && right != kNone) {
        if (priority(left) >= priority(right)) {
            attach(left);
            parent = left;
            parent_right = true;
            left = nodes_[left].right;
        } else {
            attach(right);
            parent = right;
            parent_right = false;
            right = nodes_[right].left;
        }
        path_.push_back(parent);
    }
    attach(left != kNone ? left : right);
    refresh_path();
    return root;
}

EulerTour::Pair EulerTour::split(std::uint32_t tree, std::size_t count_left) {
    Pair roots{kNone, kNone};
    std::uint32_t left_open = kNone, right_open = kNone;  // where each side takes its next node
    while (tree != kNone) {
        Node& at = nodes_[tree];
        const std::size_t left_count = count(at.left);
        const std::uint32_t next = count_left <= left_count ? at.left : at.right;
        if (count_left <= left_count) {  // `tree` and its right subtree go right
            at.up = right_open;
            if (right_open == kNone) roots.right = tree;
            else nodes_[right_open].left = tree;
            right_open = tree;
        } else {
            count_left -= left_count + 1;
            at.up = left_open;
            if (left_open == kNone) roots.left = tree;
            else nodes_[left_open].right = tree;
            left_open = tree;
        }
        path_.push_back(tree);
        tree = next;
    }
    if (left_open != kNone) nodes_[left_open].right = kNone;
    if (right_open != kNone) nodes_[right_open].left = kNone;
    refresh_path();
    return roots;
}

void EulerTour::move(std::size_t first, std::size_t last, std::uint32_t start, std::uint32_t before,
                     std::uint32_t new_down, std::uint32_t new_up) {
    assert(first < last && "the downward arc of a tree edge comes before its upward arc");
    const std::size_t turn = start == kNone ? first + 1 : position(start);
    const std::size_t at = before == kNone ? 0 : position(before);
    const bool into_head = before == kNone || at < first;
    assert(first < turn && turn <= last && (into_head || at > last) && "the places must nest as documented");
    // Cuts from the right, so that the places still to cut keep their meaning:
    // head | down | inside before `start` | inside from `start` | up | tail, with the insertion
    // point cut apart in the head or the tail.
    std::uint32_t rest = root_, behind = kNone;
    if (!into_head) {
        const Pair cut = split(rest, at);
        rest = cut.left;
        behind = cut.right;
    }
    const Pair tail = split(rest, last + 1);
    const Pair up = split(tail.left, last);
    const Pair turned = split(up.left, turn);
    const Pair inside = split(turned.left, first + 1);
    const Pair down = split(inside.left, first);
    std::uint32_t head = down.left, between = kNone;
    if (into_head) {
        const Pair cut = split(head, at);
        head = cut.left;
        between = cut.right;
    }
    nodes_[new_down] = Node{kNone, kNone, kNone, 1};
    nodes_[new_up] = Node{kNone, kNone, kNone, 1};
    const std::uint32_t moved = merge(merge(merge(new_down, turned.right), inside.right), new_up);
    // head, [between], moved, [tail], [behind]: `between` is set when the part goes into the head,
    // `behind` when it goes into the tail, where the tail's first piece comes before it.
    if (into_head) root_ = merge(merge(merge(head, moved), between), tail.right);
    else root_ = merge(merge(merge(head, tail.right), moved), behind);
}

}  // namespace velmar::diagram
