#pragma once
// The Euler tour of a rooted spanning tree kept in a balanced search tree (a treap by position), so
// that a subtree can be cut out, re-rooted and hung elsewhere in logarithmic time, and whether a
// node lies in a subtree is two position look-ups. Each tree edge is two arcs, one each way; arc
// ids are the caller's (network simplex numbers them 2 * place + direction). The tour starts at the root:
// the subtree under an edge is what lies between its downward arc and its upward arc.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmar::diagram {

class EulerTour {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The tour as the arcs in order, ids below `arc_count`; replaces any tour held before.
    void build(std::size_t arc_count, std::span<const std::uint32_t> arcs);
    // Arcs before `arc` in the tour.
    std::size_t position(std::uint32_t arc) const;
    std::size_t size() const { return count(root_); }

    // Cuts out the arcs at places `first` to `last` (a subtree with the edge it hangs by), turns
    // the part between them so that it starts at arc `start` (kNone: as it is) and puts it back
    // between the new edge's arcs `new_down` and `new_up`, just before arc `before` (kNone: at the
    // tour's start). `start` must lie strictly between the two places, `before` outside them.
    void move(std::size_t first, std::size_t last, std::uint32_t start, std::uint32_t before, std::uint32_t new_down,
              std::uint32_t new_up);

private:
    struct Pair {
        std::uint32_t left, right;
    };
    std::uint32_t merge(std::uint32_t left, std::uint32_t right);
    Pair split(std::uint32_t tree, std::size_t count_left);  // the first `count_left` arcs, the rest
    static std::uint32_t priority(std::uint32_t arc);
    void refresh(std::uint32_t node);
    void refresh_path();
    std::uint32_t count(std::uint32_t node) const { return node == kNone ? 0 : nodes_[node].count; }

    // One arc in the search tree: its links and the number of arcs in its subtree.
    struct Node {
        std::uint32_t left, right, up, count;
    };
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> path_;  // nodes whose counts a walk must set again
    std::uint32_t root_ = kNone;
};

}  // namespace velmar::diagram
