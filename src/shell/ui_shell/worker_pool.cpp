/*
 * Runs jobs on a fixed set of named threads, one at a time and in queue order within a lane, and
 * destroys discarded jobs on a separate retirement thread. A submitted job waits in one shared
 * queue until a worker finds its lane free, runs it, drops it and reopens the lane. Replaced and
 * cancelled jobs go in batches to the retirement thread, or are destroyed by the caller when that
 * backlog is full. The queue and the backlog have a lock each, and the two are not held together.
 * Destruction empties the queue, waits for the workers and stops the retirement thread last.
 */
#include "shell/ui_shell/worker_pool.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "base/quoted.hpp"
#include "base/thread_name.hpp"
#include "base/thread_yard.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::ui_shell {

// Each thread's lambda holds a share of this, so it outlives the pool object when a job drops the
// last handle and its worker still has to leave its loop.
struct WorkerPool::State {
    struct Running {
        // A view, so the label's text must outlive the job. The lane is a copy, because the job
        // itself is moved away and dropped while this entry still stands.
        std::string_view label;
        std::optional<std::string> lane;
    };

    State(std::string name_in, WakeHook wake_in, std::size_t threads)
        : name(std::move(name_in)), wake(std::move(wake_in)), thread_count(threads), running(threads) {}

    void worker_loop(std::size_t index, const StartHook& start_hook);
    void run_job(std::size_t index, PoolJob& job);
    void release_lane(std::size_t index, const std::optional<std::string>& lane);
    void retirement_loop();
    void destroy_batch(std::vector<PoolJob>& batch) noexcept;

    const std::string name;
    const WakeHook wake;
    const std::size_t thread_count;

    std::mutex queue_lock;  // guards everything down to `workers_left`
    std::condition_variable work_signal;
    std::deque<PoolJob> queue;
    // Lanes that have a job running now; workers pass over queued jobs of these lanes.
    std::unordered_set<std::string> running_lanes;
    std::vector<std::optional<Running>> running;  // a worker's job, by worker index
    bool stopping = false;
    std::size_t workers_left = 0;  // workers that have not yet left their loop
    std::condition_variable workers_gone;

    std::mutex retire_lock;  // guards the batches and `retire_stopping`
    std::condition_variable retire_ready;
    // retire() keeps this within kRetireCapacity; the destructor adds its one batch regardless of
    // that limit.
    std::deque<std::vector<PoolJob>> batches;
    bool retire_stopping = false;

    std::atomic<std::uint64_t> fallback_batches{0};
    std::atomic<std::uint64_t> fallback_micros{0};
};

