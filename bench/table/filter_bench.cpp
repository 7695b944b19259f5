// The table filter's matching: a two-term query over a million cell texts, as the filtered build
// tests every row's value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/table_model/column_filter.hpp"

namespace velmar::table {
namespace {

void BM_FilterTwoTerms(benchmark::State& state) {
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t row = 0; row < state.range(0); ++row) {
        values.push_back("Fund " + std::to_string(row % 50) + " / Strategy " + std::to_string(row % 100));
    }
    const FilterQuery query = parse_filter_query("fund 1 & !strategy 9").prepare();
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const std::string& value : values) kept += match_filter_text(query.alternatives, value) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterTwoTerms)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar::table
