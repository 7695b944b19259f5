/*
 * Drives an AgentDocView without a window: text goes into its editor, reparse turns it into a
 * chart or an error, and simulated pointer calls are checked against panes, zoom, pan and cursor.
 * Tests that use pane coordinates call layout first, since pane and button positions follow from
 * the last rectangle given. After an edit they call reparse before looking at the chart.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/fonts.hpp"
#include "ui/editor_panes/template_view.hpp"
#include "ui/highlight/yaml_highlighter.hpp"

namespace velmar::editor_panes {
namespace {

using ui_frames::EditPreviewPress;
using ui_frames::EditPreviewMode;

std::array<float, 4> edges_of(const ui_paint::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

class AgentDocViewTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so fonts must stay above measure, which is
    // constructed from it.
    platform::FontSystem fonts;
    treechart::TextMeasure measure{fonts};
    AgentDocView view{text::EditorStyle{.family = "monospace", .no_wrap = true},
                      std::make_unique<highlight::YamlHighlighter>(), {}, [] { return 0.0; }};
};

TEST_F(AgentDocViewTest, SplitsTheRectangleAndFitsBothPanes) {
    // 801 splits evenly as 400 + 1 + 400, so the preview starts at 401. The divider rectangle is
    // wider than the gap: 11 from 395 on, which reaches 5 past it on both sides.
    view.layout({0, 0, 801, 400});
    const ui_frames::EditPreviewRects rects = view.pane_rects();
    ASSERT_TRUE(rects.editor && rects.preview && rects.divider);
    EXPECT_EQ(edges_of(*rects.editor), (std::array{0.0f, 30.0f, 400.0f, 370.0f}));
    EXPECT_EQ(edges_of(*rects.preview), (std::array{401.0f, 30.0f, 400.0f, 370.0f}));
    EXPECT_EQ(edges_of(*rects.divider), (std::array{395.0f, 30.0f, 11.0f, 370.0f}));
    EXPECT_EQ(view.preview_chart.view_size().width, 400.0f);
    EXPECT_EQ(view.preview_chart.view_size().height, 370.0f);

    // The buttons stand 30 apart and end at the right edge: 801 - 90 = 711 for edit, 741 for
    // split, 771 for preview.
    EXPECT_EQ(view.press_switch(741 + 1, 10), EditPreviewPress(EditPreviewMode::Split))
        << "the current mode's button still answers";
    EXPECT_EQ(view.press_switch(711 + 1, 10), EditPreviewPress(EditPreviewMode::Edit));
    view.layout({0, 0, 1001, 400});
    EXPECT_EQ(view.preview_chart.view_size().width, 400.0f) << "edit mode: the chart keeps its last size";
    EXPECT_EQ(view.press_switch(400, 200), EditPreviewPress(ui_frames::Ignored{})) << "no divider strip";

    // The bar now ends at 1001, so the edit button starts at 911. Entering it reports a change,
    // moving inside it does not, and leaving it does again.
    EXPECT_TRUE(view.hover(911 + 2, 10));
    EXPECT_FALSE(view.hover(911 + 3, 11));
    EXPECT_TRUE(view.hover(5, 5));
}

TEST_F(AgentDocViewTest, ARefusedTemplateKeepsTheLastGoodChart) {
    view.editor.set_text("tree:\n  type: Root\n  children:\n    - type: Leaf\n");
    EXPECT_TRUE(view.reparse(measure));
    EXPECT_FALSE(view.error());
    ASSERT_TRUE(view.preview_chart.spec());
    const std::size_t nodes = view.preview_chart.nodes().size();
    EXPECT_GT(nodes, 0u);
    EXPECT_FALSE(view.reparse(measure)) << "unchanged text is not read again";

    view.editor.goto_line(2);
    view.editor.insert_text("\t");
    EXPECT_TRUE(view.reparse(measure));
    ASSERT_TRUE(view.error());
    EXPECT_EQ(view.error()->display(), "line 2: tabs are outside the subset — indent with spaces");
    ASSERT_TRUE(view.preview_chart.spec());
    EXPECT_EQ(view.preview_chart.nodes().size(), nodes) << "the chart stays as it was";

    EXPECT_TRUE(view.editor.undo());
    view.reparse(measure);
    EXPECT_FALSE(view.error()) << "a template that reads again clears the error";
}

TEST_F(AgentDocViewTest, HeaderButtonsSitRightAlignedInTheHostsBar) {
    // From the right: 300 - 8 - 24 = 268, and each further button sits 24 + 8 = 32 to the left, at
    // 236 and 204.
    view.mode_switch.set_switch_metrics(30, 24, 8);
    view.place_header_buttons({0, 0, 300, 40});
    EXPECT_EQ(edges_of(view.mode_switch.preview_button.rect), (std::array{268.0f, 8.0f, 24.0f, 24.0f}));
    EXPECT_EQ(view.mode_switch.split_button.rect.x, 236.0f);
    EXPECT_EQ(view.mode_switch.edit_button.rect.x, 204.0f);
}

TEST_F(AgentDocViewTest, WheelZoomStopsAtNaturalSizeAndATenth) {
    view.layout({0, 0, 801, 400});
    view.editor.set_text("tree:\n  type: Root\n");
    view.reparse(measure);
    view.preview_chart.fit_view();
    // A wheel step of -1 zooms in. The cap of 40 notches ends the loop even if the scale never
    // reaches 1, so a failure shows in the next check and not as a hang.
    for (int notch = 0; notch < 40 && view.preview_chart.scale() < 1.0f; ++notch) view.wheel(600, 200, -1);
    EXPECT_FLOAT_EQ(view.preview_chart.scale(), 1.0f);
    EXPECT_TRUE(view.wheel(600, 200, -1)) << "zooming in at natural size is still a zoom-in";
    EXPECT_FLOAT_EQ(view.preview_chart.scale(), 1.0f);
    // Each notch out divides the scale by 1.1: 24 notches give about 0.1015, and the 25th would
    // give 0.092, which is held at 0.1.
    for (int notch = 0; notch < 24; ++notch) view.wheel(600, 200, 1);
    EXPECT_NEAR(view.preview_chart.scale(), 0.1015f, 0.0005f);
    view.wheel(600, 200, 1);
    EXPECT_FLOAT_EQ(view.preview_chart.scale(), 0.1f);
}

TEST_F(AgentDocViewTest, ClickingANodeMovesTheEditorToItsLine) {
    view.layout({0, 0, 801, 400});
    view.editor.set_text("tree:\n  type: Root\n  children:\n    - type: Leaf\n");
    view.reparse(measure);
    view.preview_chart.fit_view();
    const ui_frames::EditPreviewRects rects = view.pane_rects();
    ASSERT_TRUE(rects.preview);
    const treechart::ChartNode* leaf = nullptr;
    for (const treechart::ChartNode& node : view.preview_chart.nodes())
        if (node.line == 4) leaf = &node;
    ASSERT_NE(leaf, nullptr);
    // Content to view: scaled by the zoom, moved by the pan.
    const float zoom = view.preview_chart.scale();
    const diagram::Point pan = view.preview_chart.pan();
    const double x = rects.preview->x + pan.x + zoom * (leaf->box.x + leaf->box.width / 2);
    const double y = rects.preview->y + pan.y + zoom * (leaf->box.y + leaf->box.height / 2);
    view.editor.goto_line(1);
    ASSERT_TRUE(view.press(x, y));
    EXPECT_TRUE(view.release(x, y));
    EXPECT_EQ(view.editor.cursor_line_column().first, 4u);

    // A press on the background pans with the pointer.
    ASSERT_TRUE(view.press(rects.preview->x + 2, rects.preview->y + 2));
    // The pointer moves by 10 and 5, so pan.x grows by 10. The release returns false because this
    // was a drag on the background, not a click on a node.
    EXPECT_TRUE(view.drag(rects.preview->x + 12, rects.preview->y + 7));
    EXPECT_FLOAT_EQ(view.preview_chart.pan().x, pan.x + 10);
    EXPECT_FALSE(view.release(rects.preview->x + 12, rects.preview->y + 7));
}

TEST_F(AgentDocViewTest, AModeSetByTheHostSticksWhenFixed) {
    view.layout({0, 0, 801, 400});
    view.set_mode(EditPreviewMode::Edit);
    EXPECT_EQ(edges_of(*view.pane_rects().editor), (std::array{0.0f, 30.0f, 801.0f, 370.0f}));
    EXPECT_EQ(view.press_switch(771 + 1, 10), EditPreviewPress(EditPreviewMode::Preview)) << "a chosen mode can still be changed";

    // Passing true fixes the mode: the bar goes, the pane gains its 30 units of height, and a
    // press at 712, where the edit button was, is ignored.
    view.set_mode(EditPreviewMode::Preview, true);
    ASSERT_TRUE(view.pane_rects().preview);
    EXPECT_EQ(edges_of(*view.pane_rects().preview), (std::array{0.0f, 0.0f, 801.0f, 400.0f})) << "no bar";
    EXPECT_EQ(view.preview_chart.view_size().height, 400.0f);
    EXPECT_EQ(view.press_switch(711 + 1, 10), EditPreviewPress(ui_frames::Ignored{}));
    EXPECT_EQ(view.mode_switch.mode(), EditPreviewMode::Preview);
}

TEST_F(AgentDocViewTest, ATemplateThatNeverReadShowsAnEmptyChart) {
    // Here no earlier chart exists to keep. reparse still returns true, as it tells that the text
    // was read, not that it was accepted.
    view.editor.set_text("tree:\n\ttype: Root\n");
    EXPECT_TRUE(view.reparse(measure));
    EXPECT_TRUE(view.error());
    EXPECT_FALSE(view.preview_chart.spec());
    EXPECT_TRUE(view.preview_chart.nodes().empty());
}

}  // namespace
}  // namespace velmar::editor_panes
