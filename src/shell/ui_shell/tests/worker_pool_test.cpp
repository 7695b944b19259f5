/*
 * Drives a WorkerPool through its public calls and checks job order, replacement, retirement,
 * failure reports and shutdown. Many tests first hold a worker with a Blocker, so that what they
 * queue next stays queued, then release it and compare what the jobs wrote to a Journal. Promises
 * and futures order the threads; the 5 s waits just bound how long a broken run hangs. Jobs reach
 * journals and promises by reference or pointer, so these must outlive their use in a job.
 */
#include "shell/ui_shell/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_name.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::ui_shell {
namespace {

using namespace std::chrono_literals;

// Records the order in which jobs ran.
struct Journal {
    std::mutex lock;
    std::vector<std::string> entries;
    void add(std::string entry) {
        std::lock_guard guard(lock);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return entries;
    }
};

// A job that holds its worker until released; `started` fires once it runs.
struct Blocker {
    // A promise can be set once, so a Blocker serves a single run of a single job; a second run
    // would throw from set_value().
    std::promise<void> started;
    std::promise<void> release;
    // Has to stay below `release`: members are initialised in declaration order, and this takes
    // the one future that promise can give.
    std::shared_future<void> released = release.get_future().share();
    PoolJob job(std::optional<std::string> lane, std::string_view label, Journal* journal = nullptr,
                std::string entry = {}) {
        // The body keeps its own copy of the shared future and uses `this` just for `started`. The
        // entry is written after the wait, so it stays out of the journal while the job is held.
        return PoolJob{.lane = std::move(lane),
                       .label = label,
                       .body = [this, released = released, journal, entry](const WakeHook&) {
                           started.set_value();
                           released.wait();
                           if (journal) journal->add(entry);
                       },
                       .on_failure = {}};
    }
};

PoolJob record(Journal& journal, std::optional<std::string> lane, std::string_view label, std::string entry,
               std::promise<void>* done = nullptr) {
    return PoolJob{.lane = std::move(lane),
                   .label = label,
                   .body = [&journal, entry, done](const WakeHook&) {
                       // The entry goes in before the signal, so whoever has waited on `done`
                       // finds it in the journal.
                       journal.add(entry);
                       if (done) done->set_value();
                   },
                   .on_failure = {}};
}

// Waits until every job queued so far on a one-lane chain has run, by queueing a marker on it.
void drain_lane(WorkerPool& pool, const std::string& lane) {
    std::promise<void> done;
    // Queued at the back and without replacement, so the marker retires nothing and the lane's
    // earlier jobs, which run one at a time in queue order, go first.
    pool.submit(PoolJob{.lane = lane, .label = "drain", .body = [&done](const WakeHook&) { done.set_value(); }, .on_failure = {}},
                false, false);
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPool, SameLaneRunsInOrderAndReplacementKeepsOnlyTheNewest) {
    struct Case {
        const char* name;
        bool replace;
        std::string_view second_label;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no replace: both wait, then run in order", false, "build", {"running", "first", "second"}},
        {"replace with equal labels: the first is retired", true, "build", {"running", "second"}},
        {"replace with different labels: both stay", true, "fit", {"running", "first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One worker is held by the lane's running job, which leaves two for the probes.
        auto pool = WorkerPool::start(3, "lanes", {});
        Journal journal;
        Blocker running;
        pool->submit(running.job("tab-1", "build", &journal, "running"), c.replace, false);
        // Without this wait the running job could still be queued, and in the replacing rows
        // "first", with the same lane and label, would retire it unrun.
        running.started.get_future().wait();
        pool->submit(record(journal, "tab-1", "build", "first"), c.replace, false);
        // In the second row lane "tab-1" and label "build" both match the queued "first", which is
        // taken out, so "second" runs right after "running". In the third row "fit" differs from
        // "build" and nothing is taken out.
        pool->submit(record(journal, "tab-1", c.second_label, "second"), c.replace, false);
        // The two idle workers must not take the lane's jobs: two free jobs queued after them run
        // at once, each waiting for the other, which needs both workers free of the lane.
        std::latch both_free(2);
        std::promise<void> probed[2];
        for (std::promise<void>& done : probed)
            pool->submit(PoolJob{.lane = std::nullopt,
                                 .label = "probe",
                                 .body = [&both_free, &done](const WakeHook&) {
                                     // With just one free worker the first probe would wait here
                                     // for good and neither promise would be set.
                                     both_free.arrive_and_wait();
                                     done.set_value();
                                 },
                                 .on_failure = {}},
                         false, false);
        // The wait stands left of `&&` below, so the second probe is waited for even when the
        // first has timed out.
        bool both_ran = true;
        for (std::promise<void>& done : probed)
            both_ran = done.get_future().wait_for(5s) == std::future_status::ready && both_ran;
        EXPECT_TRUE(both_ran);
        // Still empty although lane jobs were queued ahead of the probes: the workers passed over
        // them because "tab-1" was taken, and the held job writes nothing before its release.
        EXPECT_EQ(journal.snapshot(), std::vector<std::string>{});
        running.release.set_value();
        drain_lane(*pool, "tab-1");
        EXPECT_EQ(journal.snapshot(), c.expected);
    }
}

TEST(WorkerPool, JobsWithoutLaneRunInParallelAndAreNeverReplacedByLanedJobs) {
    auto pool = WorkerPool::start(2, "free", {});
    Journal journal;
    Blocker a, b;
    pool->submit(a.job(std::nullopt, "job"), false, false);
    pool->submit(b.job(std::nullopt, "job"), false, false);
    // Both run at once: a second worker takes b while a still holds the first.
    EXPECT_EQ(a.started.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(b.started.get_future().wait_for(5s), std::future_status::ready);
    // Queued behind the two busy workers: a laned job with the same label replaces no lane-less one.
    std::promise<void> free_done, laned_done;
    pool->submit(record(journal, std::nullopt, "job", "free", &free_done), true, false);
    // One job has lane "x" and the other none, so they do not match. A match would have taken
    // "free" out of the queue, and `free_done` would time out below.
    pool->submit(record(journal, "x", "job", "laned", &laned_done), true, false);
    a.release.set_value();
    b.release.set_value();
    EXPECT_EQ(free_done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(laned_done.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPool, FrontJobRunsBeforeEverythingQueued) {
    auto pool = WorkerPool::start(1, "front", {});
    Journal journal;
    Blocker running;
    pool->submit(running.job(std::nullopt, "hold"), false, false);
    running.started.get_future().wait();
    pool->submit(record(journal, std::nullopt, "a", "back-1"), false, false);
    pool->submit(record(journal, std::nullopt, "b", "back-2"), false, false);
    std::promise<void> done;
    // Goes in at the head, so the queue reads front, back-1, back-2 and, after the next submit,
    // last.
    pool->submit(record(journal, "cut:1", "cut", "front"), false, true);
    // With one worker and no busy lane the jobs run in queue order, so this job's signal means
    // that the three before it have finished.
    pool->submit(record(journal, std::nullopt, "c", "last", &done), false, false);
    running.release.set_value();
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"front", "back-1", "back-2", "last"}));
}

TEST(WorkerPool, CancelLaneRemovesOnlyQueuedJobsOfThatLane) {
    auto pool = WorkerPool::start(1, "cancel", {});
    Journal journal;
    Blocker running;
    pool->submit(running.job("tab-1", "build", &journal, "running"), false, false);
    // The first job must have left the queue by the time of the cancel, or it would be removed too
    // and "running" would be missing below.
    running.started.get_future().wait();
    pool->submit(record(journal, "tab-1", "build", "queued-1"), false, false);
    pool->submit(record(journal, "tab-1", "fit", "queued-2"), false, false);
    pool->submit(record(journal, "tab-2", "build", "other-lane"), false, false);
    pool->submit(record(journal, std::nullopt, "build", "no-lane"), false, false);
    // Takes out "queued-1" and "queued-2", whatever their labels, and leaves "other-lane" and
    // "no-lane" in their order.
    pool->cancel_lane("tab-1");
    pool->cancel_lane("nothing-queued");
    running.release.set_value();  // the running job is not touched
    // Shows as well that a cancelled lane still takes new jobs. A job left in the lane by mistake
    // would stand ahead of this marker and so reach the journal.
    drain_lane(*pool, "tab-1");
    drain_lane(*pool, "tab-2");
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"running", "other-lane", "no-lane"}));
}

