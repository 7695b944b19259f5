#pragma once
// Small trees for the table model's tests.
#include <ostream>
#include <string>
#include <vector>

#include "ui/table_model/table_value.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::table {

inline void PrintTo(const TableValue& value, std::ostream* out) {
    static constexpr const char* kKinds[] = {"Empty", "Text", "Int", "Float", "Bool", "NotAvailable"};
    *out << kKinds[static_cast<int>(value.kind())] << "(" << table_value_text(value) << ")";
}

namespace testing_rows {

// A row with two grouping texts, a name and a value that may be missing.
struct Row {
    std::string outer;
    std::string inner;
    std::string name;
    std::optional<TableValue> value;
};

inline std::vector<Grouping<Row>> two_groupings() {
    return {{"Outer", [](const Row& row) { return TableValue::text(row.outer); }},
            {"Inner", [](const Row& row) { return TableValue::text(row.inner); }}};
}

inline std::vector<TableColumn<Row>> name_and_value(TotalKind value_total = TotalKind::kSum) {
    return {{"name", [](const Row& row) { return std::optional{TableValue::text(row.name)}; }, TotalKind::kNone},
            {"value", [](const Row& row) { return row.value; }, value_total}};
}

// Groups of leaves directly under the root: {"A", 3} gives group A with leaves A0, A1, A2.
inline TreeRows<Row> flat_groups(std::initializer_list<std::pair<const char*, int>> groups) {
    TreeRows<Row> tree({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}}, name_and_value());
    for (const auto& [label, count] : groups) {
        for (int leaf = 0; leaf < count; ++leaf) tree.insert_row(Row{label, "", label + std::to_string(leaf), {}});
    }
    return tree;
}

}  // namespace testing_rows
}  // namespace velmar::table
