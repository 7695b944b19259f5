#pragma once
// Native windows of the client: borderless top-level windows with an OpenGL surface. The window
// shell owns them through shared handles; everything here runs on the frame thread.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/process/error.hpp"

namespace velmar::platform {

using WindowId = std::uint32_t;

// What a window is made with. Sizes are logical pixels; the platform scales them to the display.
struct WindowAttributes {
    std::string title;
    double width = 800.0;
    double height = 600.0;
    double min_width = 0.0;  // the smallest inner size a user may resize it to; 0 sets none
    double min_height = 0.0;
    bool decorations = true;
    bool shadow = false;  // an undecorated drop shadow; honoured where the system draws one
    bool resizable = true;
    bool visible = true;
    std::optional<std::int32_t> x;  // outer position; the system places the window when absent
    std::optional<std::int32_t> y;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A system drag of a borderless window: a move, or a resize from the edge or corner named by
// the signs (-1, 0, +1 horizontally and vertically).
struct DragGrip {
    bool resize = false;
    std::int8_t horizontal = 0;
    std::int8_t vertical = 0;
};

// Maps a grip to the edge it resizes from, as the system names them: a move gives kMove;
// kNone marks plain content in a hit test.
enum class DragEdge : std::uint8_t { kMove, kNorth, kNorthEast, kEast, kSouthEast, kSouth, kSouthWest, kWest, kNorthWest, kNone };
DragEdge drag_edge(DragGrip grip) noexcept;

enum class CursorIcon : std::uint8_t { kDefault, kText, kPointer, kMove, kResizeEw, kResizeNs, kResizeNwse, kResizeNesw, kWait };

class Window {
public:
    static std::expected<std::shared_ptr<Window>, PlatformError> create(const WindowAttributes& attributes);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowId id() const noexcept { return id_; }
    float scale_factor() const;           // physical pixels per logical pixel
    Size inner_size() const;              // physical pixels of the drawable area
    Size logical_size() const;
    void request_logical_size(double width, double height);
    std::optional<Position> outer_position() const;
    // The drawable area's top-left corner, in the screen units pointer positions are given in.
    std::optional<Position> inner_position() const;
    Size outer_size() const;  // the frame's size, borders included, in the position's units
    void set_title(const std::string& title);
    void set_visible(bool visible);
    bool visible() const;
    void focus();  // raises unless minimised
    bool minimised() const;
    bool maximised() const;
    void minimise();
    void set_maximised(bool maximised);
    void set_cursor(CursorIcon icon);
    // The icon last set on this window (the system keeps only one cursor for all of them).
    CursorIcon cursor() const noexcept { return cursor_; }
    // Starts a system move or resize from the current pointer position (X11; elsewhere the
    // hit test below stands in).
    void begin_drag(DragGrip grip);
    // Tells the system which parts of a borderless window move or resize it when pressed,
    // given a point in logical pixels; the system then runs the drag itself (Wayland too).
    // An empty function removes the test.
    void set_hit_test(std::function<DragEdge(float x, float y)> test);

    // For the GL layer: the SDL window handle, opaque here.
    void* native() const noexcept { return handle_; }

private:
    explicit Window(void* handle);
    void* handle_ = nullptr;
    std::function<DragEdge(float, float)> hit_test_;
    WindowId id_ = 0;
    CursorIcon cursor_ = CursorIcon::kDefault;
};


// The refresh period in seconds of the display that shows the window; 1/60 s when unknown.
float monitor_frame_period(const Window& window);
// 1 / rate in 32-bit floats; 1/60 s for a rate that is unknown (0 or less).
float frame_period_for_rate(int hertz) noexcept;

}  // namespace velmar::platform
