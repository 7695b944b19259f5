// One YAML mapping of N keys: duplicate checks must keep reading linear in N.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/tree_template/yaml.hpp"

namespace {

void BM_WideMapping(benchmark::State& state) {
    std::string text;
    for (std::int64_t key = 0; key < state.range(0); ++key) text += "key" + std::to_string(key) + ": value\n";
    for (auto _ : state) benchmark::DoNotOptimize(velmar::treechart::parse_yaml(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WideMapping)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
