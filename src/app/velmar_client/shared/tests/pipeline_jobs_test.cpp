// The pipeline submitters against a real pool held busy, so that what is queued can be replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "ui/table/tests/fixtures.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// One worker kept busy until release(): jobs submitted meanwhile stay queued.
class HeldPipelinePool {
public:
    // The held job owns a copy of the shared future, so the gate's state stays alive for it even
    // after `gate_` is destroyed, which happens before `pool_` is.
    HeldPipelinePool() : pool_(ui_shell::WorkerPool::start(1, "pipeline-test", [] {})) {
        std::shared_future<void> gate = gate_.get_future().share();
        pool_->submit({.lane = std::nullopt, .label = "hold", .body = [gate](const ui_shell::WakeHook&) { gate.wait(); },
                       .on_failure = {}},
                      false);
    }
    ~HeldPipelinePool() { release(); }
    void release() {
        // A second `set_value` on a promise throws, and the destructor calls this again after a
        // test has released the pool itself.
        if (!released_) gate_.set_value();
        released_ = true;
    }
    ui_shell::WorkerPool& pool() { return *pool_; }
    ui_shell::WorkerPool* get() { return pool_.get(); }

private:
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::promise<void> gate_;
    bool released_ = false;
};

// Taking empties the box, so the result is kept in `landed` by the very look that finds it. Each
// miss overwrites `landed` with nothing, so a wait that gives up returns an empty optional for the
// caller to assert on.
template <class T>
std::optional<T> await_landing(ui_shell::LatestMailbox<T>& box) {
    std::optional<T> landed;
    test_support::wait_until([&] { return (landed = box.take()).has_value(); });
    return landed;
}

table::ReprojectionRequest two_group_request(std::uint64_t revision) {
    // A A0 B B0 with B closed: three rows show.
    auto rows = std::make_shared<table::TreeRows<table::testing_rows::Row>>(
        table::testing_rows::flat_groups({{"A", 1}, {"B", 1}}));
    auto collapsed = std::make_shared<table::PathSet>();
    collapsed->insert("B");
    // The 7 is the source key, which comes back beside the revision in the landing's `RowChanges`.
    return {rows, collapsed, revision, 7};
}

TEST(PipelineJobs, AQueuedJobIsReplacedOnlyBySameKeyAndLabel) {
    HeldPipelinePool held;
    // The build function is copied into both jobs and runs on the worker, so the counter is shared
    // and atomic.
    auto builds_run = std::make_shared<std::atomic<int>>(0);
    const dataview_pane::BuildFunction counting = [builds_run](const dataview::BuildInputs&) {
        ++*builds_run;
        return dataview::BuiltView{};
    };
    auto builds = std::make_shared<BuildBox>();
    auto fits = std::make_shared<FitBox>();
    auto tab_reprojections = std::make_shared<ReprojectionBox>();
    auto inspector_reprojections = std::make_shared<ReprojectionBox>();

    submit_build_job(held.pool(), "t-1", {.serial = 1, .request = {}, .build = counting}, builds);
    submit_build_job(held.pool(), "t-1", {.serial = 2, .request = {}, .build = counting}, builds);
    submit_fit_job(held.pool(), "t-1", {.table = 1, .request = {.rows_generation = 3, .columns = {}, .ticket = 9},
                                        .fonts = platform::FontPair::plex()},
                   fits);
    // Shares the key "t-1" with the build and the fit but has its own label; the next one shares
    // this label but has its own key. Neither may replace the other or an earlier job.
    submit_reproject_job(held.pool(), "t-1", two_group_request(4), tab_reprojections);
    submit_reproject_job(held.pool(), "inspector", two_group_request(5), inspector_reprojections);
    // Released only once all five submissions are in: a free worker could start serial 1 before
    // serial 2 arrived to replace it.
    held.release();

    const std::optional<dataview_pane::FinishedBuild> built = await_landing(*builds);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->serial, 2u) << "the newer build replaced the queued one";
    EXPECT_NE(built->view, nullptr);
    const std::optional<FitLanding> fitted = await_landing(*fits);
    ASSERT_TRUE(fitted) << "a fit of the same tab is another label: it stays";
    EXPECT_EQ(fitted->table, 1u);
    EXPECT_EQ(fitted->widths.ticket, 9u);
    const std::optional<ReprojectLanding> tab = await_landing(*tab_reprojections);
    const std::optional<ReprojectLanding> inspector = await_landing(*inspector_reprojections);
    ASSERT_TRUE(tab && tab->result);
    ASSERT_TRUE(inspector && inspector->result) << "different keys never replace each other";
    EXPECT_EQ(tab->request, (table::RowChanges{4, 7}));
    EXPECT_EQ(inspector->result->revision, 5u);
    // A, A0 and B show; B0 is hidden under the closed B.
    EXPECT_EQ(tab->result->index.visible(), 3u);
    // Serial 2 in the box would also be seen if both builds had run one after the other. A single
    // run proves that the first never started.
    EXPECT_EQ(builds_run->load(), 1);
}

