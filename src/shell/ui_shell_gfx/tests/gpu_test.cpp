#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"
#include "shell/ui_shell_gfx/tests/offscreen_windows.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

using namespace velmar::ui_shell_gfx;
namespace platform = velmar::platform;

TEST(GpuRules, TextureSideFollowsAdapterAndOverride) {
    constexpr std::tuple<std::uint32_t, std::optional<std::uint32_t>, std::uint32_t> kCases[] = {
        {16384, 100, 256}, {16384, 32768, 16384}, {32768, std::nullopt, 16384}, {4096, std::nullopt, 4096}, {16384, 2048, 2048},
    };
    for (auto [adapter, override_side, want] : kCases) EXPECT_EQ(max_texture_side(adapter, override_side), want);
}

TEST(GpuRules, SurfaceFormatPrefersSrgb) {
    const SurfaceFormat mixed[] = {SurfaceFormat::kBgra8Unorm, SurfaceFormat::kRgba8UnormSrgb};
    const SurfaceFormat plain[] = {SurfaceFormat::kBgra8Unorm, SurfaceFormat::kRgba8Unorm};
    EXPECT_EQ(choose_surface_format(mixed), SurfaceFormat::kRgba8UnormSrgb);
    EXPECT_EQ(choose_surface_format(plain), SurfaceFormat::kBgra8Unorm);
    EXPECT_EQ(choose_surface_format({}), std::nullopt);
}

// Draws on SDL's offscreen driver over Mesa (set by ctest).
class GpuDraw : public testing_windows::OffscreenWindows {};

TEST_F(GpuDraw, ClearedFrameReadsBackInSrgb) {
    auto gpu = Gpu::create(window(64, 48), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    EXPECT_EQ(target.width, 64u);
    // A window's multisampled colour and depth targets are made at its first frame.
    ASSERT_TRUE((*gpu)->begin_frame(target));
    EXPECT_NE(target.msaa_framebuffer, 0u);
    EXPECT_NE(target.depth, 0u);
    const double linear[] = {0.5, 0.05, 0.0};
    (*gpu)->clear(linear[0], linear[1], linear[2], 1.0);
    const std::vector<std::uint8_t> pixels = (*gpu)->read_pixels(target);
    (*gpu)->present(target);
    ASSERT_EQ(pixels.size(), 64u * 48u * 4u);
    auto encode = [](double value) {
        const double s = value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
        return static_cast<int>(std::lround(s * 255.0));
    };
    for (std::size_t at : {std::size_t{0}, pixels.size() / 2, pixels.size() - 4}) {
        SCOPED_TRACE(at);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(pixels[at + channel], encode(linear[channel]), 2);
        EXPECT_EQ(pixels[at + 3], 255);
    }
}

// The window's back buffer, RGBA rows from the bottom, as stored.
std::vector<std::uint8_t> window_pixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Half-transparent triangles at odd angles over a dark clear: edges the samples split, in the
// dark range where averaging decoded and encoded values differ.
void draw_edges() {
    constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 at;
layout(location = 1) in vec4 tint;
out vec4 shade;
void main() { shade = tint; gl_Position = vec4(at, 0.0, 1.0); })";
    constexpr const char* kPixel = R"(#version 330 core
in vec4 shade;
out vec4 colour;
void main() { colour = shade; })";
    const auto compile = [](GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kPixel));
    glLinkProgram(program);
    const float vertices[] = {
        -0.93f, -0.81f, 0.9f, 0.2f, 0.05f, 0.6f,  0.87f, -0.52f, 0.1f, 0.8f, 0.3f, 0.6f,  -0.11f, 0.94f, 0.2f, 0.3f, 0.95f, 0.6f,
        -0.71f, 0.66f, 0.02f, 0.03f, 0.01f, 0.9f, 0.79f, 0.91f, 0.6f, 0.55f, 0.5f, 0.4f,  0.23f, -0.97f, 0.04f, 0.3f, 0.2f, 0.8f,
    };
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
}