// A payload whose destruction reports the thread it happened on.
struct Tracer {
    std::shared_ptr<std::promise<std::string>> destroyed_on;
    std::shared_future<void> hold;
    std::shared_ptr<std::promise<void>> entered;  // set when the destruction starts
    Tracer(std::shared_ptr<std::promise<std::string>> p, std::shared_future<void> h = {},
           std::shared_ptr<std::promise<void>> e = {})
        : destroyed_on(std::move(p)), hold(std::move(h)), entered(std::move(e)) {}
    // Moving leaves the source's pointers null, so after a chain of moves just the final object
    // reports. A second report would set the promise twice, and the exception leaving the
    // destructor would end the process.
    Tracer(Tracer&& other) noexcept = default;
    ~Tracer() {
        if (!destroyed_on) return;
        // Signalled before the wait, so a test can tell that the destroying thread is held here.
        if (entered) entered->set_value();
        if (hold.valid()) hold.wait();
        destroyed_on->set_value(std::string(current_thread_name().value_or("<unnamed>")));
    }
};

TEST(WorkerPool, ReplacedJobsAndRetiredPayloadsAreDestroyedOnTheRetirementThread) {
    auto pool = WorkerPool::start(1, "dataview-pipeline", {});
    auto payload = std::make_shared<std::promise<std::string>>();
    auto destroyed = payload->get_future();
    pool->retire_payload(Tracer(payload));
    ASSERT_EQ(destroyed.wait_for(5s), std::future_status::ready);
    // The whole 24-character name is expected, although Linux itself keeps at most 15 characters
    // for a thread.
    EXPECT_EQ(destroyed.get(), "dataview-pipeline-retire");

    Blocker running;
    pool->submit(running.job("tab", "hold"), true, false);
    running.started.get_future().wait();
    auto replaced = std::make_shared<std::promise<std::string>>();
    auto replaced_on = replaced->get_future();
    // The shared_ptr makes the lambda copyable, which a capture of the move-only Tracer would not
    // be; the Tracer dies with the last copy of the body.
    pool->submit(PoolJob{.lane = "tab", .label = "build", .body = [t = std::make_shared<Tracer>(replaced)](const WakeHook&) {}, .on_failure = {}},
                 true, false);
    // Same lane and label, so the queued job above is retired. Its destruction is awaited while
    // the sole worker is still held, so that worker cannot have done it.
    pool->submit(PoolJob{.lane = "tab", .label = "build", .body = [](const WakeHook&) {}, .on_failure = {}}, true, false);
    ASSERT_EQ(replaced_on.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(replaced_on.get(), "dataview-pipeline-retire");
    // The pool's destructor waits for running jobs, so the held one is let go before the test
    // ends.
    running.release.set_value();
}

TEST(WorkerPool, RetirementBacklogDestroysInlineAndCounts) {
    auto pool = WorkerPool::start(1, "backlog", {});
    // Hold the retirement thread inside the first batch's destruction.
    std::promise<void> unblock;
    std::shared_future<void> hold = unblock.get_future().share();
    auto first = std::make_shared<std::promise<std::string>>();
    auto entered = std::make_shared<std::promise<void>>();
    pool->retire_payload(Tracer(first, hold, entered));
    // A batch under destruction has left the backlog, so the loop below can use all
    // kRetireCapacity slots. Without the wait it might still occupy one, and the loop's last
    // payload would spill over.
    entered->get_future().wait();  // the retirement thread is now stuck inside that batch
    std::vector<std::future<std::string>> queued;
    for (std::size_t n = 0; n < WorkerPool::kRetireCapacity; ++n) {
        auto p = std::make_shared<std::promise<std::string>>();
        queued.push_back(p->get_future());
        pool->retire_payload(Tracer(p));
    }
    EXPECT_EQ(pool->take_fallback_batches(), 0u);
    auto overflow = std::make_shared<std::promise<std::string>>();
    auto overflow_on = overflow->get_future();
    // Names the test's own thread, so the Tracer's report shows whether the caller did the
    // destruction.
    set_current_thread_name("caller");
    pool->retire_payload(Tracer(overflow));
    // A zero wait is enough: with the backlog full, the payload is destroyed before retire_payload
    // returns.
    ASSERT_EQ(overflow_on.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(overflow_on.get(), "caller");
    perf_set_recording(true);
    perf_take_counts();
    report_retire_fallback(*pool);
    const std::vector<PerfCount> counts = perf_take_counts();
    perf_set_recording(false);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts[0].name, "retire.fallback.batches");
    EXPECT_EQ(counts[0].total, 1u);
    EXPECT_EQ(pool->take_fallback_batches(), 0u);  // the reader swapped it to 0
    // Has to come before the gets below and before the pool's destructor, since both wait for the
    // retirement thread.
    unblock.set_value();
    for (auto& f : queued) EXPECT_EQ(f.get(), "backlog-retire");
}

TEST(WorkerPool, ThrowingJobWritesFailureLineRunsHandlerAndReleasesLane) {
    std::atomic<int> wakes{0};
    // The pool passes this hook to bodies and handlers without calling it itself, so the count of
    // 1 checked at the end comes from the handler.
    auto pool = WorkerPool::start(1, "dataview-pipeline", [&wakes] { ++wakes; });
    Journal journal;
    std::promise<void> handled;
    testing::internal::CaptureStderr();
    pool->submit(PoolJob{.lane = "tab-3",
                         .label = "",
                         .body = [](const WakeHook&) { throw std::runtime_error("boom"); },
                         .on_failure =
                             [&](const WakeHook& wake) {
                                 journal.add("handler");
                                 wake();
                                 handled.set_value();
                                 // Thrown after `handled` is set, so that signal alone does not
                                 // mean that this second failure has been reported.
                                 throw std::runtime_error("a failing handler is reported");
                             }},
                 false, false);
    pool->submit(record(journal, "tab-3", "build", "later job of the lane"), false, false);
    ASSERT_EQ(handled.get_future().wait_for(5s), std::future_status::ready);
    // The lane opens after the handler has ended and its failure has been reported, so both
    // reports have been made once the marker runs.
    drain_lane(*pool, "tab-3");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[dataview-pipeline] a free job on lane Some(\"tab-3\") panicked; the pool serves on\n"),
              std::string::npos)
        << err;
    // The handler's own failure gets its panic report and no pool line: the pool serves on.
    EXPECT_EQ(err.find("failure handler"), std::string::npos) << err;
    EXPECT_NE(err.find("a failing handler is reported"), std::string::npos) << err;
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"handler", "later job of the lane"}));
    EXPECT_EQ(wakes.load(), 1);
}

