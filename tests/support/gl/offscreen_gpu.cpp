/*
 * Sets up an event loop, a borderless window and a GPU for tests, reads the drawn target back, and
 * compares those bytes with a stored PNG or rewrites it. Frames are cleared and read through the
 * GPU's first target, so a read returns what was drawn since begin_frame(). The stb image
 * implementations are compiled here, and a second source defining those macros would clash at link
 * time.
 */
#include "tests/support/gl/offscreen_gpu.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"

namespace velmar::gl_test {

std::expected<std::unique_ptr<OffscreenGpu>, std::string> OffscreenGpu::create(const std::string& title, int width,
                                                                              int height) {
    auto screen = std::make_unique<OffscreenGpu>(Key{});
    auto loop = platform::EventLoop::create();
    if (!loop) return std::unexpected("event loop: " + loop.error().message);
    screen->loop_ = std::move(*loop);
    platform::WindowAttributes attributes;
    attributes.title = title;
    attributes.width = width;
    attributes.height = height;
    attributes.decorations = false;
    auto window = platform::Window::create(attributes);
    if (!window) return std::unexpected("window: " + window.error().message);
    auto gpu = ui_shell_gfx::Gpu::create(*window, ui_shell_gfx::GpuSettings{});
    if (!gpu) return std::unexpected("gpu: " + gpu.error().message);
    screen->gpu_ = std::move(*gpu);
    return screen;
}

OffscreenGpu::OffscreenGpu(Key) {}
// Defined here because the header only forward-declares the event loop and GPU, and unique_ptr
// needs the complete types to delete them.
OffscreenGpu::~OffscreenGpu() = default;

bool OffscreenGpu::begin_frame(double red, double green, double blue) {
    if (!gpu_->begin_frame(gpu_->first_target())) return false;
    gpu_->clear(red, green, blue, 1);
    return true;
}

std::vector<std::uint8_t> OffscreenGpu::read_pixels() { return gpu_->read_pixels(gpu_->first_target()); }

void expect_matches_golden(std::span<const std::uint8_t> rgba, int width, int height, std::string_view png) {
    const std::filesystem::path golden = std::filesystem::path(VELMAR_SOURCE_DIR) / "tests/golden" / png;
    if (std::getenv("VELMAR_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(stbi_write_png(golden.c_str(), width, height, 4, rgba.data(), width * 4));
        // The skip also returns from this function, so a freshly written golden is never compared
        // with itself.
        GTEST_SKIP() << "golden written to " << golden;
    }
    int golden_width = 0, golden_height = 0, channels = 0;
    // The 4 makes stb convert to RGBA whatever the file holds, so the buffer has four bytes per
    // pixel; `channels` receives the file's own count and is not used.
    std::unique_ptr<stbi_uc, void (*)(void*)> expected(
        stbi_load(golden.c_str(), &golden_width, &golden_height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(expected) << "missing golden " << golden << " (VELMAR_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(golden_width, width);
    ASSERT_EQ(golden_height, height);
    // Guards the loop below, which indexes the golden by the size of `rgba`: at 320 x 200 both
    // must hold 256000 bytes.
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(width) * height * 4);
    int off_bytes = 0, worst = 0;
    for (std::size_t at = 0; at < rgba.size(); ++at) {
        const int diff = std::abs(static_cast<int>(rgba[at]) - static_cast<int>(expected.get()[at]));
        worst = std::max(worst, diff);
        // Counts bytes, not pixels, so one wrong pixel can add up to four. For 256000 bytes the
        // limit is 1280, and 1279 off bytes still pass.
        if (diff > 6) ++off_bytes;
    }
    // Rasterisers differ in edge pixels only: a few off bytes, none far off.
    EXPECT_LT(off_bytes, static_cast<int>(rgba.size() / 200)) << "worst " << worst;
    EXPECT_LT(worst, 96);
    // The expectations above do not stop the test, so their limits are tested again here to decide
    // whether to save the picture. Change both places together.
    if (off_bytes >= static_cast<int>(rgba.size() / 200) || worst >= 96) {
        // The picture that differs, for a look beside the golden.
        const std::filesystem::path folder = std::filesystem::path(VELMAR_TEST_OUTPUT_DIR);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::filesystem::path actual = folder / ("actual-" + std::string(png));
        if (stbi_write_png(actual.c_str(), width, height, 4, rgba.data(), width * 4))
            ADD_FAILURE() << "the picture drawn is at " << actual;
    }
}

}  // namespace velmar::gl_test
