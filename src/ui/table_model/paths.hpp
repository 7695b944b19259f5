#pragma once
// Row paths: the segments from the top level down to a row, joined by U+001F. Paths, not node
// numbers, name rows in a table's state, so that the state outlives a rebuild of the rows.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace velmar::table {

inline constexpr char kPathSeparator = '\x1f';

// The segment alone under the root (empty parent path), else parent, U+001F, segment.
inline std::string join_path(std::string_view parent, std::string_view segment) {
    std::string path;
    path.reserve(parent.size() + 1 + segment.size());
    if (!parent.empty()) {
        path.append(parent);
        path.push_back(kPathSeparator);
    }
    path.append(segment);
    return path;
}

// Lets text-keyed maps be probed with a string_view without building a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

using PathSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

}  // namespace velmar::table