TEST(WorkerPool, FailureLineNamesLabelAndLane) {
    EXPECT_EQ(pool_failure_line("ctl", "pump", std::nullopt), "[ctl] a pump job on lane None panicked; the pool serves on");
    EXPECT_EQ(pool_failure_line("p", "", std::nullopt), "[p] a free job on lane None panicked; the pool serves on");
    EXPECT_EQ(pool_failure_line("p", "feed", std::string("ch#\"t\"")),
              "[p] a feed job on lane Some(\"ch#\\\"t\\\"\") panicked; the pool serves on");
}

TEST(WorkerPool, DroppingThePoolWaitsForTheRunningJobAndDropsTheQueuedOnesUnrun) {
    Journal journal;
    Blocker running;
    auto pool = WorkerPool::start(1, "quit", {});
    pool->submit(running.job(std::nullopt, "build", &journal, "running job"), false, false);
    running.started.get_future().wait();
    // The queued job is dropped unrun as the pool goes; only then is the running one let go, so
    // the drop must have waited for it.
    std::shared_ptr<void> on_drop(nullptr, [&running](void*) { running.release.set_value(); });
    // A shared_ptr built with a deleter runs it even for a null pointer, when the last copy dies.
    // The body holds one copy.
    pool->submit(PoolJob{.lane = std::nullopt,
                         .label = "build",
                         .body = [&journal, on_drop](const WakeHook&) { journal.add("queued job"); },
                         .on_failure = {}},
                 false, false);
    // Leaves the queued job's copy as the last one, so destroying that job is what releases the
    // running one. With this copy alive, the pool would wait for a job that nothing lets go.
    on_drop.reset();
    // The queue is emptied, the retirement thread destroys the queued job, the deleter releases
    // the held job, which writes its entry and ends, and the count of workers falls to 0.
    pool.reset();
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"running job"}));
}

