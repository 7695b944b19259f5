// Glyphs of several rungs and one composed scene drawn on SDL's offscreen driver, read back and,
// for the scene, compared with tests/golden/render_core_scene.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <chrono>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/image_cache.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/render_core/text_shape.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

using namespace velmar::render_core;
namespace platform = velmar::platform;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 320, kHeight = 200;

// Copies the embedded bytes into shared storage, so that the fixture and the rasterisers made
// later can hold the same font. Returns null when no embedded font has that name, which SetUp
// turns into a failure.
std::shared_ptr<const std::vector<std::uint8_t>> plex_regular() {
    for (const platform::EmbeddedFont& font : platform::embedded_fonts())
        if (font.name == "IBM Plex Sans Regular")
            return std::make_shared<const std::vector<std::uint8_t>>(font.bytes.begin(), font.bytes.end());
    return nullptr;
}

// Holds what a text draw needs: the offscreen target, the font, the ladder that rasterises glyphs
// into its atlases, and the quad renderer that samples the mask atlas. A test first settles its
// text into the quad list, then begins a frame, uploads and draws.
class GlyphDraw : public testing::Test {
protected:
    void SetUp() override {
        auto screen = velmar::gl_test::OffscreenGpu::create("glyphs", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        font_ = plex_regular();
        ASSERT_TRUE(font_ && !font_->empty());
        // The factory captures its own reference to the font, so a rasteriser can be made whenever
        // the ladder calls for one, without reaching back into the fixture.
        ladder_ = std::make_unique<GlyphLadder>(4096, make_gl_atlas_storage, [font = font_] {
            return make_freetype_rasterizer({font});
        });
        auto glyphs = Quads::create_for_glyphs();
        ASSERT_TRUE(glyphs) << glyphs.error().message;
        glyphs_ = std::move(*glyphs);
        // The texture is only borrowed: the ladder's atlas keeps owning it, and the id returned
        // here is what the glyph quads name as their texture.
        mask_id_ = glyphs_->adopt_background(Texture::borrowed(ladder_->atlas(AtlasKind::kMask).storage().texture()));
    }
    void TearDown() override {
        // Reverse order of dependence: the renderer borrows the ladder's texture, and both hold GL
        // objects that have to be released while the screen's context still exists.
        glyphs_.reset();
        ladder_.reset();
        screen_.reset();
    }

    // Lays out the text at `size` px with its baseline at (x, y); true when every glyph was resident
    // at its own rung.
    bool push_text(std::string_view text, float size, float x, float y, Colour colour) {
        bool complete = true;
        const int rung = glyph_ladder_rung(size);
        for (const ShapedGlyph& shaped : shape_text(*font_, 0, size, text)) {
            // The key is built from the glyph's final pen position, not just its offset in the
            // line, and push_glyph below gets the same position.
            const GlyphKey key = GlyphLadder::key(0, 0, shaped.glyph, size, x + shaped.x, y + shaped.y);
            ladder_->mark_live_rung(glyph_rung_size(rung));
            const LadderLookup hit = ladder_->lookup_rung(key, rung);
            // Settled only when every glyph draws from its own rung, not a stand-in.
            if (hit.kind == LadderLookup::Kind::kPending ||
                (hit.kind == LadderLookup::Kind::kEntry && hit.size != glyph_rung_size(rung)))
                complete = false;
            // A glyph with neither an entry nor a pending raster adds no quad and does not hold
            // the text back; one still pending has already cleared `complete`. The loop goes on
            // either way, so that a single frame requests all the missing glyphs.
            if (hit.kind != LadderLookup::Kind::kEntry) continue;
            // The raster's size and the wanted size are both passed because they can differ: 48 px
            // text, for instance, is drawn from the 64 px rung at 0.75 of its size.
            push_glyph(glyphs_->list(), hit.entry, hit.size, size, x + shaped.x, y + shaped.y,
                       ladder_->atlas(AtlasKind::kMask).side(), mask_id_, colour);
        }
        return complete;
    }

    // Runs frames until the ladder has every glyph the draw function asks for.
    template <class DrawText>
    void settle(DrawText draw_text) {
        for (std::uint64_t frame = 1; frame < 200; ++frame) {
            ladder_->begin_frame(frame);
            ladder_->drain_results();
            glyphs_->clear();
            if (draw_text()) return;
            ladder_->wait_idle(2s);
        }
        FAIL() << "glyphs never became resident";
    }

    std::unique_ptr<velmar::gl_test::OffscreenGpu> screen_;
    std::shared_ptr<const std::vector<std::uint8_t>> font_;
    std::unique_ptr<GlyphLadder> ladder_;
    std::unique_ptr<Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
};

// The highest red value in the box, enough for white text on black. The box is clipped to the
// image and its right and bottom ends are exclusive; an empty box gives 0.
int brightest(const std::vector<std::uint8_t>& image, int x0, int y0, int x1, int y1) {
    int best = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) best = std::max<int>(best, image[(y * kWidth + x) * 4]);
    return best;
}

}  // namespace

