// What the pane's frame step does by itself, with no input between frames: the open drawer's
// header strip reads its title, and a filter strip laid out against new columns hands the
// filter it is left with to the pane.
#include <gtest/gtest.h>

#include <algorithm>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;
using test_support::RecordingSink;
using ui_paint::testing_fonts::fonts;

class PaneFrameStep : public testing::Test {
protected:
    PaneFrameStep() : pane(fonts()) {
        pane.rect = {0, 0, 640, 420};
        snapshot = answered(sales_spec(), sales_answer(), 1);
        snapshot.warnings = {"late fixing"};
        pane.compose_status(build_for(snapshot), snapshot, {});
        frame();
    }

    void frame() { pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f); }
    bool footer_reads(std::string_view text) {
        RecordingSink sink;
        pane.paint_chrome(sink, theme);
        const std::vector<std::string> texts = sink.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    ui_paint::Theme theme = ui_paint::Theme::light();
    FeedSnapshot snapshot;
    DataViewPane pane;
};

TEST_F(PaneFrameStep, TheOpenDrawersHeaderStripReadsMessages) {
    EXPECT_FALSE(footer_reads("Messages")) << "a shut drawer shows only the footer";

    pane.show_messages(MessageKind::kWarning);
    pane.tick(1.0f);
    frame();
    EXPECT_TRUE(footer_reads("Messages"));
    EXPECT_TRUE(footer_reads("Warning messages"));

    // On a strip too narrow for the whole word the footer's own items keep their room.
    pane.rect = {0, 0, 150, 420};
    frame();
    EXPECT_FALSE(footer_reads("Messages"));

    pane.rect = {0, 0, 640, 420};
    pane.close_messages();
    pane.tick(1.0f);
    frame();
    EXPECT_FALSE(footer_reads("Messages"));
}

TEST_F(PaneFrameStep, AFilterTermOfAColumnThatWentAwayIsDroppedByTheNextFrame) {
    // "a" filters the tree column, "b" the units column.
    ASSERT_TRUE(pane.filter_text("a\tb", 1000));
    ASSERT_EQ(pane.filter().columns.size(), 1u);
    pane.compose_status(build_for(snapshot, pane.filter()), snapshot, {});
    frame();
    const std::uint64_t revision = pane.filter_revision();

    // The view is reconfigured without the units column; no key is pressed afterwards.
    dataview::DataViewSpec spec = sales_spec();
    spec.columns.erase(spec.columns.begin());
    FeedSnapshot narrower = answered(spec, sales_answer(), 2);
    pane.compose_status(build_for(narrower, pane.filter()), narrower, {});
    frame();
    EXPECT_GT(pane.filter_revision(), revision) << "the host sees the filter change and builds again";
    EXPECT_TRUE(pane.filter().columns.empty());
    EXPECT_EQ(pane.filter().text, "a") << "the tree column keeps its term";
}

TEST_F(PaneFrameStep, AColumnQueryOnANamedFieldFiltersTheBuild) {
    // The units column shows a name of its own, which the build's filter must find it by.
    dataview::DataViewSpec spec = sales_spec();
    spec.columns[0].name = "Units sold";
    snapshot = answered(spec, sales_answer(), 2);
    pane.compose_status(build_for(snapshot), snapshot, {});
    frame();

    // "a" keeps the regions named with an a; the units query then keeps nothing.
    ASSERT_TRUE(pane.filter_text("a\tno such units", 1000));
    ASSERT_EQ(pane.filter().columns.size(), 1u);
    const auto built = build_for(snapshot, pane.filter());
    EXPECT_EQ(built->filter_stats.hidden, 16u) << "every region and product fails the units query";
    EXPECT_TRUE(built->empty);
}

}  // namespace
}  // namespace velmar::dataview_pane
