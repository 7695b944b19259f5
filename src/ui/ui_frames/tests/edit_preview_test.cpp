// The edit / preview switch: button placement, modes, forced modes and the divider.
#include <gtest/gtest.h>

#include "ui/ui_frames/edit_preview.hpp"
#include "ui/ui_frames/tests/rect_compare.hpp"

using namespace velmar::ui_frames;
using velmar::ui_paint::Rect;

TEST(EditPreview, StartsSideBySideAroundAOnePixelDivider) {
    EditPreview view;
    view.layout({0, 0, 401, 300});
    // The 22 px button has 4 px above and below, which makes the switch's strip 30 high; the panes
    // below start at y = 30.
    EXPECT_EQ(view.preview_button.rect, (Rect{401 - 8 - 22, 4, 22, 22}));
    // One step left is 30: the button's 22 plus a gap of 8.
    EXPECT_EQ(view.split_button.rect.x, 401 - 8 - 22 - 30);
    EXPECT_TRUE(view.split_button.active);
    const EditPreviewRects rects = view.pane_rects();
    ASSERT_TRUE(rects.editor && rects.preview && rects.divider);
    // 401 less the 1 px divider leaves 400, halved into two panes of 200.
    EXPECT_EQ(*rects.editor, (Rect{0, 30, 200, 270}));
    EXPECT_EQ(*rects.preview, (Rect{201, 30, 200, 270}));
    // The grab area is wider than the line: 195 to 206 puts 5 px on either side of the pixel at
    // 200.
    EXPECT_EQ(*rects.divider, (Rect{195, 30, 11, 270}));
}

TEST(EditPreview, SwitchPressesChooseModesAndTheDividerDrags) {
    EditPreview view;
    view.layout({0, 0, 401, 300});
    const Rect edit = view.edit_button.rect;
    EXPECT_EQ(view.press({edit.x + 1, edit.y + 1}), EditPreviewPress(EditPreviewMode::Edit));
    EXPECT_EQ(view.pane_rects().editor, (Rect{0, 30, 401, 270}));
    EXPECT_FALSE(view.pane_rects().preview);
    EXPECT_EQ(view.press({edit.x + 1, edit.y + 1}), EditPreviewPress(EditPreviewMode::Edit));  // already active: no change
    // `press` names the mode even when nothing changes, while `choose_mode` returns false for the
    // mode already set.
    EXPECT_FALSE(view.choose_mode(EditPreviewMode::Edit));
    EXPECT_TRUE(view.choose_mode(EditPreviewMode::Split));
    EXPECT_EQ(view.press({200, 100}), EditPreviewPress(DividerPressed{}));
    view.drag_divider({300, 100});
    EXPECT_FLOAT_EQ(view.pane_rects().editor->width, 300);
    EXPECT_EQ(view.press({50, 100}), EditPreviewPress(Ignored{}));
}

TEST(EditPreview, ForcedModeHidesTheSwitchAndFillsTheArea) {
    EditPreview view;
    view.layout({0, 0, 401, 300});
    // Read before the mode is forced, so the press below lands where the button used to be.
    const Rect preview = view.preview_button.rect;
    view.set_mode(EditPreviewMode::Edit);
    EXPECT_EQ(view.press({preview.x + 1, preview.y + 1}), EditPreviewPress(Ignored{}));
    EXPECT_EQ(view.pane_rects().editor, (Rect{0, 0, 401, 300}));
    EXPECT_FALSE(view.choose_mode(EditPreviewMode::Preview));
    EXPECT_EQ(view.layout({0, 0, 401, 300}), std::make_pair(true, true));
}

TEST(EditPreview, HiddenSwitchStillChangesModeAndShortAreasGiveZeroHeight) {
    EditPreview view;
    view.layout({0, 0, 401, 300});
    // Hiding the switch gives its 30 px back to the panes but, unlike a forced mode, still lets
    // `choose_mode` work.
    view.hide_switch(true);
    EXPECT_EQ(view.edit_button.rect, Rect{});
    EXPECT_FLOAT_EQ(view.pane_rects().editor->y, 0);
    EXPECT_TRUE(view.choose_mode(EditPreviewMode::Preview));
    EXPECT_EQ(view.pane_rects().preview, (Rect{0, 0, 401, 300}));

    EditPreview short_view;
    short_view.layout({0, 0, 200, 20});
    // 20 less the strip's 30 would be -10; the height stops at 0.
    EXPECT_FLOAT_EQ(short_view.content_rect().height, 0);
}
