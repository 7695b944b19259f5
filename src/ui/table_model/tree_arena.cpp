#include "ui/table_model/tree_arena.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "base/hash.hpp"
#include "base/log_line.hpp"
#include "ui/table_model/totals.hpp"

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#endif

namespace velmar::table {

struct TreeArena::PageMapping {
    std::vector<std::jthread> threads;
};

TreeArena::TreeArena() {
    Node root;
    root.group = true;
    nodes_.push_back(std::move(root));
    keys_.emplace_back();
}

TreeArena::~TreeArena() { recycle(); }
TreeArena::TreeArena(TreeArena&&) noexcept = default;
TreeArena& TreeArena::operator=(TreeArena&& other) noexcept {
    if (this == &other) return *this;
    recycle();
    nodes_ = std::move(other.nodes_);
    keys_ = std::move(other.keys_);
    cells_ = std::move(other.cells_);
    cell_width_ = std::exchange(other.cell_width_, 0);
    extents_ = std::move(other.extents_);
    group_slots_ = std::move(other.group_slots_);
    indexed_groups_ = other.indexed_groups_;
    group_index_valid_ = other.group_index_valid_;
    ordered_groups_ = other.ordered_groups_;
    path_map_ = std::move(other.path_map_);
    positions_ = std::move(other.positions_);
    mapping_ = std::move(other.mapping_);
    return *this;
}

// --- Spare arrays --------------------------------------------------------------------------

// One set, shared by every thread that builds or frees trees; each array keeps the larger of
// what it holds and what comes back.
struct TreeArena::Spare {
    std::mutex mutex;
    std::vector<Node> nodes;
    std::vector<GroupSlot> group_slots;
    std::vector<PlaceSlot> places;
    std::vector<TableValue> keys;
    std::vector<TableValue> cells;
};

TreeArena::Spare& TreeArena::spare() {
    static Spare instance;
    return instance;
}

namespace {

// Keeps the larger array of the two in `kept` (emptied, capacity intact).
template <class T>
void keep_larger(std::vector<T>& kept, std::vector<T>& returned) {
    returned.clear();
    if (returned.capacity() > kept.capacity()) kept.swap(returned);
}

// Takes the kept array when it holds at least `count` without growing.
template <class T>
bool take_kept(std::vector<T>& kept, std::vector<T>& into, std::size_t count) {
    if (kept.capacity() < count || kept.capacity() <= into.capacity()) return false;
    kept.clear();
    std::move(into.begin(), into.end(), std::back_inserter(kept));
    into.swap(kept);
    kept.clear();
    return true;
}

// Pages of freshly reserved arrays, mapped in before they are first written. A first
// million-group tree in a process writes some 170 MB never touched before, and a fault a page as
// the writes reach each 4 KB costs more than the writes. Mapping them is the kernel's work, a
// page at a time, so a large set is mapped on a few cores at once: beside the writes that follow
// (map_beside), or in equal shares while the caller waits (map).
class FreshPages {
public:
    template <class T>
    void reserve(std::vector<T>& array, std::size_t count) {
        array.reserve(count);
        const auto begin = (reinterpret_cast<std::uintptr_t>(array.data()) + kPage - 1) & ~(kPage - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(array.data() + count) & ~(kPage - 1);
        if (end > begin) ranges_.push_back(Range{begin, end});
    }
    // Starts threads that map the large ranges from the front while the caller writes them from
    // the front too: the threads keep ahead of the writes, which then meet no fault, and the
    // caller waits on none of it. A range a thread while the cores allow; with fewer threads than
    // ranges a thread takes several and maps the same share of each a step, since a build fills
    // its arrays together (a node, its key, its cells). Small ranges are mapped here. Collected
    // ranges are forgotten.
    std::vector<std::jthread> map_beside() {
        std::vector<Range> large, here;
        for (const Range& range : ranges_) (range.end - range.begin >= kShareBytes ? large : here).push_back(range);
        ranges_.clear();
        const std::size_t helpers = std::min(large.size(), usable_cores() - 1);
        std::vector<std::vector<Range>> shares(helpers);
        for (std::size_t at = 0; at < large.size(); ++at) (helpers > 0 ? shares[at % helpers] : here).push_back(large[at]);
        std::vector<std::jthread> threads;
        for (std::vector<Range>& share : shares) {
            try {
                threads.emplace_back([share] { map_in_steps(share); });
            } catch (const std::system_error&) {
                here.insert(here.end(), share.begin(), share.end());  // no thread to be had
            }
        }
        map_ranges(here);
        return threads;
    }
    // Maps every page collected so far, then forgets them.
    void map() {
        std::size_t total = 0;
        for (const Range& range : ranges_) total += range.end - range.begin;
        const std::size_t shares = std::clamp<std::size_t>(std::min<std::size_t>(total / kShareBytes, usable_cores()), 1, kMaxShares);
        const std::size_t share_bytes = (total / shares + kPage - 1) & ~(kPage - 1);
        std::vector<std::vector<Range>> cut(shares);
        std::size_t share = 0, room = share_bytes;
        for (Range range : ranges_) {
            while (range.begin < range.end) {
                const std::uintptr_t step = std::min<std::uintptr_t>(range.end - range.begin, room);
                cut[share].push_back(Range{range.begin, range.begin + step});
                range.begin += step;
                room -= step;
                if (room == 0 && share + 1 < shares) {
                    ++share;
                    room = share_bytes;
                }
            }
        }
        ranges_.clear();
        {
            std::vector<std::jthread> helpers;  // joined as the scope ends
            for (std::size_t at = 1; at < cut.size(); ++at) {
                try {
                    helpers.emplace_back([&ranges = cut[at]] { map_ranges(ranges); });
                } catch (const std::system_error&) {
                    map_ranges(cut[at]);  // no thread to be had: mapped here instead
                }
            }
            map_ranges(cut[0]);
        }
    }

private:
    struct Range {
        std::uintptr_t begin;
        std::uintptr_t end;
    };
    static constexpr std::uintptr_t kPage = 4096;
    // Below this a share maps in less time than a thread takes to start and stop.
    static constexpr std::size_t kShareBytes = std::size_t{8} << 20;
    static constexpr std::size_t kMaxShares = 4;

    static void map_ranges(const std::vector<Range>& ranges) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        for (const Range& range : ranges)
            madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_POPULATE_WRITE);
#else
        (void)ranges;
#endif
    }
    // Every range a share of its pages at a time, all of them at the same pace.
    static void map_in_steps(const std::vector<Range>& ranges) {
        constexpr std::size_t kSteps = 64;
        std::vector<Range> step(ranges.size());
        for (std::size_t at = 0; at < kSteps; ++at) {
            for (std::size_t range = 0; range < ranges.size(); ++range) {
                const std::uintptr_t pages = (ranges[range].end - ranges[range].begin) / kPage;
                step[range] = Range{ranges[range].begin + pages * at / kSteps * kPage,
                                    ranges[range].begin + pages * (at + 1) / kSteps * kPage};
            }
            map_ranges(step);
        }
    }
    // The cores this thread may run on: a process pinned to a few gets no more shares than that.
    static std::size_t usable_cores() {
#if defined(__linux__)
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
#endif
        return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    }

