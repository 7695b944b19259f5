/*
 * Creates an OpenGL context through SDL, accepts it only from version 3.3 up, and moves it between
 * windows and threads. Swap interval, renderer, version and texture limit are asked of the context
 * current on the calling thread, so make_current comes before them on any thread but the creating
 * one.
 */
#include "platform/gl_context.hpp"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <string_view>

#include "platform/window.hpp"

namespace velmar::platform {

void keep_gl_libraries_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path counts
            // as the name.
            const std::string_view name = path.substr(path.rfind('/') + 1);
            // RTLD_NOLOAD loads nothing new: the call only adds RTLD_NODELETE to a library that is
            // already mapped.
            if (name.ends_with("_dri.so") || name.starts_with("libEGL_") || name.starts_with("libGLX_"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        nullptr);
}

std::expected<std::unique_ptr<GlContext>, PlatformError> GlContext::create(Window& window) {
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window.native()));
    if (!context) return std::unexpected(PlatformError{SDL_GetError()});
    // Needs a current context, which SDL_GL_CreateContext has just provided.
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        return std::unexpected(PlatformError{"OpenGL 3.3 core is not available"});
    }
    // The static initialiser runs once, after the first context that passes the check, when its
    // driver is already mapped.
    static const bool driver_kept = (keep_gl_libraries_loaded(), true);
    (void)driver_kept;
    return std::unique_ptr<GlContext>(new GlContext(context));
}

GlContext::~GlContext() {
    if (handle_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(handle_));
}

std::expected<void, PlatformError> GlContext::make_current(Window& window) {
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window.native()), static_cast<SDL_GLContext>(handle_)) != 0)
        return std::unexpected(PlatformError{SDL_GetError()});
    return {};
}

void GlContext::release_current() { SDL_GL_MakeCurrent(nullptr, nullptr); }

void end_gl_thread() {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_TLSCleanup();
}

void GlContext::swap(Window& window) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window.native())); }

bool GlContext::set_vsync(bool on) {
    if (!on) return SDL_GL_SetSwapInterval(0) == 0;
    // -1 asks for adaptive vsync; drivers that refuse it get the plain interval 1.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

std::string GlContext::renderer() const {
    // glGetString may return null, from which a std::string must not be built.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

std::string GlContext::version() const {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

int GlContext::max_texture_size() const {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

}  // namespace velmar::platform
