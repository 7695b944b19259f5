#pragma once
// The search of a searchable list: which entries a query keeps.
//   rows.set_rows(filter_entries(labels, [](const std::string& label) { return std::optional<std::string_view>(label); },
//                                filter_key(field.text())));
#include <cstdint>
#include <optional>
#include <ranges>
#include <string_view>
#include <vector>

#include "ui/ui_lists/list_support.hpp"

namespace velmar::ui_lists {

// The positions, in list order, of the entries that have a text and whose lower-cased text
// contains `query`; an empty query keeps every entry with a text. The query is compared as given:
// lists pass their `filter_key` (trimmed and lower-cased).
template <std::ranges::input_range Entries, class TextOf>
std::vector<std::uint64_t> filter_entries(const Entries& entries, TextOf&& text_of, std::string_view query) {
    std::vector<std::uint64_t> kept;
    std::uint64_t position = 0;
    for (const auto& entry : entries) {
        const std::optional<std::string_view> text = text_of(entry);
        if (text && label_matches(*text, query)) kept.push_back(position);
        ++position;
    }
    return kept;
}

}  // namespace velmar::ui_lists
