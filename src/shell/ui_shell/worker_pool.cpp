#include "shell/ui_shell/worker_pool.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/panic.hpp"
#include "base/quoted.hpp"
#include "base/thread_name.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::ui_shell {
namespace {

[[noreturn]] void fatal_spawn(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Destroys jobs unrun; a throwing destructor must not take the thread down.
void destroy_batch(std::vector<PoolJob>& batch) noexcept {
    for (PoolJob& job : batch) {
        try {
            PoolJob dropped = std::move(job);
        } catch (...) {
        }
    }
    try {
        batch.clear();
    } catch (...) {
    }
}

bool same_lane(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

}  // namespace

std::string pool_failure_line(std::string_view pool, std::string_view label, const std::optional<std::string>& lane) {
    std::string line = "[";
    line += pool;
    line += "] a ";
    line += label.empty() ? std::string_view("free") : label;
    line += " job on lane ";
    line += lane ? "Some(" + quoted(*lane) + ")" : std::string("None");
    line += " panicked; the pool serves on";
    return line;
}

WorkerPool::WorkerPool(std::string name, WakeHook wake, std::size_t threads)
    : name_(std::move(name)),
      wake_(std::move(wake)),
      thread_count_(threads == 0 ? 1 : threads),
      retire_channel_(std::make_shared<RetireChannel>()) {
    if (!wake_) wake_ = [] {};
}

std::shared_ptr<WorkerPool> WorkerPool::start(std::size_t threads, std::string name, WakeHook wake,
                                              StartHook start_hook) {
    auto pool = std::make_shared<WorkerPool>(std::move(name), std::move(wake), threads);
    try {
        std::thread([channel = pool->retire_channel_, thread_name = pool->name_ + "-retire"] {
            set_current_thread_name(thread_name);
            retirement_loop(channel);
        }).detach();
    } catch (const std::system_error&) {
        fatal_spawn("spawn retirement worker");
    }
    for (std::size_t index = 0; index < pool->thread_count_; ++index) {
        try {
            // Workers hold the pool: it lives as long as the process, as intended.
            std::thread([pool, index, start_hook] { pool->worker_loop(index, start_hook); }).detach();
        } catch (const std::system_error&) {
            fatal_spawn("spawn a worker thread");
        }
    }
    return pool;
}

void WorkerPool::submit(PoolJob job, bool replace, bool front) {
    VELMAR_ASSERT(static_cast<bool>(job.body), "a pool job needs a body to run");
    std::vector<PoolJob> replaced;
    {
        std::lock_guard guard(queue_lock_);
        if (replace) {
            for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                if (same_lane(it->lane, job.lane) && it->label == job.label) {
                    replaced.push_back(std::move(*it));
                    queue_.erase(it);
                    break;
                }
            }
        }
        if (front) {
            queue_.push_front(std::move(job));
        } else {
            queue_.push_back(std::move(job));
        }
        work_signal_.notify_one();
    }
    retire(std::move(replaced));
}

void WorkerPool::cancel_lane(std::string_view lane) {
    std::vector<PoolJob> removed;
    {
        std::lock_guard guard(queue_lock_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->lane && *it->lane == lane) {
                removed.push_back(std::move(*it));
                it = queue_.erase(it);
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
        std::lock_guard guard(retire_channel_->lock);
        if (retire_channel_->batches.size() < kRetireCapacity) {
            retire_channel_->batches.push_back(std::move(batch));
            retire_channel_->ready.notify_one();
            return;
        }
    }
    // The retirement thread is 64 batches behind: pay here rather than block, and count it.
    const auto started = std::chrono::steady_clock::now();
    destroy_batch(batch);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    fallback_micros_.fetch_add(micros < 0 ? 0 : static_cast<std::uint64_t>(micros));
    fallback_batches_.fetch_add(1);
}

void WorkerPool::retirement_loop(std::shared_ptr<RetireChannel> channel) {
    for (;;) {
        std::vector<PoolJob> batch;
        {
            std::unique_lock guard(channel->lock);
            channel->ready.wait(guard, [&] { return !channel->batches.empty(); });
            batch = std::move(channel->batches.front());
            channel->batches.pop_front();
        }
        destroy_batch(batch);
    }
}

void WorkerPool::worker_loop(std::size_t index, const StartHook& start_hook) {
    set_current_thread_name(name_ + "-" + std::to_string(index));
    if (start_hook) start_hook();
    for (;;) {
        PoolJob job;
        {
            std::unique_lock guard(queue_lock_);
            for (;;) {
                auto chosen = queue_.end();
                for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                    if (!it->lane || !running_lanes_.contains(*it->lane)) {
                        chosen = it;
                        break;
                    }
                }
                if (chosen != queue_.end()) {
                    job = std::move(*chosen);
                    queue_.erase(chosen);
                    if (job.lane) running_lanes_.insert(*job.lane);
                    break;
                }
                work_signal_.wait(guard);
            }
        }
        run_job(job);
    }
}

void WorkerPool::release_lane(const std::string& lane) {
    {
        std::lock_guard guard(queue_lock_);
        running_lanes_.erase(lane);
    }
    work_signal_.notify_all();
}

void WorkerPool::run_job(PoolJob& job) {
    // The lane is released however the job ends, so later jobs of the lane still run.
    struct LaneRelease {
        WorkerPool& pool;
        std::optional<std::string> lane;
        ~LaneRelease() {
            if (lane) pool.release_lane(*lane);
        }
    } release{*this, job.lane};

    try {
        job.body(wake_);
    } catch (...) {
        report_caught_panic(std::current_exception());
        const std::string line = pool_failure_line(name_, job.label, job.lane) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (job.on_failure) {
            try {
                job.on_failure(wake_);
            } catch (...) {
                // A failing failure handler is ignored; the pool serves on.
            }
        }
    }
    // Drop the job's captures before the lane opens again.
    try {
        PoolJob dropped = std::move(job);
    } catch (...) {
    }
}

void report_retire_fallback(WorkerPool& pool) {
    const std::uint64_t batches = pool.take_fallback_batches();
    const std::uint64_t micros = pool.take_fallback_micros();
    if (batches == 0 && micros == 0) return;
    perf_mark_count("retire.fallback.batches", batches);
    perf_mark_count("retire.fallback.window_us", micros);
}

void run_job_inline(PoolJob job, const WakeHook& wake) {
    const WakeHook none = [] {};
    const WakeHook& hook = wake ? wake : none;
    try {
        if (job.body) job.body(hook);
    } catch (...) {
        report_caught_panic(std::current_exception());
        if (job.on_failure) {
            try {
                job.on_failure(hook);
            } catch (...) {
            }
        }
    }
}

StartHook ctl_worker_start_hook() {
    return [] { mark_off_thread(); };
}

StartHook build_worker_start_hook() {
    return [] {
        // On Linux a thread's nice value is per thread; 5 is "below normal" next to the frame thread.
        const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
        (void)::setpriority(PRIO_PROCESS, tid, 5);
        mark_off_thread();
    };
}

}  // namespace velmar::ui_shell