    std::vector<Range> ranges_;
};

// Reserves a big array and has its pages mapped before it is first written.
template <class T>
void reserve_populated(std::vector<T>& array, std::size_t count) {
    FreshPages pages;
    pages.reserve(array, count);
    pages.map();
}

// Room for `count` in `array`: the kept array when it is large enough, else a fresh reservation
// whose pages `pages` maps.
template <class T>
void take_or_reserve(std::mutex& mutex, std::vector<T>& kept, std::vector<T>& array, std::size_t count, FreshPages& pages) {
    if (count <= array.capacity()) return;
    {
        std::lock_guard lock(mutex);
        take_kept(kept, array, count);
    }
    if (count > array.capacity()) pages.reserve(array, count);
}

}  // namespace

void TreeArena::recycle() noexcept {
    mapping_.reset();  // joins: no thread maps pages of an array handed on
    std::optional<Positions> positions = positions_.take();
    // Values with texts are freed here, outside the lock other threads' builds wait on.
    nodes_.clear();
    keys_.clear();
    cells_.clear();
    Spare& bin = spare();
    std::lock_guard lock(bin.mutex);
    keep_larger(bin.nodes, nodes_);
    keep_larger(bin.group_slots, group_slots_);
    keep_larger(bin.keys, keys_);
    keep_larger(bin.cells, cells_);
    if (positions) keep_larger(bin.places, positions->nodes);
}

void TreeArena::reserve_nodes(std::size_t more) {
    FreshPages pages;
    take_or_reserve(spare().mutex, spare().nodes, nodes_, nodes_.size() + more, pages);
    pages.map();
}

void broken_rule(const char* rule) {
    log::line("table", std::string("[table] broken rule: ") + rule);
    log::flush();
    std::abort();
}

const TableValue& TreeArena::group_key(NodeId node) const {
    if (!at(node).group) broken_rule("only groups have keys");
    return keys_[at(node).payload];
}

std::span<const TableValue> TreeArena::group_cells(NodeId node) const {
    if (!at(node).group) return {};
    return {cells_of(at(node).payload), cell_width_};
}

void TreeArena::grow_ancestors(NodeId from, std::int64_t delta) {
    for (NodeId node = from;; node = nodes_[node].parent) {
        nodes_[node].size += static_cast<std::uint64_t>(delta);
        if (node == kRootNode) break;
    }
}

// --- Building ----------------------------------------------------------------------------

std::optional<NodeId> TreeArena::append_leaf(NodeId parent, std::uint32_t row) {
    if (!at(parent).group) return std::nullopt;
    const auto leaf = static_cast<NodeId>(nodes_.size());
    Node node;
    node.parent = parent;
    node.payload = row;
    node.depth = static_cast<std::uint16_t>(nodes_[parent].depth + 1);
    nodes_.push_back(std::move(node));
    nodes_[parent].children.push_back(leaf);
    invalidate_positions();
    grow_ancestors(parent, 1);
    return leaf;
}

void TreeArena::append_leaves(std::span<const NodeId> parents, std::uint32_t first_row) {
    for (const NodeId parent : parents)
        if (!at(parent).group) broken_rule("rows are filed under groups");
    // How many leaves each group takes, so that its children grow once and its ancestors' sizes
    // are counted once a group rather than once a leaf.
    std::vector<std::uint32_t> taken(nodes_.size(), 0);
    for (const NodeId parent : parents) ++taken[parent];
    for (NodeId group = 0; group < taken.size(); ++group)
        if (taken[group] != 0) nodes_[group].children.reserve(nodes_[group].children.size() + taken[group]);
    reserve_nodes(parents.size());
    for (std::size_t at = 0; at < parents.size(); ++at) {
        const NodeId parent = parents[at];
        const auto leaf = static_cast<NodeId>(nodes_.size());
        Node node;
        node.parent = parent;
        node.payload = first_row + static_cast<std::uint32_t>(at);
        node.depth = static_cast<std::uint16_t>(nodes_[parent].depth + 1);
        nodes_.push_back(std::move(node));
        nodes_[parent].children.push_back(leaf);
    }
    for (NodeId group = 0; group < taken.size(); ++group)
        if (taken[group] != 0) grow_ancestors(group, taken[group]);
    invalidate_positions();
}

