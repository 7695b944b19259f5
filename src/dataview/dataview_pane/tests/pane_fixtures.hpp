/*
 * Builds the same small sales view every time, so tests can compare exact texts, counts and
 * pointers. sales_spec() and an answer go into answered(), which makes the snapshot, and
 * build_for() turns that snapshot into the build a host would deliver with it. The answer data is
 * shared and const, so snapshot and build can refer to the same object.
 */
#pragma once
// A small sales view for the pane's tests and goldens: regions grouping products, two summed
// measures, an optional chart that asks to be shown, and the snapshot and build of an answer.
#include <memory>
#include <string>
#include <vector>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview_pane/status.hpp"

namespace velmar::dataview_pane::testing_pane {

// Without show_chart the chart specification stays unset. The measures are added in the order
// units, revenue, and a column test relies on revenue being last.
inline dataview::DataViewSpec sales_spec(bool show_chart = false, std::string name = "Sales by region") {
    dataview::DataViewSpec spec;
    spec.name = std::move(name);
    spec.data_spec.type = "Sale";
    spec.row_groupings = {dataview::FieldSpec::from_id("region"), dataview::FieldSpec::from_id("product")};
    for (const char* measure : {"units", "revenue"}) {
        dataview::FieldSpec column = dataview::FieldSpec::from_id(measure);
        column.format = "DP0";
        column.aggregation_type = dataview::AggregationType(dataview::AggregationWords::Known::kSum);
        spec.columns.push_back(std::move(column));
    }
    if (show_chart) {
        dataview::ChartSpec chart;
        chart.show_chart = true;
        chart.title = "Revenue";
        spec.chart_spec = dataview::ChartCarry(std::move(chart));
    }
    return spec;
}

// The numbers come from a fixed recurrence, so each call gives the same rows. The first seed is (3
// x 37 + 11) % 101 = 21, which gives 31 units and a revenue of 103.
inline dataview::SharedViewData sales_answer(double scale = 1.0) {
    static const char* kRegions[] = {"Americas", "Asia", "Europe", "Africa"};
    static const char* kProducts[] = {"Bonds", "Equities", "Futures"};
    dataview::TreeAnswer answer;
    std::vector<dataview::RowNode> rows;
    int seed = 3;
    for (const char* region : kRegions) {
        dataview::RowNode group{region, {}, {}, {}};
        double units = 0, revenue = 0;
        for (const char* product : kProducts) {
            seed = (seed * 37 + 11) % 101;
            // The scale touches revenue only: with 2.0 the first product has 206 revenue but still
            // 31 units.
            const double u = 10.0 + seed, r = (40.0 + seed * 3.0) * scale;
            units += u;
            revenue += r;
            group.children.push_back(dataview::RowNode{product, {}, {{"units", u}, {"revenue", r}}, {}});
        }
        // Group cells are the sums of their products, in line with the specification's sum
        // aggregation: the first region has 31 + 91 + 89 = 211 units.
        group.cells = {{"units", units}, {"revenue", revenue}};
        rows.push_back(std::move(group));
    }
    answer.rows = std::move(rows);
    return std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(answer)});
}

inline dataview::SharedViewData empty_answer() {
    return std::make_shared<const dataview::ViewData>(dataview::ViewData{dataview::TreeAnswer{}});
}

inline FeedSnapshot answered(const dataview::DataViewSpec& spec, dataview::SharedViewData data,
                             std::uint64_t generation) {
    FeedSnapshot snapshot;
    snapshot.title = spec.name;
    snapshot.answer_spec = spec;
    snapshot.answer_data = std::move(data);
    snapshot.data_generation = generation;
    return snapshot;
}

// The snapshot must carry an answer_spec, because it is dereferenced unchecked. The pane adopts
// the result only if the filter given here equals its own.
inline std::shared_ptr<const dataview::BuiltView> build_for(const FeedSnapshot& snapshot,
                                                            table::FilterSpec filter = {}) {
    dataview::BuildInputs inputs;
    inputs.answer = snapshot.answer_data;
    inputs.previous = snapshot.previous_data;
    inputs.spec = *snapshot.answer_spec;
    inputs.generation = snapshot.data_generation;
    inputs.table_filter = std::move(filter);
    inputs.with_chart = true;
    inputs.show_changes = snapshot.show_changes;
    return std::make_shared<const dataview::BuiltView>(dataview::build_view(inputs));
}

}  // namespace velmar::dataview_pane::testing_pane
