// The long run of the kill -9 rounds: 1,000 kills of the save probe at random moments, each
// followed by reading every file back. The counters are the figures: rounds, kills that hit a
// running probe, files checked, and how many were old, new or corrupt (corrupt must be 0); and the
// temporaries the last kill left and how many of them a next start left standing (must be 0).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "base/files.hpp"
#include "tests/support/kill_rounds.hpp"

namespace {

using namespace std::chrono_literals;

// The temporaries of interrupted replaces anywhere under `folder`.
std::set<std::filesystem::path> replace_temporaries(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (velmar::is_replace_temporary(entry->path().filename().string())) found.insert(entry->path());
    return found;
}

void BM_KillRounds(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmar-kill-bench-" + std::to_string(::getpid()));
    velmar::test_support::KillTally tally;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        tally = velmar::test_support::run_kill_rounds(SAVE_PROBE_BINARY, folder, static_cast<int>(state.range(0)),
                                                      150ms, 2026);
    }
    // The next start sweeps what the kills left: the temporaries standing after the last kill are
    // gone once a probe has run its first saves again.
    const std::set<std::filesystem::path> left = replace_temporaries(folder);
    // A start sweeps only temporaries older than a margin (another client may still be writing a
    // younger one): the next start comes after it, as a restart after a crash does.
    std::this_thread::sleep_for(3s);
    bool killed = false;
    velmar::test_support::kill_rounds_detail::spawn_and_wait(
        {SAVE_PROBE_BINARY, "write", folder.string(), std::to_string(std::uint64_t{999'000'000'000})}, nullptr, 1s,
        &killed);
    std::size_t kept = 0;
    for (const std::filesystem::path& file : replace_temporaries(folder)) {
        if (!left.contains(file)) continue;
        ++kept;
        std::fprintf(stderr, "left standing after the next start: %s\n", file.c_str());
    }
    state.counters["temporaries_after_kills"] = static_cast<double>(left.size());
    state.counters["temporaries_after_next_start"] = static_cast<double>(kept);
    std::filesystem::remove_all(folder);
    state.counters["rounds"] = tally.rounds;
    state.counters["kills"] = tally.kills;
    state.counters["files_checked"] = tally.files_checked;
    state.counters["old"] = tally.old_versions;
    state.counters["new"] = tally.new_versions;
    state.counters["corrupt"] = tally.corrupt;
    for (const std::string& failure : tally.failures) std::fprintf(stderr, "%s\n", failure.c_str());
    if (tally.corrupt != 0) state.SkipWithError("a file was corrupt after a kill");
    if (kept != 0) state.SkipWithError("a temporary of a killed save outlived the next start");
}
BENCHMARK(BM_KillRounds)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
