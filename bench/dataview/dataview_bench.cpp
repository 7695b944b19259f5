// Data-view model costs: the staged build of a large tree answer (three grouping levels, five
// measures a row), with and without a filter, the diff of two such answers, the rebuild with
// change marks, and reading and writing a specification.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/diff/view_diff.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "shell/ui_shell/perf.hpp"
#include "support/cold_run.hpp"

namespace velmar::dataview {
namespace {

constexpr const char* kMeasures[] = {"qty", "price", "notional", "pnl", "weight"};

// `leaves` rows under 50 funds x 100 strategies, each leaf's cells written by `fill`.
template <class Fill>
std::vector<RowNode> make_rows(std::int64_t leaves, Fill fill) {
    std::vector<RowNode> rows;
    const std::int64_t per_strategy = std::max<std::int64_t>(leaves / 5000, 1);
    std::int64_t leaf = 0;
    for (int fund = 0; fund < 50 && leaf < leaves; ++fund) {
        RowNode fund_node{"Fund " + std::to_string(fund), {}, {}, {}};
        for (int strategy = 0; strategy < 100 && leaf < leaves; ++strategy) {
            RowNode strategy_node{"Strategy " + std::to_string(strategy), {}, {}, {}};
            strategy_node.children.reserve(per_strategy);
            for (std::int64_t at = 0; at < per_strategy && leaf < leaves; ++at, ++leaf) {
                RowNode node{"Instrument " + std::to_string(at), {}, {}, {}};
                fill(node, leaf);
                strategy_node.children.push_back(std::move(node));
            }
            fund_node.children.push_back(std::move(strategy_node));
        }
        rows.push_back(std::move(fund_node));
    }
    return rows;
}

// Every `changed_every`-th leaf moves its pnl by `shift`.
ViewData make_answer(std::int64_t leaves, std::int64_t changed_every, double shift) {
    TreeAnswer answer;
    answer.rows = make_rows(leaves, [&](RowNode& node, std::int64_t leaf) {
        for (int measure = 0; measure < 5; ++measure) {
            double value = static_cast<double>(leaf % 997) * (measure + 1) + 0.25;
            if (measure == 3 && changed_every > 0 && leaf % changed_every == 0) value += shift;
            node.cells.emplace(kMeasures[measure], value);
        }
    });
    return ViewData{std::move(answer)};
}

DataViewSpec make_spec() {
    DataViewSpec spec;
    spec.name = "Positions";
    spec.data_spec.type = "Position";
    for (const char* grouping : {"fund", "strategy", "instrument"}) {
        spec.row_groupings.push_back(FieldSpec::from_id(grouping));
    }
    for (const char* measure : kMeasures) {
        FieldSpec column = FieldSpec::from_id(measure);
        column.format = "DP2";
        column.aggregation_type = AggregationType(AggregationWords::Known::kSum);
        spec.columns.push_back(std::move(column));
    }
    return spec;
}

// One core: the diff runs on the caller's thread.
void BM_DiffTreeAnswers(benchmark::State& state) {
    const ViewData previous = make_answer(state.range(0), 0, 0.0);
    const ViewData current = make_answer(state.range(0), 10, 1.0);  // 10% of rows change
    const DataViewSpec spec = make_spec();
    std::size_t changed = 0;
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(ViewDiff::between(previous, current, spec).rows.size()); });
    for (auto _ : state) {
        const ViewDiff diff = ViewDiff::between(previous, current, spec);
        changed = diff.rows.size();
        benchmark::DoNotOptimize(changed);
    }
    state.counters["rows_changed"] = static_cast<double>(changed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiffTreeAnswers)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The staged build of one answer, end to end, on the caller's thread; each stage's mean time is
// reported beside the total (ms), as the performance registry recorded it.
void BM_BuildTreeAnswer(benchmark::State& state) {
    BuildInputs inputs;
    inputs.answer = std::make_shared<const ViewData>(make_answer(state.range(0), 0, 0.0));
    inputs.spec = make_spec();
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(build_view(inputs).shape); });
    ui_shell::perf_take_spans();
    ui_shell::perf_set_recording(true);
    for (auto _ : state) {
        BuiltView view = build_view(inputs);
        benchmark::DoNotOptimize(view.shape);
    }
    ui_shell::perf_set_recording(false);
    for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans()) {
        state.counters[std::string(span.name)] =
            std::chrono::duration<double, std::milli>(span.total).count() / static_cast<double>(state.iterations());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTreeAnswer)->Arg(100'000)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rebuild with new data: the stages and the diff against the answer shown before.
void BM_RebuildWithDiff(benchmark::State& state) {
    BuildInputs inputs;
    inputs.previous = std::make_shared<const ViewData>(make_answer(state.range(0), 0, 0.0));
    inputs.answer = std::make_shared<const ViewData>(make_answer(state.range(0), 10, 1.0));
    inputs.spec = make_spec();
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(build_view(inputs).diff); });
    for (auto _ : state) {
        BuiltView view = build_view(inputs);
        benchmark::DoNotOptimize(view.diff);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RebuildWithDiff)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rebuild with the show-changes switch on: the diff's marks and "Δ prev" columns.
