#pragma once
// The result of a data-view build: the table data of one answer (tree or pivot), narrowed by the
// table filter, with its shape signature, leaf count, initial sort and resolved table state, the
// chart's configuration and input, and the diff against the answer shown before.
// Immutable once built and shared between the build worker, the pane, its table and the
// inspector.
//
//   BuildInputs inputs{.answer = answer, .previous = shown, .spec = spec, .generation = 7};
//   std::shared_ptr<const BuiltView> view = std::make_shared<BuiltView>(build_view(inputs));
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataview/dataview/build/filter_stage.hpp"
#include "dataview/dataview/build/tree_build.hpp"
#include "dataview/dataview/diff/view_diff.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_state.hpp"
#include "ui/chart_model/chart_input.hpp"
#include "ui/table_model/column_filter.hpp"
#include "ui/table_model/table_state.hpp"

namespace velmar::dataview {

enum class ViewKind : std::uint64_t { kTree = 0, kPivot = 1 };

struct InitialSort {
    std::string label;  // the column's name, else its id
    bool descending = false;
    friend bool operator==(const InitialSort&, const InitialSort&) = default;
};

// The visible column sorted "ASCENDING" or "DESCENDING" with the smallest sortIdx (none ranks
// last); the earlier column wins a tie.
std::optional<InitialSort> initial_sort(const DataViewSpec& spec);

struct BuildInputs {
    SharedViewData answer;
    SharedViewData previous;  // only the diff reads it
    DataViewSpec spec;
    std::uint64_t generation = 0;
    std::shared_ptr<const TableStateRecord> persisted;  // row paths to resolve
    bool show_changes = false;
    // Force the row-path index on the builder's thread; a chart preview, which never looks
    // rows up by path, leaves it off.
    bool with_paths = true;
    RowFilter filter;  // compiled row queries; used when table_filter is empty
    // The user's table filter, compiled against the built view's header; empty: `filter` applies.
    table::FilterSpec table_filter;
    // The chart stage runs with `chart_config` when given; otherwise build_view_core makes the
    // configuration from the specification when `with_chart` is set, and there is no chart input
    // without either.
    bool with_chart = false;
    std::optional<chart::ChartConfig> chart_config;
};

struct BuiltView {
    ViewKind kind = ViewKind::kTree;
    std::shared_ptr<const TableData> data;
    std::optional<table::TableState> table_state;
    DataViewSpec spec;
    RowFilter filter;  // the filter the build applied
    table::FilterSpec table_filter;
    FilterStats filter_stats;
    std::optional<InitialSort> initial_sort;
    std::optional<chart::ChartConfig> chart_config;  // absent only when the chart yields none
    std::optional<chart::ChartInput> chart;          // the chart stage's result
    std::shared_ptr<const ViewDiff> diff;
    std::uint64_t shape = 0;
    std::uint64_t leaf_count = 0;
    std::uint64_t generation = 0;
    bool show_changes = false;
    bool empty = true;
};

// The stages proper, in their fixed order, each timed under its span: "build.tree" or
// "build.pivot", "build.filter" (a filter only), "build.shape", "build.paths" (with_paths only),
// "build.rank", "build.chart" (a given chart configuration only) and "build.resolve" (persisted
// state only).
BuiltView run_build_stages(const BuildInputs& inputs);
// The stages without the diff, for rebuilds that need none.
BuiltView build_view_core(const BuildInputs& inputs);
// The whole build: the stages, then the diff ("build.diff") when a previous answer is given,
// and the change marks when show_changes is set and a diff exists.
BuiltView build_view(const BuildInputs& inputs);

}  // namespace velmar::dataview
