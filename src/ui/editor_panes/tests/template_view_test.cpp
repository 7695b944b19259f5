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
    platform::FontSystem fonts;
    treechart::TextMeasure measure{fonts};
    AgentDocView view{text::EditorStyle{.family = "monospace", .no_wrap = true},
                      std::make_unique<highlight::YamlHighlighter>(), {}, [] { return 0.0; }};
};

TEST_F(AgentDocViewTest, SplitsTheRectangleAndFitsBothPanes) {
    view.layout({0, 0, 801, 400});
    const ui_frames::EditPreviewRects rects = view.pane_rects();
    ASSERT_TRUE(rects.editor && rects.preview && rects.divider);
    EXPECT_EQ(edges_of(*rects.editor), (std::array{0.0f, 30.0f, 400.0f, 370.0f}));
    EXPECT_EQ(edges_of(*rects.preview), (std::array{401.0f, 30.0f, 400.0f, 370.0f}));
    EXPECT_EQ(edges_of(*rects.divider), (std::array{395.0f, 30.0f, 11.0f, 370.0f}));
    EXPECT_EQ(view.preview_chart.view_size().width, 400.0f);
    EXPECT_EQ(view.preview_chart.view_size().height, 370.0f);

    EXPECT_EQ(view.press_switch(741 + 1, 10), (EditPreviewPress{EditPreviewPress::Kind::Mode, EditPreviewMode::Split}))
        << "the current mode's button still answers";
    EXPECT_EQ(view.press_switch(711 + 1, 10).mode, EditPreviewMode::Edit);
    view.layout({0, 0, 1001, 400});
    EXPECT_EQ(view.preview_chart.view_size().width, 400.0f) << "edit mode: the chart keeps its last size";
    EXPECT_EQ(view.press_switch(400, 200).kind, EditPreviewPress::Kind::Ignored) << "no divider strip";

    EXPECT_TRUE(view.hover(911 + 2, 10));
    EXPECT_FALSE(view.hover(911 + 3, 11));
    EXPECT_TRUE(view.hover(5, 5));
}

TEST_F(AgentDocViewTest, ARefusedTemplateKeepsTheLastGoodChart) {
    view.editor.set_text("tree:\n  type: Root\n  children:\n    - type: Leaf\n");
    EXPECT_TRUE(view.reread(measure));
    EXPECT_FALSE(view.error());
    ASSERT_TRUE(view.preview_chart.spec());
    const std::size_t nodes = view.preview_chart.nodes().size();
    EXPECT_GT(nodes, 0u);
    EXPECT_FALSE(view.reread(measure)) << "unchanged text is not read again";

    view.editor.goto_line(2);
    view.editor.insert_text("\t");
    EXPECT_TRUE(view.reread(measure));
    ASSERT_TRUE(view.error());
    EXPECT_EQ(view.error()->display(), "line 2: tabs are outside the subset — indent with spaces");
    ASSERT_TRUE(view.preview_chart.spec());
    EXPECT_EQ(view.preview_chart.nodes().size(), nodes) << "the chart stays as it was";

    EXPECT_TRUE(view.editor.undo());
    view.reread(measure);
    EXPECT_FALSE(view.error()) << "a template that reads again clears the error";
}

}  // namespace
}  // namespace velmar::editor_panes
