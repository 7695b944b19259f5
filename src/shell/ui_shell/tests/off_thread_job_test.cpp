/*
 * Follows a job's result from the worker to its owner: through the one-deep box, the build-like
 * job that catches its own failure, and the pool or inline run that supplies the wake hook. The
 * pool tests control timing with promises. One job is known to be running before others are
 * queued, and a drain job at the back of the same lane shows that the earlier ones have ended.
 * Only then are the box, the wake count and the captured standard error read.
 */
#include "shell/ui_shell/off_thread_job.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmar::ui_shell {
namespace {

using namespace std::chrono_literals;

// A failed outcome still carries its serial, which tells the job that the substitute stands for.
struct Outcome {
    std::uint64_t serial = 0;
    bool failed = false;
    std::string text;
};

TEST(LatestMailbox, KeepsOnlyTheNewestUntakenResult) {
    LatestMailbox<std::string> box;
    EXPECT_FALSE(box.take().has_value());  // empty stays empty
    EXPECT_TRUE(box.put("first"));
    EXPECT_FALSE(box.put("second"));  // displaces the untaken first
    EXPECT_EQ(box.superseded(), 1u);
    EXPECT_EQ(box.take(), std::optional<std::string>("second"));
    EXPECT_FALSE(box.take().has_value());
    EXPECT_TRUE(box.put("third"));  // empty again after the take
    // "second" was taken before this put, so nothing was displaced and the count stays at 1.
    EXPECT_EQ(box.superseded(), 1u);
}

TEST(LatestMailbox, DisplacedResultIsReleasedByThePutter) {
    LatestMailbox<std::shared_ptr<int>> box;
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> watch = first;
    // The move leaves the box with the only strong reference, so the watch expires as soon as the
    // next put destroys what it displaced.
    box.put(std::move(first));
    box.put(std::make_shared<int>(2));
    EXPECT_TRUE(watch.expired());
}

// A pool whose one worker is held, so that submissions queue behind it.
struct HeldPool {
    // Declared before the pool: members are destroyed in reverse order, so the count outlives this
    // handle to the pool whose hook uses it.
    std::atomic<int> wakes{0};
    std::shared_ptr<WorkerPool> pool = WorkerPool::start(1, "dataview-pipeline", [this] { ++wakes; });
    std::promise<void> release;
    HeldPool() {
        std::promise<void> started;
        pool->submit(PoolJob{.lane = "tab-1",
                             .label = "build",
                             .body = [&started, held = release.get_future().share()](const WakeHook&) {
                                 started.set_value();
                                 held.wait();
                             },
                             .on_failure = {}});
        // Waits until the worker is inside the holding job: later submissions then queue, and the
        // local promise is still alive when the job sets it.
        started.get_future().wait();
    }
    // Can be called once per HeldPool; a second set_value would throw std::future_error.
    void finish() {
        release.set_value();
        std::promise<void> done;
        // With replace off, the drain leaves the test's queued job in this lane alone; with front
        // off, it runs after that job.
        pool->submit(PoolJob{.lane = "tab-1", .label = "drain", .body = [&done](const WakeHook&) { done.set_value(); }, .on_failure = {}},
                     false, false);
        // A fatal assertion leaves only this function; the calling test goes on.
        ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    }
};

// Without a gate or a started promise the job runs straight through. A started promise can serve
// one job only, since it takes a single value.
PoolJob build_job(std::shared_ptr<LatestMailbox<Outcome>> box, std::uint64_t serial, bool fails,
                  std::shared_future<void> gate = {}, std::shared_ptr<std::promise<void>> started = {}) {
    return make_build_like_job<Outcome>({
        .lane = "tab-1",
        .label = "build",
        .span = "pipeline.build (off-thread)",
        .started_mark = "build.started (off-thread)",
        .finished_ms_mark = "build.finished (off-thread), ms",
        .box = std::move(box),
        .work = [serial, fails, gate, started]() -> Outcome {
            // Signalled before the gate, so the test can know that the job is running while it is
            // still held.
            if (started) started->set_value();
            if (gate.valid()) gate.wait();
            if (fails) throw std::runtime_error("bad spec");
            return Outcome{serial, false, "rows"};
        },
        .failure_line = "[pipeline] the build for Positions (serial " + std::to_string(serial) + ") panicked",
        .failure_result = [serial]() -> std::optional<Outcome> { return Outcome{serial, true, {}}; },
    });
}

// The pool has two workers, but the jobs share one lane, and the counts hold only if that lane
// runs them one after another. Had serial 2 run too, two results would have been superseded
// instead of one.
TEST(BuildLikeJob, BurstSupersedesQueuedAndUnreadResultsWithOneWake) {
    std::atomic<int> wakes{0};
    auto pool = WorkerPool::start(2, "dataview-pipeline", [&wakes] { ++wakes; });
    auto box = std::make_shared<LatestMailbox<Outcome>>();
    std::promise<void> gate;
    auto started = std::make_shared<std::promise<void>>();
    pool->submit(build_job(box, 1, false, gate.get_future().share(), started));
    started->get_future().wait();  // serial 1 is running
    pool->submit(build_job(box, 2, false));
    pool->submit(build_job(box, 3, false));  // replaces the queued 2: only the newest waits
    // Opened only once 3 is queued, so 2 cannot have started before it is replaced.
    gate.set_value();
    std::promise<void> done;
    pool->submit(PoolJob{.lane = "tab-1", .label = "drain", .body = [&done](const WakeHook&) { done.set_value(); }, .on_failure = {}},
                 false, false);
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    // 3 landed while 1 was still unread: one superseded, one wake in total.
    EXPECT_EQ(box->superseded(), 1u);
    EXPECT_EQ(wakes.load(), 1);
    const std::optional<Outcome> got = box->take();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->serial, 3u);
}

