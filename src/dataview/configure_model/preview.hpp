#pragma once
// The configure dialog's chart preview as a job: the draft's specification built over rows
// fetched for it, numbered so that only the latest request's picture is shown. The job body
// touches nothing of the dialog; the runner hands it to the host's worker pool (or runs it
// inline) and brings the result back through a one-deep mailbox.
//   PreviewRunner runner(pool, "t-3");
//   if (auto job = model.take_pending_preview()) runner.run(std::move(*job));
//   if (auto built = runner.take()) model.on_preview_built(std::move(*built));
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "ui/chart_model/chart_input.hpp"

namespace velmar::ui_shell {
class WorkerPool;
template <class T>
class LatestMailbox;
}  // namespace velmar::ui_shell

namespace velmar::configure_model {

// The chart settings the charts tab edits travel in the specification's chart part, which the
// build reads: the request carries no second copy of them that could disagree.
struct PreviewRequest {
    dataview::DataViewSpec spec;
    dataview::SharedViewData rows;  // shared with the frame thread, read-only
    std::uint64_t serial = 0;
};

struct PreviewResult {
    std::uint64_t serial = 0;
    std::optional<chart::ChartInput> chart;
    std::shared_ptr<const dataview::BuiltView> build;  // none when the job failed
};

enum class PreviewStatus : std::uint8_t { kNone = 0, kWaiting = 1, kFailed = 2, kShown = 3 };

// Results and pictures let go of, freed on the pool's retirement thread.
struct PreviewRetired {
    std::vector<PreviewResult> stale;               // answers to an older serial
    std::vector<chart::ChartInput> replaced;        // pictures a newer one replaced
    std::vector<dataview::SharedViewData> rows;     // rows the cache let go of
    std::vector<std::shared_ptr<const dataview::BuiltView>> builds;
    bool empty() const { return stale.empty() && replaced.empty() && rows.empty() && builds.empty(); }
};

// The job body: the build's stages with the dialog's chart configuration (made from its draft
// specification), no row paths, no filter and no persisted state; no diff.
PreviewResult chart_preview_build(const PreviewRequest& request);

class PreviewRunner {
public:
    // Without a pool every job runs on the calling thread. `host` names the job in failure lines.
    PreviewRunner(std::shared_ptr<ui_shell::WorkerPool> pool, std::string host);
    ~PreviewRunner();
    PreviewRunner(const PreviewRunner&) = delete;
    PreviewRunner& operator=(const PreviewRunner&) = delete;

    // With a pool, `submit` queues each job under `key` in the runner's place (the App's pipeline
    // submitter, which names and replaces the job as every other pipeline job).
    using Submit = std::function<void(ui_shell::WorkerPool& pool, std::string key, PreviewRequest request,
                                      std::shared_ptr<ui_shell::LatestMailbox<PreviewResult>> box)>;
    void set_submit(std::string key, Submit submit);

    void run(PreviewRequest request);
    // The latest result, once. A job that failed logs its line here and comes back without a build.
    std::optional<PreviewResult> take();
    // Frees the retired parts on the pool's retirement thread, or here without a pool.
    void retire(PreviewRetired retired);

private:
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::string host_;
    std::shared_ptr<ui_shell::LatestMailbox<PreviewResult>> box_;
    std::string submit_key_;
    Submit submit_;
};

// The line a preview job that panicked writes; the dialog keeps the picture it has.
std::string chart_preview_failed_line(std::string_view host, std::uint64_t serial);

}  // namespace velmar::configure_model
