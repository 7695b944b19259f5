#pragma once
// The first run of a workload pays for page faults and cold caches, and on a virtual machine that
// can cost more than the work itself. Running it once before the timed loop keeps the headline
// figure the steady one; the cold time is still reported, as the "cold_ms" counter.
#include <chrono>
#include <utility>

#include <benchmark/benchmark.h>

namespace velmar::bench {

template <class Work>
void run_cold(benchmark::State& state, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace velmar::bench
