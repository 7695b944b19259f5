// The pane with a host pool: toggled groups and column fits wait for the host's jobs, whose
// answers are taken only while they still fit.
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/table/paint_step/frame_paint.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;
using ui_paint::testing_fonts::fonts;

// Starts each test with a pane that already holds a built tree and has been framed once, so
// table_rect() and the header height used for clicks are laid out.
class OffThreadPane : public testing::Test {
protected:
    OffThreadPane() : pane(fonts()) {
        pane.rect = {0, 0, 640, 420};
        pane.set_off_thread(true);
        // Generation 1 is the first adoption. Its retire list is kept in retired, so a test can
        // check that nothing was replaced.
        snapshot = answered(sales_spec(), sales_answer(), 1);
        retired = pane.compose_status(build_for(snapshot), snapshot, {});
        frame();
    }
    void frame() { pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f); }
    // A click on the first row's caret: the first region group.
    void click_first_group() {
        // The point is 14 px in from the table's left edge and half a row below the header, so it
        // depends on the current header and row heights.
        const ui_paint::Rect area = pane.table_rect();
        const table::Table& tree = pane.tree_table();
        const float x = area.x + 14.0f;
        const float y = area.y + tree.header_height() + 0.5f * tree.settings.row_height;
        (void)pane.on_press(x, y);
        (void)pane.on_release(x, y);
    }

    ui_paint::Theme theme = ui_paint::Theme::light();
    FeedSnapshot snapshot;
    RetireList retired;
    DataViewPane pane;
};

// Groups start open, so two clicks close and reopen the first one. The request is matched by
// revision and source key, and applying or releasing it ends the wait.
TEST_F(OffThreadPane, AReprojectionLandsOnlyWhileItIsAwaited) {
    EXPECT_FALSE(pane.pending_reprojection()) << "nothing toggled";
    click_first_group();  // a closing is done at once
    click_first_group();  // the opening waits for a job
    ASSERT_TRUE(pane.tree_table().toggles_deferred());
    const std::optional<table::ReprojectionRequest> request = pane.pending_reprojection();
    ASSERT_TRUE(request);
    EXPECT_FALSE(pane.pending_reprojection()) << "handed out once per revision";

    // The source key matches but the revision is one too high, so the release must leave the wait
    // untouched.
    pane.release_if_current({request->revision + 1, request->source_key});
    EXPECT_TRUE(pane.tree_table().toggles_deferred()) << "another request's failure changes nothing";
    EXPECT_TRUE(pane.apply_feed_update(table::reproject(*request)));
    EXPECT_FALSE(pane.tree_table().toggles_deferred());
    EXPECT_FALSE(pane.apply_feed_update(table::reproject(*request))) << "a second answer finds nothing pending";

    click_first_group();
    click_first_group();
    const std::optional<table::ReprojectionRequest> failed = pane.pending_reprojection();
    ASSERT_TRUE(failed);
    pane.release_if_current({failed->revision, failed->source_key});
    EXPECT_FALSE(pane.tree_table().toggles_deferred()) << "the job failed: resolved on the frame thread";
}

// The frame after the option change is what raises the fit request. A fit is handed out once, and
// its result is accepted once.
TEST_F(OffThreadPane, FitsWaitForTheHostAndStaleOnesAreRefused) {
    TableOptions options = pane.table_options();
    options.fit_tree_column = true;
    pane.set_table_options(options);
    frame();
    std::optional<DataViewPane::PaneFit> fit = pane.pending_fit();
    ASSERT_TRUE(fit) << "the tree column's fit is left to the host";
    EXPECT_EQ(fit->table, 0u);
    EXPECT_FALSE(pane.pending_fit());
    const table::FitResult widths = table::measure_fit_request(fit->request, fonts());
    EXPECT_TRUE(pane.apply_fit(0, widths));
    EXPECT_FALSE(pane.apply_fit(0, widths)) << "the same ticket twice";
}

// The replaced arena comes back in the retire list, which decides when it is freed. Because the
// list still owns it, comparing its address with the earlier raw pointer is sound.
TEST_F(OffThreadPane, AdoptionHandsBackTheReplacedRowsAndNewFontsDropShapedTexts) {
    EXPECT_TRUE(retired.rows.empty()) << "the first adoption replaced nothing";
    const table::TreeArena* first = pane.tree_table().rows();
    const FeedSnapshot second = answered(sales_spec(), sales_answer(2.0), 2);
    const RetireList replaced = pane.compose_status(build_for(second), second, {});
    ASSERT_EQ(replaced.rows.size(), 1u);
    EXPECT_EQ(replaced.rows.front().get(), first);

    frame();
    test_support::RecordingSink sink;
    // Drawing fills the label cache, and the size check that follows keeps the final zero from
    // passing on a cache that was empty all along.
    pane.draw_table(sink, theme);
    ASSERT_GT(pane.tree_table().label_cache_size(), 0u);
    pane.refit_text(fonts());
    EXPECT_EQ(pane.tree_table().label_cache_size(), 0u);
}

// Turning the host pool off while an opening still waits resolves it at once, so neither a
// reprojection nor a fit is left to hand out.
TEST_F(OffThreadPane, InlineAgainTheTablesDoTheirOwnWork) {
    click_first_group();
    click_first_group();
    ASSERT_TRUE(pane.tree_table().toggles_deferred());
    pane.set_off_thread(false);
    EXPECT_FALSE(pane.tree_table().toggles_deferred());
    EXPECT_FALSE(pane.pending_reprojection());
    EXPECT_FALSE(pane.pending_fit());
}

}  // namespace
}  // namespace velmar::dataview_pane
