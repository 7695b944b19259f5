/*
 * Translates a finished build into the view the table widget draws. Rows are shared while column
 * descriptions are copied, and the pivot parts are filled only for a pivot build. The callbacks
 * hold the table data themselves, so the view remains usable after the BuiltView is gone; a build
 * without data gives an empty view.
 */
#include "dataview/dataview_pane/table_view.hpp"

#include "dataview/dataview/build/table_filter.hpp"

namespace velmar::dataview_pane {

namespace {

// The field's cell type as the renderers read it: the bars pick their colour family by `colour`.
table::ColumnStyle column_style(const dataview::ViewColumn& column) {
    // A column without a cell type gets the default style; inside a cell type, absent colours
    // become empty strings.
    if (!column.cell_type) return {};
    const dataview::WireCellType& type = *column.cell_type;
    table::ColumnStyle style = table::ColumnStyle::of_kind(type.type.value_or(""));
    style.colour = type.color.value_or("");
    style.background = type.background_color.value_or("");
    style.text_colour = type.text_color.value_or("");
    for (const auto& [value, alias] : type.value_color_aliases) style.value_colours.emplace(value, alias);
    return style;
}

table::ColumnInfo column_info(const dataview::ViewColumn& column) {
    table::ColumnInfo info = dataview::header_column(column).with_style(column_style(column));
    // Without a format of its own, the column keeps whatever header_column set.
    if (column.format) info.format = table::parse_number_format(*column.format);
    return info;
}

}  // namespace

table::TableView table_view_for(const dataview::BuiltView& built) {
    table::TableView view;
    const std::shared_ptr<const dataview::TableData>& data = built.data;
    if (!data) return view;
    // Aliasing: the arena lives inside the shared table data.
    view.rows = std::shared_ptr<const table::TreeArena>(data, &data->tree);
    view.columns.columns.reserve(data->columns.size());
    for (const dataview::ViewColumn& column : data->columns) view.columns.columns.push_back(column_info(column));
    for (const dataview::ViewColumn& grouping : data->row_groupings) view.columns.groupings.push_back(grouping.label);
    if (built.kind == dataview::ViewKind::kPivot) {
        for (const dataview::ViewColumn& measure : data->measures) view.columns.measures.push_back(column_info(measure));
        view.columns.pivot_paths = data->pivot_paths;
        // data is a reference into built, but capturing it by value copies the shared pointer, so
        // the lambda owns a share and does not depend on built.
        view.pivot_cell_value = [data](table::NodeId node, std::size_t path, std::size_t measure) {
            return data->pivot_cell_value(node, path, measure);
        };
        view.pivot_extents = data->pivot_extents;
    }
    // The callback is left unset when changes are hidden or no flags exist.
    if (built.show_changes && !data->emphasised.empty()) {
        view.emphasised = [data](table::NodeId node) {
            // The bounds test comes first, so a node beyond the end of the flags counts as not
            // emphasised instead of reading past them.
            return node < data->emphasised.size() && data->emphasised[node] != 0;
        };
    }
    return view;
}

}  // namespace velmar::dataview_pane
