/*
 * Builds, edits and queries the dock's split tree by recursion over its nodes. An edit moves the
 * root out of the tree, lets a helper change or rebuild it, and stores the result back before the
 * generation is raised. Raising it also advances a counter shared by all trees in the process, so
 * a change can be noticed without asking a particular tree. The helpers rely on a split having
 * both children and do not test for null.
 */
#include "ui/docking/tree.hpp"

#include <atomic>

#include "base/panic.hpp"
#include "ui/docking/places.hpp"

namespace velmar::docking {
namespace {

// Relaxed order is enough for a bare count: no increment is lost, but seeing a new value does not
// promise that other data written before it is visible too.
std::atomic<std::uint64_t> place_changes{0};

}  // namespace

std::uint64_t place_changes_so_far() { return place_changes.load(std::memory_order_relaxed); }

void note_place_change() { place_changes.fetch_add(1, std::memory_order_relaxed); }


DockNode DockNode::leaf(PanelId id) {
    DockNode node;
    node.kind = Kind::kLeaf;
    node.id = id;
    return node;
}

DockNode DockNode::split(Axis axis, float fraction, DockNode a, DockNode b) {
    DockNode node;
    node.kind = Kind::kSplit;
    node.axis = axis;
    // The fraction is stored as given, with no clamp to 0..1, so that range is the caller's duty.
    node.fraction = fraction;
    node.a = std::make_unique<DockNode>(std::move(a));
    node.b = std::make_unique<DockNode>(std::move(b));
    return node;
}

DockNode DockNode::clone() const {
    // The owning child pointers make a node movable but not copyable, so a duplicate has to be
    // built recursively like this.
    if (is_leaf()) return leaf(id);
    return split(axis, fraction, a->clone(), b->clone());
}

std::pair<PanelId, std::uint64_t> DockNode::first_leaf() const {
    const DockNode* node = this;
    std::uint64_t depth = 0;
    while (!node->is_leaf()) {
        node = node->a.get();
        ++depth;
    }
    return {node->id, depth};
}

Size DockNode::min_size(std::span<const MinSizeRow> table) const {
    if (is_leaf()) {
        // The first row with the id wins.
        for (const MinSizeRow& row : table)
            if (row.id == id) return Size{row.width, row.height};
        return Size{};
    }
    const Size first = a->min_size(table);
    const Size second = b->min_size(table);
    // Minimums add up along the split's axis and the larger one counts across it: 100 x 50 with 64
    // x 200 needs 164 x 200 side by side and 100 x 250 stacked.
    if (axis == Axis::kHorizontal) return Size{first.width + second.width, std::max(first.height, second.height)};
    return Size{std::max(first.width, second.width), first.height + second.height};
}

bool DockNode::operator==(const DockNode& other) const {
    if (kind != other.kind) return false;
    if (is_leaf()) return id == other.id;
    // The fraction must match bit for bit in effect, with no tolerance; a split's unused id is
    // ignored.
    return axis == other.axis && fraction == other.fraction && *a == *other.a && *b == *other.b;
}

namespace {

bool node_contains(const DockNode& node, PanelId id) {
    if (node.is_leaf()) return node.id == id;
    return node_contains(*node.a, id) || node_contains(*node.b, id);
}

// Left and Top put the new leaf first; the stored fraction is always the share of child `a`.
void wrap(DockNode& node, PanelId id, Side side, float share) {
    // The old subtree is moved out and then becomes a child of the split written into the same
    // object. The parent's pointer therefore stays valid, but a pointer held to this node now sees
    // the new split.
    DockNode old = std::move(node);
    const Axis axis = axis_of(side);
    if (side == Side::kLeft || side == Side::kTop)
        node = DockNode::split(axis, share, DockNode::leaf(id), std::move(old));
    else
        node = DockNode::split(axis, 1.0f - share, std::move(old), DockNode::leaf(id));
}

// Carries the search result back up the recursion: not found, found but still below the requested
// level, or already inserted.
struct InsertStep {
    bool found = false;
    std::uint64_t depth = 0;  // splits between this node and the target's leaf
    bool inserted = false;
};

InsertStep insert_near(DockNode& node, PanelId target, std::uint64_t level, PanelId id, Side side, float share) {
    if (node.is_leaf()) {
        if (node.id != target) return {};
        // The leaf cannot reach its ancestors, so it reports itself at depth 0 and leaves the
        // wrapping to a caller further up.
        if (level != 0) return InsertStep{true, 0, false};
        wrap(node, id, side, share);
        return InsertStep{true, 0, true};
    }
    for (DockNode* child : {node.a.get(), node.b.get()}) {
        const InsertStep step = insert_near(*child, target, level, id, side, share);
        if (!step.found) continue;
        // For target 3 and level 1 in [1 | [2 / 3]], the leaf answers depth 0, the inner split
        // sees 0 + 1 == 1 and wraps itself, and the root passes the success on. If the level
        // exceeds the depth of the tree, no split matches and nothing changes.
        if (!step.inserted && level == step.depth + 1) {
            wrap(node, id, side, share);
            return InsertStep{true, level, true};
        }
        return InsertStep{true, step.depth + 1, step.inserted};
    }
    return {};
}

// Returns what remains of `node` (nothing when it was the removed leaf) and whether it changed.
std::pair<std::optional<DockNode>, bool> remove_from(DockNode node, PanelId id) {
    if (node.is_leaf()) {
        if (node.id == id) return {std::nullopt, true};
        return {std::move(node), false};
    }
    // The child is emptied by the move and refilled below with what remains, even when the id was
    // not in it. Skipping the refill would leave a hollow node behind.
    auto [rest_a, removed_a] = remove_from(std::move(*node.a), id);
    // Returning the sibling in place of this split is what collapses it; the caller stores it
    // where the split was.
    if (!rest_a) return {std::move(*node.b), true};
    *node.a = std::move(*rest_a);
    // Stops at the first match, so child b is not searched once a has lost a leaf.
    if (removed_a) return {std::move(node), true};
    auto [rest_b, removed_b] = remove_from(std::move(*node.b), id);
    if (!rest_b) return {std::move(*node.a), true};
    *node.b = std::move(*rest_b);
    return {std::move(node), removed_b};
}

// Child a comes before b; signature depends on this order to tell rearrangements apart.
void collect_leaves(const DockNode& node, std::vector<PanelId>& out) {
    if (node.is_leaf()) {
        out.push_back(node.id);
        return;
    }
    collect_leaves(*node.a, out);
    collect_leaves(*node.b, out);
}

std::optional<DockTree::Parent> find_parent(const DockNode& node, PanelId id) {
    if (node.is_leaf()) return std::nullopt;
    // Both direct children are tested before descending, so a leaf passed as the root yields no
    // parent.
    if (node.a->is_leaf() && node.a->id == id) return DockTree::Parent{&node, true};
    if (node.b->is_leaf() && node.b->id == id) return DockTree::Parent{&node, false};
    if (auto found = find_parent(*node.a, id)) return found;
    return find_parent(*node.b, id);
}

}  // namespace

void DockTree::raise_generation() {
    ++generation_;
    note_place_change();
}

bool DockTree::contains(PanelId id) const { return root_ && node_contains(*root_, id); }

void DockTree::insert_root(PanelId id) {
    VELMAR_ASSERT(!root_, "insert_root on a non-empty tree");
    root_ = DockNode::leaf(id);
    raise_generation();
}

bool DockTree::insert_beside(PanelId target, std::uint64_t level, PanelId id, Side side, float share) {
    if (!root_) return false;
    DockNode root = std::move(*root_);
    root_.reset();
    const InsertStep step = insert_near(root, target, level, id, side, share);
    // The root goes back even if nothing was inserted; otherwise a refused edit would empty the
    // tree.
    root_ = std::move(root);
    if (step.inserted) raise_generation();
    return step.inserted;
}

bool DockTree::remove(PanelId id) {
    if (!root_) return false;
    DockNode root = std::move(*root_);
    root_.reset();
    auto [rest, removed] = remove_from(std::move(root), id);
    // An empty rest, left when the root was the removed leaf, makes the tree empty.
    root_ = std::move(rest);
    if (removed) raise_generation();
    return removed;
}

std::vector<PanelId> DockTree::leaf_ids() const {
    std::vector<PanelId> ids;
    if (root_) collect_leaves(*root_, ids);
    return ids;
}

std::optional<DockTree::Parent> DockTree::parent_of(PanelId id) const {
    if (!root_) return std::nullopt;
    return find_parent(*root_, id);
}

std::optional<DockNode> DockTree::snapshot() const {
    if (!root_) return std::nullopt;
    return root_->clone();
}

std::optional<std::uint64_t> DockTree::signature(
    const std::function<std::optional<std::uint64_t>(PanelId)>& panel_signature) const {
    // The increment keeps generation 0 from giving a zero seed, since splitmix_mix(0) is 0.
    std::uint64_t value = splitmix_mix(generation_ + kSignatureIncrement);
    for (PanelId id : leaf_ids()) {
        const std::optional<std::uint64_t> own = panel_signature(id);
        if (!own) return std::nullopt;
        // The running value goes into the next mix, so swapping two leaves changes the result.
        value = splitmix_mix(splitmix_mix((id + kSignatureIncrement) ^ value) ^ (*own + kSignatureIncrement));
    }
    return value;
}

void DockTree::replace_root(std::optional<DockNode> root) {
    root_ = std::move(root);
    // Rises even when the new root equals the old one or is empty.
    raise_generation();
}

}  // namespace velmar::docking
