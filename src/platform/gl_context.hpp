#pragma once
// The process's OpenGL 3.3 core context, made once on the first window and shared by every
// later one: a window is drawn by making the context current on it. Functions come from libepoxy.
#include <expected>
#include <memory>
#include <string>

#include "platform/process/error.hpp"

namespace velmar::platform {

class Window;

// Keeps the GL libraries loaded so far (the vendor's EGL or GLX library and its driver) resident
// for the life of the process. They are loaded with the first GL window and unloaded with the
// last one: a window opened later does not pay for loading and initialising them again, and the
// caches they keep in their own globals stay reachable (once unmapped, every one of them reads as
// leaked memory to the leak checker).
void keep_gl_libraries_loaded();

// Ends a thread's use of GL: lets go of the context current on it and frees what SDL keeps for
// the thread, which nothing frees when a thread SDL did not start ends. Call it last on a thread
// that made the context current.
void end_gl_thread();

class GlContext {
public:
    static std::expected<std::unique_ptr<GlContext>, PlatformError> create(Window& window);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    std::expected<void, PlatformError> make_current(Window& window);
    // Lets go of the context on the calling thread, so that another thread can make it current.
    void release_current();
    void swap(Window& window);
    // Swap interval of the current window: vsync on (1, or adaptive when offered) or off (0).
    bool set_vsync(bool on);
    std::string renderer() const;  // GL_RENDERER
    std::string version() const;   // GL_VERSION
    int max_texture_size() const;

private:
    explicit GlContext(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace velmar::platform
