// The header's per-frame geometry and the filter's per-row matching.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/table_model/column_filter.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

// A pivot view of `paths` pivot paths with four measures each.
Table pivot_table(int paths, bool fixed) {
    TableColumns columns;
    columns.groupings = {"desk"};
    columns.columns = {ColumnInfo{"book"}};
    for (const char* measure : {"amt", "qty", "px", "pnl"}) columns.measures.push_back(ColumnInfo{measure});
    for (int path = 0; path < paths; ++path) columns.pivot_paths.push_back({"Y" + std::to_string(path / 4), "Q" + std::to_string(path % 4)});
    Table table;
    table.rect = {0.0f, 0.0f, 1600.0f, 900.0f};
    table.settings.horizontal_scroll = fixed;
    table.settings.pinned_columns = 2;
    table.settings.pixel_scale = 1.25f;
    table.set_view(TableView{nullptr, std::move(columns)});
    return table;
}

// Runs several times a frame: painting, hit tests, drags and fitting each ask for the spans.
void BM_LeafSpans(benchmark::State& state) {
    const Table table = pivot_table(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(table.leaf_spans());
    state.SetItemsProcessed(state.iterations() * (state.range(0) * 4 + 2));
}
BENCHMARK(BM_LeafSpans)->Args({50, 1})->Args({50, 0})->Args({500, 1});

void BM_FilterMatch(benchmark::State& state) {
    const FilterQuery query = parse_filter_query(state.range(0) ? "^Desk 1 | !ates$ & rate" : "Éco | desk 7").prepare();
    std::vector<std::string> values;
    for (int row = 0; row < 10'000; ++row) values.push_back("Desk " + std::to_string(row) + " Rates");
    for (auto _ : state) {
        std::size_t passed = 0;
        for (const std::string& value : values) passed += match_filter_text(query.alternatives, value);
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FilterMatch)->Arg(1)->Arg(0);

}  // namespace
}  // namespace velmar::table