// The window takes the same bytes from the present's resolve as from a blit of the samples,
// whatever the frame left bound and enabled.
TEST_F(GpuDraw, TheResolveIntoTheWindowEqualsABlitOfTheSamples) {
    constexpr int kWidth = 96, kHeight = 64;
    auto gpu = Gpu::create(window(kWidth, kHeight), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.01, 0.004, 0.02, 1.0);
    draw_edges();
    glEnable(GL_DEPTH_TEST);  // the frame's own state, which a blit does not see
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    ASSERT_TRUE((*gpu)->resolve(target));
    const std::vector<std::uint8_t> resolved = window_pixels(kWidth, kHeight);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[3], GL_FALSE) << "the frame's state is given back";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.msaa_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The blit the present made before: an sRGB window decodes and encodes, a linear one copies.
    GLint encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    if (encoding == GL_SRGB) glEnable(GL_FRAMEBUFFER_SRGB);
    else glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const std::vector<std::uint8_t> blitted = window_pixels(kWidth, kHeight);
    ASSERT_EQ(resolved.size(), blitted.size());
    std::size_t differing = 0;
    for (std::size_t at = 0; at < resolved.size(); ++at) differing += resolved[at] != blitted[at];
    EXPECT_EQ(differing, 0u);
    std::set<std::uint32_t> colours;  // the edges made mixed pixels for the resolve to average
    for (std::size_t at = 0; at < resolved.size(); at += 4)
        colours.insert(resolved[at] | resolved[at + 1] << 8 | resolved[at + 2] << 16);
    EXPECT_GT(colours.size(), 40u);
}

// On a software renderer a moving frame is drawn into one sample and a still one into the
// window's samples; present and read-back take the target the frame was drawn into, at the
// window's current size.
TEST_F(GpuDraw, AMovingFrameGoesToOneSampleAndAStillOneKeepsTheSamples) {
    auto gpu = Gpu::create(window(64, 48), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    if (!(*gpu)->moving_single_sampled()) GTEST_SKIP() << "a GPU draws every frame with its samples";
    WindowTarget& target = (*gpu)->first_target();
    const auto frame = [&](bool moving, double red, double blue) {
        EXPECT_TRUE((*gpu)->begin_frame(target, moving));
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, moving ? 0 : kMsaaSamples);
        EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        EXPECT_GT(depth, 0) << "the stage tests against the target's depth";
        (*gpu)->clear(red, 0.0, blue, 1.0);
        const std::vector<std::uint8_t> pixels = (*gpu)->read_pixels(target);
        ASSERT_TRUE((*gpu)->resolve(target));
        const std::vector<std::uint8_t> shown = window_pixels(static_cast<int>(target.width), static_cast<int>(target.height));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(target.width) * target.height * 4);
        for (const std::vector<std::uint8_t>* read : {&pixels, &shown}) {
            const std::size_t last = read->size() - 4;
            EXPECT_EQ((*read)[last], red > 0.5 ? 255 : 0);
            EXPECT_EQ((*read)[last + 2], blue > 0.5 ? 255 : 0);
        }
    };
    frame(true, 1.0, 0.0);
    frame(false, 0.0, 1.0);
    frame(true, 1.0, 1.0);
    // A moving frame kept for one drawn in part: outside the box the window goes on showing it.
    ASSERT_TRUE((*gpu)->begin_frame(target, true));
    (*gpu)->clear(1.0, 0.0, 0.0, 1.0);
    ASSERT_TRUE((*gpu)->resolve(target, std::nullopt, true));
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.0, 0.0, 1.0, 1.0);
    ASSERT_TRUE((*gpu)->resolve(target, ChangedBox{0, 0, 8, 8}));
    const std::vector<std::uint8_t> in_part = window_pixels(static_cast<int>(target.width), static_cast<int>(target.height));
    const std::size_t last = in_part.size() - 4;
    EXPECT_EQ(in_part[0], 0);  // inside the box, from the bottom row
    EXPECT_EQ(in_part[2], 255);
    EXPECT_EQ(in_part[last], 255);  // the top row, outside it
    EXPECT_EQ(in_part[last + 2], 0);
    (*gpu)->resize_targets(target, 40, 30);
    frame(true, 0.0, 1.0);
    EXPECT_EQ(target.width, 40u);
}

