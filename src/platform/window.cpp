/*
 * Creates SDL windows for OpenGL drawing and carries out size, position, title, cursor and drag
 * requests on them. Window::create sets the framebuffer attributes, opens the window, then writes
 * its title properties and records the X connection. Where SDL offers no suitable call, the code
 * takes the Xlib display from SDL and talks to the X server itself; under other video drivers
 * those steps are skipped. The recorded connection and the cursor cache are shared by the whole
 * process.
 */
#include "platform/window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/log.hpp"
#include "platform/display_connection.hpp"
#include "platform/gl_context.hpp"
#include "platform/pointer.hpp"

namespace velmar::platform {

namespace {

SDL_Window* sdl(void* handle) { return static_cast<SDL_Window*>(handle); }

// Rounds to a whole size and keeps it within 1 to 16384: 0.4 becomes 1, 639.5 becomes 640 and
// 20000 becomes 16384. NaN and infinity give 1, since they cannot be converted to an integer.
int to_int_size(double logical) {
    if (!std::isfinite(logical)) return 1;
    return std::clamp(static_cast<int>(std::lround(logical)), 1, 16384);
}

// SDL's X11 driver first converts a title to the C library's locale and, when a character does
// not fit it (the dash under the "C" locale the client runs in), stops before it sets
// _NET_WM_NAME: window managers then show no title. The UTF-8 properties are set here.
void set_utf8_title(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to learn which layout the caller was built with, so it
    // must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"})
        XChangeProperty(display, info.info.x11.window, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // Xlib queues requests in the client; the flush sends the title now instead of with some later
    // call.
    XFlush(display);
}

// File descriptor of the X connection, with -1 for none. Relaxed ordering is enough because the
// number is published alone, with no other data to keep in step.
std::atomic<int> g_display_connection{-1};

}  // namespace

// If the query fails or the driver is not X11, the value noted before stays in place.
void note_display_connection(void* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl(sdl_window), &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_display_connection.store(ConnectionNumber(info.info.x11.display), std::memory_order_relaxed);
}

void forget_display_connection() { g_display_connection.store(-1, std::memory_order_relaxed); }

int display_connection() { return g_display_connection.load(std::memory_order_relaxed); }

// Horizontal 1 is east and -1 west; vertical 1 is south and -1 north. So {true, 1, -1} gives
// kNorthEast, while {true, 0, 0} and out-of-range signs such as {true, 2, 0} end at kSouth.
// Without resize the signs are ignored.
DragEdge drag_edge(DragGrip grip) noexcept {
    if (!grip.resize) return DragEdge::kMove;
    const int h = grip.horizontal, v = grip.vertical;
    if (h == 1) return v == -1 ? DragEdge::kNorthEast : v == 0 ? DragEdge::kEast : v == 1 ? DragEdge::kSouthEast : DragEdge::kSouth;
    if (h == -1) return v == -1 ? DragEdge::kNorthWest : v == 0 ? DragEdge::kWest : v == 1 ? DragEdge::kSouthWest : DragEdge::kSouth;
    if (h == 0) return v == -1 ? DragEdge::kNorth : DragEdge::kSouth;
    return DragEdge::kSouth;
}

// The GL attributes must be set before SDL_CreateWindow, because SDL chooses the window's
// framebuffer format at that moment. The caller gets an error only when the second, less demanding
// attempt has failed too.
std::expected<std::shared_ptr<Window>, PlatformError> Window::create(const WindowAttributes& attributes) {
    // Every window draws through the one GL 3.3 core context of the process.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    // Deep enough for the ring's depth tests: a software renderer draws a moving ring straight
    // into the window's own buffers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!attributes.decorations) flags |= SDL_WINDOW_BORDERLESS;
    if (attributes.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= attributes.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // An absent coordinate leaves that part of the placement to the system.
    const int x = attributes.x ? *attributes.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int y = attributes.y ? *attributes.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), x, y, to_int_size(attributes.width),
                                          to_int_size(attributes.height), flags);
    if (!window) {
        // Some drivers refuse an sRGB-capable framebuffer; the renderer encodes in its own target.
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
        // Attributes are global to SDL, so the lowered values also apply to a context created
        // after this window; the next call of create starts again from the full set.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow(attributes.title.c_str(), x, y, to_int_size(attributes.width),
                                  to_int_size(attributes.height), flags);
    }
    if (!window) return std::unexpected(PlatformError{SDL_GetError()});
    // The static initialiser runs keep_gl_libraries_loaded once, after the first window that opens
    // successfully; later windows skip it.
    static const bool gl_kept = (keep_gl_libraries_loaded(), true);
    (void)gl_kept;
    set_utf8_title(window, attributes.title);
    // The minimum is applied only when both sides are positive; giving just one has no effect.
    if (attributes.min_width > 0.0 && attributes.min_height > 0.0)
        SDL_SetWindowMinimumSize(window, to_int_size(attributes.min_width), to_int_size(attributes.min_height));
    note_display_connection(window);
    if (attributes.shadow && !attributes.decorations) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            log::info("platform", "[shell] undecorated drop shadows are left to the window manager here");
    }
    return std::shared_ptr<Window>(new Window(window));
}

