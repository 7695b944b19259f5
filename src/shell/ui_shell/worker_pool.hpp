#pragma once
// A named pool of worker threads fed by one lock-guarded queue with lanes, plus one retirement
// thread ("<pool>-retire") that destroys replaced jobs and retired payloads off the caller's thread.
//
//   auto pool = WorkerPool::start(4, "dataview-pipeline", wake, build_worker_start_hook());
//   pool->submit({.lane = "tab-7", .label = "build", .body = [](const WakeHook& wake) { ... }},
//                /*replace=*/true, /*front=*/false);
//   pool->retire_payload(std::move(old_view));  // freed on "dataview-pipeline-retire"
//
// Lanes: at most one job of a lane runs at a time, in queue order; jobs without a lane run in
// parallel. With `replace`, a newer job with the same lane and label replaces the first queued
// one. The pool owns its threads: dropping the last handle drops the jobs still queued, waits for
// the running ones and joins every thread. A job still running after the shutdown wait is named
// in a line ("[<pool>] shutdown: a <label> job on lane <lane> still runs after <n> ms; the
// process ends without it") and the process ends there, so that a stuck job never hangs a quit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmar::ui_shell {

// Wakes the frame thread (posts a user wake to the event loop); callable from any thread, many times.
using WakeHook = std::function<void()>;
// Runs once on each worker thread before its first job.
using StartHook = std::function<void()>;

struct PoolJob {
    std::optional<std::string> lane;  // absent: may run at any time, never replaced by a laned job
    std::string_view label;           // static text ("build", "fit", "" for free jobs)
    std::move_only_function<void(const WakeHook&)> body;
    std::move_only_function<void(const WakeHook&)> on_failure;  // empty: none; runs only if body throws
};

class WorkerPool {
public:
    static constexpr std::size_t kRetireCapacity = 64;  // batches waiting before retire goes inline
    static constexpr std::chrono::milliseconds kShutdownWait{2000};  // for running jobs, at the end

    // A thread count of 0 is taken as 1. Threads are named "<name>-<index>" and "<name>-retire".
    // Failing to create a thread ends the process ("spawn retirement worker" / "spawn a worker thread").
    static std::shared_ptr<WorkerPool> start(std::size_t threads, std::string name, WakeHook wake,
                                             StartHook start_hook = {});

    // Never blocks beyond the queue lock; a replaced job is destroyed on the retirement thread.
    void submit(PoolJob job, bool replace = true, bool front = false);
    // Removes every queued (not running) job of this lane and retires them. Wakes nobody.
    void cancel_lane(std::string_view lane);
    // Hands jobs to the retirement thread to be destroyed unrun; when 64 batches are already
    // waiting the batch is destroyed here and counted in the fallback counters.
    void retire(std::vector<PoolJob> batch);
    // Drops any payload on the retirement thread (a boxed, shared or plain value).
    template <class Payload>
    void retire_payload(Payload payload) {
        std::vector<PoolJob> batch;
        batch.push_back(PoolJob{.lane = std::nullopt,
                                .label = "retire",
                                .body = [owned = std::move(payload)](const WakeHook&) mutable { (void)owned; },
                                .on_failure = {}});
        retire(std::move(batch));
    }

    // Read by the frame tail: each swaps its counter to 0 and gives the old value.
    std::uint64_t take_fallback_batches() noexcept;
    std::uint64_t take_fallback_micros() noexcept;

    const std::string& name() const noexcept;
    const WakeHook& wake() const noexcept;
    std::size_t thread_count() const noexcept;

    // How long the last handle waits for running jobs before it names them and ends the process.
    void set_shutdown_wait(std::chrono::milliseconds wait) noexcept { shutdown_wait_ = wait; }

    WorkerPool(std::string name, WakeHook wake, std::size_t threads);  // use start()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

private:
    // What the threads touch; they hold it, so a pool dropped on one of its own threads (a job
    // held the last handle) leaves them nothing dangling.
    struct State;

    std::shared_ptr<State> state_;
    std::chrono::milliseconds shutdown_wait_ = kShutdownWait;
    std::thread retirer_;
    std::vector<std::thread> workers_;
};

// The frame tail's reading of a pool's retirement fallback: swaps both counters to 0 and, when
// either was not 0, records them as "retire.fallback.batches" and "retire.fallback.window_us".
void report_retire_fallback(WorkerPool& pool);

// For an owner that holds no pool: runs the job here, with the same containment as a worker
// (a throwing body reports its panic and runs the failure handler). The owner logs that it ran
// inline; no pool failure line is written.
void run_job_inline(PoolJob job, const WakeHook& wake);

// The failure line a pool writes to standard error when a job body throws:
// "[<pool>] a <label|free> job on lane <None|Some("lane")> panicked; the pool serves on".
std::string pool_failure_line(std::string_view pool, std::string_view label, const std::optional<std::string>& lane);
// The line a pool writes when a job is still running at the end of its shutdown wait:
// "[<pool>] shutdown: a <label|free> job on lane <None|Some("lane")> still runs after <n> ms; the
// process ends without it".
std::string pool_stuck_line(std::string_view pool, std::string_view label, const std::optional<std::string>& lane,
                            std::chrono::milliseconds waited);

// Start hooks: control-plane workers only mark themselves off-thread for the performance
// registry; build workers first drop to below-normal priority so they never compete with frames.
StartHook ctl_worker_start_hook();
StartHook build_worker_start_hook();

}  // namespace velmar::ui_shell