namespace {

std::uint64_t group_hash(NodeId parent, const TableValue& key_form) {
    std::uint64_t hash = hash_value(key_form) ^ (std::uint64_t{parent} * 0xC2B2AE3D27D4EB4Full);
    // Slots are picked by the low bits, which the key hashes of small integers barely vary.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 33);
}

}  // namespace

// Slots keep the high half of the hash; growing needs the low bits again, from the key.
std::uint64_t TreeArena::slot_hash(const GroupSlot& slot) const {
    return group_hash(slot.parent, keys_[slot.group].to_key());
}

void TreeArena::grow_group_index(std::size_t groups) {
    if (groups * 2 <= group_slots_.size()) return;
    std::size_t capacity = 16;
    while (capacity < groups * 2) capacity <<= 1;
    std::vector<GroupSlot> old = std::move(group_slots_);
    group_slots_.clear();
    {
        Spare& bin = spare();
        std::lock_guard lock(bin.mutex);
        take_kept(bin.group_slots, group_slots_, capacity);
    }
    group_slots_.assign(capacity, GroupSlot{});
    const std::size_t mask = capacity - 1;
    for (const GroupSlot& slot : old) {
        if (slot.node == kRootNode) continue;
        std::size_t at = slot_hash(slot) & mask;
        while (group_slots_[at].node != kRootNode) at = (at + 1) & mask;
        group_slots_[at] = slot;
    }
}

std::size_t TreeArena::find_group_slot(NodeId parent, const TableValue& key, std::uint64_t hash) const {
    const std::size_t mask = group_slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const GroupSlot& slot = group_slots_[at];
        if (slot.node == kRootNode) return at;
        if (slot.hash != static_cast<std::uint32_t>(hash >> 32) || slot.parent != parent) continue;
        if (keys_[slot.group].to_key() == key) return at;
    }
}

void TreeArena::ensure_group_index() {
    if (group_index_valid_) return;
    group_index_valid_ = true;
    group_slots_.clear();
    indexed_groups_ = 0;
    grow_group_index(keys_.size());
    for (NodeId node = 1; node < nodes_.size(); ++node) {
        if (!nodes_[node].group) continue;
        const NodeId parent = nodes_[node].parent;
        const TableValue& key = keys_[nodes_[node].payload].to_key();
        const std::uint64_t hash = group_hash(parent, key);
        // Moves can leave two equal groups under one parent; the first one stays findable.
        const std::size_t slot = find_group_slot(parent, key, hash);
        if (group_slots_[slot].node != kRootNode) continue;
        group_slots_[slot] = GroupSlot{static_cast<std::uint32_t>(hash >> 32), node, parent, nodes_[node].payload};
        ++indexed_groups_;
    }
}

NodeId TreeArena::push_group_node(NodeId parent, const TableValue& key) {
    const auto group = static_cast<NodeId>(nodes_.size());
    Node node;
    node.parent = parent;
    node.group = true;
    node.payload = add_group_slot(key);
    node.depth = static_cast<std::uint16_t>(nodes_[parent].depth + 1);
    nodes_.push_back(std::move(node));
    return group;
}

NodeId TreeArena::create_group(NodeId parent, const TableValue& key) {
    const NodeId group = push_group_node(parent, key);
    Node& owner = nodes_[parent];
    std::uint32_t place = owner.group_count;
    if (ordered_groups_) {
        for (std::uint32_t sibling = 0; sibling < owner.group_count; ++sibling) {
            if (TableValue::compare(key, group_key(owner.children[sibling])) < 0) {
                place = sibling;
                break;
            }
        }
    }
    owner.children.insert(owner.children.begin() + place, group);
    ++owner.group_count;
    grow_ancestors(parent, 1);
    path_map_.reset();
    invalidate_positions();
    return group;
}

void TreeArena::index_group(NodeId group, std::size_t slot, std::uint64_t hash) {
    group_slots_[slot] = GroupSlot{static_cast<std::uint32_t>(hash >> 32), group, nodes_[group].parent, nodes_[group].payload};
    ++indexed_groups_;
}

NodeId TreeArena::find_or_create_group(NodeId parent, const TableValue& key) {
    const TableValue& probe = key.to_key();
    if (!group_index_valid_ && nodes_[parent].group_count <= kScannedGroups) {
        // A few siblings are cheaper to read than the whole index is to rebuild. Of two equal
        // groups (moves can make them) the first made wins, as in the index.
        const Node& owner = nodes_[parent];
        std::optional<NodeId> found;
        for (std::uint32_t sibling = 0; sibling < owner.group_count; ++sibling) {
            const NodeId child = owner.children[sibling];
            if ((!found || child < *found) && keys_[nodes_[child].payload].to_key() == probe) found = child;
        }
        return found ? *found : create_group(parent, key);
    }
    ensure_group_index();
    if ((indexed_groups_ + 1) * 2 > group_slots_.size()) grow_group_index(indexed_groups_ + 1);
    const std::uint64_t hash = group_hash(parent, probe);
    const std::size_t slot = find_group_slot(parent, probe, hash);
    if (group_slots_[slot].node != kRootNode) return group_slots_[slot].node;
    const NodeId group = create_group(parent, key);
    index_group(group, slot, hash);
    return group;
}

NodeId TreeArena::append_group(NodeId parent, const TableValue& key) {
    if (!at(parent).group) broken_rule("groups are made under groups");
    const NodeId group = create_group(parent, key);
    if (group_index_valid_ && indexed_groups_ > 0) {
        // An index already in use is kept up to date, so that builds mixing both kinds of
        // insert rebuild it at most once.
        grow_group_index(indexed_groups_ + 1);
        const TableValue& probe = key.to_key();
        const std::uint64_t hash = group_hash(parent, probe);
        const std::size_t slot = find_group_slot(parent, probe, hash);
        if (group_slots_[slot].node == kRootNode) index_group(group, slot, hash);
    } else {
        group_index_valid_ = false;
    }
    return group;
}

