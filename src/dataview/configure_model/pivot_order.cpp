/*
 * Maps saved pivot entries to leaf positions by splitting each entry into labels and looking for
 * the first leaf path equal to them.
 */
#include "dataview/configure_model/pivot_order.hpp"

#include <algorithm>
#include <string_view>

#include "dataview/dataview/build/pivot_build.hpp"

namespace velmar::configure_model {

std::unordered_map<std::string, std::size_t> pivot_order_lookup(std::span<const std::string> entries,
                                                               std::span<const std::vector<std::string>> leaf_paths) {
    std::unordered_map<std::string, std::size_t> order;
    for (const std::string& entry : entries) {
        const std::vector<std::string> parts = dataview::split_pivot_key(entry);
        // Lengths must agree as well as labels: with leaves A, B and A, C, the entry "A / C" gives
        // 1, while "A" alone matches neither.
        const auto leaf = std::ranges::find_if(leaf_paths, [&](const std::vector<std::string>& path) {
            return std::ranges::equal(path, parts);
        });
        if (leaf != leaf_paths.end()) order.emplace(entry, static_cast<std::size_t>(leaf - leaf_paths.begin()));
    }
    return order;
}

}  // namespace velmar::configure_model
