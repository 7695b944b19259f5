#pragma once
// Saved pivot column entries ("A / B", the labels of a leaf's path joined with " / ") matched to
// the leaves of a built pivot, so that a saved measure order survives a rebuild.
//   const auto order = pivot_order_lookup(saved, leaf_paths);  // entry text -> leaf index
#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmar::configure_model {

// Entries that match no leaf are left out; a label holding " / " itself never matches a split entry.
std::unordered_map<std::string, std::size_t> pivot_order_lookup(std::span<const std::string> entries,
                                                               std::span<const std::vector<std::string>> leaf_paths);

}  // namespace velmar::configure_model
