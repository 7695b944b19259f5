#include <gtest/gtest.h>

#include <cmath>

#include <epoxy/gl.h>

#include "paint/render_core/atlas.hpp"
#include "paint/render_core/renderers.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

using namespace velmar::render_core;

namespace {

int srgb_byte(double linear) {
    const double s = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(s * 255.0));
}

// Draws into a 4-sample window target on SDL's offscreen driver and reads the pixels back.
class Draw : public testing::Test {
protected:
    static constexpr int kWidth = 128, kHeight = 96;

    void SetUp() override {
        auto screen = velmar::gl_test::OffscreenGpu::create("render-core", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    }
    std::vector<std::uint8_t> pixels() { return screen_->read_pixels(); }
    static int at(const std::vector<std::uint8_t>& image, int x, int y, int channel = 0) {
        return image[(static_cast<std::size_t>(y) * kWidth + x) * 4 + channel];
    }

    std::unique_ptr<velmar::gl_test::OffscreenGpu> screen_;
};

}  // namespace

TEST_F(Draw, SquareRectsStayCrispAndRoundedOnesRampOverOnePixel) {
    auto rects = Rects::create();
    ASSERT_TRUE(rects) << rects.error().message;
    (*rects)->push({10, 10, 1, 30}, {0, 0, 0, 0}, {1, 1, 1, 1});           // a one-pixel hairline
    (*rects)->push({40.5f, 20, 40, 40}, {10, 10, 10, 10}, {1, 1, 1, 1});  // left edge through a pixel centre
    (*rects)->upload(kWidth, kHeight, 1.0f);
    (*rects)->draw();
    const auto image = pixels();
    EXPECT_EQ(at(image, 10, 20), 255);
    EXPECT_EQ(at(image, 9, 20), 0);
    EXPECT_EQ(at(image, 11, 20), 0);
    EXPECT_EQ(at(image, 60, 40), 255);                     // inside
    EXPECT_NEAR(at(image, 40, 40), srgb_byte(0.5), 12);    // the edge pixel: half coverage
    EXPECT_EQ(at(image, 38, 40), 0);
    EXPECT_LT(at(image, 41, 21), 60);                      // the rounded corner is cut away
}

TEST_F(Draw, CaptureOriginMovesContentIntoPlace) {
    auto rects = Rects::create();
    ASSERT_TRUE(rects);
    (*rects)->push({110, 60, 10, 10}, {0, 0, 0, 0}, {1, 0, 0, 1});
    (*rects)->upload_at(kWidth, kHeight, 1.0f, 100, 50);
    // A second renderer uploaded before the first draws keeps its own origin, and leaves the
    // first its own: each draws with the Screen it was uploaded with.
    auto window = Rects::create();
    ASSERT_TRUE(window);
    (*window)->push({60, 60, 10, 10}, {0, 0, 0, 0}, {0, 1, 0, 1});
    (*window)->upload(kWidth, kHeight, 1.0f);
    (*rects)->draw();
    (*window)->draw();
    const auto image = pixels();
    EXPECT_EQ(at(image, 15, 15, 0), 255);
    EXPECT_EQ(at(image, 15, 15, 1), 0);
    EXPECT_EQ(at(image, 25, 15, 0), 0);
    EXPECT_EQ(at(image, 65, 65, 1), 255);
}

