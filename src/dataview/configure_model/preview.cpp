/*
 * Builds a chart from a request's specification and rows, and decides where that build runs:
 * through an installed submitter, on the pool, or on the calling thread. Each route is given the
 * same mailbox, from which the result is later taken. The request's serial travels with the
 * result, so the receiver can recognise an outdated answer.
 */
#include "dataview/configure_model/preview.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "dataview/dataview/build/chart_adapt.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/off_thread_job.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::configure_model {

PreviewResult chart_preview_build(const PreviewRequest& request) {
    dataview::BuildInputs inputs;
    inputs.answer = request.rows;
    inputs.spec = request.spec;
    inputs.with_paths = false;  // a chart never looks rows up by path
    inputs.with_chart = true;
    // Missing rows count as not pivoted, which avoids dereferencing a null pointer.
    inputs.chart_config = dataview::chart_config_for(request.spec, request.rows && request.rows->is_pivot());
    auto built = std::make_shared<const dataview::BuiltView>(dataview::run_build_stages(inputs));
    // The chart is copied because the built view is shared as const and cannot be moved from.
    std::optional<chart::ChartInput> chart = built->chart;
    return PreviewResult{request.serial, std::move(chart), std::move(built)};
}

// The mailbox is shared with the jobs, so one still running keeps it alive after the runner is
// gone.
PreviewRunner::PreviewRunner(std::shared_ptr<ui_shell::WorkerPool> pool, std::string host)
    : pool_(std::move(pool)), host_(std::move(host)), box_(std::make_shared<ui_shell::LatestMailbox<PreviewResult>>()) {}

PreviewRunner::~PreviewRunner() = default;

void PreviewRunner::set_submit(std::string key, Submit submit) {
    submit_key_ = std::move(key);
    submit_ = std::move(submit);
}

void PreviewRunner::run(PreviewRequest request) {
    // The submitter needs a pool to work on; without one it is skipped and the job runs inline
    // below.
    if (pool_ && submit_) {
        submit_(*pool_, submit_key_, std::move(request), box_);
        return;
    }
    // Read before the request is moved into the job, because the failure line and failure result
    // need the serial too.
    const std::uint64_t serial = request.serial;
    ui_shell::PoolJob job = ui_shell::make_build_like_job<PreviewResult>({
        .lane = "chart-preview:" + host_,
        .label = "chart-preview",
        .span = "pipeline.chart_preview (off-thread)",
        .started_mark = {},
        .finished_ms_mark = {},
        .box = box_,
        .work = [request = std::move(request)]() { return chart_preview_build(request); },
        .failure_line = chart_preview_failed_line(host_, serial),
        .failure_result = [serial]() -> std::optional<PreviewResult> { return PreviewResult{serial, {}, nullptr}; },
    });
    if (pool_) {
        pool_->submit(std::move(job));
    } else {
        ui_shell::run_job_inline(std::move(job), {});
    }
}

std::optional<PreviewResult> PreviewRunner::take() {
    std::optional<PreviewResult> done = box_->take();
    // A successful build always carries its view, so a missing one marks failure. The result is
    // still returned, with its serial.
    if (done && !done->build)
        log::warn("dataview_pane", "[dvhost] the preview job (serial {}) failed on the pool; the dialog keeps its picture",
                  done->serial);
    return done;
}

void PreviewRunner::retire(PreviewRetired retired) {
    if (retired.empty()) return;
    // The parts were passed by value, so without a pool they are freed when this call ends.
    if (pool_) pool_->retire_payload(std::move(retired));
}

std::string chart_preview_failed_line(std::string_view host, std::uint64_t serial) {
    return fmt::format("[pipeline] the preview job on {} (serial {}) panicked; the dialog keeps its picture", host,
                       serial);
}

}  // namespace velmar::configure_model
