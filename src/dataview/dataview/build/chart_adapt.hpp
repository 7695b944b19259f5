#pragma once
// The chart stage of the build: the chart configuration a view's specification asks for (or the
// default one), and the adapter that reads the built view into the chart's input: which labels
// run along the categories, which series are drawn, one number per category and series, and
// what it used of the configuration. Pure functions of the built view; run on the build's thread.
//   std::optional<chart::ChartConfig> config = chart_config_for(spec, /*pivot=*/false);
//   chart::ChartInput input = ChartAdapt::from_tree(data, *config);
//
// The specification's "key" of a row grouping, column or measure is its display name here
// (`ViewColumn::label`): that is what the configuration names and what the chart shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataview/dataview/build/tree_build.hpp"
#include "ui/chart_model/chart_input.hpp"

namespace velmar::dataview {

// Bars of the rows against the columns for a tree, of the column paths against the rows for a
// pivot; used when the specification carries no chart it can read.
chart::ChartConfig default_chart_config(bool pivot);
// The configuration of a parsed chart: the fields it names by their display names, the sources
// defaulted from the pivot flag where the chart gives none.
chart::ChartConfig chart_config_from_spec(const ChartSpec& chart, const DataViewSpec& spec, bool pivot);
// The build's configuration: from the parsed chart, else the default.
std::optional<chart::ChartConfig> chart_config_for(const DataViewSpec& spec, bool pivot);

// An integer or float cell as a double; anything else NaN.
double cell_number(const table::TableValue& cell);

struct ChartCategories {
    std::vector<table::NodeId> rows;  // in tree pre-order
    std::vector<std::string> labels;
    std::optional<std::string> field;  // the grouping used, when the tree is grouped by it
    bool unmatched = false;            // a field was named that no grouping has
};

struct ChartAdapt {
    static chart::ChartInput from_tree(const TableData& view, const chart::ChartConfig& config);
    static chart::ChartInput from_pivot(const TableData& view, const chart::ChartConfig& config);
    // The groups at the named grouping's level, else the groups without child groups.
    static ChartCategories category_rows(const TableData& view, const std::optional<std::string>& field);
    // Removes the series (along_series) or categories that hold no number; returns the kept
    // positions, in order.
    static std::vector<std::size_t> drop_empty(std::vector<std::string>& names, std::vector<std::vector<double>>& values,
                                               bool along_series);
};

}  // namespace velmar::dataview
