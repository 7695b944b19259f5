// One raster placed at several places of a GL glyph atlas and drawn shrunken, sampled the way a
// pass that binds no sampler object reads it (the texture's own filtering): every copy must come
// out the same, wherever it sits.
#include <gtest/gtest.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "paint/render_core/atlas.hpp"
#include "paint/render_core/renderers.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

using namespace velmar::render_core;

// Named, not anonymous: the test sources are compiled in batches.
namespace atlas_sampling {

constexpr int kWidth = 320, kHeight = 120;
constexpr std::uint32_t kSide = 20;  // the raster's side in texels
constexpr float kScale = 0.625f;     // 1.6 texels a pixel: some pixel centres fall on texel borders
constexpr int kPitch = 24;           // screen px between copies

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 v_uv;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    v_uv = uv;
})";
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D tex;
in vec2 v_uv;
out vec4 out_colour;
void main() { out_colour = vec4(texture(tex, v_uv).a); })";

// Thin strokes: a checker of two-texel squares, so a texel picked one over reads very differently.
std::vector<std::uint8_t> checker() {
    std::vector<std::uint8_t> pixels(kSide * kSide);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) pixels[y * kSide + x] = ((x / 2 + y / 2) % 2) ? 255 : 0;
    return pixels;
}

TEST(AtlasSampling, AShrunkenGlyphLooksTheSameWhereverItSitsInTheAtlas) {
    auto screen = velmar::gl_test::OffscreenGpu::create("atlas", kWidth, kHeight);
    ASSERT_TRUE(screen) << screen.error();
    constexpr std::uint32_t kAtlasSide = 256;
    GlyphAtlas atlas(AtlasKind::kMask, kAtlasSide, kAtlasSide, make_gl_atlas_storage(AtlasKind::kMask, kAtlasSide));
    const auto raster = checker();
    // Nine copies fill the first shelf; the rest start a second one lower down.
    std::vector<AtlasPlacement> places;
    for (int copy = 0; copy < 12; ++copy) {
        bool grew = false;
        auto place = atlas.insert(raster, kSide, kSide, grew);
        ASSERT_TRUE(place);
        places.push_back(*place);
    }
    ASSERT_NE(places.front().y, places.back().y);

    auto program = build_program("atlas sampling test", kVertex, kFragment);
    ASSERT_TRUE(program) << program.error().message;
    std::vector<float> vertices;
    const float drawn = kSide * kScale;
    for (std::size_t copy = 0; copy < places.size(); ++copy) {
        const AtlasPlacement& place = places[copy];
        // The same sub-pixel placement for every copy: whole-pixel steps apart.
        const float x0 = 8.0f + kPitch * static_cast<float>(copy % 12), y0 = 8.0f;
        const float u0 = static_cast<float>(place.x) / kAtlasSide, v0 = static_cast<float>(place.y) / kAtlasSide;
        const float u1 = static_cast<float>(place.x + kSide) / kAtlasSide, v1 = static_cast<float>(place.y + kSide) / kAtlasSide;
        auto corner = [&](float x, float y, float u, float v) {
            vertices.insert(vertices.end(), {x / kWidth * 2.0f - 1.0f, 1.0f - y / kHeight * 2.0f, u, v});
        };
        corner(x0, y0, u0, v0), corner(x0 + drawn, y0, u1, v0), corner(x0 + drawn, y0 + drawn, u1, v1);
        corner(x0, y0, u0, v0), corner(x0 + drawn, y0 + drawn, u1, v1), corner(x0, y0 + drawn, u0, v1);
    }
    ASSERT_TRUE((*screen)->begin_frame(0, 0, 0));
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glUseProgram(*program);
    glUniform1i(glGetUniformLocation(*program, "tex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, atlas.storage().texture());
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
    const auto image = (*screen)->read_pixels();
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(*program);

    const int cell = static_cast<int>(drawn) + 2;
    int ink = 0;
    for (int y = 8; y < 8 + cell; ++y)
        for (int x = 8; x < 8 + cell; ++x) ink = std::max<int>(ink, image[(y * kWidth + x) * 4]);
    EXPECT_GT(ink, 60) << "the first copy drew nothing";
    for (std::size_t copy = 1; copy < places.size(); ++copy) {
        SCOPED_TRACE(testing::Message() << "copy " << copy << " at " << places[copy].x << "," << places[copy].y);
        int worst = 0;
        for (int y = 8; y < 8 + cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const int first = image[(y * kWidth + 8 + x) * 4];
                const int other = image[(y * kWidth + 8 + kPitch * static_cast<int>(copy) + x) * 4];
                worst = std::max(worst, std::abs(first - other));
            }
        EXPECT_LE(worst, 2);
    }
}

}  // namespace atlas_sampling
