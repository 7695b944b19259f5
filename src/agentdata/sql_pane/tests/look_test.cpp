// The pane's sizes follow the look the host hands it, and an unchanged look changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

TEST(SqlPaneLook, SizesGrowWithTheTextSize) {
    constexpr std::uint64_t kSizes[] = {0, 1, 2};
    // Starting from zero makes the first size prove its measures positive; each later size must
    // then be strictly larger than the one before.
    float last_row = 0.0f, last_run = 0.0f, last_tab = 0.0f, last_editor = 0.0f;
    for (const std::uint64_t size : kSizes) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        // A fresh rig for each size, so no layout or selection carries over from the previous
        // look.
        PaneRig rig;
        rig.pane.set_look(SqlPaneLook::for_size(size));
        rig.settle();
        rig.click(rig.pane.catalogue_lines()[1].rect);  // the first relation: its rows show
        const SqlPaneLook& look = rig.pane.look();
        EXPECT_EQ(rig.pane.result_table().settings.row_height, look.table_row_height);
        EXPECT_EQ(rig.pane.control_rect(Control::kRun).height, look.button_height);
        EXPECT_EQ(rig.pane.catalogue_lines()[1].rect.height, look.table_row_height);
        const Rect run = rig.pane.control_rect(Control::kRun), tab = rig.pane.tab_chips().front().rect;
        const Rect editor = rig.pane.control_rect(Control::kEditor);
        EXPECT_GT(look.table_row_height, last_row);
        EXPECT_GT(run.width, last_run);
        EXPECT_GT(tab.height, last_tab);
        EXPECT_GT(editor.y, last_editor);
        last_row = look.table_row_height, last_run = run.width, last_tab = tab.height, last_editor = editor.y;
    }
    EXPECT_EQ(SqlPaneLook::for_size(7), SqlPaneLook::for_size(2)) << "sizes past large are large";
}

TEST(SqlPaneLook, IsAdoptedOnlyWhenItDiffers) {
    PaneRig rig;
    rig.settle();
    // Settling may leave the pane marked dirty; clearing first means the check below can only see
    // what set_look does.
    rig.pane.clear_dirty();
    rig.pane.set_look(SqlPaneLook::for_size(1));  // the pane's own look
    EXPECT_FALSE(rig.pane.dirty());

    SqlPaneLook odd = SqlPaneLook::for_size(1);
    odd.space_xl = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(odd, odd) << "a NaN never equals, so such a look is never mistaken for the held one";
    // Size 0 differs from the held size 1 look, so it is adopted and marks the pane dirty.
    rig.pane.set_look(SqlPaneLook::for_size(0));
    EXPECT_TRUE(rig.pane.dirty());
    EXPECT_EQ(rig.pane.look(), SqlPaneLook::for_size(0));
}

}  // namespace
}  // namespace velmar::sql_pane
