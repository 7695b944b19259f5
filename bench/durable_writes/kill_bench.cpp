// The long run of the kill -9 rounds: 1,000 kills of the save probe at random moments, each
// followed by reading every file back. The counters are the figures: rounds, kills that hit a
// running probe, files checked, and how many were old, new or corrupt (corrupt must be 0).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/kill_rounds.hpp"

namespace {

using namespace std::chrono_literals;

void BM_KillRounds(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmar-kill-bench-" + std::to_string(::getpid()));
    velmar::test_support::KillTally tally;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        tally = velmar::test_support::run_kill_rounds(SAVE_PROBE_BINARY, folder, static_cast<int>(state.range(0)),
                                                      150ms, 2026);
    }
    std::filesystem::remove_all(folder);
    state.counters["rounds"] = tally.rounds;
    state.counters["kills"] = tally.kills;
    state.counters["files_checked"] = tally.files_checked;
    state.counters["old"] = tally.old_versions;
    state.counters["new"] = tally.new_versions;
    state.counters["corrupt"] = tally.corrupt;
    for (const std::string& failure : tally.failures) std::fprintf(stderr, "%s\n", failure.c_str());
    if (tally.corrupt != 0) state.SkipWithError("a file was corrupt after a kill");
}
BENCHMARK(BM_KillRounds)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
