#pragma once
// A pane's builds off the frame thread: each submit runs the staged build of a snapshot's answer
// on the host's worker pool (one lane a pane, a newer queued build replacing an older one) and
// the finished build waits in a one-deep mailbox until the frame thread takes it. A build that
// fails writes its failure line and comes back without a view, so the pane keeps its last rows.
//   builds.submit(BuildRequest{.answer = snapshot.answer_data, .spec = *snapshot.answer_spec, ...});
//   if (auto done = builds.take(); done && done->view) pane.compose_status(done->view, snapshot, names);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dataview/dataview/build/built_view.hpp"
#include "ui/table/reprojection.hpp"

namespace velmar::ui_shell {
class WorkerPool;
template <class T>
class LatestMailbox;
}  // namespace velmar::ui_shell

namespace velmar::dataview_pane {

struct BuildRequest {
    dataview::SharedViewData answer;
    dataview::SharedViewData previous;
    dataview::DataViewSpec spec;
    std::uint64_t generation = 0;
    table::FilterSpec table_filter;
    bool with_chart = false;
    bool show_changes = false;
    // The tree table's collapsed set and its collapse revision as the build was asked for: the
    // build lays a new tree's rows out under them, so that the frame thread need not. None: the
    // build offers no projection.
    std::shared_ptr<const table::PathSet> collapsed;
    std::uint64_t collapse_revision = 0;
};

struct FinishedBuild {
    std::uint64_t serial = 0;
    std::shared_ptr<const dataview::BuiltView> view;  // none when the build failed
    // A tree build's visible rows under the request's collapsed set, keyed by the build's shape,
    // for the tree table to take (DataViewPane::offer_projection); none for a pivot build.
    std::optional<table::ReprojectionResult> projection;
};

using BuildFunction = std::function<dataview::BuiltView(const dataview::BuildInputs&)>;

// What the build stages read for a request.
dataview::BuildInputs build_inputs(BuildRequest request);

// The job body (worker side): the build, and for a tree with a collapsed set its projection.
FinishedBuild run_build(std::uint64_t serial, const BuildFunction& build, const dataview::BuildInputs& inputs,
                        const std::shared_ptr<const table::PathSet>& collapsed, std::uint64_t collapse_revision);

class PaneBuilds {
public:
    // `host` names the pane in failure lines and is its lane on the pool.
    PaneBuilds(std::shared_ptr<ui_shell::WorkerPool> pool, std::string host,
               BuildFunction build = dataview::build_view);
    ~PaneBuilds();
    PaneBuilds(const PaneBuilds&) = delete;
    PaneBuilds& operator=(const PaneBuilds&) = delete;

    // Returns the build's serial.
    std::uint64_t submit(BuildRequest request);
    // The latest finished build, once; a failed one logs its line here and carries no view.
    std::optional<FinishedBuild> take();
    std::uint64_t last_serial() const noexcept { return serial_; }

private:
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::string host_;
    BuildFunction build_;
    std::shared_ptr<ui_shell::LatestMailbox<FinishedBuild>> box_;
    std::uint64_t serial_ = 0;
};

// The lines of the data view's pipeline jobs that panicked, each saying what the tab keeps.
std::string build_failed_line(std::string_view host, std::uint64_t serial);
std::string reproject_failed_line(std::string_view host);
std::string capture_failed_line();

}  // namespace velmar::dataview_pane