NodeId TreeArena::append_groups(NodeId parent, std::span<const TableValue> keys) {
    if (!at(parent).group) broken_rule("groups are made under groups");
    const auto first = static_cast<NodeId>(nodes_.size());
    // Groups placed in key order, or an index kept up to date, take one group at a time.
    if (ordered_groups_ || (group_index_valid_ && indexed_groups_ > 0)) {
        for (const TableValue& key : keys) append_group(parent, key);
        return first;
    }
    if (keys.empty()) return first;
    for (const TableValue& key : keys) push_group_node(parent, key);
    Node& owner = nodes_[parent];
    const auto place = owner.children.insert(owner.children.begin() + owner.group_count, keys.size(), NodeId{0});
    std::iota(place, place + static_cast<std::ptrdiff_t>(keys.size()), first);
    owner.group_count += static_cast<std::uint32_t>(keys.size());
    grow_ancestors(parent, static_cast<std::int64_t>(keys.size()));
    path_map_.reset();
    invalidate_positions();
    group_index_valid_ = false;
    return first;
}

NodeId TreeArena::insert_group_path(NodeId start, std::span<const TableValue> keys) {
    if (!at(start).group) broken_rule("group paths start at a group");
    NodeId node = start;
    for (const TableValue& key : keys) node = find_or_create_group(node, key);
    return node;
}

std::uint32_t TreeArena::add_group_slot(const TableValue& key) {
    const auto slot = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
    cells_.resize(cells_.size() + cell_width_);
    return slot;
}

void TreeArena::widen_cells(std::size_t width) {
    if (width <= cell_width_) return;
    // Grown by half again at least, so that columns added one at a time restride rarely.
    width = std::max(width, cell_width_ + cell_width_ / 2);
    std::vector<TableValue> wider;
    {
        Spare& bin = spare();
        std::lock_guard lock(bin.mutex);
        if (bin.cells.capacity() >= keys_.size() * width) wider.swap(bin.cells);
    }
    wider.clear();
    wider.resize(keys_.size() * width);
    for (std::size_t group = 0; group < keys_.size(); ++group) {
        std::move(cells_.begin() + static_cast<std::ptrdiff_t>(group * cell_width_),
                  cells_.begin() + static_cast<std::ptrdiff_t>((group + 1) * cell_width_),
                  wider.begin() + static_cast<std::ptrdiff_t>(group * width));
    }
    cells_.swap(wider);
    cell_width_ = width;
    Spare& bin = spare();
    std::lock_guard lock(bin.mutex);
    keep_larger(bin.cells, wider);
}

void TreeArena::reserve_groups(std::size_t more) {
    const std::size_t groups = keys_.size() + more;
    // The columns' cells are made room for now, while few groups exist to restride.
    widen_cells(column_count());
    Spare& bin = spare();
    FreshPages pages;
    take_or_reserve(bin.mutex, bin.nodes, nodes_, nodes_.size() + more, pages);
    take_or_reserve(bin.mutex, bin.keys, keys_, groups, pages);
    take_or_reserve(bin.mutex, bin.cells, cells_, groups * cell_width_, pages);
    std::vector<std::jthread> threads = pages.map_beside();
    if (threads.empty()) return;
    mapping_.reset();
    mapping_ = std::make_unique<PageMapping>(PageMapping{std::move(threads)});
}

// --- Moving ------------------------------------------------------------------------------

bool TreeArena::move_node(NodeId node, NodeId new_parent, std::uint64_t position) {
    at(node);
    at(new_parent);
    if (node == kRootNode || node == new_parent || !nodes_[new_parent].group) return false;
    for (NodeId up = new_parent; up != kRootNode;) {
        up = nodes_[up].parent;
        if (up == node) return false;
    }
    group_index_valid_ = false;
    path_map_.reset();

    const NodeId old_parent = nodes_[node].parent;
    auto& siblings = nodes_[old_parent].children;
    const auto found = std::find(siblings.begin(), siblings.end(), node);
    if (found == siblings.end()) return false;
    const auto old_position = static_cast<std::uint64_t>(found - siblings.begin());
    siblings.erase(found);
    const bool group = nodes_[node].group;
    if (group) --nodes_[old_parent].group_count;
    invalidate_positions();
    const std::uint64_t moved = nodes_[node].size;
    grow_ancestors(old_parent, -static_cast<std::int64_t>(moved));

    if (new_parent == old_parent && old_position < position) --position;
    Node& target = nodes_[new_parent];
    const std::uint64_t groups = target.group_count;
    const std::uint64_t place = group ? std::min(position, groups)
                                      : std::clamp<std::uint64_t>(position, groups, target.children.size());
    target.children.insert(target.children.begin() + static_cast<std::ptrdiff_t>(place), node);
    if (group) ++target.group_count;
    nodes_[node].parent = new_parent;
    grow_ancestors(new_parent, static_cast<std::int64_t>(moved));

    const auto wanted = static_cast<std::uint16_t>(nodes_[new_parent].depth + 1);
    if (nodes_[node].depth != wanted) {
        const auto shift = static_cast<std::uint16_t>(wanted - nodes_[node].depth);
        std::vector<NodeId> stack{node};
        while (!stack.empty()) {
            const NodeId current = stack.back();
            stack.pop_back();
            nodes_[current].depth = static_cast<std::uint16_t>(nodes_[current].depth + shift);
            stack.insert(stack.end(), nodes_[current].children.begin(), nodes_[current].children.end());
        }
    }
    return true;
}