TEST(BuildLikeJob, FailurePublishesFailedResultWithSerialAndNoPoolLine) {
    HeldPool held;
    auto box = std::make_shared<LatestMailbox<Outcome>>();
    testing::internal::CaptureStderr();
    held.pool->submit(build_job(box, 7, true));
    // The line and the result come from the worker, so both are read only after the drain.
    held.finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[pipeline] the build for Positions (serial 7) panicked\n"),
              std::string::npos)
        << err;
    // The job's body catches the exception itself, so the pool's own failure path has nothing to
    // report.
    EXPECT_EQ(err.find("the pool serves on"), std::string::npos) << err;
    const std::optional<Outcome> got = box->take();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->serial, 7u);
    EXPECT_TRUE(got->failed);
    // The substitute goes through the same put as a real result: the box was empty, so it wakes
    // once.
    EXPECT_EQ(held.wakes.load(), 1);
}

// Without a failure_result the optional result stays empty and publish is skipped, but the failure
// line is still written.
TEST(BuildLikeJob, FailedFitPublishesNothingAndDoesNotWake) {
    HeldPool held;
    auto box = std::make_shared<LatestMailbox<Outcome>>();
    testing::internal::CaptureStderr();
    held.pool->submit(make_build_like_job<Outcome>({
        .lane = "tab-1",
        .label = "fit",
        .span = "pipeline.fit (off-thread)",
        .started_mark = {},
        .finished_ms_mark = {},
        .box = box,
        .work = []() -> Outcome { throw std::runtime_error("no font"); },
        .failure_line = "[pipeline] the column fit on Positions panicked",
        .failure_result = {},
    }));
    held.finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[pipeline] the column fit on Positions panicked\n"), std::string::npos);
    EXPECT_FALSE(box->take().has_value());
    EXPECT_EQ(held.wakes.load(), 0);
}


}  // namespace
}  // namespace velmar::ui_shell

namespace velmar::ui_shell {
namespace {

// This body lets its exception out, unlike a build-like job, so the substitute has to come from
// on_failure, which gets the same wake hook.
TEST(InlineJob, WithoutAPoolTheSameJobRunsHereAndStillPublishesItsSubstitute) {
    auto box = std::make_shared<LatestMailbox<std::string>>();
    int wakes = 0;
    PoolJob job{.lane = std::string("tab-4"),
                .label = "rows",
                .body = [](const WakeHook&) { throw std::runtime_error("bad page"); },
                .on_failure = [box](const WakeHook& wake) {
                    publish(*box, std::string("the worker panicked while building the result"), wake);
                }};
    run_job_inline(std::move(job), [&wakes] { ++wakes; });
    EXPECT_EQ(box->take(), std::optional<std::string>("the worker panicked while building the result"));
    EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace velmar::ui_shell
