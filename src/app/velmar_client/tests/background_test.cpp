// The window background as it reaches the screen: drawn on SDL's offscreen driver (set by ctest)
// and read back in sRGB bytes.
#include <gtest/gtest.h>

#include "app/velmar_client/client_app.hpp"
#include "platform/event_loop.hpp"
#include "platform/window.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"

using namespace velmar;

// The asserts run in creation order because each step dereferences the one before it: loop,
// window, gpu, then the frame that must have begun before the clear and the read back.
TEST(Background, ReadsBackAsTheDarkLooksSrgbColour) {
    auto loop = platform::EventLoop::create();
    ASSERT_TRUE(loop) << loop.error().message;
    platform::WindowAttributes attributes;
    attributes.title = "background";
    attributes.width = 32;
    attributes.height = 16;
    attributes.decorations = false;
    auto window = platform::Window::create(attributes);
    ASSERT_TRUE(window) << window.error().message;
    auto gpu = ui_shell_gfx::Gpu::create(*window, ui_shell_gfx::GpuSettings{});
    ASSERT_TRUE(gpu) << gpu.error().message;
    ui_shell_gfx::WindowTarget& target = (*gpu)->first_target();
    ASSERT_TRUE((*gpu)->begin_frame(target));
    const velmar_client::ClearColour colour = velmar_client::background_clear();
    (*gpu)->clear(colour.red, colour.green, colour.blue, colour.alpha);
    const std::vector<std::uint8_t> pixels = (*gpu)->read_pixels(target);
    // Four bytes a pixel make 32 x 16 x 4 = 2048. This is an assert because the loop below indexes
    // up to the last byte.
    ASSERT_EQ(pixels.size(), 32u * 16u * 4u);
    // Offsets 0 and 2044 are the first and last pixels, so a clear that reached only part of the
    // target would show.
    for (std::size_t at : {std::size_t{0}, pixels.size() - 4}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(pixels[at + 0], 24);
        EXPECT_EQ(pixels[at + 1], 26);
        EXPECT_EQ(pixels[at + 2], 31);
        EXPECT_EQ(pixels[at + 3], 255);
    }
}
