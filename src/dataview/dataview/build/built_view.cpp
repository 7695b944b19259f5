#include "dataview/dataview/build/built_view.hpp"

#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "base/panic.hpp"
#include "dataview/dataview/build/chart_adapt.hpp"
#include "dataview/dataview/build/decorate.hpp"
#include "dataview/dataview/build/pivot_build.hpp"
#include "dataview/dataview/build/stage_timing.hpp"
#include "dataview/dataview/build/table_filter.hpp"
#include "dataview/dataview/spec/presentation.hpp"
#include "dataview/dataview/spec/table_record.hpp"

namespace velmar::dataview {
namespace {

// From this many nodes the shape and the rank order are made on threads of their own beside
// the path index: below it a thread costs more than it saves.
constexpr std::size_t kSideBySideNodes = 100'000;

// The persisted state with the row paths that name no node of `data` left out.
table::TableState resolve_table_state(const TableData& data, const TableStateRecord& persisted) {
    TableStateRecord resolved = persisted;
    std::erase_if(resolved.collapsed,
                  [&](const std::string& path) { return !data.tree.row_by_path(path); });
    if (resolved.selected && !data.tree.row_by_path(*resolved.selected)) resolved.selected.reset();
    return to_table_state(resolved);
}

// The answer's totals stand while the filter hid nothing; otherwise they are rolled up again
// from the top-level rows it kept. A view the filter emptied keeps its totals row, rolled up over
// no rows, so the table still shows the columns' totals beside the pane's no-match notice.
void add_filtered_totals(TableData& data, const DataViewSpec& spec, const TreeAnswer& answer,
                         FilterStats& stats) {
    const auto top = data.tree.children(table::kRootNode);
    std::vector<table::NodeId> rows(top.begin(), top.end());
    const std::optional<table::NodeId> totals = add_totals(data, spec, answer);
    if (!totals) return;
    std::erase(rows, *totals);  // a top-level answer row labelled "Total" is the totals row itself
    if (stats.hidden != 0) {
        recompute_total_row(data, *totals, rows, stats);
    } else {
        data.tree.recompute_node_extents(*totals);
    }
    // The totals row is one of the root's children now, as in a build without a filter.
    data.tree.recompute_node_extents(table::kRootNode);
}

void add_filtered_pivot_totals(TableData& data, const DataViewSpec& spec, const PivotAnswer& answer,
                               FilterStats& stats) {
    const auto top = data.tree.children(table::kRootNode);
    std::vector<table::NodeId> rows(top.begin(), top.end());
    if (!add_pivot_totals(data, spec, answer)) return;
    const auto totals = data.tree.row_by_path("Total");
    if (!totals) return;
    std::erase(rows, *totals);
    if (stats.hidden != 0) {
        recompute_pivot_total_row(data, *totals, rows, stats);
    } else {
        data.tree.recompute_node_extents(*totals);
        data.recompute_pivot_extents();
    }
    data.tree.recompute_node_extents(table::kRootNode);
}

}  // namespace

std::optional<InitialSort> initial_sort(const DataViewSpec& spec) {
    // The table sorts by one shown column: the first key of the columns' sort that it can show.
    for (const ColumnSortKey& key : ordered_column_sort_keys(spec.columns)) {
        const FieldSpec& column = spec.columns[key.position];
        const bool descending = key.order.is(SortOrderWords::Known::kDescending);
        if (column.hidden || (!descending && !key.order.is(SortOrderWords::Known::kAscending))) continue;
        return InitialSort{column.name ? *column.name : column.id, descending};
    }
    return std::nullopt;
}

namespace {

// The stages proper; a given chart configuration switches the chart stage on.
BuiltView run_stages(const BuildInputs& inputs, const std::optional<chart::ChartConfig>& chart_config) {
    BuiltView view;
    view.spec = inputs.spec;
    view.filter = inputs.filter;
    view.table_filter = inputs.table_filter;
    const bool filtering = !inputs.filter.empty() || !inputs.table_filter.is_empty();
    // The user's queries bind to the columns of the header the built rows will show.
    const auto filter_rows = [&](TableData& built, bool pivot) {
        if (!inputs.table_filter.is_empty()) view.filter = compile_row_filter(built, inputs.table_filter);
        return pivot ? apply_pivot_filter(built, view.filter) : filter_tree(built, view.filter);
    };
    view.generation = inputs.generation;
    view.initial_sort = initial_sort(inputs.spec);
    auto data = std::make_shared<TableData>(TableData{AnswerTree(), {}, {}});
    bool filtered_out = false;  // the filter kept no row; the totals row alone does not make a result
    if (inputs.answer && !inputs.answer->is_pivot()) {
        view.kind = ViewKind::kTree;
        const TreeAnswer& answer = std::get<TreeAnswer>(inputs.answer->form);
        // Without a filter the totals come with the tree in one go; with one they wait until
        // the filter has decided which top-level rows they stand for.
        *data = timed_step("build.tree", [&] { return tree_build(inputs.spec, answer, !filtering); });
        if (filtering) {
            view.filter_stats = timed_step("build.filter", [&] { return filter_rows(*data, false); });
            filtered_out = data->tree.children(table::kRootNode).empty();
            add_filtered_totals(*data, inputs.spec, answer, view.filter_stats);
        }
    } else if (inputs.answer) {
        view.kind = ViewKind::kPivot;
        const PivotAnswer& answer = std::get<PivotAnswer>(inputs.answer->form);
        // Pivot paths stay in the answer's order: the user's column order is the header's to apply.
        *data = timed_step("build.pivot", [&] {
            TableData built = PivotBuild::from_answer(inputs.spec, answer, !filtering);
            // The pivot build fills only the measures' child extents; the plain bar columns take
            // theirs here, and again after a filter has cut the tree.
            built.tree.recompute_extents();
            return built;
        });
        if (filtering) {
            view.filter_stats = timed_step("build.filter", [&] { return filter_rows(*data, true); });
            filtered_out = data->tree.children(table::kRootNode).empty();
            add_filtered_pivot_totals(*data, inputs.spec, answer, view.filter_stats);
        }
    }
    {
        // The shape, the path index, the rank order and the count of rows only read the finished
        // tree, each its own cache or field: a large tree has them made side by side. The index
        // and the order are forced here so that the frame thread never builds them.
        const table::TreeArena& tree = data->tree;
        const auto shape = [&] { view.shape = timed_step("build.shape", [&] { return tree.fingerprint(); }); };
        const auto rank_and_rows = [&] {
            timed_step("build.rank", [&] { tree.position_of(table::kRootNode); });
            view.leaf_count = data->leaf_count(table::kRootNode);
        };
        std::exception_ptr failed[2];
        {
            std::vector<std::jthread> readers;  // joined as the scope ends
            const auto start = [&readers](auto step, std::exception_ptr& failure) {
                readers.emplace_back([step, &failure] {
                    try {
                        step();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                });
            };
            if (tree.node_count() >= kSideBySideNodes) {
                start(shape, failed[0]);
                start(rank_and_rows, failed[1]);
            } else {
                shape();
                rank_and_rows();
            }
            if (inputs.with_paths) timed_step("build.paths", [&] { tree.group_by_path(""); });
        }
        for (const std::exception_ptr& failure : failed)
            if (failure) std::rethrow_exception(failure);
    }
    const bool pivot = view.kind == ViewKind::kPivot;
    view.chart_config = chart_config ? chart_config : chart_config_for(inputs.spec, pivot);
    if (chart_config) {
        view.chart = timed_step("build.chart", [&] {
            return pivot ? ChartAdapt::from_pivot(*data, *chart_config) : ChartAdapt::from_tree(*data, *chart_config);
        });
    }
    view.empty = filtered_out || data->tree.children(table::kRootNode).empty();
    if (inputs.persisted) {
        view.table_state =
            timed_step("build.resolve", [&] { return resolve_table_state(*data, *inputs.persisted); });
    }
    view.data = std::move(data);
    return view;
}

}  // namespace

BuiltView run_build_stages(const BuildInputs& inputs) { return run_stages(inputs, inputs.chart_config); }

BuiltView build_view_core(const BuildInputs& inputs) {
    if (inputs.chart_config || !inputs.with_chart) return run_stages(inputs, inputs.chart_config);
    const bool pivot = inputs.answer && inputs.answer->is_pivot();
    return run_stages(inputs, chart_config_for(inputs.spec, pivot));
}

BuiltView build_view(const BuildInputs& inputs) {
    BuiltView view = build_view_core(inputs);
    if (inputs.previous && inputs.answer) {
        view.diff = std::make_shared<const ViewDiff>(timed_step(
            "build.diff", [&] { return ViewDiff::between(*inputs.previous, *inputs.answer, inputs.spec); }));
    }
    view.show_changes = inputs.show_changes;
    if (view.show_changes && view.diff) {
        VELMAR_ASSERT(view.data.use_count() == 1, "changes decorate the sole build before publication");
        // The core made the data as a mutable object and nobody else holds it yet (checked above).
        auto& data = const_cast<TableData&>(*view.data);
        decorate_changes(data, inputs.spec, *view.diff);
    }
    return view;
}

}  // namespace velmar::dataview
