/*
 * Keeps the geometry, pointer state and open/close animation of a floating frame. frame_rect()
 * turns the placement and the user's recorded size and position into rectangles; the host passes
 * the resulting frame back to press() and hit_test(). A press stores a drag, drag_to() updates the
 * custom size, position or close button from it, and release() ends it. The next frame_rect()
 * picks up those changes. open() and close() only set a target when animated, and tick() moves the
 * progress there.
 */
#include "ui/ui_frames/float_window.hpp"

#include <algorithm>

#include "ui/ui_splits/geometry.hpp"

namespace velmar::ui_frames {

using ui_paint::Point;
using ui_paint::Rect;

namespace {
// A right sheet takes at most this share of the host's width, so part of the host stays visible
// beside it.
constexpr float kSheetShare = 0.85f;
constexpr float kHostMargin = 16.0f;
}  // namespace

// Resets the flags, animation, drag and the user's own geometry, but leaves the minimum size,
// title height, content inset and `animate` alone. Progress and target are both 0 afterwards, so
// the window is hidden until open().
void FloatWindow::init(std::string window_title, Placement window_placement) {
    title = std::move(window_title);
    placement = window_placement;
    has_close = placement.kind != Placement::Kind::Fill;
    movable = placement.kind == Placement::Kind::Centered;
    resize_edges = placement.kind == Placement::Kind::RightSheet ? ResizeEdges::LeftOnly
                   : placement.kind == Placement::Kind::Centered ? ResizeEdges::All
                                                                 : ResizeEdges::None;
    progress = 0.0f;
    duration = kOpenDuration;
    target = 0.0f;
    custom_position.reset();
    custom_size.reset();
    drag = {};
    align = ui_core::Align{ui_core::Align::Centre{}};
}

FloatWindow FloatWindow::new_centered(std::string title, float width, float height) {
    FloatWindow window;
    window.init(std::move(title), {Placement::Kind::Centered, width, height});
    return window;
}

FloatWindow FloatWindow::new_fill(std::string title) {
    FloatWindow window;
    window.init(std::move(title), {Placement::Kind::Fill});
    return window;
}

FloatWindow FloatWindow::new_fill_closable(std::string title) {
    FloatWindow window;
    window.init(std::move(title), {Placement::Kind::Fill});
    // Set after init(), which derives these flags from the placement and would turn them off for a
    // fill.
    window.has_close = true;
    window.movable = true;
    window.resize_edges = ResizeEdges::All;
    return window;
}

void FloatWindow::open() noexcept {
    target = 1.0f;
    duration = kOpenDuration;
    // Animated, the progress stays put so that an interrupted close reverses smoothly.
    progress = animate ? std::clamp(progress, 0.0f, 1.0f) : 1.0f;
}

void FloatWindow::close() noexcept {
    // A drag must not outlast the window it belongs to. end_drag() clears the pressed mark but not
    // the hover, which is why that is cleared separately.
    end_drag();
    close_button.hovered = false;
    target = 0.0f;
    duration = kCloseDuration;
    progress = animate ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
}

// Lets a replacement window go on from where the old one stood instead of starting its animation
// anew. The duration is the opening one, whichever way the old window was heading.
void FloatWindow::carry_motion(const FloatWindow& old) noexcept {
    progress = std::clamp(old.progress, 0.0f, 1.0f);
    target = old.target;
    duration = kOpenDuration;
}

bool FloatWindow::tick(float dt) noexcept {
    // Progress runs over a range of 1, so the step is the elapsed share of the duration: 0.015 s
    // of an opening that takes 0.15 s moves it by 0.1. A duration of 0 gives a step covering the
    // whole range.
    return ui_splits::step_toward(progress, target, duration > 0.0f ? dt / duration : 1.0f);
}

Rect FloatWindow::centred(const Rect& host, Size size) const {
    // A size the user dragged replaces the requested one, also for callers of rect_for_size().
    if (custom_size) size = *custom_size;
    // The host's limit is applied last and so beats the minimum size: in a host 300 wide, a
    // minimum of 320 still yields 268, which is 300 less both margins. The floor of 1 keeps the
    // size positive in a tiny host.
    const float width = std::min(std::max(size.width, min_size.width), std::max(host.width - 2 * kHostMargin, 1.0f));
    const float height =
        std::min(std::max(size.height, min_size.height), std::max(host.height - 2 * kHostMargin, 1.0f));
    // The recorded position is fitted to the host on each call and not overwritten, so a host that
    // shrinks for a while does not lose it.
    if (custom_position)
        return ui_core::clamp_into(host, {custom_position->x, custom_position->y, width, height}, kHostMargin);
    return ui_core::align_in_rect(host, width, height, align, kHostMargin);
}

FrameRects FloatWindow::frame_rect(const Rect& host) const {
    FrameRects rects;
    switch (placement.kind) {
        case Placement::Kind::RightSheet: {
            float width = custom_size ? custom_size->width : placement.width;
            // As with the centred box, the cap wins over the minimum: a host 300 wide limits the
            // sheet to 255 even though the default minimum is 320. Only the custom width matters
            // here, because a sheet has the full height of the host.
            width = std::min(std::max(width, min_size.width), kSheetShare * host.width);
            rects.frame = {host.x + host.width - width, host.y, width, host.height};
            break;
        }
        case Placement::Kind::Centered:
            rects.frame = centred(host, {placement.width, placement.height});
            break;
        case Placement::Kind::Fill:
            rects.frame = host;
            break;
    }
    const Rect& frame = rects.frame;
    // hit_test() and press() work out this same square from the frame, so a change to its size or
    // place has to be made in all three.
    rects.close = has_close ? Rect{frame.x + frame.width - title_height, frame.y, title_height, title_height}
                            : Rect{frame.x, frame.y, 0.0f, 0.0f};
    // The title strip takes the top and the inset the other three sides. A frame of 380 by 290
    // with the default metrics leaves 360 by 246.
    rects.content = {frame.x + content_inset, frame.y + title_height, std::max(0.0f, frame.width - 2 * content_inset),
                     std::max(0.0f, frame.height - title_height - content_inset)};
    return rects;
}

Rect FloatWindow::rect_for_size(const Rect& host, float width, float height) const {
    if (placement.kind == Placement::Kind::Fill) return host;
    return centred(host, {width, height});
}

WindowHit FloatWindow::hit_test(const Rect& frame, Point at) const noexcept {
    // The order of the tests decides overlaps. The close button comes first and so wins over the
    // resize corner beneath it; edges come before the title, so the topmost 7 pixels of a
    // resizable window resize rather than move.
    if (has_close && ui_splits::within({frame.x + frame.width - title_height, frame.y, title_height, title_height}, at))
        return {WindowHit::Kind::Close};
    const bool inside = ui_splits::within(frame, at);
    if (resize_edges != ResizeEdges::None && inside) {
        const float left = at.x - frame.x, right = frame.x + frame.width - at.x;
        const float top = at.y - frame.y, bottom = frame.y + frame.height - at.y;
        if (resize_edges == ResizeEdges::LeftOnly) {
            if (left < kEdgeReach) return {WindowHit::Kind::Edge, -1, 0};
        } else {
            // Each axis is judged separately, and both together make a corner: a point 3 from the
            // left and 3 from the top gives -1, -1. In a frame too narrow to keep the reaches
            // apart, left and top win.
            const int horizontal = left < kEdgeReach ? -1 : right < kEdgeReach ? 1 : 0;
            const int vertical = top < kEdgeReach ? -1 : bottom < kEdgeReach ? 1 : 0;
            if (horizontal != 0 || vertical != 0) return {WindowHit::Kind::Edge, horizontal, vertical};
        }
    }
    if (inside) return {movable && at.y < frame.y + title_height ? WindowHit::Kind::Title : WindowHit::Kind::Body};
    return {WindowHit::Kind::Outside};
}

std::optional<CursorKind> FloatWindow::cursor_at(const Rect& frame, Point at) const noexcept {
    int horizontal = 0, vertical = 0;
    switch (drag.kind) {
        case DragState::Kind::Moving:
        case DragState::Kind::ClosePressed:
            return std::nullopt;
        case DragState::Kind::Resizing:
            // During a resize the edges come from the drag, so the cursor holds even when the
            // pointer has run ahead of the border.
            horizontal = drag.horizontal;
            vertical = drag.vertical;
            break;
        case DragState::Kind::None: {
            const WindowHit hit = hit_test(frame, at);
            if (hit.kind != WindowHit::Kind::Edge) return std::nullopt;
            horizontal = hit.horizontal;
            vertical = hit.vertical;
            break;
        }
    }
    if (horizontal == 0 && vertical == 0) return std::nullopt;
    if (vertical == 0) return CursorKind::ResizeHorizontal;
    if (horizontal == 0) return CursorKind::ResizeVertical;
    // Equal signs mean top left or bottom right, the diagonal running down to the right; mixed
    // signs mean the other two corners.
    return horizontal == vertical ? CursorKind::ResizeDiagonalDown : CursorKind::ResizeDiagonalUp;
}

PressResult FloatWindow::press(const Rect& frame, Point at) noexcept {
    end_drag();
    const WindowHit hit = hit_test(frame, at);
    switch (hit.kind) {
        case WindowHit::Kind::Close:
            // The button's rectangle is stored with the press, because drag_to() and release() get
            // no frame to work it out from. Nothing closes before the release.
            drag = {.kind = DragState::Kind::ClosePressed,
                    .close = {frame.x + frame.width - title_height, frame.y, title_height, title_height}};
            close_button.hovered = close_button.pressed = true;
            return PressResult::ClosePressed;
        case WindowHit::Kind::Title:
            // Keeping the pointer's offset within the frame stops the window from jumping to the
            // pointer on the first move.
            drag = {.kind = DragState::Kind::Moving, .grab = {at.x - frame.x, at.y - frame.y}};
            return PressResult::DragStarted;
        case WindowHit::Kind::Edge:
            drag = {.kind = DragState::Kind::Resizing, .horizontal = hit.horizontal, .vertical = hit.vertical,
                    .start = frame};
            return PressResult::DragStarted;
        case WindowHit::Kind::Body:
            return PressResult::Inside;
        case WindowHit::Kind::Outside:
            break;
    }
    return PressResult::Outside;
}

bool FloatWindow::drag_to(float host_x, float host_y, float x, float y) noexcept {
    switch (drag.kind) {
        case DragState::Kind::None:
            return false;
        case DragState::Kind::Moving:
            // Stored as it comes, even outside the host; centred() brings it back inside when the
            // frame is next placed.
            custom_position = Point{x - drag.grab.x, y - drag.grab.y};
            return true;
        case DragState::Kind::ClosePressed:
            close_button.hovered = ui_splits::within(drag.close, {x, y});
            return true;
        case DragState::Kind::Resizing:
            break;
    }
    // Sizes are always worked out from the frame at the press, not from the last move, so limits
    // reached on the way leave no error behind.
    const Rect& start = drag.start;
    float width = start.width, height = start.height, left = start.x, top = start.y;
    if (drag.horizontal > 0) {
        width = std::max(x - start.x, min_size.width);
    } else if (drag.horizontal < 0) {
        // The left side never crosses the host's left edge.
        width = std::min(std::max(start.x + start.width - x, min_size.width), start.x + start.width - host_x);
        // The right side stays fixed. For a start at 100 with width 380 it lies at 480; a pointer
        // at 200 asks for 280, the minimum makes it 320, and the left side becomes 160.
        left = start.x + start.width - width;
    }
    if (drag.vertical > 0) {
        height = std::max(y - start.y, min_size.height);
    } else if (drag.vertical < 0) {
        height = std::min(std::max(start.y + start.height - y, min_size.height), start.y + start.height - host_y);
        top = start.y + start.height - height;
    }
    custom_size = Size{width, height};
    // A centred box needs its position recorded too, or it would be aligned afresh at its new size
    // and the opposite side would move. A right sheet stays anchored to the host's edge.
    if (placement.kind == Placement::Kind::Centered) custom_position = Point{left, top};
    return true;
}

bool FloatWindow::release(Point at) noexcept {
    // Has to be read before end_drag(), which wipes both the drag's kind and the stored rectangle.
    const bool closes = drag.kind == DragState::Kind::ClosePressed && ui_splits::within(drag.close, at);
    end_drag();
    if (closes) close();
    return closes;
}

void FloatWindow::end_drag() noexcept {
    drag = {};
    close_button.pressed = false;
}

}  // namespace velmar::ui_frames
