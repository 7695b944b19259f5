/*
 * Turns a host's request into a pool job: each submitter moves the request into a closure, and
 * `run_pipeline_job` adds the kind's label, span and failure line before the job is queued. The
 * values that identify a result (serial, signature, or revision and source key) travel with it, so
 * the host can match what lands to what it asked for. Payloads no longer in use take a separate
 * path: they are gathered in a record and dropped by a job that has no lane and no mailbox.
 */
#include "app/velmar_client/shared/pipeline_jobs.hpp"

#include <fmt/format.h>

#include "app/velmar_client/shared/off_thread_fonts.hpp"

namespace velmar::velmar_client {

std::string_view pipeline_label(PipelineKind kind) {
    switch (kind) {
        case PipelineKind::kChartPreview: return "chart-preview";
        case PipelineKind::kBuild: return "build";
        case PipelineKind::kFit: return "fit";
        case PipelineKind::kCapture: return "capture";
        case PipelineKind::kReproject: return "reproject";
    }
    // Reached only by a value outside the enumerators, which then counts as a build;
    // `pipeline_span` and `pipeline_panic_line` fall back the same way.
    return "build";
}

std::string_view pipeline_span(PipelineKind kind) {
    switch (kind) {
        case PipelineKind::kChartPreview: return "pipeline.chart_preview (off-thread)";
        case PipelineKind::kBuild: return "pipeline.build (off-thread)";
        case PipelineKind::kFit: return "pipeline.fit (off-thread)";
        case PipelineKind::kCapture: return "pipeline.capture (off-thread)";
        case PipelineKind::kReproject: return "pipeline.reproject (off-thread)";
    }
    return "pipeline.build (off-thread)";
}

namespace {

std::string fit_failed_line(std::string_view host) {
    return fmt::format("[pipeline] the column fit on {} panicked; the table's widths stand", host);
}

}  // namespace

// Called when the job is made, not when it fails, with the job's key as `host`. The capture line
// takes neither host nor serial.
std::string pipeline_panic_line(PipelineKind kind, std::string_view host, std::uint64_t serial) {
    switch (kind) {
        case PipelineKind::kChartPreview: return configure_model::chart_preview_failed_line(host, serial);
        case PipelineKind::kBuild: return dataview_pane::build_failed_line(host, serial);
        case PipelineKind::kFit: return fit_failed_line(host);
        case PipelineKind::kCapture: return dataview_pane::capture_failed_line();
        case PipelineKind::kReproject: return dataview_pane::reproject_failed_line(host);
    }
    return dataview_pane::build_failed_line(host, serial);
}

// The prefix gives previews a lane apart from the tab's other jobs: "t-1" becomes
// "chart-preview:t-1".
std::string chart_preview_key(std::string_view tab_key) { return fmt::format("chart-preview:{}", tab_key); }

namespace pipeline_detail {
Marks marks_of(PipelineKind kind) {
    if (kind == PipelineKind::kBuild) return {"build.started (off-thread)", "build.finished (off-thread), ms"};
    return {};
}
}  // namespace pipeline_detail

void submit_build_job(ui_shell::WorkerPool& pool, std::string key, BuildJob job, std::shared_ptr<BuildBox> box) {
    const std::uint64_t serial = job.serial;
    dataview_pane::BuildFunction build = job.build ? std::move(job.build) : dataview_pane::BuildFunction(dataview::build_view);
    // `build_inputs` consumes the whole request below, so the collapsed paths and their revision
    // are taken out first and handed to `run_build` separately.
    std::shared_ptr<const table::PathSet> collapsed = std::move(job.request.collapsed);
    const std::uint64_t collapse_revision = job.request.collapse_revision;
    pool.submit(run_pipeline_job<dataview_pane::FinishedBuild>(
        PipelineKind::kBuild, std::move(key), serial, std::move(box),
        [serial, build = std::move(build), inputs = dataview_pane::build_inputs(std::move(job.request)),
         collapsed = std::move(collapsed), collapse_revision] {
            return dataview_pane::run_build(serial, build, inputs, collapsed, collapse_revision);
        },
        [serial]() -> std::optional<dataview_pane::FinishedBuild> {
            return dataview_pane::FinishedBuild{serial, nullptr};
        }));
}

// The serial is 0 because the fit's failure line prints none, and the empty failure function means
// that a failed fit posts nothing. Measuring takes the lock of the shared font system, so fits on
// several workers wait for one another.
void submit_fit_job(ui_shell::WorkerPool& pool, std::string key, FitJob job, std::shared_ptr<FitBox> box) {
    pool.submit(run_pipeline_job<FitLanding>(
        PipelineKind::kFit, std::move(key), 0, std::move(box),
        [job = std::move(job)] { return FitLanding{job.table, measure_columns_off_thread(job.fonts, job.request)}; },
        {}));
}

void submit_capture_job(ui_shell::WorkerPool& pool, std::string key, CaptureJob job, std::shared_ptr<CaptureBox> box) {
    pool.submit(run_pipeline_job<CaptureLanding>(
        PipelineKind::kCapture, std::move(key), 0, std::move(box),
        [job = std::move(job)] {
            CaptureLanding landing{job.signature, std::nullopt};
            if (!job.state.is_default()) {
                std::string text;
                job.state.to_text(text);
                landing.text = std::move(text);
            }
            return landing;
        },
        {}));
}

void submit_reproject_job(ui_shell::WorkerPool& pool, std::string key, table::ReprojectionRequest request,
                          std::shared_ptr<ReprojectionBox> box) {
    // Copied before the request moves into the work closure, because the failure closure needs it
    // too. A request with revision 4 and source key 7 lands as {4, 7} whether it succeeds or
    // fails.
    const table::RowChanges changes{request.revision, request.source_key};
    ui_shell::PoolJob job = run_pipeline_job<ReprojectLanding>(
        PipelineKind::kReproject, std::move(key), 0, box,
        [changes, request = std::move(request)] { return ReprojectLanding{changes, table::reproject(request)}; },
        [changes]() -> std::optional<ReprojectLanding> { return ReprojectLanding{changes, std::nullopt}; },
        &ReprojectionBox::put_reprojection);
    pool.submit(std::move(job));
}

void submit_chart_preview_job(ui_shell::WorkerPool& pool, std::string key, configure_model::PreviewRequest request,
                              std::shared_ptr<PreviewBox> box) {
    // Both closures need the serial, and the request itself goes into the first one.
    const std::uint64_t serial = request.serial;
    pool.submit(run_pipeline_job<configure_model::PreviewResult>(
        PipelineKind::kChartPreview, std::move(key), serial, std::move(box),
        [request = std::move(request)] { return configure_model::chart_preview_build(request); },
        [serial]() -> std::optional<configure_model::PreviewResult> {
            return configure_model::PreviewResult{serial, std::nullopt, nullptr};
        }));
}

// Has to test every vector of the record: one left out here would make `boxed_if_needed` drop a
// record holding only that payload on the calling thread.
bool Reprojection::empty() const noexcept {
    return builds.empty() && answers.empty() && rows.empty() && chart_inputs.empty() && previews.empty() &&
           reprojections.empty() && finished.empty();
}

// Appends to what the record already holds; previews, reprojections and finished builds are not
// part of a pane's list and stay as they are.
void Reprojection::take(dataview_pane::RetireList list) {
    for (auto& build : list.builds) builds.push_back(std::move(build));
    for (auto& input : list.chart_inputs) chart_inputs.push_back(std::move(input));
    for (auto& answer : list.answers) answers.push_back(std::move(answer));
    for (auto& replaced : list.rows) rows.push_back(std::move(replaced));
}

void Reprojection::boxed_if_needed(ui_shell::WorkerPool* pool, Reprojection record) {
    if (record.empty() || !pool) return;  // dropped here
    // No lane and no replacement, so two release jobs can wait side by side and neither loses its
    // payloads.
    ui_shell::PoolJob job{.lane = std::nullopt,
                          .label = "",
                          .body = [owned = std::move(record)](const ui_shell::WakeHook&) mutable {
                              // Moving the record into a local drops it when the body ends, on the
                              // worker, instead of whenever the job object is destroyed. The
                              // lambda is mutable because a const capture could not be moved from.
                              const Reprojection dropped = std::move(owned);
                          },
                          .on_failure = {}};
    pool->submit(std::move(job), /*replace=*/false, /*front=*/false);
}

}  // namespace velmar::velmar_client
