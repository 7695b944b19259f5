// The root viewer over the mock store: which dashboards the ring opens, what their restored
// layouts answer the control host, and that a recorded panel carries the data views' text.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// The shared test fonts, borrowed: the viewer keeps a handle but never the ownership.
Fonts borrowed_fonts() { return Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()); }

class RootViewerOverTheSeed : public testing::Test {
protected:
    RootViewerOverTheSeed()
        : viewer_(borrowed_fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr,
                  std::make_shared<velmar_dataview::MockService>("20240315"), lines_) {
        for (const DashboardPlacement& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer_.place_dashboard(placement);
    }
    std::ostringstream lines_;
    RootViewer viewer_;
};

TEST_F(RootViewerOverTheSeed, OpensWhatTheUserMayReadWithTheirLayouts) {
    std::vector<std::string> captions;
    for (const ViewerPanel& panel : viewer_.panels()) captions.push_back(panel.caption);
    // The other user's private draft stays out; shared and own dashboards come in store order.
    EXPECT_EQ(captions, (std::vector<std::string>{"Risk", "FX Desk", "PM Overview", "Flow Monitor"}));

    const std::vector<LeafPath> risk = viewer_.leaf_paths(0);
    ASSERT_EQ(risk.size(), 2u);
    EXPECT_EQ(risk[0].path, "a");
    EXPECT_EQ(risk[1].path, "b");
    const std::optional<PaneTabs> exposure = viewer_.tabs_at(0, risk[0].leaf);
    ASSERT_TRUE(exposure);
    // The pane draws its first data view but reports both stored tabs, so the layout reads back
    // as it was stored.
    ASSERT_EQ(exposure->tabs.size(), 2u);
    EXPECT_EQ(exposure->tabs[0].title, "Exposure");
    EXPECT_EQ(exposure->tabs[0].type_id, "dataview.v1");
    EXPECT_EQ(exposure->tabs[0].instance_id, "i-1");
    EXPECT_EQ(exposure->tabs[1].title, "Limits");
    EXPECT_EQ(exposure->tabs[1].instance_id, "i-2");
    EXPECT_EQ(viewer_.leaf_paths(1).size(), 1u) << "FX Desk is one pane";
    EXPECT_FALSE(viewer_.tabs_at(0, 999'999));

    EXPECT_FALSE(viewer_.selected_index());
    EXPECT_TRUE(viewer_.select_panel_by_id(viewer_.panels()[2].id));
    EXPECT_EQ(viewer_.selected_index(), 2u);
    EXPECT_FALSE(viewer_.select_panel_by_id(0));
}

TEST_F(RootViewerOverTheSeed, SpotlightsCycleThroughTheSelectedLayout) {
    ASSERT_TRUE(viewer_.select_panel_by_id(viewer_.panels()[0].id));
    const std::vector<LeafPath> leaves = viewer_.leaf_paths(0);
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target(), (Spotlight{viewer_.panels()[0].id, leaves[0].leaf}));
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[1].leaf);
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[0].leaf) << "round again";
    EXPECT_FALSE(viewer_.light_spotlight(viewer_.panels()[1].id, 999'999)) << "a leaf the panel does not have";
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[0].leaf);
    viewer_.dismiss_all();
    EXPECT_FALSE(viewer_.first_escape_target());
}

TEST_F(RootViewerOverTheSeed, AFrameRecordsThePanelsWithTheirText) {
    viewer_.advance(0.0f, 1280.0f, 720.0f);
    auto frame = viewer_.build_frame(7, 1280, 720, 1.0f, false);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->scene);
    EXPECT_EQ(frame->scene->panels.size(), 4u);
    EXPECT_EQ(frame->scene->look.render_host, 7u);
    EXPECT_NE(frame->scene->motion.radius_to, 0.0f) << "the ring has its radius";
    const std::vector<std::string> records = viewer_.record_lines();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].starts_with("[golden]   record 'Risk': ")) << records[0];
    EXPECT_EQ(records[0].find(": 0 glyphs"), std::string::npos) << "the tables' text reaches the record: " << records[0];
    // Once the panes have settled, a still stage sends nothing unless forced.
    int sent = 0;
    for (int frame_number = 0; frame_number < 10; ++frame_number) {
        viewer_.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        if (viewer_.build_frame(7, 1280, 720, 1.0f, false)) ++sent;
    }
    EXPECT_LT(sent, 10);
    viewer_.advance(1.0f / 60.0f, 1280.0f, 720.0f);
    EXPECT_FALSE(viewer_.build_frame(7, 1280, 720, 1.0f, false));
    EXPECT_TRUE(viewer_.build_frame(7, 1280, 720, 1.0f, true));
}

}  // namespace
}  // namespace velmar::velmar_client
