#pragma once
// A borderless window for the renderer's benchmarks, on SDL's offscreen driver unless another
// is set; the event loop it needs is kept in `loop`. None when either cannot be made.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace velmar::bench_render {

inline std::shared_ptr<platform::Window> bench_window(std::unique_ptr<platform::EventLoop>& loop, const char* title,
                                                      std::uint32_t width, std::uint32_t height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto event_loop = platform::EventLoop::create();
    if (!event_loop) return nullptr;
    loop = std::move(*event_loop);
    platform::WindowAttributes attributes;
    attributes.title = title;
    attributes.width = width;
    attributes.height = height;
    attributes.decorations = false;
    auto made = platform::Window::create(attributes);
    if (!made) return nullptr;
    return std::move(*made);
}

}  // namespace velmar::bench_render
