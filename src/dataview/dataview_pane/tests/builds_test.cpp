/*
 * Follows view builds from a request to the rows a pane shows. One test submits requests to a
 * worker pool, polls for each finished build and hands its view to the pane, including the null
 * view of a build that threw. Another calls the build step directly and checks that rows laid out
 * during the build reach the pane's tree table. The rest pin the failure lines' exact wording and
 * the way a field's cell type becomes a column style.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_builds.hpp"
#include "dataview/dataview_pane/table_view.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;

// Each poll overwrites done with what take() returned, so the result survives the wait that found
// it. If no build turns up, the optional comes back empty, which is why callers assert on it
// before reading the view.
std::optional<FinishedBuild> wait_for(PaneBuilds& builds) {
    std::optional<FinishedBuild> done;
    test_support::wait_until([&] { return (done = builds.take()).has_value(); });
    return done;
}

// The snapshot must carry an answer spec, since it is dereferenced here. With no previous view and
// an empty table filter, each request asks for a full, unfiltered build.
BuildRequest request_for(const FeedSnapshot& snapshot) {
    return BuildRequest{.answer = snapshot.answer_data,
                        .previous = nullptr,
                        .spec = *snapshot.answer_spec,
                        .generation = snapshot.data_generation,
                        .table_filter = {},
                        .with_chart = true,
                        .show_changes = false};
}

TEST(PaneBuilds, AFailedBuildLogsAndThePaneKeepsItsRows) {
    test_support::LogCapture log;
    auto pool = ui_shell::WorkerPool::start(1, "dvpane-test", [] {});
    // Set by the test thread and read by the build function on the worker, hence atomic. It is
    // declared before builds because the build function holds a reference to it.
    std::atomic<bool> fail{false};
    PaneBuilds builds(pool, "Sales tab", [&fail](const dataview::BuildInputs& inputs) {
        if (fail) throw std::runtime_error("no memory for the arena");
        return dataview::build_view(inputs);
    });
    DataViewPane pane(ui_paint::testing_fonts::fonts());

    const FeedSnapshot first = answered(sales_spec(), sales_answer(), 1);
    const std::uint64_t serial = builds.submit(request_for(first));
    std::optional<FinishedBuild> done = wait_for(builds);
    ASSERT_TRUE(done && done->view);
    EXPECT_EQ(done->serial, serial);
    // The pane needs a good build first, or there would be no rows for the failed one to leave in
    // place.
    pane.compose_status(done->view, first, {});
    const auto shown = pane.current_build();
    ASSERT_NE(shown, nullptr);

    fail = true;
    // Different figures and a new generation: had this build gone through, the pane would have had
    // a new view to show.
    const FeedSnapshot second = answered(sales_spec(), sales_answer(2.0), 2);
    builds.submit(request_for(second));
    done = wait_for(builds);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->view, nullptr);
    EXPECT_TRUE(log.contains("the build for Sales tab (serial 2) failed; the tab keeps its last rows"));
    pane.compose_status(done->view, second, {});
    // Compares pointers, not contents: after a null view the pane must still hold the very build
    // it showed before.
    EXPECT_EQ(pane.current_build(), shown);
    EXPECT_EQ(pane.row_count(), 12u);
}

// A tree build asked with the tree table's collapsed set comes back laid out under it, so that the
// pane's table takes those rows instead of laying them out on the frame thread; a request without
// the set comes back without one.
TEST(PaneBuilds, ATreeBuildComesLaidOutUnderTheCollapsedSetItWasAskedWith) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    const FeedSnapshot snapshot = answered(sales_spec(), sales_answer(), 1);
    // The first region, collapsed in the set the build is asked with (the table's own has none).
    FinishedBuild plain = run_build(1, dataview::build_view, build_inputs(request_for(snapshot)), nullptr, 0);
    ASSERT_TRUE(plain.view && plain.view->data);
    EXPECT_FALSE(plain.projection) << "asked without a collapsed set";
    const table::TreeArena& tree = plain.view->data->tree;
    // Laid out with nothing collapsed, this index serves twice: its row 0 gives the node to
    // collapse, and its visible count is the baseline the folded layout must stay below.
    const table::RowIndex open = table::RowIndex::build(tree, table::PathSet{}, std::nullopt);
    const std::optional<table::RowAt> first = open.node_at(tree, 0);
    ASSERT_TRUE(first);
    const auto collapsed = std::make_shared<const table::PathSet>(table::PathSet{tree.path_of(first->node)});

    // The projection is stamped with the collapse revision it was asked with, so the table's
    // current one is passed in and expected back.
    const std::uint64_t revision = pane.tree_table().state().collapse_revision();
    FinishedBuild done = run_build(2, dataview::build_view, build_inputs(request_for(snapshot)), collapsed, revision);
    ASSERT_TRUE(done.view && done.projection);
    EXPECT_EQ(done.projection->revision, revision);
    EXPECT_EQ(done.projection->source_key, done.view->shape);
    // Read now, because the projection is moved into the pane below.
    const std::uint64_t shown = done.projection->index.visible();
    EXPECT_LT(shown, open.visible()) << "the first region's rows are folded away";

    // Offered ahead of the view it belongs to, so that it is already there when compose_status
    // brings that view in.
    pane.offer_projection(std::move(done.projection));
    pane.compose_status(done.view, snapshot, {});
    ASSERT_EQ(pane.current_build(), done.view);
    ASSERT_NE(pane.tree_table().row_index(), nullptr);
    // The table's own collapsed set is empty, so a layout of its own would show open.visible()
    // rows; the smaller count shows that the offered projection was used.
    EXPECT_EQ(pane.tree_table().row_index()->visible(), shown) << "the table shows the rows the build laid out";
}

}  // namespace
TEST(PaneBuilds, PipelineFailureLinesSayWhatTheTabKeeps) {
    // Whole lines are compared, so the prefix, the serial and the closing words are all fixed.
    EXPECT_EQ(build_failed_line("Sales tab", 2), "[pipeline] the build for Sales tab (serial 2) panicked; the tab keeps its last rows");
    EXPECT_EQ(reproject_failed_line("tab:9"), "[pipeline] the reprojection for tab:9 panicked; the tab resolves inline");
    EXPECT_EQ(capture_failed_line(), "[pipeline] a personal capture panicked; the tab's last text stands");
}


// The table's columns carry the field's cell type: the bars choose their colour family by it.
TEST(TableView, ColumnsCarryTheFieldsCellType) {
    // Only this column gets a cell type; pnl stays plain to show that styles do not spread to
    // their neighbours.
    dataview::FieldSpec red = dataview::FieldSpec::from_id("size");
    red.cell_type = dataview::WireCellType{.type = "Bar", .color = "Red", .background_color = "Paper",
                                           .text_color = "Ink", .value_color_aliases = {{"up", "Green"}}};
    dataview::DataViewSpec spec;
    spec.name = "Book";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {red, dataview::FieldSpec::from_id("pnl")};
    dataview::BuildInputs inputs;
    inputs.spec = spec;
    inputs.answer = std::make_shared<const dataview::ViewData>(dataview::ViewData{dataview::TreeAnswer{
        std::nullopt, {dataview::RowNode{"A", {}, {{"size", 2.0}, {"pnl", 1.0}}, {}}}}});
    const table::TableView view = table_view_for(dataview::build_view(inputs));
    // Two spec columns become three, as the bar column brings a hidden one that sits right after
    // it. That puts pnl at index 2, not 1, in the checks below.
    ASSERT_EQ(view.columns.columns.size(), 3u);  // size, its hidden extent, pnl
    const table::ColumnStyle& style = view.columns.columns[0].style;
    EXPECT_EQ(style.kind, "Bar");
    EXPECT_EQ(style.colour, "Red");
    EXPECT_EQ(style.background, "Paper");
    EXPECT_EQ(style.text_colour, "Ink");
    EXPECT_EQ(style.value_colours.at("up"), "Green");
    EXPECT_EQ(view.columns.columns[0].cell_kind, table::kBarCellKind);
    EXPECT_TRUE(view.columns.columns[1].hidden);
    EXPECT_EQ(view.columns.columns[2].style, table::ColumnStyle{});
}

}  // namespace velmar::dataview_pane