// A present told that only a box changed resolves the box alone: outside it the window keeps
// the frame presented and kept before, inside it shows the new samples, as a whole resolve
// would. A frame not kept leaves nothing to resolve in part from.
TEST_F(GpuDraw, APresentOfABoxResolvesOnlyTheBox) {
    constexpr int kWidth = 96, kHeight = 64;
    auto gpu = Gpu::create(window(kWidth, kHeight), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.01, 0.004, 0.02, 1.0);
    draw_edges();
    ASSERT_TRUE((*gpu)->resolve(target, std::nullopt, true));
    const std::vector<std::uint8_t> before = window_pixels(kWidth, kHeight);

    // The next frame: the same picture under a bright clear of the samples; then only a box
    // of it is resolved.
    const ChangedBox box{10, 6, 30, 20};
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.9, 0.8, 0.1, 1.0);
    ASSERT_TRUE((*gpu)->resolve(target, box));
    const std::vector<std::uint8_t> in_part = window_pixels(kWidth, kHeight);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the frame's scissor state is given back";
    ASSERT_TRUE((*gpu)->resolve(target));
    const std::vector<std::uint8_t> whole = window_pixels(kWidth, kHeight);

    std::size_t wrong = 0, changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            const std::vector<std::uint8_t>& want = inside ? whole : before;
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            for (int channel = 0; channel < 4; ++channel) wrong += in_part[at + channel] != want[at + channel];
            changed += inside && before[at] != whole[at];
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(changed, 0u) << "the box shows something the frame before did not";

    // A box that leaves the target is cut to it.
    ASSERT_TRUE((*gpu)->resolve(target, ChangedBox{-20, 50, 200, 40}));
    EXPECT_EQ(window_pixels(kWidth, kHeight), whole);

    // After a frame resolved straight into the window, a box resolves the whole target.
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.01, 0.004, 0.02, 1.0);
    draw_edges();
    ASSERT_TRUE((*gpu)->resolve(target));
    ASSERT_TRUE((*gpu)->begin_frame(target));
    (*gpu)->clear(0.9, 0.8, 0.1, 1.0);
    ASSERT_TRUE((*gpu)->resolve(target, box));
    EXPECT_EQ(window_pixels(kWidth, kHeight), whole);
}

TEST(GpuRules, BoxesAroundAHoleTileTheRestOfTheTarget) {
    constexpr int kWidth = 40, kHeight = 30;
    struct Case {
        ChangedBox hole;
        std::size_t boxes;
    };
    constexpr Case kCases[] = {
        {{8, 0, 32, 26}, 2},     // a stage right of a rail and under a bar: the rail column and the bar
        {{10, 5, 20, 10}, 4},    // inside: rows below and above, columns left and right
        {{-5, -5, 60, 50}, 0},   // over everything
        {{50, 5, 10, 10}, 1},    // beside the target: all of it
        {{0, 0, 40, 0}, 1},      // empty: all of it
        {{30, 20, 20, 20}, 2},   // over a corner, cut to the target
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << "hole " << test.hole.x << "," << test.hole.y << " " << test.hole.width << "x"
                                        << test.hole.height);
        const std::vector<ChangedBox> boxes = boxes_around(test.hole, kWidth, kHeight);
        EXPECT_EQ(boxes.size(), test.boxes);
        // Every pixel lies in the hole or in exactly one box.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto holds = [&](const ChangedBox& box) {
                    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
                };
                const auto taken = std::count_if(boxes.begin(), boxes.end(), holds);
                ASSERT_EQ(taken, holds(test.hole) ? 0 : 1) << x << "," << y;
            }
    }
}

// A rectangle of one colour over `box` of a width x height target, blended as the stage's layers
// blend.
void draw_colour_in(const ChangedBox& box, int width, int height, const std::array<float, 4>& colour) {
    constexpr const char* kVertex = R"(#version 330 core
uniform vec4 box;  // left, bottom, right, top in clip space
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(mix(box.xy, box.zw, corner), 0.0, 1.0);
})";
    constexpr const char* kPixel = R"(#version 330 core
uniform vec4 tint;
out vec4 colour;
void main() { colour = tint; })";
    const auto compile = [](GLenum kind, const char* text) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kPixel));
    glLinkProgram(program);
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glUseProgram(program);
    const auto clip = [](int at, int size) { return 2.0f * static_cast<float>(at) / static_cast<float>(size) - 1.0f; };
    glUniform4f(glGetUniformLocation(program, "box"), clip(box.x, width), clip(box.y, height), clip(box.x + box.width, width),
                clip(box.y + box.height, height));
    glUniform4f(glGetUniformLocation(program, "tint"), colour[0], colour[1], colour[2], colour[3]);
    glBindVertexArray(array);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
}

