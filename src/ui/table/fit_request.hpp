#pragma once
// Fitting columns to their content, split so that measuring text can run on a self-contained
// record: asks queue on the table, Table::take_fit_request samples them into a FitRequest (every
// text that decides the widths, with its style and the room it needs besides itself), and the
// paint step measures it and stores the widths unless the request's ticket or rows generation
// went stale meanwhile.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/row_index.hpp"

namespace velmar::table {

struct FitAll {};
struct FitLeaves {
    std::vector<HeaderNodeId> leaves;  // indices no longer leaves are ignored
};
using FitAsk = std::variant<FitAll, FitLeaves>;

struct FitEntry {
    std::string text;
    std::uint16_t weight = 400;
    float size = 13.0f;
    float line_height = 18.0f;
    float padding = 0.0f;  // room the text needs besides its own width
    friend auto operator<=>(const FitEntry& a, const FitEntry& b) {
        if (auto order = a.text <=> b.text; order != 0) return order;
        if (auto order = a.weight <=> b.weight; order != 0) return order;
        if (auto order = std::strong_order(a.size, b.size); order != 0) return order;
        if (auto order = std::strong_order(a.line_height, b.line_height); order != 0) return order;
        return std::strong_order(a.padding, b.padding);
    }
    friend bool operator==(const FitEntry& a, const FitEntry& b) { return (a <=> b) == 0; }
};

struct FitColumn {
    std::string key;  // path key of the group's first leaf; the width is stored under it
    std::vector<FitEntry> entries;  // sorted, no exact duplicates
    float min_width = 40.0f;
};

struct FitRequest {
    std::optional<std::uint64_t> rows_generation;
    std::vector<FitColumn> columns;
    std::uint64_t ticket = 0;
};

// The measured form of a FitRequest.
struct FitResult {
    std::uint64_t ticket = 0;
    std::optional<std::uint64_t> rows_generation;
    std::vector<std::pair<std::string, float>> columns;  // path key, width
};

// Every pivot leaf whose own key is `key`, in leaf order: one measure under every pivot path.
std::vector<HeaderNodeId> same_measure_leaves(std::span<const HeaderNodeId> leaves, const HeaderTree& tree,
                                              std::string_view key);

}  // namespace velmar::table
