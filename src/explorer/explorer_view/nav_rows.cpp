/*
 * Turns the flat item list into the ordered rows of a tree. prepare_nav_rows() filters the items,
 * builds a NavTree by folder or by kind, and flattens it under a collapsed set; when regrouping it
 * also works out a new collapsed set. It reads only its inputs and constant fallbacks, so nothing
 * here needs a lock while a job runs it. asset_key() has to spell keys exactly as NavTree does,
 * because callers find rows by comparing the two.
 */
#include "explorer/explorer_view/nav_rows.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "base/unicode.hpp"

namespace velmar::explorer_view {

namespace {

constexpr std::string_view kOther = "Other";

// Empty pieces are dropped, so "a//b/" gives "a" and "b", and an empty path gives none. The views
// point into path, which must outlive them.
std::vector<std::string_view> pieces_of(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) pieces.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return pieces;
}

// A kind past the end of the labels falls into the shared "Other" group. The view may point into
// kind_labels.
std::string_view group_label(explorer::KindId kind, const std::vector<std::string>& kind_labels) {
    return kind < kind_labels.size() ? std::string_view(kind_labels[kind]) : kOther;
}

// A tree of rows in insertion order; children listed per node, found by key.
class NavTree {
public:
    // Node 0 is the root. It never becomes a row, so index 0 also serves as "no parent" in the
    // loops below.
    NavTree() { nodes_.push_back(Node{}); }

    // Finds or creates the branch row of each prefix of the path and returns the last one, or the
    // root for no pieces. Nodes are addressed by index because push_back can move them.
    std::size_t ensure_path(std::span<const std::string_view> pieces) {
        std::size_t at = 0;
        std::string key;
        for (std::string_view piece : pieces) {
            if (!key.empty() || at != 0) key += kKeySeparator;
            key += piece;
            auto found = by_key_.find(key);
            if (found != by_key_.end()) {
                at = found->second;
                continue;
            }
            const std::size_t child = nodes_.size();
            // The root's own depth is already 1, so its children add nothing: "a" gets depth 1 and
            // "a/b" gets depth 2.
            nodes_.push_back(Node{NavRow{key, std::string(piece), nodes_[at].row.depth + (at == 0 ? 0u : 1u), true,
                                         false, false, 0, std::nullopt},
                                  {}});
            nodes_[at].children.push_back(child);
            by_key_.emplace(key, child);
            parents_.resize(nodes_.size());
            parents_[child] = at;
            at = child;
        }
        return at;
    }

    // Whether the row of a folder path is an asset row (an asset whose key is that path).
    bool names_asset(std::span<const std::string_view> pieces) const {
        if (pieces.empty() || asset_keys_.empty()) return false;
        std::string key;
        for (std::string_view piece : pieces) {
            if (!key.empty()) key += kKeySeparator;
            key += piece;
        }
        return asset_keys_.contains(key);
    }

    // Asset keys go into asset_keys_ and not into by_key_, so ensure_path() never returns an asset
    // row as a parent.
    void add_asset(std::size_t parent, const explorer::NavItem& item) {
        std::string key = parent == 0 ? item.id : nodes_[parent].row.key + kKeySeparator + item.id;
        asset_keys_.insert(key);
        const std::size_t child = nodes_.size();
        nodes_.push_back(Node{NavRow{std::move(key), item.title, parent == 0 ? 1u : nodes_[parent].row.depth + 1, false,
                                     false, false, 0, item},
                              {}});
        nodes_[parent].children.push_back(child);
        parents_.resize(nodes_.size());
        parents_[child] = parent;
        // Counts the asset in every branch above it: one in a/b raises both b and a.
        for (std::size_t up = parent; up != 0; up = parents_[up]) ++nodes_[up].row.assets;
    }

    std::unordered_set<std::string> branch_keys() const {
        std::unordered_set<std::string> keys;
        for (std::size_t at = 1; at < nodes_.size(); ++at)
            if (!nodes_[at].row.item) keys.insert(nodes_[at].row.key);
        return keys;
    }

    NavPrepared flatten(const std::unordered_set<std::string>& collapsed) {
        NavPrepared out;
        walk(0, collapsed, out, true);
        return out;
    }

private:
    struct Node {
        NavRow row;
        std::vector<std::size_t> children;
    };

    // Depth first, parent before children. The walk goes on below a closed branch with shown
    // false, so branch_keys and branch_depths, which run in parallel, cover the whole tree; the
    // navigator's level buttons depend on that.
    void walk(std::size_t at, const std::unordered_set<std::string>& collapsed, NavPrepared& out, bool shown) {
        for (std::size_t child : nodes_[at].children) {
            NavRow& row = nodes_[child].row;
            row.branch = !row.item;
            row.has_children = !nodes_[child].children.empty();
            if (!row.item) {
                out.branch_keys.push_back(row.key);
                out.branch_depths.push_back(row.depth);
            }
            row.expanded = !row.item && !collapsed.contains(row.key);
            if (shown) out.rows.push_back(row);
            walk(child, collapsed, out, shown && row.expanded);
        }
    }

    std::vector<Node> nodes_;
    // Runs parallel to nodes_; the first entry is the root's.
    std::vector<std::size_t> parents_{0};
    std::unordered_map<std::string, std::size_t> by_key_;
    std::unordered_set<std::string> asset_keys_;
};

}  // namespace