// Takes ownership of the SDL window, which the destructor destroys.
Window::Window(void* handle) : handle_(handle), id_(SDL_GetWindowID(sdl(handle))) {}

// The destructor body runs before the members are destroyed, so SDL drops the window, and with it
// the pointer to hit_test_, while that function still exists.
Window::~Window() {
    if (handle_) SDL_DestroyWindow(sdl(handle_));
}

// Drawable pixels per logical unit, taken from the widths alone: 1600 pixels over 800 units gives
// 2.0. A width of zero on either side gives 1.0, which also avoids dividing by zero.
float Window::scale_factor() const {
    int logical_w = 0, logical_h = 0, drawable_w = 0, drawable_h = 0;
    SDL_GetWindowSize(sdl(handle_), &logical_w, &logical_h);
    SDL_GL_GetDrawableSize(sdl(handle_), &drawable_w, &drawable_h);
    if (logical_w <= 0 || drawable_w <= 0) return 1.0f;
    return static_cast<float>(drawable_w) / static_cast<float>(logical_w);
}

// Measured in drawable pixels, unlike logical_size; on a display scaled by 2 it is twice as large.
// Negative values become 0 before the unsigned conversion.
Size Window::inner_size() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl(handle_), &width, &height);
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

Size Window::logical_size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl(handle_), &width, &height);
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

void Window::request_logical_size(double width, double height) {
    SDL_SetWindowSize(sdl(handle_), to_int_size(width), to_int_size(height));
}

// SDL reports the corner of the client area, so the borders are subtracted: (100, 130) with a left
// border of 4 and a top border of 30 gives (96, 100). When the borders are unknown, the client
// corner is returned.
std::optional<Position> Window::outer_position() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl(handle_), &x, &y);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(sdl(handle_), &top, &left, nullptr, nullptr) == 0) {
        x -= left;
        y -= top;
    }
    return Position{x, y};
}

std::optional<Position> Window::inner_position() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl(handle_), &x, &y);
    return Position{x, y};
}

// Adds the borders to the logical size: 800x600 with 4 left, 4 right, 30 top and 4 bottom gives
// 808x634. Without border sizes it equals logical_size.
Size Window::outer_size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl(handle_), &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl(handle_), &top, &left, &bottom, &right) == 0) {
        width += left + right;
        height += top + bottom;
    }
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

void Window::set_title(const std::string& title) {
    SDL_SetWindowTitle(sdl(handle_), title.c_str());
    // This must follow SDL's own call, so that the UTF-8 properties replace whatever SDL wrote.
    set_utf8_title(sdl(handle_), title);
}

void Window::set_visible(bool visible) {
    if (visible) SDL_ShowWindow(sdl(handle_));
    else SDL_HideWindow(sdl(handle_));
}

bool Window::visible() const { return (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_SHOWN) != 0; }

void Window::focus() {
    // A minimised window is left as it is; focusing does not bring it back.
    if (minimised()) return;
    SDL_RaiseWindow(sdl(handle_));
}

bool Window::minimised() const { return (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_MINIMIZED) != 0; }
bool Window::maximised() const { return (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_MAXIMIZED) != 0; }
void Window::minimise() { SDL_MinimizeWindow(sdl(handle_)); }

void Window::set_maximised(bool maximised) {
    // Besides undoing maximisation, SDL_RestoreWindow also brings back a minimised window.
    if (maximised) SDL_MaximizeWindow(sdl(handle_));
    else SDL_RestoreWindow(sdl(handle_));
}

// Cursors are created on first use and then kept for all windows. The icon's number indexes both
// arrays, so CursorIcon must keep the order of kSystem and stay within its nine entries. If
// creation fails, the current cursor stays and the next call tries again.
void Window::set_cursor(CursorIcon icon) {
    static std::array<SDL_Cursor*, 9> cursors{};
    constexpr SDL_SystemCursor kSystem[] = {SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_HAND,
                                            SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
                                            SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_WAIT};
    cursor_ = icon;
    const auto index = static_cast<std::size_t>(icon);
    if (!cursors[index]) cursors[index] = SDL_CreateSystemCursor(kSystem[index]);
    if (cursors[index]) SDL_SetCursor(cursors[index]);
}