// The build fails through its submitter, since a `BuildJob` accepts a build function. The fit and
// the reprojection submitters fix their own work, so those two failures go through
// `run_pipeline_job` directly.
TEST(PipelineJobs, AFailedJobWritesItsLineAndAnswersAsItsHostNeeds) {
    auto pool = ui_shell::WorkerPool::start(1, "pipeline-test", [] {});
    auto builds = std::make_shared<BuildBox>();
    auto reprojections = std::make_shared<ReprojectionBox>();
    auto fits = std::make_shared<FitBox>();
    // Capture starts before the first submission, because the worker may write a failure line at
    // once.
    testing::internal::CaptureStderr();
    submit_build_job(*pool, "t-2",
                     {.serial = 3, .request = {}, .build = [](const dataview::BuildInputs&) -> dataview::BuiltView {
                          throw std::runtime_error("no memory for the arena");
                      }},
                     builds);
    pool->submit(run_pipeline_job<ReprojectLanding>(
        PipelineKind::kReproject, "t-2", 0, reprojections,
        []() -> ReprojectLanding { throw std::runtime_error("rows gone"); },
        []() -> std::optional<ReprojectLanding> { return ReprojectLanding{{8, 7}, std::nullopt}; }));
    pool->submit(run_pipeline_job<FitLanding>(
        PipelineKind::kFit, "t-2", 0, fits, []() -> FitLanding { throw std::runtime_error("font gone"); }, {}));

    const std::optional<dataview_pane::FinishedBuild> built = await_landing(*builds);
    const std::optional<ReprojectLanding> reprojected = await_landing(*reprojections);
    // The fit posts nothing; the line it writes is the sign it has run. What each look took is
    // kept: the build's line may come before the fit's.
    std::string err;
    // Reading the captured text also ends the capture, so each miss starts a new one and `err`
    // gathers the pieces. A fit that wrongly posts a result ends the wait too, and the check on
    // the empty box then fails.
    const bool fit_ran = test_support::wait_until([&] {
        std::fflush(stderr);
        err += testing::internal::GetCapturedStderr();
        if (fits->holds() || err.find("column fit") != std::string::npos) return true;
        testing::internal::CaptureStderr();
        return false;
    });
    // On success the last look has already ended the capture; after a wait that gave up, one is
    // still open and has to be closed here.
    if (!fit_ran) err += testing::internal::GetCapturedStderr();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->serial, 3u);
    EXPECT_EQ(built->view, nullptr) << "the tab keeps its last rows";
    ASSERT_TRUE(reprojected);
    EXPECT_FALSE(reprojected->result) << "the tab resolves inline";
    // These values come from the failure function above, which is what lets a host tell which
    // request failed.
    EXPECT_EQ(reprojected->request, (table::RowChanges{8, 7}));
    EXPECT_FALSE(fits->holds()) << "the widths stand";
    EXPECT_NE(err.find("[pipeline] the build for t-2 (serial 3) panicked; the tab keeps its last rows\n"),
              std::string::npos);
    EXPECT_NE(err.find("[pipeline] the reprojection for t-2 panicked; the tab resolves inline\n"), std::string::npos);
    EXPECT_NE(err.find("[pipeline] the column fit on t-2 panicked; the table's widths stand\n"), std::string::npos);
}

// Dropped payloads say on which thread they went.
struct DropProbe {
    // Shared with each payload, so the lock and the list last as long as any payload that still
    // has to report.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::thread::id>> threads = std::make_shared<std::vector<std::thread::id>>();
    struct Payload {
        std::shared_ptr<std::mutex> lock;
        std::shared_ptr<std::vector<std::thread::id>> threads;
        ~Payload() {
            // A payload that was never given a lock reports nothing.
            if (!lock) return;
            const std::lock_guard guard(*lock);
            threads->push_back(std::this_thread::get_id());
        }
    };
    Reprojection record() const {
        Reprojection record;
        auto payload = std::make_shared<Payload>();
        payload->lock = lock;
        payload->threads = threads;
        // An aliasing pointer: it owns the payload but points to no arena. The record therefore
        // counts as non-empty, and the payload's destructor runs when this last owner goes,
        // without real rows being built.
        record.rows.push_back(std::shared_ptr<const table::TreeArena>(payload, nullptr));
        return record;
    }
    std::vector<std::thread::id> dropped() const {
        // Returns a copy made under the lock, since a worker may be adding its thread at the same
        // time.
        const std::lock_guard guard(*lock);
        return *threads;
    }
};

TEST(PipelineJobs, ReleasedPayloadsGoOnAWorkerAndReleaseJobsNeverReplaceEachOther) {
    const DropProbe probe;
    {
        HeldPipelinePool held;
        Reprojection::boxed_if_needed(held.get(), probe.record());
        Reprojection::boxed_if_needed(held.get(), probe.record());
        // An empty record returns before anything is queued, so it adds no drop to the counts
        // below.
        Reprojection::boxed_if_needed(held.get(), Reprojection{});
        EXPECT_TRUE(probe.dropped().empty()) << "both wait on the pool";
    }
    // Leaving the block released the worker. Waiting for at least two lets a surplus drop end the
    // wait as well, and the exact count below then catches it.
    test_support::wait_until([&] { return probe.dropped().size() >= 2; });
    const std::vector<std::thread::id> dropped = probe.dropped();
    ASSERT_EQ(dropped.size(), 2u);
    for (const std::thread::id thread : dropped) EXPECT_NE(thread, std::this_thread::get_id());

    // Without a pool the record is destroyed as part of this call, so the third drop can be
    // checked at once, with no wait.
    Reprojection::boxed_if_needed(nullptr, probe.record());
    ASSERT_EQ(probe.dropped().size(), 3u) << "without a pool the caller drops it";
    EXPECT_EQ(probe.dropped().back(), std::this_thread::get_id());
}

}  // namespace
}  // namespace velmar::velmar_client