// A cover filled at present shows the very bytes of its colour drawn over the samples and
// resolved, over the window's palettes' stage tones and a sweep of levels; round it the window
// shows the samples as a whole resolve does. Its box in the samples is never read.
TEST_F(GpuDraw, ACoverFilledAtPresentShowsTheBytesOfItsColourDrawnIntoTheSamples) {
    constexpr int kWidth = 96, kHeight = 64;
    auto gpu = Gpu::create(window(kWidth, kHeight), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    ASSERT_TRUE((*gpu)->begin_frame(target));
    if (!(*gpu)->fills_covers()) GTEST_SKIP() << "covers are filled into the samples on this device";
    std::vector<std::array<float, 4>> colours = {
        {0.835527778f, 0.859173596f, 0.891262054f, 1.0f},  // the light stage tone
        {0.00913f, 0.0103f, 0.0137f, 1.0f},               // a dark one
        {0.0f, 0.5f, 1.0f, 1.0f},
    };
    for (int level = 0; level <= 64; ++level) {
        const float value = static_cast<float>(level) / 64.0f;
        colours.push_back({value, value * value, std::sqrt(value), 1.0f});
    }
    // Right of a rail and under a bar (two boxes round it), and inside the target (four).
    for (const ChangedBox& box : {ChangedBox{12, 0, 84, 52}, ChangedBox{20, 10, 40, 30}})
        for (const std::array<float, 4>& colour : colours) {
            SCOPED_TRACE(testing::Message() << "box at " << box.x << "," << box.y << ", colour " << colour[0] << " "
                                            << colour[1] << " " << colour[2]);
            ASSERT_TRUE((*gpu)->begin_frame(target));
            (*gpu)->clear(0.01, 0.004, 0.02, 1.0);
            draw_edges();
            draw_colour_in(box, kWidth, kHeight, colour);
            ASSERT_TRUE((*gpu)->resolve(target));
            const std::vector<std::uint8_t> drawn = window_pixels(kWidth, kHeight);

            ASSERT_TRUE((*gpu)->begin_frame(target));
            (*gpu)->clear(0.01, 0.004, 0.02, 1.0);
            draw_edges();
            ASSERT_TRUE((*gpu)->resolve(target, std::nullopt, false, CoverFill{box, colour}));
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the frame's scissor state is given back";
            const std::vector<std::uint8_t> filled = window_pixels(kWidth, kHeight);
            std::size_t differing = 0;
            for (std::size_t at = 0; at < filled.size(); ++at) differing += filled[at] != drawn[at];
            ASSERT_EQ(differing, 0u);
        }
}

// Where the window's back buffer can take it, a covered frame is drawn into it at one sample
// and needs no samples: a window's first frames under its veil come before its multisample
// targets, which are made afterwards for the first frame drawn whole. The window shows the
// cover's box in the bytes its colour drawn into the samples would resolve to, and round it
// what the frame drew.
TEST_F(GpuDraw, ACoveredFrameGoesStraightToTheWindowAndItsSamplesComeAfter) {
    constexpr int kWidth = 96, kHeight = 64;
    auto gpu = Gpu::create(window(kWidth, kHeight), GpuSettings{.depth = DepthFormat::kDepth32Float});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    if (!(*gpu)->fills_covers()) GTEST_SKIP() << "covers are filled into the samples on this device";
    (*gpu)->warm_present(target);
    ASSERT_TRUE((*gpu)->begin_frame(target, false, true));
    if (!target.drawn_window) GTEST_SKIP() << "this window's back buffer cannot stand for the samples";
    EXPECT_EQ(target.msaa_framebuffer, 0u) << "no samples are filled for a covered frame";
    GLint samples = -1, depth = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(samples, 0);
    EXPECT_GT(depth, 0) << "the stage tests against the target's depth";

    const ChangedBox box{12, 0, 84, 52};  // right of a rail and under a bar
    const double ground[] = {0.01, 0.004, 0.02};
    const std::array<float, 4> colours[] = {
        {0.835527778f, 0.859173596f, 0.891262054f, 1.0f}, {0.00913f, 0.0103f, 0.0137f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f},
        {0.25f, 0.0625f, 0.5f, 1.0f}, {0.75f, 0.5625f, 0.8660254f, 1.0f}};
    std::vector<std::vector<std::uint8_t>> covered;
    for (const std::array<float, 4>& colour : colours) {
        ASSERT_TRUE((*gpu)->begin_frame(target, false, true));
        (*gpu)->clear(ground[0], ground[1], ground[2], 1.0);
        ASSERT_TRUE((*gpu)->resolve(target, std::nullopt, false, CoverFill{box, colour}));
        covered.push_back(window_pixels(kWidth, kHeight));
        if (covered.size() == 1) {
            EXPECT_TRUE((*gpu)->samples_owed(target));
            (*gpu)->make_samples(target);
            EXPECT_NE(target.msaa_framebuffer, 0u);
            EXPECT_NE(target.depth, 0u);
            EXPECT_FALSE((*gpu)->samples_owed(target));
        }
    }
    for (std::size_t index = 0; index < std::size(colours); ++index) {
        SCOPED_TRACE(testing::Message() << "colour " << colours[index][0] << " " << colours[index][1] << " "
                                        << colours[index][2]);
        ASSERT_TRUE((*gpu)->begin_frame(target));
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, kMsaaSamples) << "a whole frame keeps its samples";
        (*gpu)->clear(ground[0], ground[1], ground[2], 1.0);
        draw_colour_in(box, kWidth, kHeight, colours[index]);
        ASSERT_TRUE((*gpu)->resolve(target));
        EXPECT_EQ(window_pixels(kWidth, kHeight), covered[index]);
    }
}

