/*
 * Gathers a field's values by walking the answer's tree once, appending each one found as text to
 * a shared vector, and only then sorting and dropping repeats. The tree and pivot entry points
 * differ in two ways: the pivot one may start from the column keys, and it also looks into each
 * node's pivot cells.
 */
#include "dataview/dataview/model/distinct_values.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace velmar::dataview {

namespace {

std::optional<std::size_t> grouping_level(const DataViewSpec& spec, std::string_view field) {
    for (std::size_t level = 0; level < spec.row_groupings.size(); ++level)
        if (spec.row_groupings[level].id == field) return level;
    return std::nullopt;
}

void add_cell(CellsRef cells, std::string_view field, std::vector<std::string>& out) {
    const auto found = cells.find(field);
    if (found != cells.end()) out.push_back(cell_value_text(to_value(found->second)));
}

// Depth first, each node before its children; `pivot` adds the node's pivot cells too.
void collect(RowRange nodes, std::size_t depth, std::string_view field, std::optional<std::size_t> level, bool pivot,
             std::vector<std::string>& out) {
    for (const RowRef node : nodes) {
        // Depth 0 holds the labels of the first row grouping. For groupings region, desk and field
        // desk the level is 1, so only the top nodes' children give labels.
        if (level && *level == depth) out.emplace_back(node.label());
        add_cell(node.cells(), field, out);
        if (pivot)
            for (const auto [key, cells] : node.pivot_cells()) add_cell(cells, field, out);
        collect(node.children(), depth + 1, field, level, pivot, out);
    }
}

std::vector<std::string> sorted_unique(std::vector<std::string> values) {
    // std::unique drops only neighbouring repeats, so the sort must come first.
    std::stable_sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

}  // namespace

std::string cell_value_text(const CellValue& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    // Fixed notation can be long: the largest double has 309 digits, and 5e-324 takes 326
    // characters.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::get<double>(value), std::chars_format::fixed);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

std::vector<std::string> tree_field_values(const DataViewSpec& spec, const TreeAnswer& answer,
                                                 std::string_view field) {
    std::vector<std::string> values;
    collect(answer.rows, 0, field, grouping_level(spec, field), false, values);
    return sorted_unique(std::move(values));
}

std::vector<std::string> distinct_values_in_pivot(const DataViewSpec& spec, const PivotAnswer& answer,
                                                  std::string_view field) {
    std::vector<std::string> values;
    // This assignment replaces the vector, so it must precede collect. With several column
    // groupings the keys are not used.
    if (spec.column_groupings.size() == 1 && spec.column_groupings.front().id == field)
        values = answer.pivot_keys;
    collect(answer.rows, 0, field, grouping_level(spec, field), true, values);
    return sorted_unique(std::move(values));
}

}  // namespace velmar::dataview
