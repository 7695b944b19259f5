// Removing a section dissolves it into its parent, so nothing the user filed is lost and no
// filing, order list or collapsed flag is left pointing at the old path.
#include <algorithm>

#include "hub/hub/state.hpp"

namespace velmar::hub {
namespace {

std::string parent_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool is_section(const SectionItem& item, std::string_view path) {
    const auto* section = std::get_if<SectionRef>(&item);
    return section != nullptr && section->path == path;
}

// Moves every member of `set` that lies at or under `from` to `to`; empty results are dropped.
bool rebase_set(std::set<std::string>& set, std::string_view from, std::string_view to) {
    std::vector<std::pair<std::string, std::string>> moves;
    for (const std::string& path : set) {
        if (std::optional<std::string> moved = rewrite_section_path(path, from, to))
            moves.emplace_back(path, std::move(*moved));
    }
    for (auto& [old_path, new_path] : moves) {
        set.erase(old_path);
        if (!new_path.empty()) set.insert(std::move(new_path));
    }
    return !moves.empty();
}

// Re-keys the filings at or under `from`; a filing that lands on the top level goes back to
// its kind's default section.
bool rebase_filings(std::unordered_map<std::uint64_t, std::string>& filings, std::string_view from, std::string_view to) {
    std::vector<std::pair<std::uint64_t, std::string>> refiled;
    for (const auto& [channel, path] : filings) {
        if (std::optional<std::string> moved = rewrite_section_path(path, from, to))
            refiled.emplace_back(channel, std::move(*moved));
    }
    for (auto& [channel, path] : refiled) {
        if (path.empty()) {
            filings.erase(channel);
        } else {
            filings[channel] = std::move(path);
        }
    }
    return !refiled.empty();
}

// Moves the order lists kept at or under `from`, appending to a list already at the new key.
bool rebase_orders(std::unordered_map<std::string, std::vector<SectionItem>>& orders, std::string_view from,
                   std::string_view to) {
    std::vector<std::pair<std::string, std::string>> moved_orders;
    for (const auto& [path, items] : orders) {
        if (std::optional<std::string> moved = rewrite_section_path(path, from, to))
            moved_orders.emplace_back(path, std::move(*moved));
    }
    for (auto& [old_path, new_path] : moved_orders) {
        std::vector<SectionItem> items = std::move(orders[old_path]);
        orders.erase(old_path);
        std::vector<SectionItem>& target = orders[new_path];
        target.insert(target.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    return !moved_orders.empty();
}

}  // namespace

bool HubState::remove_path(std::vector<SectionItem>& items, std::string_view path) {
    const auto gone = std::erase_if(items, [&](const SectionItem& item) {
        const auto* section = std::get_if<SectionRef>(&item);
        return section != nullptr && section->path == path;
    });
    return gone > 0;
}

void HubState::dedup_paths(std::vector<SectionItem>& items, bool& changed) {
    std::vector<SectionItem> kept;
    kept.reserve(items.size());
    for (SectionItem& item : items) {
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
    }
    if (kept.size() != items.size()) changed = true;
    items = std::move(kept);
}

bool HubLayout::remove_section(std::string_view requested) {
    const std::string removed = normalise_section_path(requested);
    // The top level is no section: dissolving it would drop the user's top-level order.
    if (removed.empty()) return false;
    const std::string parent = parent_of(removed);
    bool changed = sections.erase(removed) > 0;
    changed |= rebase_filings(channel_sections, removed, parent);

    changed |= rebase_set(sections, removed, parent);

    // The section's own order takes its place in the parent's order, where the parent lists it.
    std::vector<SectionItem> own;
    if (auto it = section_order.find(removed); it != section_order.end()) {
        own = std::move(it->second);
        section_order.erase(it);
    }
    rebase_items(own, removed, parent);
    if (auto it = section_order.find(parent); it != section_order.end()) {
        std::vector<SectionItem>& list = it->second;
        auto slot = std::find_if(list.begin(), list.end(), [&](const SectionItem& item) { return is_section(item, removed); });
        if (slot != list.end()) {
            const auto at = slot - list.begin();
            list.erase(slot);
            list.insert(list.begin() + at, std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
            changed = true;
        }
    }

    changed |= rebase_orders(section_order, removed, parent);

    const std::string under = removed + "/";
    const bool still_exists =
        sections.contains(removed) || std::any_of(channel_sections.begin(), channel_sections.end(), [&](const auto& filing) {
            return filing.second == removed || filing.second.starts_with(under);
        });
    for (auto& [path, items] : section_order) {
        for (SectionItem& item : items) {
            auto* section = std::get_if<SectionRef>(&item);
            if (section == nullptr || section->path == removed) continue;
            if (std::optional<std::string> moved = rewrite_section_path(section->path, removed, parent)) {
                section->path = std::move(*moved);
                changed = true;
            }
        }
        if (!still_exists) changed |= HubState::remove_path(items, removed);
        HubState::dedup_paths(items, changed);
    }

    changed |= collapsed_sections.erase(removed) > 0;
    changed |= rebase_set(collapsed_sections, removed, parent);
    return changed;
}

}  // namespace velmar::hub