void BM_RebuildWithChanges(benchmark::State& state) {
    BuildInputs inputs;
    inputs.previous = std::make_shared<const ViewData>(make_answer(state.range(0), 0, 0.0));
    inputs.answer = std::make_shared<const ViewData>(make_answer(state.range(0), 10, 1.0));
    inputs.spec = make_spec();
    inputs.show_changes = true;
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(build_view(inputs).data); });
    for (auto _ : state) {
        BuiltView view = build_view(inputs);
        benchmark::DoNotOptimize(view.data);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RebuildWithChanges)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A build with a table filter that keeps every other fund: the arena is rebuilt from the kept
// rows, the partial root and the totals roll up again.
void BM_BuildFilteredTreeAnswer(benchmark::State& state) {
    BuildInputs inputs;
    inputs.answer = std::make_shared<const ViewData>(make_answer(state.range(0), 0, 0.0));
    inputs.spec = make_spec();
    inputs.filter.global = [](const table::TableValue& value) {
        const std::string text = table::table_value_text(value);
        return text.starts_with("Fund ") && (text.back() - '0') % 2 == 0;
    };
    inputs.filter.level = 1;
    std::uint64_t hidden = 0;
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(build_view(inputs).shape); });
    for (auto _ : state) {
        BuiltView view = build_view(inputs);
        hidden = view.filter_stats.hidden;
        benchmark::DoNotOptimize(view.shape);
    }
    state.counters["rows_hidden"] = static_cast<double>(hidden);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildFilteredTreeAnswer)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A pivot answer of `leaves` rows under three groupings, split by one column grouping (four
// quarters), with two summed measures: the pivot build adopts it with its pivot cells.
void BM_BuildPivotAnswer(benchmark::State& state) {
    PivotAnswer answer;
    answer.pivot_keys = {"Q1", "Q2", "Q3", "Q4"};
    const std::int64_t leaves = state.range(0);
    answer.rows = make_rows(leaves, [&](RowNode& node, std::int64_t leaf) {
        for (const std::string& key : answer.pivot_keys) {
            node.pivot_cells[key].emplace("qty", static_cast<double>(leaf % 997));
            node.pivot_cells[key].emplace("pnl", static_cast<double>(leaf % 113) - 50.0);
        }
    });
    BuildInputs inputs;
    inputs.answer = std::make_shared<const ViewData>(ViewData{std::move(answer)});
    inputs.spec = make_spec();
    inputs.spec.columns.clear();
    inputs.spec.column_groupings.push_back(FieldSpec::from_id("quarter"));
    for (const char* measure : {"qty", "pnl"}) {
        FieldSpec column = FieldSpec::from_id(measure);
        column.aggregation_type = AggregationType(AggregationWords::Known::kSum);
        inputs.spec.pivot_columns.push_back(std::move(column));
    }
    velmar::bench::run_cold(state, [&] { benchmark::DoNotOptimize(build_view(inputs).shape); });
    for (auto _ : state) {
        BuiltView view = build_view(inputs);
        benchmark::DoNotOptimize(view.shape);
    }
    state.SetItemsProcessed(state.iterations() * leaves);
}
BENCHMARK(BM_BuildPivotAnswer)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpecReadText(benchmark::State& state) {
    std::string text;
    make_spec().to_text(text);
    for (auto _ : state) {
        auto spec = DataViewSpec::from_json(text);
        benchmark::DoNotOptimize(spec);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SpecReadText);

void BM_SpecWriteText(benchmark::State& state) {
    const DataViewSpec spec = make_spec();
    for (auto _ : state) {
        std::string text;
        spec.to_text(text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SpecWriteText);

}  // namespace
}  // namespace velmar::dataview
