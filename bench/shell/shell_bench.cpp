// Costs the frame thread pays for the shell's plumbing: handing a job to a pool and getting its
// result back, a mailbox put/take, recording calls with recording off, and a filtered log call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>

#include "base/log.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace {
using namespace velmar::ui_shell;

// The static pool outlives repeated calls by the library, so thread start-up stays out of the
// timed loop. One job is in flight at a time, which makes this a latency figure.
void BM_PoolRoundTrip(benchmark::State& state) {
    static auto pool = WorkerPool::start(2, "bench", {});
    for (auto _ : state) {
        // A promise can be fulfilled only once, so each iteration needs a new one.
        std::promise<void> done;
        pool->submit(PoolJob{.lane = "lane", .label = "job", .body = [&done](const WakeHook&) { done.set_value(); }, .on_failure = {}});
        done.get_future().wait();
    }
}
BENCHMARK(BM_PoolRoundTrip);

void BM_PoolBurstOfLaneless(benchmark::State& state) {
    static auto pool = WorkerPool::start(4, "burst", {});
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Jobs count this down from any thread, and the one that reaches zero fulfils the promise:
        // with 64 jobs, 63 see a non-zero value and the last wakes the waiter.
        std::atomic<int> left{jobs};
        std::promise<void> done;
        for (int n = 0; n < jobs; ++n)
            pool->submit(PoolJob{.lane = std::nullopt, .label = "", .body = [&](const WakeHook&) {
                                     if (--left == 0) done.set_value();
                                 }, .on_failure = {}},
                         false, false);
        done.get_future().wait();
    }
    // Counts jobs, not bursts: 10 iterations of 64 report 640 items.
    state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_PoolBurstOfLaneless)->Arg(64)->Arg(1024);

// Both calls run on this one thread, so the figure includes no contention.
void BM_MailboxPutTake(benchmark::State& state) {
    LatestMailbox<std::shared_ptr<int>> box;
    auto value = std::make_shared<int>(1);
    for (auto _ : state) {
        box.put(value);
        benchmark::DoNotOptimize(box.take());
    }
}
BENCHMARK(BM_MailboxPutTake);

void BM_PerfMarkRecordingOff(benchmark::State& state) {
    perf_set_recording(false);
    for (auto _ : state) {
        perf_mark("live.pump.due", 1);
        perf_span_end(perf_span_start("table.rows-paint"));
    }
}
BENCHMARK(BM_PerfMarkRecordingOff);

void BM_PerfMarkRecordingOn(benchmark::State& state) {
    perf_set_recording(true);
    for (auto _ : state) {
        perf_mark("live.pump.due", 1);
        perf_span_end(perf_span_start("table.rows-paint"));
    }
    // The loop never drains what it records, so recording stops first and the marks and spans are
    // then taken out.
    perf_set_recording(false);
    perf_take_marks();
    perf_take_spans();
}
BENCHMARK(BM_PerfMarkRecordingOn);

// Sets no log level itself, so it relies on debug being filtered already.
void BM_LogFilteredOut(benchmark::State& state) {
    for (auto _ : state) velmar::log::debug("velmar_hub", "row {} of {}", 1, 2);
}
BENCHMARK(BM_LogFilteredOut);

}  // namespace