void remap_indices(std::vector<NodeId>& nodes, std::span<const std::optional<NodeId>> map) {
    std::size_t kept = 0;
    for (const NodeId node : nodes) {
        if (node >= map.size()) broken_rule("node numbers passed to a tree come from that tree");
        if (map[node]) nodes[kept++] = *map[node];
    }
    nodes.resize(kept);
}

std::vector<std::optional<NodeId>> TreeArena::prune_row_tree(std::span<const std::uint8_t> keep) {
    if (keep.size() != nodes_.size()) broken_rule("a keep list holds one flag a node");
    const std::size_t count = nodes_.size();
    // Reachable through kept nodes, found from the root down: after moves a child may stand
    // before its parent in the arena, so arena order alone cannot tell.
    std::vector<std::uint8_t> reached(count, 0);
    std::vector<NodeId> order;  // pre-order of the reached nodes
    order.reserve(count);
    std::vector<NodeId> stack{kRootNode};
    while (!stack.empty()) {
        const NodeId node = stack.back();
        stack.pop_back();
        reached[node] = 1;
        order.push_back(node);
        const auto& children = nodes_[node].children;
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (keep[*child] != 0) stack.push_back(*child);
        }
    }
    std::vector<std::optional<NodeId>> map(count);
    if (order.size() == count) {
        for (NodeId node = 0; node < count; ++node) map[node] = node;
        return map;
    }
    NodeId next = 0;
    for (NodeId node = 0; node < count; ++node) {
        if (reached[node]) map[node] = next++;
    }
    std::vector<Node> kept(next);
    for (NodeId node = 0; node < count; ++node) {
        if (!map[node]) continue;
        Node& moved = kept[*map[node]];
        moved = std::move(nodes_[node]);
        moved.parent = node == kRootNode ? kRootNode : *map[moved.parent];
        remap_indices(moved.children, map);
    }
    nodes_ = std::move(kept);
    // Sizes from the deepest nodes up: in reverse pre-order every child comes before its parent.
    for (auto node = order.rbegin(); node != order.rend(); ++node) {
        Node& entry = nodes_[*map[*node]];
        entry.size = 1;
        entry.group_count = 0;
        for (const NodeId child : entry.children) {
            entry.size += nodes_[child].size;
            if (nodes_[child].group) ++entry.group_count;
        }
    }
    group_index_valid_ = false;
    group_slots_.clear();
    indexed_groups_ = 0;
    path_map_.reset();
    invalidate_positions();
    return map;
}

// --- Paths -------------------------------------------------------------------------------

std::string TreeArena::segment_of(NodeId node) const {
    const Node& entry = at(node);
    if (entry.group) return table_value_text(keys_[entry.payload]);
    if (column_count() > 0) {
        auto value = leaf_value(node, 0);
        return value ? table_value_text(*value) : std::string{};
    }
    return std::to_string(position_of(node));
}

std::string TreeArena::path_of(NodeId node) const {
    if (node == kRootNode) return {};
    std::vector<NodeId> chain;
    for (NodeId up = node; up != kRootNode; up = at(up).parent) chain.push_back(up);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path.push_back(kPathSeparator);
        path += segment_of(*it);
    }
    return path;
}

bool TreeArena::leaf_matches(NodeId leaf, std::string_view segment) const {
    if (column_count() == 0) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, position_of(leaf)).ptr;
        return std::string_view(digits, static_cast<std::size_t>(end - digits)) == segment;
    }
    const auto value = leaf_value(leaf, 0);
    return value ? value->equals_text(segment) : segment.empty();
}

std::optional<NodeId> TreeArena::row_by_path(std::string_view path) const {
    NodeId node = kRootNode;
    if (path.empty()) return node;
    while (true) {
        const std::size_t cut = path.find(kPathSeparator);
        const std::string_view segment = path.substr(0, cut);
        const Node& entry = nodes_[node];
        std::optional<NodeId> next;
        for (const NodeId child : entry.children) {
            const bool match = nodes_[child].group ? keys_[nodes_[child].payload].equals_text(segment)
                                                   : leaf_matches(child, segment);
            if (match) {
                next = child;
                break;
            }
        }
        if (!next) return std::nullopt;
        node = *next;
        if (cut == std::string_view::npos) return node;
        path.remove_prefix(cut + 1);
    }
}