TEST_F(GlyphDraw, TextOfSeveralRungsLandsOnItsBaseline) {
    struct Line {
        float size, baseline;
    };
    constexpr Line kLines[] = {{10.0f, 20.0f}, {24.0f, 60.0f}, {60.0f, 140.0f}, {120.0f, 198.0f}};
    const auto shaped = shape_text(*font_, 0, 24.0f, "Hg");
    ASSERT_EQ(shaped.size(), 2u);
    EXPECT_NE(shaped[0].glyph, 0);  // real glyphs, not the missing-glyph box
    EXPECT_NE(shaped[1].glyph, 0);
    EXPECT_GT(shaped[1].x, 10.0f);
    settle([&] {
        bool all = true;
        // push_text stands before `&& all` on purpose: the other way round, the first incomplete
        // line would short-circuit the rest, and their glyphs would be requested only in later
        // frames.
        for (const Line& line : kLines) all = push_text("Hg", line.size, 10.0f, line.baseline, {1, 1, 1, 1}) && all;
        return all;
    });
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    glyphs_->upload(kWidth, kHeight, 1.0f);
    glyphs_->draw();
    const auto image = screen_->read_pixels();
    for (const Line& line : kLines) {
        // For the 24 px line the box is rows 43 to 59 and columns 10 to 42: 60 - 16.8 and 10 +
        // 33.6, cut to whole pixels.
        SCOPED_TRACE(line.size);
        // Ink above the baseline, within the size; nothing far to the right of "Hg".
        EXPECT_GT(brightest(image, 10, static_cast<int>(line.baseline - line.size * 0.7f), static_cast<int>(10 + line.size * 1.4f),
                            static_cast<int>(line.baseline)),
                  180);
    }
    // Even the 120 px line's box ends at 10 + 168 = 178, so ink from column 300 on would mean a
    // misplaced or oversized quad.
    EXPECT_EQ(brightest(image, 300, 0, 320, 200), 0);
    const LadderStats stats = ladder_->take_stats();
    EXPECT_GE(stats.placed, 8u);  // two glyphs at four rungs, with the rungs prefetched above them
}

TEST_F(GlyphDraw, ComposedSceneMatchesItsGolden) {
    auto rects = Rects::create();
    auto quads = Quads::create();
    ASSERT_TRUE(rects && quads);
    const std::uint8_t checker[] = {230, 60, 40, 255, 250, 250, 250, 255, 250, 250, 250, 255, 40, 90, 220, 255};
    const std::uint32_t picture = (*quads)->upload_image(checker, 2, 2);
    ImageCache images;
    std::vector<std::uint8_t> avatar(48 * 48 * 4);
    // Red rises from left to right and blue from top to bottom, 0 to 47 * 5 = 235, so a flipped or
    // transposed picture would not match the golden.
    for (std::size_t texel = 0; texel < 48 * 48; ++texel) {
        avatar[texel * 4 + 0] = static_cast<std::uint8_t>(texel % 48 * 5);
        avatar[texel * 4 + 1] = 120;
        avatar[texel * 4 + 2] = static_cast<std::uint8_t>(texel / 48 * 5);
        avatar[texel * 4 + 3] = 255;
    }
    // This draw only puts in the request that store then answers. Whatever it left in the quad
    // list is dropped by the clear, so the picture appears in the scene just once, from the later
    // draw.
    images.draw((*quads)->list(), 42, {250, 20, 48, 48}, 24, 1.0f, 1.0f);  // asks for the picture
    ASSERT_TRUE(images.store(**quads, 42, avatar, 48));
    (*quads)->clear();

    // Settling clears and refills the glyph list alone, so it cannot disturb the rects and quads
    // of the scene.
    settle([&] { return push_text("Velmar 0.2", 28.0f, 24.0f, 150.0f, {0.9f, 0.9f, 0.95f, 1}); });
    (*rects)->push({10, 10, 300, 180}, {12, 12, 12, 12}, {0.02f, 0.025f, 0.035f, 1});
    (*rects)->push({24, 30, 120, 1}, {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    (*rects)->push({24, 40, 80, 24}, {6, 6, 6, 6}, {0.1f, 0.3f, 0.8f, 1});
    (*quads)->push({160, 20, 64, 64}, {10, 10, 10, 10}, {1, 1, 1, 1}, true, picture);
    images.draw((*quads)->list(), 42, {250, 20, 48, 48}, 24, 1.0f, 1.0f);
    (*quads)->push({24, 170, 270, 8}, {4, 4, 4, 4}, {0.8f, 0.2f, 0.1f, 0.6f}, false, 0);

    // The draw calls run back to front: the rects with the large panel first, then the pictures
    // and the translucent bar that blends over it, then the text. Swapping them would let the
    // panel cover the rest.
    ASSERT_TRUE(screen_->begin_frame(0.0093, 0.0103, 0.0137));
    (*rects)->upload(kWidth, kHeight, 1.0f);
    (*rects)->draw();
    (*quads)->upload(kWidth, kHeight, 1.0f);
    (*quads)->draw();
    glyphs_->upload(kWidth, kHeight, 1.0f);
    glyphs_->draw();
    const auto image = screen_->read_pixels();

    velmar::gl_test::expect_matches_golden(image, kWidth, kHeight, "render_core_scene.png");
}
