/*
 * Packs a build request into a job, runs it on the pool or inline, and hands the result back
 * through a shared mailbox. submit moves the request into the job, run_build makes the view and
 * perhaps its projection, and take empties the box. The serial goes up with each submit and
 * travels into the result, so a caller can compare it with last_serial to tell the newest build
 * from an older one.
 */
#include "dataview/dataview_pane/pane_builds.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/off_thread_job.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::dataview_pane {

// The collapsed set and its revision are not carried over: they matter to the projection only, and
// submit takes them out first.
dataview::BuildInputs build_inputs(BuildRequest request) {
    dataview::BuildInputs inputs;
    inputs.answer = std::move(request.answer);
    inputs.previous = std::move(request.previous);
    inputs.spec = std::move(request.spec);
    inputs.generation = request.generation;
    inputs.table_filter = std::move(request.table_filter);
    inputs.with_chart = request.with_chart;
    inputs.show_changes = request.show_changes;
    return inputs;
}

FinishedBuild run_build(std::uint64_t serial, const BuildFunction& build, const dataview::BuildInputs& inputs,
                        const std::shared_ptr<const table::PathSet>& collapsed, std::uint64_t collapse_revision) {
    auto view = std::make_shared<const dataview::BuiltView>(build(inputs));
    FinishedBuild done{serial, view, std::nullopt};
    // A tree view without data gets no projection, as there is no tree to lay out. The revision
    // stored is the one from the request, not a later one.
    if (collapsed && view->kind == dataview::ViewKind::kTree && view->data)
        done.projection = table::ReprojectionResult{table::RowIndex::build(view->data->tree, *collapsed, std::nullopt),
                                                    collapse_revision, view->shape};
    return done;
}

PaneBuilds::PaneBuilds(std::shared_ptr<ui_shell::WorkerPool> pool, std::string host, BuildFunction build)
    : pool_(std::move(pool)),
      host_(std::move(host)),
      build_(std::move(build)),
      box_(std::make_shared<ui_shell::LatestMailbox<FinishedBuild>>()) {}

PaneBuilds::~PaneBuilds() = default;

std::uint64_t PaneBuilds::submit(BuildRequest request) {
    const std::uint64_t serial = ++serial_;
    // Taken before the request is moved into build_inputs, because afterwards the request is in a
    // moved-from state.
    std::shared_ptr<const table::PathSet> collapsed = std::move(request.collapsed);
    const std::uint64_t collapse_revision = request.collapse_revision;
    dataview::BuildInputs inputs = build_inputs(std::move(request));
    // The job holds its own copy of build_ and a share of box_ rather than this, so it does not
    // need the PaneBuilds to outlive it.
    ui_shell::PoolJob job = ui_shell::make_build_like_job<FinishedBuild>({
        .lane = host_,
        .label = "build",
        .span = "pipeline.build (off-thread)",
        .started_mark = "build.started (off-thread)",
        .finished_ms_mark = "build.finished (off-thread), ms",
        .box = box_,
        .work = [serial, build = build_, inputs = std::move(inputs), collapsed = std::move(collapsed), collapse_revision]() {
            return run_build(serial, build, inputs, collapsed, collapse_revision);
        },
        .failure_line = build_failed_line(host_, serial),
        .failure_result = [serial]() -> std::optional<FinishedBuild> { return FinishedBuild{serial, nullptr}; },
    });
    if (pool_) {
        pool_->submit(std::move(job));
    } else {
        // With no pool the build runs on the calling thread, within submit.
        ui_shell::run_job_inline(std::move(job), {});
    }
    return serial;
}

std::optional<FinishedBuild> PaneBuilds::take() {
    std::optional<FinishedBuild> done = box_->take();
    // An empty optional means nothing is waiting; a result with a null view means a build failed.
    // Callers have to test both.
    if (done && !done->view)
        log::warn("dataview_pane", "the build for {} (serial {}) failed; the tab keeps its last rows", host_,
                  done->serial);
    return done;
}

std::string build_failed_line(std::string_view host, std::uint64_t serial) {
    return fmt::format("[pipeline] the build for {} (serial {}) panicked; the tab keeps its last rows", host, serial);
}

std::string reproject_failed_line(std::string_view host) {
    return fmt::format("[pipeline] the reprojection for {} panicked; the tab resolves inline", host);
}

std::string capture_failed_line() { return "[pipeline] a personal capture panicked; the tab's last text stands"; }

}  // namespace velmar::dataview_pane
