/*
 * Bridges the user's queries and the filter stage: view columns are described as a header, the
 * filter specification is compiled against that header, and each compiled query is wrapped as a
 * callable bound to a column or a pivot cell. The header must list columns in view order, since
 * the compiled positions are later used to read cells from `TableData`.
 */
#include "dataview/dataview/build/table_filter.hpp"

#include <memory>

#include "dataview/dataview/build/pivot_build.hpp"

namespace velmar::dataview {
namespace {

ValueQuery value_query(table::FilterQuery query) {
    // `std::function` needs a copyable target; copies of the callable share this one immutable
    // query.
    auto shared = std::make_shared<const table::FilterQuery>(std::move(query));
    return [shared](const table::TableValue& value) { return table::match_filter_value(shared->alternatives, value); };
}

}  // namespace

// Keyed as the pane keys its table's columns, by the label: the strip stores each column query
// under the key of the column it was typed in, and stored widths and orders follow the label too.
table::ColumnInfo header_column(const ViewColumn& column) {
    table::ColumnInfo info =
        table::ColumnInfo::keyed(column.label).with_label(column.label).with_extra_text(column.extra_text);
    info.width = column.width;
    info.hidden = column.hidden || column.range;
    info.cell_kind = column.cell_kind;
    return info;
}

table::TableColumns header_columns(const TableData& data) {
    table::TableColumns out;
    out.columns.reserve(data.columns.size());
    // Range columns are listed as well, only hidden; skipping them would shift the positions of
    // the columns after them.
    for (const ViewColumn& column : data.columns) out.columns.push_back(header_column(column));
    for (const ViewColumn& grouping : data.row_groupings) out.groupings.push_back(grouping.label);
    for (const ViewColumn& measure : data.measures) out.measures.push_back(header_column(measure));
    out.pivot_paths = data.pivot_paths;
    return out;
}

table::HeaderTree view_header(const TableData& data) {
    // A pivot answer without any keys has no paths and so gets the flat header.
    if (!data.pivot_paths.empty()) return PivotBuild::column_tree(data);
    return table::build_flat_header(header_columns(data));
}

RowFilter compile_row_filter(const TableData& data, const table::FilterSpec& spec) {
    RowFilter filter;
    if (spec.is_empty()) return filter;
    table::CompiledFilter compiled = table::compile_filter(spec, view_header(data));
    if (compiled.global) filter.global = value_query(std::move(*compiled.global));
    filter.level = compiled.level;
    for (auto& [column, query] : compiled.columns) {
        ColumnQuery bound{column.index, value_query(std::move(query)), std::nullopt};
        // Once a pivot cell is set, the filter stage reads it and ignores `column`.
        if (column.is_pivot()) bound.pivot = PivotCell{column.path, column.measure};
        filter.columns.push_back(std::move(bound));
    }
    return filter;
}

}  // namespace velmar::dataview