// A key without a separator is returned whole. The result is a view into key.
std::string_view last_piece(std::string_view key) {
    const std::size_t cut = key.rfind(kKeySeparator);
    return cut == std::string_view::npos ? key : key.substr(cut + 1);
}

// Folder "a/b" and id "7" give the pieces a, b, 7; in kind mode the group label takes the place of
// the folder pieces. An item with no folder has its bare id as its key, as in add_asset().
std::string asset_key(const explorer::NavItem& item, NavMode mode, const std::vector<std::string>& kind_labels) {
    std::string key;
    if (mode == NavMode::kKinds) {
        key = group_label(item.kind, kind_labels);
    } else {
        for (std::string_view piece : pieces_of(item.folder)) {
            if (!key.empty()) key += kKeySeparator;
            key += piece;
        }
    }
    if (!key.empty()) key += kKeySeparator;
    return key + item.id;
}

NavPrepared prepare_nav_rows(const NavInputs& inputs) {
    static const std::vector<explorer::NavItem> kNoItems;
    static const std::vector<std::string> kNoTexts;
    static const std::unordered_set<std::string> kNoKeys;
    const auto& items = inputs.items ? *inputs.items : kNoItems;
    const auto& kind_labels = inputs.kind_labels ? *inputs.kind_labels : kNoTexts;
    const auto& skeleton = inputs.skeleton ? *inputs.skeleton : kNoTexts;
    const auto& collapsed = inputs.collapsed ? *inputs.collapsed : kNoKeys;

    // The match runs over folder, slash and title together, so "ps/cr" finds "Crate" in "props". A
    // query of blanks only counts as no filter.
    const std::string needle = unicode::to_lower(unicode::trim(inputs.query));
    std::vector<const explorer::NavItem*> matching;
    for (const explorer::NavItem& item : items) {
        if (needle.empty() || unicode::to_lower(item.folder + "/" + item.title).find(needle) != std::string::npos)
            matching.push_back(&item);
    }

    NavTree tree;
    if (inputs.mode == NavMode::kFolders) {
        // Skeleton paths go in before the items, so folders without items get rows too, and the
        // skeleton's order decides the order of its folders.
        for (const std::string& path : skeleton) {
            if (!needle.empty() && unicode::to_lower(path).find(needle) == std::string::npos) continue;
            tree.ensure_path(pieces_of(path));
        }
        for (const explorer::NavItem* item : matching) {
            const std::vector<std::string_view> pieces = pieces_of(item->folder);
            // An item whose folder row would be an asset row is left out.
            if (tree.names_asset(pieces)) continue;
            tree.add_asset(tree.ensure_path(pieces), *item);
        }
    } else {
        // One bucket per label plus a last one for kinds past the end. Groups appear in label
        // order, and empty ones get no row.
        std::vector<std::vector<const explorer::NavItem*>> buckets(kind_labels.size() + 1);
        for (const explorer::NavItem* item : matching)
            buckets[std::min<std::size_t>(item->kind, kind_labels.size())].push_back(item);
        for (std::size_t bucket = 0; bucket < buckets.size(); ++bucket) {
            auto& group = buckets[bucket];
            if (group.empty()) continue;
            std::stable_sort(group.begin(), group.end(), [](const explorer::NavItem* a, const explorer::NavItem* b) {
                if (a->title != b->title) return a->title < b->title;
                return a->id < b->id;
            });
            const std::string_view label = group_label(bucket, kind_labels);
            // Two kinds with the same label share one branch row, since ensure_path() finds the
            // key of the first.
            const std::size_t row = tree.ensure_path(std::span<const std::string_view>(&label, 1));
            for (const explorer::NavItem* item : group) tree.add_asset(row, *item);
        }
    }
    // prepared.collapsed stays null here, which tells the navigator to keep its own set.
    if (!inputs.regroup) {
        NavPrepared prepared = tree.flatten(collapsed);
        prepared.mode = inputs.mode;
        return prepared;
    }
    // Every branch row of the new tree joins the collapsed set (whose paths of the other grouping
    // stay, so a switch back finds them as the user left them), then the path to the remembered
    // asset opens again.
    std::unordered_set<std::string> regrouped = collapsed;
    regrouped.merge(tree.branch_keys());
    if (inputs.reveal) {
        auto found = std::find_if(items.begin(), items.end(), [&](const explorer::NavItem& item) { return item.id == *inputs.reveal; });
        if (found != items.end()) {
            const std::string key = asset_key(*found, inputs.mode, kind_labels);
            // Erases each proper prefix of the key: for the pieces a, b, 7 that is a and then a,
            // b. If the asset is gone, every branch of the new tree stays closed.
            for (std::size_t cut = key.find(kKeySeparator); cut != std::string::npos; cut = key.find(kKeySeparator, cut + 1))
                regrouped.erase(key.substr(0, cut));
        }
    }
    auto chosen = std::make_shared<const std::unordered_set<std::string>>(std::move(regrouped));
    NavPrepared prepared = tree.flatten(*chosen);
    prepared.mode = inputs.mode;
    prepared.collapsed = std::move(chosen);
    // Recorded even when the asset was not found, because Navigator::adopt() compares it with the
    // current selection.
    prepared.revealed = inputs.reveal;
    return prepared;
}

}  // namespace velmar::explorer_view
