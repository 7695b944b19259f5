// Column widths as the fit and the resize drag settle them: stored in the table state by path
// key, or for a pivot measure once under its own key for every pivot path.
#include <vector>

#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

// The text before the first U+001F; none for a key without one.
std::optional<std::string_view> first_segment(std::string_view key) {
    const std::size_t cut = key.find(kPathSeparator);
    if (cut == std::string_view::npos) return std::nullopt;
    return key.substr(0, cut);
}

}  // namespace

void Table::store_column_width(HeaderNodeId node, float width) {
    const HeaderNode& header_node = header_.node(node);
    if (header_node.column.is_pivot()) {
        const std::string& key = header_node.key;
        std::vector<std::string> shadowing;  // widths stored earlier column by column
        for (const auto& [stored, _] : state_.column_widths()) {
            if (first_segment(stored) == std::string_view(key)) shadowing.push_back(stored);
        }
        const auto current = state_.pivot_width(key);
        if (current && *current == width && shadowing.empty()) return;
        state_.set_pivot_width(key, width);
        for (const std::string& stored : shadowing) state_.clear_column_width(stored);
        return;
    }
    const std::string key = header_.path_key(node);
    const auto current = state_.column_width(key);
    if (current && *current == width) return;
    state_.set_column_width(key, width);
}

}  // namespace velmar::table
