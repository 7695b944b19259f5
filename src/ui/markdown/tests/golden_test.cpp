// A rich document laid out with real font advances and painted through a PainterSink, then
// through the rect renderer and the glyph ladder on SDL's offscreen driver; the read-back is
// compared with tests/golden/markdown_document.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <memory>

#include "paint/ui_paint/paint_sink.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/body.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::markdown {
namespace {

// The height is also a limit: each test requires its laid out body to be shorter than the canvas,
// so nothing is cut off below.
constexpr int kWidth = 480, kHeight = 640;

platform::FontSystem& fonts() {
    static platform::FontSystem system;
    // The comma expression turns the installation into a static initialiser, so the fonts are
    // installed once, after system is constructed, however many tests call this.
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Covers both heading forms, the three explicit column alignments, task items, a nested list,
// numbering that starts at 3, a two line quote, fenced code and a rule right after the fence. The
// last line has no line feed, so it is still pending until finish() is called.
constexpr std::string_view kDocument =
    "# Quarterly risk report\n"
    "Intro with *emphasis*, **strong**, ~~struck~~, `inline code` and a [link](https://x.invalid/a). "
    "This sentence is long enough to wrap onto a second line of the body.\n"
    "\n"
    "Summary\n"
    "-------\n"
    "\n"
    "| Book | DV01 | Move |\n"
    "|:---|---:|:---:|\n"
    "| Rates | 1,204 | `+3%` |\n"
    "| Credit | 88 | -1% |\n"
    "\n"
    "- [x] limits reviewed\n"
    "- [ ] open item with `code`\n"
    "  - nested point\n"
    "3) three\n"
    "4) four\n"
    "\n"
    "> A quoted remark that carries on\n"
    "> over two lines.\n"
    "\n"
    "```sql\n"
    "SELECT book, sum(dv01)\n"
    "  FROM risk GROUP BY book;\n"
    "```\n"
    "***\n"
    "Closing line.";

class MarkdownGolden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("markdown", kWidth, kHeight, fonts());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use scene_
        // without checking it.
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
};

TEST_F(MarkdownGolden, RichDocumentMatchesTheGolden) {
    // Measures with the same font system the scene was created with, so line breaks are computed
    // from the fonts that are drawn.
    const ShapingFonts measure(fonts());
    const MarkdownStyle style = MarkdownStyle::light();
    MarkdownBody body(std::make_shared<const MarkdownStyle>(style), kDocument);
    body.finish();
    // Layout has to run before paint, which uses the places it computed.
    ASSERT_LT(body.layout(kWidth, measure), static_cast<float>(kHeight));

    const test_support::SquareIcons icons;
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
    // This fills the painter and its records; the comparison below takes both and checks the
    // picture.
    body.paint(0, 0, {0, 0, kWidth, kHeight}, sink);

    // The style's canvas becomes the background in linear form, with alpha fixed at 1.
    const ui_paint::Linear canvas = ui_paint::to_linear(style.canvas);
    scene_->expect_matches_golden(painter, records, {canvas[0], canvas[1], canvas[2], 1.0}, "markdown_document.png");
}

// A chat reply with a picture: the painter fetches no images, so the reserved box is a frame.
TEST_F(MarkdownGolden, ReplyWithAnImageShowsItsFrame) {
    const ShapingFonts measure(fonts());
    const MarkdownStyle style = MarkdownStyle::light();
    // No image size is ever set, so the box keeps the size used for unknown pictures.
    MarkdownBody body(std::make_shared<const MarkdownStyle>(style),
                      "Here is the **Q3** chart you asked for:\n\n![rates by book](https://x.invalid/q3.png)\n\n"
                      "Rates moved the most; credit stayed flat.");
    body.finish();
    ASSERT_LT(body.layout(kWidth, measure), static_cast<float>(kHeight));

    const test_support::SquareIcons icons;
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
    body.paint(0, 0, {0, 0, kWidth, kHeight}, sink);

    const ui_paint::Linear canvas = ui_paint::to_linear(style.canvas);
    scene_->expect_matches_golden(painter, records, {canvas[0], canvas[1], canvas[2], 1.0}, "markdown_reply_image.png");
}

}  // namespace
}  // namespace velmar::markdown
