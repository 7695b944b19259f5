#pragma once
// Tables for the header tests: views of named columns, and a pivot view with measures.
#include <memory>
#include <string>
#include <vector>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table/table.hpp"

namespace velmar::table::testing_header {

inline TableColumns columns_of(std::vector<std::string> keys, std::vector<std::string> groupings = {"desk"}) {
    TableColumns out;
    for (std::string& key : keys) out.columns.push_back(ColumnInfo{std::move(key)});
    out.groupings = std::move(groupings);
    return out;
}

// Groups G0..G(n-1) under the root, each with one row.
inline std::shared_ptr<const TreeArena> group_rows(int count) {
    auto tree = std::make_shared<TreeRows<testing_rows::Row>>(
        std::vector<Grouping<testing_rows::Row>>{
            {"Outer", [](const testing_rows::Row& row) { return TableValue::text(row.outer); }}},
        testing_rows::name_and_value());
    for (int k = 0; k < count; ++k) tree->insert_row(testing_rows::Row{"G" + std::to_string(k), "", "r", {}});
    return tree;
}

// The tree column, one row-level column "book", and measures "amt" and "qty" under the pivot
// paths 2024 and 2025.
inline TableColumns pivot_columns() {
    TableColumns out = columns_of({"book"});
    out.measures = {ColumnInfo{"amt"}, ColumnInfo{"qty"}};
    out.pivot_paths = {{"2024"}, {"2025"}};
    return out;
}

inline std::vector<float> widths_of(const std::vector<LeafSpan>& spans) {
    std::vector<float> out;
    for (const LeafSpan& span : spans) out.push_back(span.width);
    return out;
}

inline std::vector<float> lefts_of(const std::vector<LeafSpan>& spans) {
    std::vector<float> out;
    for (const LeafSpan& span : spans) out.push_back(span.x);
    return out;
}

}  // namespace velmar::table::testing_header
