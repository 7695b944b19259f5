#pragma once
// The dock's binary split tree: every leaf is one pane showing one panel, every split divides its
// rectangle between two children along one axis. Edits take the root out, rebuild it and store it
// back; every structural change raises the generation, which the layout signature mixes in so a
// host notices rearrangements. Frame thread only.
//
//   DockTree tree;
//   tree.insert_root(1);
//   tree.insert_beside(1, /*level=*/0, 2, Side::kRight, 0.5f);  // [1 | 2]
//   tree.remove(1);                                              // [2]
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/docking/geometry.hpp"

namespace velmar::docking {

using PanelId = std::uint64_t;  // handed out from 1 upwards, never reused within a dock

enum class Side : std::uint8_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

// 0: children side by side (the split divides the width); 1: stacked (divides the height).
enum class Axis : std::uint8_t { kHorizontal = 0, kVertical = 1 };

constexpr Axis axis_of(Side side) { return static_cast<std::uint8_t>(side) > 1 ? Axis::kVertical : Axis::kHorizontal; }

// (id, minimum width, minimum height) of every panel, as the layout measures them.
struct MinSizeRow {
    PanelId id = 0;
    float width = 0.0f;
    float height = 0.0f;
};
using MinSizeTable = std::vector<MinSizeRow>;

struct DockNode {
    enum class Kind : std::uint8_t { kLeaf = 0, kSplit = 1 };

    Kind kind = Kind::kLeaf;
    PanelId id = 0;                   // leaf
    Axis axis = Axis::kHorizontal;    // split
    float fraction = 0.5f;            // split: the share of `a`, 0..1
    std::unique_ptr<DockNode> a;      // split: left (axis 0) or upper (axis 1) child
    std::unique_ptr<DockNode> b;

    static DockNode leaf(PanelId id);
    static DockNode split(Axis axis, float fraction, DockNode a, DockNode b);

    bool is_leaf() const { return kind == Kind::kLeaf; }
    DockNode clone() const;
    // The leaf reached by always taking child `a`, and how many splits lie on the way.
    std::pair<PanelId, std::uint64_t> first_leaf() const;
    // Minimum (width, height) of the subtree; panels missing from the table count as (0, 0).
    Size min_size(std::span<const MinSizeRow> table) const;
    bool operator==(const DockNode& other) const;
};

class DockTree {
public:
    struct Parent {
        const DockNode* split = nullptr;
        bool first = false;  // the leaf is child `a`
    };

    bool empty() const { return !root_.has_value(); }
    bool contains(PanelId id) const;
    std::uint64_t generation() const { return generation_; }
    const std::optional<DockNode>& root() const { return root_; }

    // The tree must be empty (callers check first).
    void insert_root(PanelId id);
    // Wraps the node `level` splits above the target's leaf (level 0: the leaf itself) in a new
    // split with a leaf of `id` on `side`; `share` is the new pane's part of it. False, and no
    // change, when the target is not a leaf or the level lies above the root.
    bool insert_beside(PanelId target, std::uint64_t level, PanelId id, Side side, float share);
    // Removes the leaf and lets its sibling take the parent split's place.
    bool remove(PanelId id);

    std::vector<PanelId> leaf_ids() const;
    std::optional<Parent> parent_of(PanelId id) const;
    std::optional<DockNode> snapshot() const;

    // Hash of the generation, the leaf order and every panel's own signature; none as soon as a
    // panel is missing or answers none (`panel_signature` answers none for both).
    std::optional<std::uint64_t> signature(const std::function<std::optional<std::uint64_t>(PanelId)>& panel_signature) const;

    // Changing a split's fraction in place (divider drags) bumps the generation itself.
    DockNode* mutable_root() { return root_ ? &*root_ : nullptr; }
    void bump_generation() { raise_generation(); }
    // Restore: the whole root is replaced and the generation rises once.
    void replace_root(std::optional<DockNode> root);

private:
    void raise_generation();

    std::optional<DockNode> root_;
    std::uint64_t generation_ = 0;
};

// SplitMix64's output function, shared by the dock's and the panels' signatures.
constexpr std::uint64_t kSignatureIncrement = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t splitmix_mix(std::uint64_t z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z;
}

}  // namespace velmar::docking
