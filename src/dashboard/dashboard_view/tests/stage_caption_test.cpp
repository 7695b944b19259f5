// A panel's caption changed after it came on stage (a rename, Save As): the ring's label and the
// panel's own title follow it, its status kept.
#include <gtest/gtest.h>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(StageCaption, ANewCaptionReachesTheRingsLabel) {
    Stage stage({.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts());
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("Positions"));
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("FX Desk"));
    const float narrow = stage.preview_labels()[1].width;
    stage.panels()[1].dirty = false;

    EXPECT_TRUE(stage.set_caption(1, "FX Desk renamed"));
    EXPECT_EQ(stage.panels()[1].caption, "FX Desk renamed");
    EXPECT_EQ(stage.preview_labels()[1].label.text(), "FX Desk renamed");
    EXPECT_GT(stage.preview_labels()[1].width, narrow) << "the label is measured again";
    EXPECT_TRUE(stage.panels()[1].dirty) << "the panel's title is drawn again";
    EXPECT_EQ(stage.preview_labels()[0].label.text(), "Positions");

    EXPECT_FALSE(stage.set_caption(1, "FX Desk renamed")) << "the same caption changes nothing";
    EXPECT_FALSE(stage.set_caption(5, "nobody")) << "no such panel";

    // A status shown in the label stays with the new name.
    ASSERT_TRUE(stage.set_panel_status(0, PanelStatus{.status = StatusKind::kUnsaved}, ui_paint::testing_fonts::fonts()));
    EXPECT_TRUE(stage.set_caption(0, "Book"));
    EXPECT_EQ(stage.preview_labels()[0].label.text(), "\u25cf Book \u00b7 Yours");
}

}  // namespace
}  // namespace velmar::dashboard_view