const TreeArena::PathMap& TreeArena::path_map() const {
    return path_map_.get([this] {
        // Hashes are taken as the path texts are joined (join_path): the hasher reads a byte
        // stream, so a parent's state carried down hashes the child's whole path.
        struct Pending {
            NodeId node;
            bool empty_path;
            SipHasher13 hasher;
        };
        // Names the groups just below `parent`, and lists those with groups below them in turn.
        const auto name_children = [this](const Pending& parent, std::vector<PathEntry>& out, std::vector<Pending>& stack) {
            const Node& entry = nodes_[parent.node];
            for (std::uint32_t child = 0; child < entry.group_count; ++child) {
                const NodeId group = entry.children[child];
                const TableValue& key = keys_[nodes_[group].payload];
                std::string spelled;
                if (key.kind() != TableValue::Kind::kText) spelled = table_value_text(key);
                const std::string_view segment = key.kind() == TableValue::Kind::kText ? key.as_text() : spelled;
                Pending next{group, parent.empty_path && segment.empty(), parent.hasher};
                if (!parent.empty_path) next.hasher.write(std::string_view(&kPathSeparator, 1));
                next.hasher.write(segment);
                out.push_back(PathEntry{next.hasher.finish(), group, 0});
                if (nodes_[group].group_count > 0) stack.push_back(next);  // groups below it to name
            }
        };
        // Names every group below the listed ones, depth first, the last listed first.
        const auto walk = [&](std::vector<Pending>& stack, std::vector<PathEntry>& out) {
            while (!stack.empty()) {
                const Pending parent = stack.back();
                stack.pop_back();
                name_children(parent, out, stack);
            }
        };
        PathMap map;
        reserve_populated(map.entries, keys_.size());
        const Pending root{kRootNode, true, SipHasher13(0, 0)};
        map.entries.push_back(PathEntry{root.hasher.finish(), kRootNode, 0});
        std::vector<Pending> stack;
        name_children(root, map.entries, stack);
        if (keys_.size() < kSideBySidePaths || stack.size() < 2) {
            walk(stack, map.entries);
        } else {
            // The walk takes the root's groups from the last: those it takes first are walked
            // here, the others, about half the tree, by a helper whose entries then follow this
            // thread's. The entries so come in the order of one walk.
            std::uint64_t total = 0;
            for (const Pending& pending : stack) total += nodes_[pending.node].size;
            std::size_t split = 0;  // the helper's: stack[0, split)
            std::uint64_t helper_nodes = 0;
            while (split + 1 < stack.size() && helper_nodes * 2 < total) helper_nodes += nodes_[stack[split++].node].size;
            std::vector<Pending> helper_stack(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(split));
            stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(split));
            std::vector<PathEntry> helper_entries;
            reserve_populated(helper_entries, std::min<std::size_t>(helper_nodes, keys_.size()));
            std::exception_ptr failed;
            {
                std::jthread helper([&] {
                    try {
                        walk(helper_stack, helper_entries);
                    } catch (...) {
                        failed = std::current_exception();
                    }
                });
                walk(stack, map.entries);
            }
            if (failed) std::rethrow_exception(failed);
            map.entries.insert(map.entries.end(), helper_entries.begin(), helper_entries.end());
        }
        // Chained in a pass of their own, once every hash is known: the buckets of a large tree
        // lie beyond the near caches, and a loop that does nothing else keeps many of those
        // reads in flight at once.
        std::size_t buckets = 16;  // one or two entries a bucket: short chains, small buckets
        while (buckets * 2 < map.entries.size()) buckets <<= 1;
        map.last.assign(buckets, 0);
        const std::size_t mask = buckets - 1;
        for (std::size_t at = 0; at < map.entries.size(); ++at) {
            std::uint32_t& last = map.last[map.entries[at].hash & mask];
            map.entries[at].previous = last;
            last = static_cast<std::uint32_t>(at + 1);
        }
        return map;
    });
}

std::string TreeArena::joined_group_path(NodeId group) const {
    std::vector<NodeId> chain;
    for (NodeId up = group; up != kRootNode; up = nodes_[up].parent) chain.push_back(up);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path = join_path(path, table_value_text(keys_[nodes_[*it].payload]));
    return path;
}

std::optional<NodeId> TreeArena::group_by_path(std::string_view path) const {
    const PathMap& map = path_map();
    SipHasher13 hasher(0, 0);
    hasher.write(path);
    const std::uint64_t hash = hasher.finish();
    // Two groups can share a path text; the one met last while filling wins, as a map's
    // insert_or_assign would have it.
    for (std::uint32_t at = map.last[hash & (map.last.size() - 1)]; at != 0;) {
        const PathEntry& entry = map.entries[at - 1];
        if (entry.hash == hash && joined_group_path(entry.node) == path) return entry.node;
        at = entry.previous;
    }
    return std::nullopt;
}

// --- Positions ---------------------------------------------------------------------------

