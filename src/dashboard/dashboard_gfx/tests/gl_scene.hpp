#pragma once
// The offscreen scene the renderer's GL tests draw in (SDL's offscreen driver over llvmpipe),
// and the small record builders and read-backs they share.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "dashboard/dashboard/records/direct_records.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_gfx::testing_gl {

using dashboard::Box;
using dashboard::DirectOp;
using dashboard::GlyphOp;
using dashboard::OpTag;
using dashboard::RectVertex;

constexpr int kSceneWidth = 320, kSceneHeight = 200;

class DirectGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto screen = gl_test::OffscreenGpu::create("direct", kSceneWidth, kSceneHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
    }
    static void TearDownTestSuite() { screen_.reset(); }
    void SetUp() override { ASSERT_TRUE(screen_->begin_frame(0, 0, 0)); }

    inline static std::unique_ptr<gl_test::OffscreenGpu> screen_;
};

inline std::unique_ptr<render_core::GlyphRasterizer> no_fonts() { return render_core::make_freetype_rasterizer({}); }

// The scene with a fresh 4-sample stage for each test, its fill set up as the host's first
// frame sets it: the stage's direct pass is the one its records draw through.
class StageGl : public DirectGl {
protected:
    void SetUp() override {
        DirectGl::SetUp();
        auto stage = StageRenderer::create(4);
        ASSERT_TRUE(stage) << stage.error();
        stage_ = std::move(*stage);
        ASSERT_TRUE(stage_->set_fill(no_fonts, false, false).slot_live);
        pass_ = stage_->direct_slot()->pass.get();
    }

    std::unique_ptr<StageRenderer> stage_;
    const DirectPass* pass_ = nullptr;
};

inline DirectOp solid_op(Box rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, float radius, float alpha = 1.0f) {
    DirectOp op;
    op.tag = OpTag::kRoundedRect;
    op.alpha = alpha;
    op.r = r, op.g = g, op.b = b;
    op.rect = rect;
    op.clip = {0, 0, 10000, 10000};
    for (float& corner : op.radii) corner = radius;
    return op;
}

// Six vertices of a rect as the painter writes them (local from the rect's top-left).
inline void push_rect(std::vector<RectVertex>& out, Box rect, float radius, std::array<float, 4> colour) {
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        RectVertex vertex;
        vertex.local[0] = corner[0] * rect.w, vertex.local[1] = corner[1] * rect.h;
        vertex.pos[0] = rect.x + vertex.local[0], vertex.pos[1] = rect.y + vertex.local[1];
        vertex.size[0] = rect.w, vertex.size[1] = rect.h;
        for (float& r : vertex.radii) r = radius;
        std::copy(colour.begin(), colour.end(), vertex.colour);
        out.push_back(vertex);
    }
}


// An RGBA8 texture with `levels` levels, level 0 from the pixels.
inline GLuint level_texture(const std::vector<std::uint8_t>& pixels, int width, int height, int levels, GLenum format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, levels, format, width, height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

inline std::vector<std::uint8_t> read_level(GLuint texture, int level, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}


// A panel 200 x 100 world units centred in the 320 x 200 window, one unit a pixel.
inline Uni panel_uni(float radius) {
    Uni uni;
    uni.mvp[0] = 1.0f / 160.0f;
    uni.mvp[5] = 1.0f / 100.0f;
    uni.mvp[15] = 1.0f;  // z is dropped: the curve's depth stays inside the clip volume
    uni.params[0] = 200, uni.params[1] = 100, uni.params[2] = 100, uni.params[3] = 0;
    uni.params2[1] = 1.0f, uni.params2[2] = radius;
    uni.uv_rect[0] = 1, uni.uv_rect[2] = 1;
    uni.ground[0] = 0, uni.ground[1] = 1, uni.ground[2] = 0;
    return uni;
}

inline std::array<int, 3> pixel_at(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* texel = &rgba[(static_cast<std::size_t>(y) * kSceneWidth + x) * 4];
    return {texel[0], texel[1], texel[2]};
}



// Glyph records of shaped text, as the viewer records them, each clipped to `clip`.
inline void push_text(std::vector<GlyphOp>& out, std::string_view text, float x, float y, float size, float line,
                      std::uint32_t colour, Box clip) {
    const ui_paint::TextBuffer buffer = ui_paint::testing_fonts::shaped(text, size, line);
    std::vector<ui_paint::GlyphRecord> records;
    ui_paint::emit_buffer_glyphs(buffer, x, y, 1.0f, {clip.x, clip.y, clip.w, clip.h}, colour, records);
    for (const ui_paint::GlyphRecord& record : records) {
        GlyphOp glyph;
        glyph.font_id = record.font[0];
        glyph.word_a = static_cast<std::uint16_t>(record.font[1]);
        glyph.word_b = static_cast<std::uint16_t>(record.weight);
        glyph.glyph_id = record.glyph;
        glyph.flags = record.flags;
        glyph.pen_x = record.origin_x + record.glyph_x;
        glyph.pen_y = record.origin_y + record.line_y + record.glyph_y;
        glyph.size = record.font_size;
        glyph.colour = record.colour;
        glyph.clip = clip;
        out.push_back(glyph);
    }
}

}  // namespace velmar::dashboard_gfx::testing_gl
