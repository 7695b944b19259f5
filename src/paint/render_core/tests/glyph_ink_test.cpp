// Glyph ink read back from the GPU: drawn at its own rung on the pixel grid, every pixel is the
// rasteriser's coverage blending the ink over the ground, once and in linear light; wide stems
// reach the ink itself. A blurring sampler washed small text out to light grey.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/render_core/text_shape.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

using namespace velmar::render_core;
namespace platform = velmar::platform;
using namespace std::chrono_literals;

namespace {

constexpr int kInkWidth = 200, kInkHeight = 120;

// The linear value of an sRGB byte, as the framebuffer decodes it, and back.
float linear_of(int byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
int byte_of(float linear) {
    const float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

std::shared_ptr<const std::vector<std::uint8_t>> font_named(std::string_view name) {
    for (const platform::EmbeddedFont& font : platform::embedded_fonts())
        if (font.name == name) return std::make_shared<const std::vector<std::uint8_t>>(font.bytes.begin(), font.bytes.end());
    return nullptr;
}

class GlyphInk : public testing::Test {
protected:
    void SetUp() override {
        auto screen = velmar::gl_test::OffscreenGpu::create("glyph-ink", kInkWidth, kInkHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        font_ = font_named("IBM Plex Sans Regular");
        ASSERT_TRUE(font_ && !font_->empty());
        ladder_ = std::make_unique<GlyphLadder>(4096, make_gl_atlas_storage, [font = font_] { return make_freetype_rasterizer({font}); });
        auto glyphs = Quads::create_for_glyphs();
        ASSERT_TRUE(glyphs) << glyphs.error().message;
        glyphs_ = std::move(*glyphs);
        mask_id_ = glyphs_->adopt_background(Texture::borrowed(ladder_->atlas(AtlasKind::kMask).storage().texture()));
    }
    void TearDown() override {
        glyphs_.reset();
        ladder_.reset();
        screen_.reset();
    }

    // Draws the text at its own rung in the ink (an sRGB byte, grey) on the ground and reads it back.
    std::vector<std::uint8_t> draw(std::string_view text, float size, float x, float baseline, int ink_byte, int ground_byte) {
        const float ink = linear_of(ink_byte), ground = linear_of(ground_byte);
        const int rung = glyph_ladder_rung(size);
        for (std::uint64_t frame = 1;; ++frame) {
            if (frame >= 200) {
                ADD_FAILURE() << "glyphs never became resident";
                return {};
            }
            ladder_->begin_frame(frame);
            ladder_->drain_results();
            glyphs_->clear();
            bool complete = true;
            for (const ShapedGlyph& shaped : shape_text(*font_, 0, size, text)) {
                const GlyphKey key = GlyphLadder::key(0, 0, shaped.glyph, size, x + shaped.x, baseline + shaped.y);
                ladder_->mark_live_rung(glyph_rung_size(rung));
                const LadderLookup hit = ladder_->lookup_rung(key, rung);
                if (hit.kind != LadderLookup::Kind::kEntry || hit.size != glyph_rung_size(rung)) complete = false;
                if (hit.kind == LadderLookup::Kind::kEntry)
                    push_glyph(glyphs_->list(), hit.entry, hit.size, size, x + shaped.x, baseline + shaped.y,
                               ladder_->atlas(AtlasKind::kMask).side(), mask_id_, {ink, ink, ink, 1});
            }
            if (complete) break;
            ladder_->wait_idle(2s);
        }
        if (!screen_->begin_frame(ground, ground, ground)) {
            ADD_FAILURE() << "the target cannot be drawn into";
            return {};
        }
        glyphs_->upload(kInkWidth, kInkHeight, 1.0f);
        glyphs_->draw();
        return screen_->read_pixels();
    }

    std::unique_ptr<velmar::gl_test::OffscreenGpu> screen_;
    std::shared_ptr<const std::vector<std::uint8_t>> font_;
    std::unique_ptr<GlyphLadder> ladder_;
    std::unique_ptr<Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
};

}  // namespace

// A stem several pixels wide is fully covered inside: scaled from its rung and off the pixel grid,
// its core must still be the ink itself, on a light ground and on a dark one.
TEST_F(GlyphInk, WideStemsReachTheInk) {
    struct Case {
        const char* text;
        float size, x;
        int ink, ground;
    };
    constexpr Case kCases[] = {
        {"lHI", 48.0f, 10.0f, 28, 255},             // dark text on white, scaled down from the 64 px rung
        {"lHI", 45.254833f, 10.25f, 28, 255},       // exactly a rung, off the pixel grid
        {"lHI", 80.0f, 10.5f, 230, 12},             // light text on a dark ground
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.size << " px, ink " << test.ink << " on " << test.ground);
        const auto image = draw(test.text, test.size, test.x, 100.0f, test.ink, test.ground);
        ASSERT_EQ(image.size(), std::size_t{kInkWidth} * kInkHeight * 4);
        int extreme = test.ground;
        for (std::size_t texel = 0; texel < image.size(); texel += 4)
            extreme = test.ink < test.ground ? std::min<int>(extreme, image[texel]) : std::max<int>(extreme, image[texel]);
        EXPECT_NEAR(extreme, test.ink, 3);
    }
}

// The small sizes are where text looked washed out: each pixel of "H" at the 16 px and 32 px rungs
// must be exactly what the raster's coverage gives, so no step between raster and screen (mask
// atlas, mip levels, sampling, shader, blending) may change the coverage.
TEST_F(GlyphInk, PixelsFollowTheRasterCoverage) {
    const auto shaped = shape_text(*font_, 0, 16.0f, "H");
    ASSERT_EQ(shaped.size(), 1u);
    auto rasterizer = make_freetype_rasterizer({font_});
    constexpr int kInk = 28, kGround = 255;
    constexpr float kPenX = 20.0f, kBaseline = 90.0f;
    for (const int rung : {2, 4}) {
        const float size = glyph_rung_size(rung);
        SCOPED_TRACE(size);
        GlyphKey key = GlyphLadder::key(0, 0, shaped[0].glyph, size, kPenX, kBaseline);
        key.flags |= kFlagNoHinting;  // as the ladder asks for it
        const auto raster = rasterizer->rasterize(key);
        ASSERT_TRUE(raster && raster->content == RasterContent::kMask);
        const auto image = draw("H", size, kPenX, kBaseline, kInk, kGround);
        ASSERT_EQ(image.size(), std::size_t{kInkWidth} * kInkHeight * 4);
        int worst = 0, darkest = 255;
        for (std::uint32_t row = 0; row < raster->height; ++row)
            for (std::uint32_t column = 0; column < raster->width; ++column) {
                const int x = static_cast<int>(kPenX) + raster->left + static_cast<int>(column);
                const int y = static_cast<int>(kBaseline) - raster->top + static_cast<int>(row);
                ASSERT_TRUE(x >= 0 && x < kInkWidth && y >= 0 && y < kInkHeight);
                const float coverage = raster->bytes[row * raster->width + column] / 255.0f;
                const int expected = byte_of(linear_of(kInk) * coverage + linear_of(kGround) * (1.0f - coverage));
                const int got = image[(static_cast<std::size_t>(y) * kInkWidth + x) * 4];
                worst = std::max(worst, std::abs(got - expected));
                darkest = std::min(darkest, got);
            }
        EXPECT_LE(worst, 3);
        if (rung == 4) {
            EXPECT_NEAR(darkest, kInk, 3);  // the 32 px stems are wider than a pixel
        }
    }
}
