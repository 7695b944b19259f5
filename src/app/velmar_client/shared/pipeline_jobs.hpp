#pragma once
// The data views' jobs on the "dataview-pipeline" pool, one submitter a label: each copies the
// host's key into the job (it names the host in the job's own failure line), queues it under that
// key, replacing a queued job of the same key and label, and the job posts its one result into
// the host's mailbox, waking the frame thread when the box was empty. Failures are caught in the
// job: the host still gets a result that says so (the fit posts nothing: its widths stand).
//
//   auto builds = std::make_shared<BuildBox>();
//   submit_build_job(*pool, tab_key, {.serial = ++serial, .request = request}, builds);
//   if (auto done = builds->take()) ...                             // frame thread, once a frame
//   Reprojection::boxed_if_needed(pool.get(), std::move(dropped));  // large payloads freed there
//
// Keys: the tab's key for "build", "fit", "capture" and "reproject" ("inspector" for the
// inspector window's reprojection); chart_preview_key(tab key) for "chart-preview".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/configure_model/preview.hpp"
#include "dataview/dataview/spec/view_state.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_builds.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/off_thread_job.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/table/fit_request.hpp"
#include "ui/table/reprojection.hpp"

namespace velmar::velmar_client {

enum class PipelineKind : std::uint8_t { kChartPreview, kBuild, kFit, kCapture, kReproject };

// "chart-preview", "build", "fit", "capture", "reproject": the label the pool's trace shows.
std::string_view pipeline_label(PipelineKind kind);
// "pipeline.build (off-thread)" and so on: the span each job is timed under.
std::string_view pipeline_span(PipelineKind kind);
// The line a failed job writes to standard error, naming its host (and serial where it has one).
std::string pipeline_panic_line(PipelineKind kind, std::string_view host, std::uint64_t serial);
std::string chart_preview_key(std::string_view tab_key);

// The job body every pipeline job runs: `work` inside a failure capture, timed under the kind's
// span (the build also counts its start and its milliseconds); a failure writes the kind's line
// and posts what `failure` gives, if anything. The key is the job's lane.
template <class T>
ui_shell::PoolJob run_pipeline_job(PipelineKind kind, std::string key, std::uint64_t serial,
                                   std::shared_ptr<ui_shell::LatestMailbox<T>> box, std::move_only_function<T()> work,
                                   std::move_only_function<std::optional<T>()> failure,
                                   typename ui_shell::LatestMailbox<T>::Put put = &ui_shell::LatestMailbox<T>::put);

// --- The jobs --------------------------------------------------------------------------------

struct BuildJob {
    std::uint64_t serial = 0;
    dataview_pane::BuildRequest request;
    dataview_pane::BuildFunction build;  // empty: the data view's own build
};
// A built view, or one without a view for a failed build (the serial says which).
using BuildBox = ui_shell::LatestMailbox<dataview_pane::FinishedBuild>;
void submit_build_job(ui_shell::WorkerPool& pool, std::string key, BuildJob job, std::shared_ptr<BuildBox> box);

struct FitJob {
    std::uint8_t table = 0;  // 0 the tree table, 1 the pivot table
    table::FitRequest request;
    platform::FontPair fonts;  // the look's font choice
};
struct FitLanding {
    std::uint8_t table = 0;
    table::FitResult widths;  // carries the request's ticket and rows generation
};
using FitBox = ui_shell::LatestMailbox<FitLanding>;
void submit_fit_job(ui_shell::WorkerPool& pool, std::string key, FitJob job, std::shared_ptr<FitBox> box);

struct CaptureJob {
    std::uint64_t signature = 0;
    dataview::DataViewViewState state;  // with the kept keys put back
};
struct CaptureLanding {
    std::uint64_t signature = 0;
    std::optional<std::string> text;  // none for the default state
};
using CaptureBox = ui_shell::LatestMailbox<CaptureLanding>;
void submit_capture_job(ui_shell::WorkerPool& pool, std::string key, CaptureJob job, std::shared_ptr<CaptureBox> box);

struct ReprojectLanding {
    table::RowChanges request;
    std::optional<table::ReprojectionResult> result;  // none: the job failed; the pane resolves inline
};
using ReprojectionBox = ui_shell::LatestMailbox<ReprojectLanding>;
void submit_reproject_job(ui_shell::WorkerPool& pool, std::string key, table::ReprojectionRequest request,
                          std::shared_ptr<ReprojectionBox> box);

using PreviewBox = ui_shell::LatestMailbox<configure_model::PreviewResult>;
// A failed preview posts its serial without a build; the dialog keeps its picture.
void submit_chart_preview_job(ui_shell::WorkerPool& pool, std::string key, configure_model::PreviewRequest request,
                              std::shared_ptr<PreviewBox> box);

// --- Releasing payloads ----------------------------------------------------------------------

// Payloads a data-view host or the inspector window took out of use. It owns them: dropping it
// releases them, which for large rows and builds is best left to a worker.
struct Reprojection {
    std::vector<std::shared_ptr<const dataview::BuiltView>> builds;
    std::vector<dataview::SharedViewData> answers;
    std::vector<std::shared_ptr<const table::TreeArena>> rows;
    std::vector<chart::ChartInput> chart_inputs;
    std::vector<configure_model::PreviewResult> previews;
    std::vector<table::ReprojectionResult> reprojections;
    std::vector<dataview_pane::FinishedBuild> finished;

    bool empty() const noexcept;
    // What a pane let go of joins the record.
    void take(dataview_pane::RetireList list);
    // Queues a job on the pool that only drops the record, never replaced by another; an empty
    // record, or one without a pool, is dropped here.
    static void boxed_if_needed(ui_shell::WorkerPool* pool, Reprojection record);
};

// --- Template body ---------------------------------------------------------------------------

namespace pipeline_detail {
struct Marks {
    std::string_view started;
    std::string_view finished_ms;
};
Marks marks_of(PipelineKind kind);
}  // namespace pipeline_detail


template <class T>
ui_shell::PoolJob run_pipeline_job(PipelineKind kind, std::string key, std::uint64_t serial,
                                   std::shared_ptr<ui_shell::LatestMailbox<T>> box, std::move_only_function<T()> work,
                                   std::move_only_function<std::optional<T>()> failure,
                                   typename ui_shell::LatestMailbox<T>::Put put) {
    const pipeline_detail::Marks marks = pipeline_detail::marks_of(kind);
    std::string line = pipeline_panic_line(kind, key, serial);
    return ui_shell::make_build_like_job<T>({
        .lane = std::move(key),
        .label = pipeline_label(kind),
        .span = pipeline_span(kind),
        .started_mark = marks.started,
        .finished_ms_mark = marks.finished_ms,
        .box = std::move(box),
        .work = std::move(work),
        .failure_line = std::move(line),
        .failure_result = std::move(failure),
        .put = put,
    });
}

}  // namespace velmar::velmar_client