TEST_F(Draw, TexturedQuadsSampleTheirImageAndGrowTheirBuffer) {
    auto quads = Quads::create();
    ASSERT_TRUE(quads) << quads.error().message;
    const std::uint8_t checker[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::uint32_t image = (*quads)->upload_image(checker, 2, 2);
    (*quads)->push({0, 0, 64, 64}, {0, 0, 0, 0}, {1, 1, 1, 1}, true, image);
    (*quads)->push({70, 10, 40, 40}, {20, 20, 20, 20}, {0, 0, 1, 1}, false, 0);  // a blue circle
    (*quads)->push({0, 70, 10, 10}, {}, {1, 1, 1, 1}, true, 99);                  // an unknown id draws white
    for (int filler = 0; filler < 200; ++filler) (*quads)->push({-50, -50, 1, 1}, {}, {0, 0, 0, 0}, false, 0);
    (*quads)->upload(kWidth, kHeight, 1.0f);
    EXPECT_EQ((*quads)->capacity(), 2048u);  // 1218 vertices
    (*quads)->draw();
    const auto pixels_back = pixels();
    EXPECT_GT(at(pixels_back, 4, 4, 0), 200);    // red texel
    EXPECT_LT(at(pixels_back, 4, 4, 1), 60);
    EXPECT_GT(at(pixels_back, 60, 4, 1), 200);   // green texel
    EXPECT_GT(at(pixels_back, 4, 60, 2), 200);   // blue texel
    EXPECT_GT(at(pixels_back, 60, 60, 0), 200);  // white texel
    EXPECT_EQ(at(pixels_back, 90, 30, 2), 255);  // circle centre
    EXPECT_EQ(at(pixels_back, 71, 11, 2), 0);    // outside the circle, inside its box
    EXPECT_EQ(at(pixels_back, 5, 75, 1), 255);
}

// A side the clip cuts is drawn hard at the cut, on whichever side of the image's centre it
// lies; the image's own sides keep their ramp room.
TEST_F(Draw, AClippedImageEndsExactlyAtItsCut) {
    auto quads = Quads::create();
    ASSERT_TRUE(quads) << quads.error().message;
    (*quads)->push_image_clipped({0, 0, 64, 40}, 0, 99, 1, {40, -10, 100, 100});    // cut right of its centre
    (*quads)->push_image_clipped({0, 48, 64, 40}, 0, 99, 1, {-10, 0, 30, 200});     // cut left of its centre
    (*quads)->upload(kWidth, kHeight, 1.0f);
    (*quads)->draw();
    const auto image = pixels();
    constexpr std::tuple<int, int, int> kCases[] = {
        // x   y   red
        {39, 20, 0}, {40, 20, 255}, {63, 20, 255}, {64, 20, 0},
        {0, 60, 255}, {19, 60, 255}, {20, 60, 0},
    };
    for (auto [x, y, red] : kCases) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(at(image, x, y), red);
    }
}

TEST_F(Draw, AtScaleTwoTheRampSpansOneDevicePixel) {
    auto rects = Rects::create();
    ASSERT_TRUE(rects);
    // Logical 64 x 48 on a 128 x 96 target; the left edge at logical 10.25 = device 20.5.
    (*rects)->push({10.25f, 10, 20, 20}, {4, 4, 4, 4}, {1, 1, 1, 1});
    (*rects)->upload(kWidth / 2.0f, kHeight / 2.0f, 2.0f);
    (*rects)->draw();
    const auto image = pixels();
    EXPECT_NEAR(at(image, 20, 40), srgb_byte(0.5), 12);
    EXPECT_EQ(at(image, 19, 40), 0);
    EXPECT_EQ(at(image, 21, 40), 255);
}

TEST_F(Draw, AGrownGlAtlasKeepsItsTexels) {
    for (AtlasKind kind : {AtlasKind::kMask, AtlasKind::kColour}) {
        SCOPED_TRACE(static_cast<int>(kind));
        GlyphAtlas atlas(kind, 64, 128, make_gl_atlas_storage(kind, 64));
        const std::uint32_t bpp = atlas.bytes_per_texel();
        std::vector<std::uint8_t> first(std::size_t{40} * 40 * bpp, 200);
        bool grew = false;
        const auto kept = atlas.insert(first, 40, 40, grew);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(grew);
        std::vector<std::uint8_t> second(std::size_t{40} * 40 * bpp, 90);
        // Grown while a frame draws in a small box: the whole atlas is copied, and the box stays.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        ASSERT_TRUE(atlas.insert(second, 40, 40, grew));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glDisable(GL_SCISSOR_TEST);
        EXPECT_TRUE(grew);
        EXPECT_EQ(atlas.side(), 128u);
        // Read level 0 of the grown texture back through a framebuffer.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.storage().texture(), 0);
        std::uint8_t texel[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(static_cast<GLint>(kept->x + 20), static_cast<GLint>(kept->y + 20), 1, 1, bpp == 1 ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, texel);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        EXPECT_EQ(texel[0], 200);
    }
}
