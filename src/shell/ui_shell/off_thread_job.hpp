#pragma once
// Off-thread jobs: heavy work the frame thread hands to a WorkerPool, whose result lands in a
// one-deep LatestMailbox and wakes the frame thread only when the box goes from empty to full.
//
// make_build_like_job gives the PoolJob to submit (replace on, front off unless the owner says
// else) for builds, chart previews, fits, captures and reprojections: they catch their own
// failure so that the host still gets a result carrying its serial; the pool sees nothing. Other
// jobs rely on the pool's own capture, which writes its failure line and then runs the job's
// failure handler.
//
//   pool->submit(make_build_like_job<BuildOutcome>({
//       .lane = host_key, .label = "build", .span = "pipeline.build (off-thread)",
//       .started_mark = "build.started (off-thread)", .finished_ms_mark = "build.finished (off-thread), ms",
//       .box = build_box, .work = [spec, rows] { return BuildOutcome{serial, build_view(*spec, *rows)}; },
//       .failure_line = dataview_pane::build_failed_line(host_name, serial),
//       .failure_result = [serial]() -> std::optional<BuildOutcome> { return BuildOutcome::failed(serial); }}));
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/panic.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::ui_shell {

// Puts a result and wakes the frame thread only if the box was empty: one wake per burst.
template <class T>
void publish(LatestMailbox<T>& box, T result, const WakeHook& wake,
             typename LatestMailbox<T>::Put put = &LatestMailbox<T>::put) {
    if ((box.*put)(std::move(result)) && wake) wake();
}

// Writes a job's failure line, which its owner gives, to standard error and the log file.
void write_stderr_line(std::string_view line);

template <class T>
struct BuildLikeJob {
    std::optional<std::string> lane;
    std::string_view label;
    std::string_view span;              // recorded around the work when recording is on
    std::string_view started_mark;      // +1 before the work (the build only); empty: none
    std::string_view finished_ms_mark;  // + whole milliseconds after it (the build only); empty: none
    std::shared_ptr<LatestMailbox<T>> box;
    std::move_only_function<T()> work;
    std::string failure_line;  // the owner's line, written when the work throws
    // The substitute published on failure; nothing publishes nothing and wakes nobody (the fit).
    std::move_only_function<std::optional<T>()> failure_result;
    typename LatestMailbox<T>::Put put = &LatestMailbox<T>::put;  // the box's put for this job's result
};

template <class T>
PoolJob make_build_like_job(BuildLikeJob<T> job) {
    PoolJob pool_job{.lane = std::move(job.lane), .label = job.label, .body = {}, .on_failure = {}};
    pool_job.body = [job = std::move(job)](const WakeHook& wake) mutable {
        if (!job.started_mark.empty()) perf_mark(job.started_mark, 1);
        const bool timed = perf_recording();
        const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        std::optional<T> result;
        std::exception_ptr failure;
        try {
            result.emplace(job.work());
        } catch (...) {
            failure = std::current_exception();
        }
        if (timed) {
            const auto elapsed = std::chrono::steady_clock::now() - started;
            if (!job.span.empty()) perf_span_accumulate(job.span, elapsed);
            if (!job.finished_ms_mark.empty())
                perf_mark(job.finished_ms_mark,
                          static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        }
        if (failure) {
            report_caught_panic(failure);
            write_stderr_line(job.failure_line);
            if (job.failure_result) result = job.failure_result();
        }
        if (result) publish(*job.box, std::move(*result), wake, job.put);
    };
    return pool_job;
}

}  // namespace velmar::ui_shell