namespace {

// Flushes first, because abort() runs no cleanup that could still write the log out.
[[noreturn]] void fatal_spawn(const char* what) {
    log::line("ui_shell::worker_pool", what);
    log::flush();
    std::abort();
}

void write_line(const std::string& line) { log::line("ui_shell::worker_pool", line); }

std::string lane_text(const std::optional<std::string>& lane) {
    return lane ? "Some(" + quoted(*lane) + ")" : std::string("None");
}

std::string_view label_text(std::string_view label) { return label.empty() ? std::string_view("free") : label; }

// Two absent lanes count as equal, so a lane-less job can replace another lane-less one with the
// same label.
bool same_lane(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

// Drops a job unrun; a throwing destructor is a panic of its own, reported, and the pool serves on.
void drop_job(std::string_view pool, PoolJob& job) noexcept {
    // Taken before the move, so the message can still name the job.
    const std::string_view label = job.label;
    try {
        // Moving into a local ends the captures' life inside this block and leaves the caller's
        // job moved-from.
        PoolJob dropped = std::move(job);
    } catch (...) {
        report_caught_panic(std::current_exception());
        // Formatting can throw as well, and an exception leaving this noexcept function would end
        // the process.
        try {
            write_line(fmt::format("[{}] dropping a {} job panicked; the pool serves on", pool, label_text(label)));
        } catch (...) {
            report_caught_panic(std::current_exception());
        }
    }
}

}  // namespace

std::string pool_failure_line(std::string_view pool, std::string_view label, const std::optional<std::string>& lane) {
    return fmt::format("[{}] a {} job on lane {} panicked; the pool serves on", pool, label_text(label), lane_text(lane));
}

std::string pool_stuck_line(std::string_view pool, std::string_view label, const std::optional<std::string>& lane,
                            std::chrono::milliseconds waited) {
    return fmt::format("[{}] shutdown: a {} job on lane {} still runs after {} ms; the process ends without it", pool,
                       label_text(label), lane_text(lane), waited.count());
}

// An empty wake hook becomes one that does nothing, so jobs may call theirs without testing it.
WorkerPool::WorkerPool(std::string name, WakeHook wake, std::size_t threads)
    : state_(std::make_shared<State>(std::move(name), wake ? std::move(wake) : WakeHook([] {}),
                                     threads == 0 ? 1 : threads)) {}

std::shared_ptr<WorkerPool> WorkerPool::start(std::size_t threads, std::string name, WakeHook wake,
                                              StartHook start_hook) {
    auto pool = std::make_shared<WorkerPool>(std::move(name), std::move(wake), threads);
    // A reference here, but the thread lambdas capture it by copy, which gives each thread its own
    // share of the state.
    const std::shared_ptr<State>& state = pool->state_;
    try {
        pool->retirer_ = std::thread([state] {
            set_current_thread_name(state->name + "-retire");
            state->retirement_loop();
        });
    } catch (const std::system_error&) {
        fatal_spawn("spawn retirement worker");
    }
    pool->workers_.reserve(state->thread_count);
    for (std::size_t index = 0; index < state->thread_count; ++index) {
        {
            // Counted before the thread exists, so the worker's own decrement cannot come first
            // and wrap the count.
            std::lock_guard guard(state->queue_lock);
            ++state->workers_left;
        }
        try {
            pool->workers_.emplace_back([state, index, start_hook] { state->worker_loop(index, start_hook); });
        } catch (const std::system_error&) {
            fatal_spawn("spawn a worker thread");
        }
    }
    return pool;
}

// May run on one of the pool's own threads, when a job's captures hold the last handle. That is
// why the wait, the stuck report and the joins below each treat the calling thread apart.
WorkerPool::~WorkerPool() {
    const std::thread::id self = std::this_thread::get_id();
    std::size_t own_workers = 0;  // 1 when a job of this pool dropped its last handle
    for (const std::thread& worker : workers_)
        if (worker.get_id() == self) ++own_workers;

    std::deque<PoolJob> unrun;
    {
        std::lock_guard guard(state_->queue_lock);
        // Set under the lock, so a worker cannot miss it between its check and its wait.
        state_->stopping = true;
        unrun.swap(state_->queue);
    }
    state_->work_signal.notify_all();
    // Queued jobs never run once their pool is gone; they are dropped on the retirement thread,
    // like replaced ones, which is joined below.
    if (!unrun.empty()) {
        std::lock_guard guard(state_->retire_lock);
        state_->batches.emplace_back(std::make_move_iterator(unrun.begin()), std::make_move_iterator(unrun.end()));
        state_->retire_ready.notify_one();
    }

    {
        std::unique_lock guard(state_->queue_lock);
        // With two workers and the call coming from one of them, this waits for a count of 1,
        // since the caller cannot leave its loop while it is in here.
        const bool gone = state_->workers_gone.wait_for(guard, shutdown_wait_,
                                                        [&] { return state_->workers_left <= own_workers; });
        if (!gone) {
            for (std::size_t index = 0; index < state_->running.size(); ++index) {
                const std::optional<State::Running>& job = state_->running[index];
                if (!job || (index < workers_.size() && workers_[index].get_id() == self)) continue;
                write_line(pool_stuck_line(state_->name, job->label, job->lane, shutdown_wait_));
            }
            // A thread that cannot be joined must not be left running behind the process's
            // teardown either: end here, with what the log holds written out.
            log::flush();
            // Runs no destructors or exit handlers, which the stuck job might still be using data
            // of.
            std::_Exit(EXIT_FAILURE);
        }
    }
    {
        std::lock_guard guard(state_->retire_lock);
        // The retirement loop looks at this after its backlog is empty, so the unrun jobs handed
        // over above are still destroyed.
        state_->retire_stopping = true;
    }
    state_->retire_ready.notify_all();
    const auto join = [self](std::thread& thread) {
        if (!thread.joinable()) return;
        // A thread that joins itself gets an error, so its handle is passed on instead. This can
        // be the retirement thread too, when a job it destroys held the last handle.
        if (thread.get_id() == self) join_at_exit(std::move(thread));
        else thread.join();
    };
    for (std::thread& worker : workers_) join(worker);
    join(retirer_);
}

// Reads and zeroes in one step, so a batch counted at the same moment falls into this reading or
// the next and is not lost.
std::uint64_t WorkerPool::take_fallback_batches() noexcept { return state_->fallback_batches.exchange(0); }
std::uint64_t WorkerPool::take_fallback_micros() noexcept { return state_->fallback_micros.exchange(0); }
const std::string& WorkerPool::name() const noexcept { return state_->name; }
const WakeHook& WorkerPool::wake() const noexcept { return state_->wake; }
std::size_t WorkerPool::thread_count() const noexcept { return state_->thread_count; }

void WorkerPool::submit(PoolJob job, bool replace, bool front) {
    VELMAR_ASSERT(static_cast<bool>(job.body), "a pool job needs a body to run");
    // Filled under the lock but retired after it, so destructors of captures do not run while the
    // queue is locked.
    std::vector<PoolJob> replaced;
    {
        std::lock_guard guard(state_->queue_lock);
        if (replace) {
            for (auto it = state_->queue.begin(); it != state_->queue.end(); ++it) {
                if (same_lane(it->lane, job.lane) && it->label == job.label) {
                    replaced.push_back(std::move(*it));
                    state_->queue.erase(it);
                    // At most one job is replaced, the first match from the front. The new job
                    // does not inherit its place: it goes to the back, or to the head with
                    // `front`. Leaving here also matters because the erase invalidated the
                    // iterator.
                    break;
                }
            }
        }
        if (front) {
            state_->queue.push_front(std::move(job));
        } else {
            state_->queue.push_back(std::move(job));
        }
        // One wake-up is enough. If the job's lane is busy, the woken worker finds nothing and
        // sleeps again, and release_lane() wakes all workers later.
        state_->work_signal.notify_one();
    }
    retire(std::move(replaced));
}

void WorkerPool::cancel_lane(std::string_view lane) {
    std::vector<PoolJob> removed;
    {
        std::lock_guard guard(state_->queue_lock);
        for (auto it = state_->queue.begin(); it != state_->queue.end();) {
            // Jobs without a lane do not match, not even when `lane` is empty.
            if (it->lane && *it->lane == lane) {
                removed.push_back(std::move(*it));
                it = state_->queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    retire(std::move(removed));
}

void WorkerPool::retire(std::vector<PoolJob> batch) {
    if (batch.empty()) return;
    {
        std::lock_guard guard(state_->retire_lock);
        // Counts waiting batches; the one being destroyed has already been taken off.
        if (state_->batches.size() < kRetireCapacity) {
            state_->batches.push_back(std::move(batch));
            state_->retire_ready.notify_one();
            return;
        }
    }
    // The retirement thread is 64 batches behind: pay here rather than block, and count it.
    const auto started = std::chrono::steady_clock::now();
    state_->destroy_batch(batch);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    state_->fallback_micros.fetch_add(micros < 0 ? 0 : static_cast<std::uint64_t>(micros));
    state_->fallback_batches.fetch_add(1);
}

void WorkerPool::State::destroy_batch(std::vector<PoolJob>& batch) noexcept {
    for (PoolJob& job : batch) drop_job(name, job);
    batch.clear();  // moved-from jobs: nothing left that could throw
}

void WorkerPool::State::retirement_loop() {
    for (;;) {
        std::vector<PoolJob> batch;
        {
            std::unique_lock guard(retire_lock);
            retire_ready.wait(guard, [&] { return !batches.empty() || retire_stopping; });
            if (batches.empty()) return;  // stopping, and everything handed over is destroyed
            // Moved out so that the destructors run without the lock and callers of retire() do
            // not wait for them.
            batch = std::move(batches.front());
            batches.pop_front();
        }
        destroy_batch(batch);
    }
}

void WorkerPool::State::worker_loop(std::size_t index, const StartHook& start_hook) {
    set_current_thread_name(name + "-" + std::to_string(index));
    // Runs outside any try block, so an exception from the hook would end the process.
    if (start_hook) start_hook();
    for (;;) {
        PoolJob job;
        {
            std::unique_lock guard(queue_lock);
            for (;;) {
                // Checked before the queue on each pass, so no further job starts once the pool is
                // stopping.
                if (stopping) {
                    --workers_left;
                    workers_gone.notify_all();
                    return;
                }
                auto chosen = queue.end();
                for (auto it = queue.begin(); it != queue.end(); ++it) {
                    // With "tab-1" running and the queue tab-1, tab-1, tab-2, the third job is
                    // chosen. Scanning from the front keeps each lane in order, since its earliest
                    // job is met first.
                    if (!it->lane || !running_lanes.contains(*it->lane)) {
                        chosen = it;
                        break;
                    }
                }
                if (chosen != queue.end()) {
                    job = std::move(*chosen);
                    queue.erase(chosen);
                    // Done in the same hold of the lock as the removal, so no other worker can
                    // take the lane's next job in between.
                    if (job.lane) running_lanes.insert(*job.lane);
                    running[index] = Running{job.label, job.lane};
                    break;
                }
                work_signal.wait(guard);
            }
        }
        run_job(index, job);
    }
}

void WorkerPool::State::release_lane(std::size_t index, const std::optional<std::string>& lane) {
    {
        std::lock_guard guard(queue_lock);
        if (lane) running_lanes.erase(*lane);
        running[index].reset();
    }
    // Wakes all of them, because the wake-up sent when a job of this lane was queued may have been
    // spent on a worker that found the lane busy.
    work_signal.notify_all();
}

void WorkerPool::State::run_job(std::size_t index, PoolJob& job) {
    // The lane is released however the job ends, so later jobs of the lane still run.
    struct LaneRelease {
        State& state;
        std::size_t index;
        std::optional<std::string> lane;
        // Runs last, after the job has been dropped, hence the copy of the lane: the job is
        // moved-from by then.
        ~LaneRelease() { state.release_lane(index, lane); }
    } release{*this, index, job.lane};

    try {
        job.body(wake);
    } catch (...) {
        report_caught_panic(std::current_exception());
        write_line(pool_failure_line(name, job.label, job.lane));
        // The handler runs while the lane is still taken, so the lane's next job cannot overtake
        // it.
        if (job.on_failure) {
            try {
                job.on_failure(wake);
            } catch (...) {
                // Ignored beyond the panic report every panic gets: the pool serves on.
                report_caught_panic(std::current_exception());
            }
        }
    }
    // Drop the job's captures before the lane opens again.
    drop_job(name, job);
}

void report_retire_fallback(WorkerPool& pool) {
    const std::uint64_t batches = pool.take_fallback_batches();
    const std::uint64_t micros = pool.take_fallback_micros();
    // Time without a batch is possible: retire() adds the time first, and this read can fall
    // between its two additions.
    if (batches == 0 && micros == 0) return;
    perf_mark_count("retire.fallback.batches", batches);
    perf_mark_count("retire.fallback.window_us", micros);
}

// The pool-less counterpart of run_job(): no lane is taken and no pool line is written. The job is
// a by-value parameter, so its captures die on the calling thread.
void run_job_inline(PoolJob job, const WakeHook& wake) {
    const WakeHook none = [] {};
    // Both choices are const lvalues of the same type, so this binds without a copy; `none` has to
    // outlive it.
    const WakeHook& hook = wake ? wake : none;
    try {
        if (job.body) job.body(hook);
    } catch (...) {
        report_caught_panic(std::current_exception());
        if (job.on_failure) {
            try {
                job.on_failure(hook);
            } catch (...) {
                report_caught_panic(std::current_exception());
            }
        }
    }
}

StartHook ctl_worker_start_hook() {
    return [] { mark_off_thread(); };
}

// The result of setpriority() is ignored: on failure the thread works on at the priority it had.
StartHook build_worker_start_hook() {
    return [] {
        // On Linux a thread's nice value is per thread; 5 is "below normal" next to the frame thread.
        const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
        (void)::setpriority(PRIO_PROCESS, tid, 5);
        mark_off_thread();
    };
}

}  // namespace velmar::ui_shell
