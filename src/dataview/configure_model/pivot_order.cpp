#include "dataview/configure_model/pivot_order.hpp"

#include <algorithm>
#include <string_view>

namespace velmar::configure_model {

namespace {

std::vector<std::string_view> split_path(std::string_view entry) {
    constexpr std::string_view kJoin = " / ";
    std::vector<std::string_view> parts;
    for (std::size_t at = entry.find(kJoin); at != std::string_view::npos; at = entry.find(kJoin)) {
        parts.push_back(entry.substr(0, at));
        entry.remove_prefix(at + kJoin.size());
    }
    parts.push_back(entry);
    return parts;
}

}  // namespace

std::unordered_map<std::string, std::size_t> pivot_order_lookup(std::span<const std::string> entries,
                                                               std::span<const std::vector<std::string>> leaf_paths) {
    std::unordered_map<std::string, std::size_t> order;
    for (const std::string& entry : entries) {
        const std::vector<std::string_view> parts = split_path(entry);
        const auto leaf = std::ranges::find_if(leaf_paths, [&](const std::vector<std::string>& path) {
            return std::ranges::equal(path, parts);
        });
        if (leaf != leaf_paths.end()) order.emplace(entry, static_cast<std::size_t>(leaf - leaf_paths.begin()));
    }
    return order;
}

}  // namespace velmar::configure_model