TEST_F(GpuDraw, TargetsKeepAtLeastOnePixelAndVsyncKeepsThem) {
    auto gpu = Gpu::create(window(32, 32), GpuSettings{});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    // Nothing is filled before the window's first frame.
    EXPECT_EQ(target.msaa_colour, 0u);
    ASSERT_TRUE((*gpu)->begin_frame(target));
    EXPECT_NE(target.msaa_colour, 0u);
    EXPECT_EQ(target.depth, 0u);  // no depth format asked
    const std::uint64_t made = target.generation;
    (*gpu)->resize_targets(target, 0, 0);
    EXPECT_EQ(target.width, 1u);
    EXPECT_EQ(target.height, 1u);
    EXPECT_EQ(target.depth, 0u);
    // A resize makes a drawn window's colour target again at once, at the new size.
    EXPECT_GT(target.generation, made);
    EXPECT_NE(target.msaa_colour, 0u);
    const std::uint64_t generation = target.generation;
    (*gpu)->set_vsync(target, false);
    (*gpu)->set_vsync(target, true);
    EXPECT_EQ(target.generation, generation);
    // A window that never drew keeps waiting for its first frame through a resize.
    auto second = (*gpu)->create_surface_target(window(20, 10), true);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)->width, 20u);
    (*gpu)->resize_targets(**second, 24, 12);
    EXPECT_EQ((*second)->width, 24u);
    EXPECT_EQ((*second)->msaa_colour, 0u);
    ASSERT_TRUE((*gpu)->begin_frame(**second));
    EXPECT_NE((*second)->msaa_colour, 0u);
    (*gpu)->drop_window_target(**second);
    EXPECT_EQ((*second)->msaa_colour, 0u);
}

TEST(WrapperTranslation, PositionsBecomeLogicalAndButtonsUseTheLastCursor) {
    float cursor_x = 0, cursor_y = 0;
    platform::Event moved;
    moved.kind = platform::EventKind::kPointerMoved;
    moved.x = 200;
    moved.y = 100;
    RunnerEvent event = translate_event(moved, 2.0f, cursor_x, cursor_y);
    EXPECT_EQ(event.kind, RunnerKind::kPointerMoved);
    EXPECT_EQ(event.x, 100.0f);
    platform::Event pressed;
    pressed.kind = platform::EventKind::kButton;
    pressed.flag = true;
    event = translate_event(pressed, 2.0f, cursor_x, cursor_y);
    EXPECT_EQ(event.kind, RunnerKind::kPressed);
    EXPECT_EQ(event.y, 50.0f);
    pressed.flag = false;
    EXPECT_EQ(translate_event(pressed, 2.0f, cursor_x, cursor_y).kind, RunnerKind::kReleased);
    EXPECT_STREQ(event_span_label(moved), "evt.cursor");
    platform::Event entered;
    entered.kind = platform::EventKind::kPointerEntered;
    EXPECT_EQ(translate_event(entered, 2.0f, cursor_x, cursor_y).kind, RunnerKind::kPointerEntered);
    EXPECT_STREQ(event_span_label(entered), "evt.cursor.enter");
    EXPECT_STREQ(event_span_label(pressed), "evt.mouse");
}
