// A rich document laid out with real font advances and painted through a PainterSink, then
// through the rect renderer and the glyph ladder on SDL's offscreen driver; the read-back is
// compared with tests/golden/markdown_document.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <chrono>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/body.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::markdown {
namespace {

namespace rc = render_core;
using namespace std::chrono_literals;

constexpr int kWidth = 480, kHeight = 640;

platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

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
        auto screen = gl_test::OffscreenGpu::create("markdown", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
        for (const platform::FontFace& face : fonts().faces()) sources.push_back(face.bytes);
        ladder_ = std::make_unique<rc::GlyphLadder>(4096, rc::make_gl_atlas_storage, [sources] {
            return rc::make_freetype_rasterizer(sources);
        });
        auto glyphs = rc::Quads::create_for_glyphs();
        ASSERT_TRUE(glyphs) << glyphs.error().message;
        glyphs_ = std::move(*glyphs);
        mask_id_ = glyphs_->adopt(rc::Texture::borrowed(ladder_->atlas(rc::AtlasKind::kMask).storage().texture()));
    }
    void TearDown() override {
        glyphs_.reset();
        ladder_.reset();
        screen_.reset();
    }

    // Each glyph at its own rung; true once every glyph was resident there.
    bool push_glyphs(const std::vector<ui_paint::GlyphRecord>& records) {
        bool complete = true;
        for (const ui_paint::GlyphRecord& glyph : records) {
            const float size = glyph.font_size * glyph.scale;
            const float x = glyph.origin_x + glyph.glyph_x * glyph.scale;
            const float y = glyph.origin_y + (glyph.line_y + glyph.glyph_y) * glyph.scale;
            if (x >= glyph.clip.x + glyph.clip.width || x + size < glyph.clip.x) continue;
            const int rung = rc::glyph_ladder_rung(size);
            const rc::GlyphKey key = rc::GlyphLadder::key(glyph.font[0], glyph.font[1], glyph.glyph, size, x, y,
                                                          static_cast<std::uint16_t>(glyph.weight));
            ladder_->mark_live_rung(rc::glyph_rung_size(rung));
            const rc::LadderLookup hit = ladder_->lookup_rung(key, rung);
            if (hit.kind == rc::LadderLookup::Kind::kPending ||
                (hit.kind == rc::LadderLookup::Kind::kEntry && hit.size != rc::glyph_rung_size(rung)))
                complete = false;
            if (hit.kind != rc::LadderLookup::Kind::kEntry) continue;
            rc::push_glyph(glyphs_->list(), hit.entry, hit.size, size, x, y,
                           ladder_->atlas(rc::AtlasKind::kMask).side(), mask_id_,
                           ui_paint::to_linear(ui_paint::from_word(glyph.colour)));
        }
        return complete;
    }

    std::unique_ptr<gl_test::OffscreenGpu> screen_;
    std::unique_ptr<rc::GlyphLadder> ladder_;
    std::unique_ptr<rc::Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
};

TEST_F(MarkdownGolden, RichDocumentMatchesTheGolden) {
    const ShapingFonts measure(fonts());
    const MarkdownStyle style = MarkdownStyle::light();
    MarkdownBody body(std::make_shared<const MarkdownStyle>(style), kDocument);
    body.finish();
    ASSERT_LT(body.layout(kWidth, measure), static_cast<float>(kHeight));

    const test_support::SquareIcons icons;
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
    body.paint(0, 0, {0, 0, kWidth, kHeight}, sink);

    std::vector<ui_paint::GlyphRecord> glyphs;
    ui_paint::Records::emit_glyphs(records, fonts(), glyphs);
    ASSERT_FALSE(glyphs.empty());
    for (std::uint64_t frame = 1;; ++frame) {
        ASSERT_LT(frame, 200u) << "glyphs never became resident";
        ladder_->begin_frame(frame);
        ladder_->drain_results();
        glyphs_->clear();
        if (push_glyphs(glyphs)) break;
        ladder_->wait_idle(2s);
    }

    auto rects = rc::Rects::create();
    ASSERT_TRUE(rects) << rects.error().message;
    (*rects)->vertices() = painter.vertices;
    const ui_paint::Linear canvas = ui_paint::to_linear(style.canvas);
    ASSERT_TRUE(screen_->begin_frame(canvas[0], canvas[1], canvas[2]));
    (*rects)->upload(kWidth, kHeight, 1.0f);
    (*rects)->draw();
    glyphs_->upload(kWidth, kHeight, 1.0f);
    glyphs_->draw();
    gl_test::expect_matches_golden(screen_->read_pixels(), kWidth, kHeight, "markdown_document.png");
}

}  // namespace
}  // namespace velmar::markdown