void Window::begin_drag(DragGrip grip) {
    // SDL2 has no call that starts a system move; on X11 the window manager takes the
    // _NET_WM_MOVERESIZE message, the same one its own title bars send.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl(handle_), &info) || info.subsystem != SDL_SYSWM_X11) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) log::info("platform", "[shell] system window drags are not offered by this video driver");
        return;
    }
    // The _NET_WM_MOVERESIZE direction numbers, indexed by DragEdge.
    constexpr long kDirection[] = {8, 1, 2, 3, 4, 5, 6, 7, 0, 8};
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    int root_x = 0, root_y = 0;
    SDL_GetGlobalMouseState(&root_x, &root_y);
    // The window manager can take over the pointer only once this client has let go of it, so both
    // SDL's capture and the X grab are released before the message is sent.
    SDL_CaptureMouse(SDL_FALSE);
    XUngrabPointer(display, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    // Format 32 means the data is read as five longs, starting with the pointer's position in root
    // coordinates.
    event.xclient.format = 32;
    event.xclient.data.l[0] = root_x;
    event.xclient.data.l[1] = root_y;
    // The table depends on the order of DragEdge: an enumerator added or moved there needs the
    // same change in the table.
    event.xclient.data.l[2] = kDirection[static_cast<int>(drag_edge(grip))];
    event.xclient.data.l[3] = Button1;
    // Source indication: 1 marks a request from a normal application.
    event.xclient.data.l[4] = 1;
    // The message goes to the root window, where the window manager listens through these two
    // masks; the window field still names the window to be moved.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

namespace {

// Adapts SDL's C callback to the stored std::function, which arrives through data. kNone becomes a
// normal hit, so the click reaches the client as usual.
SDL_HitTestResult hit_test_thunk(SDL_Window* window, const SDL_Point* point, void* data) {
    const auto& test = *static_cast<const std::function<DragEdge(float, float)>*>(data);
    (void)window;
    switch (test(static_cast<float>(point->x), static_cast<float>(point->y))) {
    case DragEdge::kMove: return SDL_HITTEST_DRAGGABLE;
    case DragEdge::kNorth: return SDL_HITTEST_RESIZE_TOP;
    case DragEdge::kNorthEast: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case DragEdge::kEast: return SDL_HITTEST_RESIZE_RIGHT;
    case DragEdge::kSouthEast: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case DragEdge::kSouth: return SDL_HITTEST_RESIZE_BOTTOM;
    case DragEdge::kSouthWest: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case DragEdge::kWest: return SDL_HITTEST_RESIZE_LEFT;
    case DragEdge::kNorthWest: return SDL_HITTEST_RESIZE_TOPLEFT;
    case DragEdge::kNone: break;
    }
    return SDL_HITTEST_NORMAL;
}

}  // namespace

// SDL keeps the address of hit_test_, not a copy, so the member must stay in place while the hit
// test is registered. An empty function unregisters the callback, because calling it would throw.
void Window::set_hit_test(std::function<DragEdge(float x, float y)> test) {
    hit_test_ = std::move(test);
    if (!hit_test_) {
        SDL_SetWindowHitTest(sdl(handle_), nullptr, nullptr);
        return;
    }
    if (SDL_SetWindowHitTest(sdl(handle_), hit_test_thunk, &hit_test_) != 0) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) log::info("platform", "[shell] window hit tests are not offered by this video driver");
    }
}

// Returns seconds per frame: 144 Hz gives 1000 / 144000, about 0.00694. Zero or a negative rate
// counts as unknown and gives 1/60.
float frame_period_for_rate(int hertz) noexcept {
    if (hertz <= 0) return 1.0f / 60.0f;
    return 1000.0f / (static_cast<float>(hertz) * 1000.0f);
}

// Reads the button state of the whole desktop, so a press outside this program's windows can count
// too.
bool primary_button_held() { return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0; }

float monitor_frame_period(const Window& window) {
    const int display = SDL_GetWindowDisplayIndex(sdl(window.native()));
    SDL_DisplayMode mode{};
    // A negative index means SDL could not tell the display. That case, a failed mode query and a
    // reported rate of 0 all end at 1/60 of a second.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return frame_period_for_rate(mode.refresh_rate);
    return frame_period_for_rate(0);
}

}  // namespace velmar::platform
