#pragma once
// The change view of a data view: a diff turned into a plain table (a specification and a
// tree-form answer) that the inspector builds and shows like any other data view.
#include <optional>
#include <string>
#include <string_view>

#include "dataview/dataview/diff/view_diff.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

struct DiffInspection {
    DataViewSpec spec;  // "Changes · <name>", seven text columns
    TreeAnswer data;    // one row per change, labelled by position
};

DiffInspection inspect_diff(const ViewDiff& diff, const DataViewSpec& inspected);

// A value as the change table shows it: "—" when absent, texts as they are, numbers by the
// column's format ("PC<n>": times 100 with n decimals and "%", "DP<n>": n decimals, else 2).
std::string format_diff_value(const std::optional<CellValue>& value, const FieldSpec* column);
// A delta: "+" or "−" (U+2212), none for zero, then the magnitude formatted like a value.
std::string format_diff_delta(double delta, const FieldSpec* column);
// The "change" and "path" cells every change row starts from.
CellMap change_row_cells(std::string_view kind_word, std::string_view path_text);

}  // namespace velmar::dataview
