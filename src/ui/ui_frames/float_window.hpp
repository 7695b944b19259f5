#pragma once
// An in-window floating frame: a sheet against the right edge of a host rectangle, a centred
// box, or a frame filling the host. It owns no content; each frame it tells its host where the
// frame, close button and content lie, what the pointer is over, and how far the open / close
// animation has run, and it records the user's moves and resizes.
//   FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);  box.open();
//   const FrameRects rects = box.frame_rect(host);  box.tick(dt);
//   box.press(rects.frame, at);  box.drag_to(host.x, host.y, x, y);  box.release(rects.frame, at);
#include <cstdint>
#include <optional>
#include <string>

#include "ui/ui_core/button.hpp"
#include "ui/ui_core/placement.hpp"

namespace velmar::ui_frames {

struct Size {
    float width = 0.0f, height = 0.0f;
    bool operator==(const Size&) const = default;
};

enum class CursorKind : std::uint8_t { ResizeHorizontal, ResizeVertical, ResizeDiagonalDown, ResizeDiagonalUp };
enum class ResizeEdges : std::uint8_t { None, LeftOnly, All };
enum class PressResult : std::uint8_t { ClosePressed, DragStarted, Inside, Outside };

struct WindowHit {
    enum class Kind : std::uint8_t { Close, Title, Edge, Body, Outside };
    Kind kind = Kind::Outside;
    int horizontal = 0;  // -1 left, +1 right
    int vertical = 0;    // -1 top, +1 bottom
    bool operator==(const WindowHit&) const = default;
};

struct Placement {
    enum class Kind : std::uint8_t { RightSheet, Centered, Fill };
    Kind kind = Kind::Centered;
    float width = 0.0f, height = 0.0f;  // the sheet's preferred width; the box's size
};

struct DragState {
    enum class Kind : std::uint8_t { None, Moving, ClosePressed, Resizing };
    Kind kind = Kind::None;
    ui_paint::Point grab{};         // Moving: pointer less frame origin
    ui_paint::Rect close{};         // ClosePressed
    int horizontal = 0;   // Resizing
    int vertical = 0;
    ui_paint::Rect start{};
};

struct FrameRects {
    ui_paint::Rect frame{}, close{}, content{};
};

class FloatWindow {
public:
    static constexpr Size kMinSize{320.0f, 160.0f};
    static constexpr float kOpenDuration = 0.15f, kCloseDuration = 0.1f;
    static constexpr float kEdgeReach = 7.0f;  // a border closer than this is a resize grip

    static FloatWindow new_centered(std::string title, float width, float height);
    static FloatWindow new_fill(std::string title);
    static FloatWindow new_fill_closable(std::string title);
    // The common constructor: the flags follow the placement (a right sheet closes and resizes
    // from its left edge only; a centred box closes, moves and resizes; a fill does none).
    void init(std::string window_title, Placement window_placement);

    void open() noexcept;
    void close() noexcept;
    void carry_motion(const FloatWindow& old) noexcept;
    bool tick(float dt) noexcept;  // true while animating
    bool animating() const noexcept { return progress != target; }
    bool hidden() const noexcept { return progress == 0.0f && target == 0.0f; }

    FrameRects frame_rect(const ui_paint::Rect& host) const;
    ui_paint::Rect rect_for_size(const ui_paint::Rect& host, float width, float height) const;
    WindowHit hit_test(const ui_paint::Rect& frame, ui_paint::Point at) const noexcept;
    std::optional<CursorKind> cursor_at(const ui_paint::Rect& frame, ui_paint::Point at) const noexcept;
    PressResult press(const ui_paint::Rect& frame, ui_paint::Point at) noexcept;
    bool drag_to(float host_x, float host_y, float x, float y) noexcept;
    // The host's release: ends the drag; true when it landed on the close button that was
    // pressed, which closes the window.
    bool release(ui_paint::Point at) noexcept;
    void end_drag() noexcept;

    std::string title;
    ui_core::Button close_button{.label = "x"};
    float progress = 0.0f;
    float duration = kOpenDuration;
    std::optional<ui_paint::Point> custom_position;
    std::optional<Size> custom_size;
    Placement placement{};
    ui_core::Align align{ui_core::Align::Centre{}};
    DragState drag{};
    Size min_size = kMinSize;
    float target = 0.0f;
    float title_height = 34.0f;
    float content_inset = 10.0f;
    bool has_close = true;
    bool movable = true;
    bool animate = true;
    ResizeEdges resize_edges = ResizeEdges::All;

private:
    ui_paint::Rect centred(const ui_paint::Rect& host, Size size) const;
};

}  // namespace velmar::ui_frames
