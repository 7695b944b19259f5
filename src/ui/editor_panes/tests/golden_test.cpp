// The markdown pane side by side: the source with a selection and its caret on the left, the
// rendered blocks on the right, painted through a PainterSink and drawn on SDL's offscreen
// driver; compared with tests/golden/markdown_pane.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <memory>

#include "paint/ui_paint/paint_sink.hpp"
#include "platform/fonts.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/editor_panes/editor_paint.hpp"
#include "ui/editor_panes/markdown_pane.hpp"
#include "ui/highlight/sql_highlighter.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::editor_panes {
namespace {

// The scene, the pane's layout and the sink's clip all use this size.
constexpr int kPaneWidth = 640, kPaneHeight = 320;

platform::FontSystem& pane_fonts() { return ui_paint::testing_fonts::fonts(); }

// Holds a heading, wrapped prose, a list, a quote and a fenced block, divided by blank lines into
// five preview items.
constexpr std::string_view kSource =
    "# Desk notes\n"
    "\n"
    "The **preview** follows the editor, block by block, and wraps long lines at its width.\n"
    "\n"
    "- one\n"
    "- two with `code`\n"
    "\n"
    "> A quoted remark.\n"
    "\n"
    "```sql\n"
    "SELECT book FROM risk;\n"
    "```";

TEST(MarkdownPaneGolden, SourceBesidePreviewMatchesTheGolden) {
    auto scene = gl_test::GlyphScene::create("markdown-pane", kPaneWidth, kPaneHeight, pane_fonts());
    ASSERT_TRUE(scene) << scene.error();
    platform::FontSystem& fonts = pane_fonts();
    const markdown::ShapingFonts measure(fonts);
    const ui_paint::Theme theme = ui_paint::Theme::light();

    MarkdownPane pane(std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)),
                      text::EditorStyle{.family = "sans-serif", .font_size = 13.0f, .line_height = 18.0f});
    // No mode is set, so the pane keeps the one it starts in; the assertion on both rectangles
    // below confirms that this is side by side.
    pane.layout({0, 0, kPaneWidth, kPaneHeight});
    pane.editor().set_text(kSource);
    pane.editor().goto_line(3);
    // These moves pass false and select nothing. The two word moves after them pass true and
    // extend the selection that the golden shows.
    for (int step = 0; step < 4; ++step) pane.editor().move_cursor(text::Motion::kRight, false, fonts);
    pane.editor().move_cursor(text::Motion::kNextWord, true, fonts);
    pane.editor().move_cursor(text::Motion::kNextWord, true, fonts);
    pane.sync_preview();
    // Ticks until nothing moves, so the picture shows a settled pane. The cap of 20 frames, 0.32 s
    // in all, keeps a pane that never settles from hanging the test.
    for (int frame = 0; frame < 20 && pane.tick(0.016f, measure); ++frame) {
    }
    const auto [editor_rect, preview_rect] = pane.pane_rects();
    ASSERT_TRUE(editor_rect && preview_rect);
    // The pane's layout gives the editor its width only, so its height is set here, as a host
    // would do before painting.
    pane.editor().measure(fonts);
    pane.editor().set_size(editor_rect->height, editor_rect->width, fonts);

    const test_support::SquareIcons icons;
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kPaneWidth, kPaneHeight});
    // The test plays the host and paints back to front. The strip is as high as the switch's
    // default header, which leaves 290 of the 320 for the panes.
    sink.fill_rect({0, 0, kPaneWidth, 30}, ui_paint::from_linear(theme.panel));
    for (const ui_core::Button* button : {&pane.mode_switch().edit_button, &pane.mode_switch().split_button,
                                          &pane.mode_switch().preview_button})
        sink.fill_rounded_rect_uniform(button->rect, 4.0f,
                                       ui_paint::from_linear(button->active ? theme.accent_soft : theme.linear_12));
    // The ground comes before the editor's own paint, or it would cover the selection, the text
    // and the caret.
    sink.fill_rect(*editor_rect, ui_paint::from_linear(theme.surface));
    EditorPaint editor_look;
    editor_look.paint(sink, pane.editor(), *editor_rect, EditorColours::from(theme), true, fonts);
    // A line one unit wide, starting exactly at the editor's right edge.
    sink.fill_rect({editor_rect->x + editor_rect->width, editor_rect->y, 1.0f, editor_rect->height},
                   ui_paint::from_linear(theme.divider));
    // The view needs no rectangle here, since layout already passed it one.
    pane.view().paint(sink);

    const ui_paint::Linear canvas = theme.background;
    (*scene)->expect_matches_golden(painter, records, {canvas[0], canvas[1], canvas[2], 1.0}, "markdown_pane.png");
}

}  // namespace
}  // namespace velmar::editor_panes
