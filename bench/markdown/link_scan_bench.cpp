// Inline markup with unbalanced link openings ("[a](" and an unclosed title, repeated), the
// input that made each "](" rescan the rest of the text. Time should grow linearly with N.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/markdown/inline.hpp"

namespace {

void BM_UnbalancedLinkOpenings(benchmark::State& state, std::string_view piece) {
    std::string text;
    for (std::int64_t time = 0; time < state.range(0); ++time) text += piece;
    for (auto _ : state) benchmark::DoNotOptimize(velmar::markdown::render_inline(text, {}));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_UnbalancedLinkOpenings, destinations, "[a](")
    ->RangeMultiplier(4)->Range(1 << 12, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UnbalancedLinkOpenings, titles, "[a](b (")
    ->RangeMultiplier(4)->Range(1 << 12, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