namespace {

// Asks for large pages under a big array before it is first written: a walk from a random row of
// a million reads one place in 16 MB, and with small pages that read also misses the address
// cache, which costs more than the read itself.
template <class T>
void reserve_on_large_pages(std::vector<T>& array, std::size_t count) {
    array.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(array.data()) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(array.data() + count) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

const TreeArena::Positions& TreeArena::positions() const {
    return positions_.get([this] {
        Positions cache;
        {
            Spare& bin = spare();
            std::lock_guard lock(bin.mutex);
            take_kept(bin.places, cache.nodes, nodes_.size());
        }
        if (cache.nodes.capacity() < nodes_.size()) reserve_on_large_pages(cache.nodes, nodes_.size());
        cache.nodes.resize(nodes_.size());
        // Parents get their slots in node order, so the root takes slot 0.
        for (NodeId parent = 0; parent < nodes_.size(); ++parent) {
            if (parent != kRootNode && nodes_[parent].children.empty()) continue;
            cache.parents.push_back(ParentSlot{parent, 0, 0, PlaceSlot{}});
        }
        for (std::uint32_t slot = 0; slot < cache.parents.size(); ++slot) {
            ParentSlot& parent_slot = cache.parents[slot];
            const std::vector<NodeId>& children = nodes_[parent_slot.node].children;
            // Leaves (every child from group_count on) are one row each: only the groups before
            // them are read to find where the run of one-row children starts.
            auto unit_from = std::min(nodes_[parent_slot.node].group_count, static_cast<std::uint32_t>(children.size()));
            while (unit_from > 0 && nodes_[children[unit_from - 1]].size == 1) --unit_from;
            parent_slot.unit_from = unit_from;
            parent_slot.offsets_from = static_cast<std::uint32_t>(cache.offsets.size());
            std::uint64_t running = 0;
            for (std::uint32_t k = 0; k < children.size(); ++k) {
                const NodeId child = children[k];
                cache.nodes[child] = PlaceSlot{k, slot};
                if (k <= unit_from) {
                    cache.offsets.push_back(running);
                    running += nodes_[child].size;
                }
            }
            if (unit_from == children.size()) cache.offsets.push_back(running);
        }
        for (ParentSlot& parent_slot : cache.parents) parent_slot.place = cache.nodes[parent_slot.node];
        return cache;
    });
}

TreeArena::Place TreeArena::place_of(NodeId node) const {
    const Positions& cache = positions();
    if (node >= cache.nodes.size()) broken_rule("node numbers passed to a tree come from that tree");
    if (node == kRootNode) return Place{};
    const PlaceSlot& place = cache.nodes[node];
    const ParentSlot& parent = cache.parents[place.parent_slot];
    return Place{cache.offset(parent, place.position), place.position, parent.node};
}

std::uint32_t TreeArena::position_of(NodeId node) const {
    at(node);
    return positions().nodes[node].position;
}

std::uint64_t TreeArena::offset_of(NodeId node) const {
    return place_of(node).offset;
}

std::uint64_t TreeArena::child_offset(NodeId parent, std::uint64_t k) const {
    const Node& entry = at(parent);
    if (k == 0 || entry.children.empty()) return 0;
    if (k < entry.children.size()) return offset_of(entry.children[k]);
    const NodeId last = entry.children.back();
    return offset_of(last) + nodes_[last].size;
}

void TreeArena::build_caches() const {
    path_map();
    positions();
}

// --- Cells and totals ----------------------------------------------------------------------

namespace {
const TableValue kNoValue{};

}

TableValue TreeArena::node_cell_value(NodeId node, std::size_t column) const {
    const Node& entry = at(node);
    if (column >= column_count()) return {};
    if (entry.group) return column < cell_width_ ? cells_of(entry.payload)[column] : TableValue{};
    auto value = leaf_value(node, column);
    return value ? std::move(*value) : TableValue{};
}

void TreeArena::leaf_rows(NodeId node, std::vector<NodeId>& out) const {
    std::vector<NodeId> stack(at(node).children.rbegin(), at(node).children.rend());
    while (!stack.empty()) {
        const NodeId current = stack.back();
        stack.pop_back();
        const Node& entry = nodes_[current];
        if (entry.group) {
            stack.insert(stack.end(), entry.children.rbegin(), entry.children.rend());
        } else {
            out.push_back(current);
        }
    }
}

void TreeArena::add_child_extent(ChildExtent extent) { extents_.push_back(extent); }

void TreeArena::set_cell(NodeId node, std::size_t column, TableValue value) {
    if (!at(node).group) return;
    if (column >= cell_width_) widen_cells(std::max(column + 1, column_count()));
    cells_of(nodes_[node].payload)[column] = std::move(value);
}

std::span<TableValue> TreeArena::writable_group_cells(NodeId group, std::size_t width) {
    if (!at(group).group) broken_rule("only groups have cells");
    if (width > cell_width_) widen_cells(std::max(width, column_count()));
    return {cells_of(nodes_[group].payload), cell_width_};
}

TableValue TreeArena::extent_cell(std::size_t column, bool minimum, NodeId node) const {
    const Node& entry = at(node);
    if (!entry.group) return {};
    for (const ChildExtent& extent : extents_) {
        if (extent.source != column || extent.minimum != minimum) continue;
        return extent.target < cell_width_ ? cells_of(entry.payload)[extent.target] : TableValue{};
    }
    return {};
}

bool TreeArena::row_numbers(std::size_t, std::vector<NumberCell>&) const { return false; }

void TreeArena::recompute_totals() {
    // One walk over the data rows a column: each row's value is read once and handed to every
    // group above it. The rows come depth first in child order, so each group sees its own rows
    // in the order a walk of that group alone would give, and float sums come out the same.
    // The walk up reads a small array of parent slots, not the nodes.
    // The rows as leaf_rows lists them, each with its group's slot, read from the groups alone:
    // a group's children are its groups, then its rows.
    std::vector<NodeId> rows;
    std::vector<std::uint32_t> row_slot;
    rows.reserve(nodes_.size());
    row_slot.reserve(nodes_.size());
    struct Step {
        NodeId group;
        bool rows;
    };
    std::vector<Step> steps{Step{kRootNode, false}};
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        const Node& group = nodes_[step.group];
        if (step.rows) {
            for (std::size_t k = group.group_count; k < group.children.size(); ++k) {
                rows.push_back(group.children[k]);
                row_slot.push_back(group.payload);
            }
            continue;
        }
        if (group.children.size() > group.group_count) steps.push_back(Step{step.group, true});
        for (std::uint32_t k = group.group_count; k-- > 0;) steps.push_back(Step{group.children[k], false});
    }
    const std::size_t columns = column_count();
    bool numeric = false;
    for (std::size_t column = 0; column < columns; ++column) {
        const TotalKind kind = column_total(column);
        numeric = numeric || (kind != TotalKind::kNone && kind != TotalKind::kCount && kind != TotalKind::kDistinct);
    }
    // One pass in node order, which streams through the nodes rather than reading them where the
    // walk goes: each group's parent slot, and for numeric columns each row's slot by node, a
    // small array that the walk below reads in place of the large nodes.
    constexpr std::uint32_t kTop = ~std::uint32_t{0};
    std::vector<std::uint32_t> parent_slot(keys_.size(), kTop);
    std::vector<std::uint32_t> slot_by_node(numeric ? nodes_.size() : 0);
    for (NodeId node = 1; node < nodes_.size(); ++node) {
        const Node& entry = nodes_[node];
        if (entry.group) {
            parent_slot[entry.payload] = nodes_[entry.parent].payload;
        } else if (numeric) {
            slot_by_node[node] = entry.payload;
        }
    }

    cells_.clear();
    cell_width_ = 0;
    widen_cells(columns);
    cell_width_ = columns;
    std::vector<Totaler> totalers;
    std::vector<NumberCell> numbers, by_row;
    std::vector<std::uint32_t> row_payload;  // by walk position, once a numeric column asks
    for (std::size_t column = 0; column < columns; ++column) {
        const TotalKind kind = column_total(column);
        if (kind == TotalKind::kNone) continue;  // every group's cell stays Empty
        totalers.assign(keys_.size(), Totaler(kind));
        const auto add_up = [&](std::size_t at, const TableValue& cell) {
            for (std::uint32_t slot = row_slot[at]; slot != kTop; slot = parent_slot[slot]) totalers[slot].add(cell);
        };
        if (kind == TotalKind::kCount) {
            for (std::size_t at = 0; at < rows.size(); ++at) add_up(at, kNoValue);
        } else if (kind == TotalKind::kDistinct) {
            for (std::size_t at = 0; at < rows.size(); ++at) {
                // A row without a value counts for Count only; the walk goes on past it.
                const std::optional<TableValue> value = leaf_value(rows[at], column);
                add_up(at, value ? *value : kNoValue);
            }
        } else {
            // Numeric totals read only numbers: the getters run in node order, which is the
            // order the rows were stored in, and the walk in row order reads a compact copy.
            // The rows lie scattered over the array: fetch a little ahead, so that large trees
            // wait on memory once per stretch rather than once per row.
            constexpr std::size_t kAhead = 16;
            const auto add_numbers = [&](const std::vector<NumberCell>& cells, std::span<const std::uint32_t> index) {
                for (std::size_t at = 0; at < rows.size(); ++at) {
                    if (at + kAhead < rows.size()) __builtin_prefetch(&cells[index[at + kAhead]]);
                    const NumberCell& cell = cells[index[at]];
                    for (std::uint32_t slot = row_slot[at]; slot != kTop; slot = parent_slot[slot]) totalers[slot].add(cell);
                }
            };
            if (row_numbers(column, by_row)) {
                // By row slot, in one loop over the rows' own array: the slots of the rows in
                // walk order are read once for all columns.
                if (row_payload.empty()) {
                    row_payload.resize(rows.size());
                    for (std::size_t at = 0; at < rows.size(); ++at) row_payload[at] = slot_by_node[rows[at]];
                }
                add_numbers(by_row, row_payload);
            } else {
                numbers.assign(nodes_.size(), NumberCell{});
                for (NodeId node = 1; node < nodes_.size(); ++node) {
                    if (nodes_[node].group) continue;
                    if (const std::optional<TableValue> value = leaf_value(node, column)) numbers[node] = NumberCell::of(*value);
                }
                add_numbers(numbers, rows);
            }
        }
        for (std::uint32_t group = 0; group < keys_.size(); ++group) cells_of(group)[column] = totalers[group].finish();
    }
    recompute_extents();
}

void TreeArena::widen_for(std::span<const ChildExtent> extents) {
    std::size_t widest = 0;
    for (const ChildExtent& extent : extents) widest = std::max(widest, extent.target + 1);
    if (widest > cell_width_) widen_cells(std::max(widest, column_count()));
}

void TreeArena::fold_extents(NodeId node, std::span<const ChildExtent> extents) {
    for (const ChildExtent& extent : extents) {
        double folded = 0.0;
        for (const NodeId child : nodes_[node].children) {
            // A child without a value is passed over, like any other non-number.
            const TableValue value = node_cell_value(child, extent.source);
            double number;
            if (value.kind() == TableValue::Kind::kInt) {
                number = static_cast<double>(value.as_int());
            } else if (value.kind() == TableValue::Kind::kFloat) {
                number = value.as_float();
            } else {
                continue;
            }
            if (extent.minimum ? number < folded : number > folded) folded = number;
        }
        cells_of(nodes_[node].payload)[extent.target] = TableValue::real(folded);
    }
}

void TreeArena::apply_extents(NodeId node, std::span<const ChildExtent> extents) {
    if (!at(node).group || extents.empty()) return;
    widen_for(extents);
    fold_extents(node, extents);
}

void TreeArena::recompute_extents() {
    if (extents_.empty()) return;
    widen_for(extents_);
    for (NodeId node = 0; node < nodes_.size(); ++node) {
        if (nodes_[node].group) fold_extents(node, extents_);
    }
}

void TreeArena::recompute_node_extents(NodeId node) { apply_extents(node, extents_); }

std::uint64_t TreeArena::fingerprint() const {
    SipHasher13 hasher(0, 0);
    hasher.write_u64(nodes_.size());
    // The stream is spelled into a buffer and hashed a buffer at a time: fed in three pieces a
    // node, a large tree's hash spent more on the pieces than on the hashing.
    constexpr std::size_t kBuffer = 4096;
    char buffer[kBuffer];
    std::size_t used = 0;
    const auto put = [&](const char* bytes, std::size_t count) {
        if (used + count > kBuffer) {
            hasher.write(std::string_view(buffer, used));
            used = 0;
            if (count > kBuffer) {
                hasher.write(std::string_view(bytes, count));
                return;
            }
        }
        std::memcpy(buffer + used, bytes, count);
        used += count;
    };
    std::string spelled;
    for (NodeId node = 1; node < nodes_.size(); ++node) {
        const Node& entry = nodes_[node];
        std::uint64_t parent = entry.parent;  // as write_u64 takes it, little-endian
        if constexpr (std::endian::native == std::endian::big) parent = std::byteswap(parent);
        char word[sizeof parent];
        std::memcpy(word, &parent, sizeof parent);
        put(word, sizeof word);
        // A text key is its own segment: read in place, not spelled into a string a node.
        const TableValue* key = entry.group ? &keys_[entry.payload] : nullptr;
        if (key && key->kind() == TableValue::Kind::kText) {
            const std::string_view text = key->as_text();
            put(text.data(), text.size());
        } else {
            spelled = segment_of(node);
            put(spelled.data(), spelled.size());
        }
        const char end = '\xFF';
        put(&end, 1);
    }
    hasher.write(std::string_view(buffer, used));
    return hasher.finish();
}

}  // namespace velmar::table
