#pragma once
// Drawing with the real renderers in tests, on SDL's offscreen driver (test targets run with
// SDL_VIDEODRIVER=offscreen): a borderless window with the process's GPU on it, the read-back of
// its target, and the comparison of a read-back with a PNG under tests/golden.
//
//   auto screen = gl_test::OffscreenGpu::create("glyphs", 320, 200);
//   ASSERT_TRUE(screen) << screen.error();
//   ASSERT_TRUE((*screen)->begin_frame(0, 0, 0));
//   ... upload and draw ...
//   gl_test::expect_matches_golden((*screen)->read_pixels(), 320, 200, "my_scene.png");
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::platform {
class EventLoop;
}
namespace velmar::ui_shell_gfx {
class Gpu;
}

namespace velmar::gl_test {

class OffscreenGpu {
    struct Key {
        explicit Key() = default;
    };

public:
    // The error names the step that failed ("window: ...").
    static std::expected<std::unique_ptr<OffscreenGpu>, std::string> create(const std::string& title, int width,
                                                                           int height);
    explicit OffscreenGpu(Key);  // for create() only
    ~OffscreenGpu();
    OffscreenGpu(const OffscreenGpu&) = delete;
    OffscreenGpu& operator=(const OffscreenGpu&) = delete;

    ui_shell_gfx::Gpu& gpu() { return *gpu_; }
    // Starts a frame on the window's target and clears it to an opaque colour; false when the
    // target cannot be drawn into.
    bool begin_frame(double red, double green, double blue);
    // The window target's pixels, RGBA, top row first.
    std::vector<std::uint8_t> read_pixels();

private:
    // Declared first so the GPU goes before the event loop.
    std::unique_ptr<platform::EventLoop> loop_;
    std::unique_ptr<ui_shell_gfx::Gpu> gpu_;
};

// Expects `rgba` (width x height) to match tests/golden/<png>: same size, fewer than one byte in
// 200 more than 6 off and none 96 or more off, since rasterisers differ in edge pixels.
// With VELMAR_UPDATE_GOLDEN set it writes the file instead and skips the test.
void expect_matches_golden(std::span<const std::uint8_t> rgba, int width, int height, std::string_view png);

}  // namespace velmar::gl_test