// The destructor runs on a worker here, which can neither wait for itself to leave its loop nor
// join itself. With two workers it waits until one is left, its own.
TEST(WorkerPool, AJobHoldingTheLastHandleEndsThePoolOnItsOwnThread) {
    std::promise<void> ran;
    auto pool = WorkerPool::start(2, "self", {});
    // `pool` is moved into the job's capture below and is null from then on, so the submit goes
    // through this reference.
    WorkerPool& raw = *pool;
    raw.submit(PoolJob{.lane = std::nullopt,
                       .label = "last",
                       .body = [held = std::move(pool), &ran](const WakeHook&) { ran.set_value(); },
                       .on_failure = {}},
               false, false);
    // The job's captures, and with them the pool, are dropped on the worker that ran it.
    ASSERT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPoolDeathTest, AJobStuckAtShutdownIsNamedAndTheProcessStillEnds) {
    // The block runs in a child process, whose exit code and standard error are checked. One
    // worker is left and it is not the caller, so after 50 ms the destructor names its job and
    // ends the process.
    EXPECT_EXIT(
        {
            auto pool = WorkerPool::start(1, "ctl", {});
            pool->set_shutdown_wait(50ms);
            std::promise<void> started;
            pool->submit(PoolJob{.lane = "feed#7",
                                 .label = "pump",
                                 .body = [&started](const WakeHook&) {
                                     started.set_value();
                                     for (;;) std::this_thread::sleep_for(1s);
                                 },
                                 .on_failure = {}},
                         false, false);
            started.get_future().wait();
            pool.reset();
        },
        testing::ExitedWithCode(EXIT_FAILURE),
        "\\[ctl\\] shutdown: a pump job on lane Some\\(\"feed#7\"\\) still runs after 50 ms; the process ends without it");
}

TEST(WorkerPool, WorkersAreNamedAndRunTheStartHookFirst) {
    std::atomic<int> hooks{0};
    auto pool = WorkerPool::start(0, "ctl", {}, [&hooks] { ++hooks; });
    EXPECT_EQ(pool->thread_count(), 1u);  // 0 is taken as 1
    std::promise<std::string> name;
    pool->submit(PoolJob{.lane = std::nullopt,
                         .label = "pump",
                         .body = [&](const WakeHook&) { name.set_value(std::string(current_thread_name().value_or(""))); },
                         .on_failure = {}},
                 false, false);
    auto got = name.get_future();
    ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(got.get(), "ctl-0");
    // Already 1 when the name arrives, because the worker calls the hook before it takes its first
    // job.
    EXPECT_EQ(hooks.load(), 1);
}

}  // namespace
}  // namespace velmar::ui_shell
