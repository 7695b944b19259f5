#include <gtest/gtest.h>

#include <cmath>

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
    // A window's multisampled targets are made at its first frame, not with the window.
    EXPECT_EQ(target.msaa_framebuffer, 0u);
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

TEST_F(GpuDraw, TargetsKeepAtLeastOnePixelAndVsyncKeepsThem) {
    auto gpu = Gpu::create(window(32, 32), GpuSettings{});
    ASSERT_TRUE(gpu) << gpu.error().message;
    WindowTarget& target = (*gpu)->first_target();
    EXPECT_EQ(target.depth, 0u);  // no depth format asked
    (*gpu)->resize_targets(target, 0, 0);
    EXPECT_EQ(target.width, 1u);
    EXPECT_EQ(target.height, 1u);
    EXPECT_EQ(target.depth, 0u);
    const std::uint64_t generation = target.generation;
    (*gpu)->set_vsync(target, false);
    (*gpu)->set_vsync(target, true);
    EXPECT_EQ(target.generation, generation);
    auto second = (*gpu)->create_surface_target(window(20, 10), true);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)->width, 20u);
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
