#pragma once
// The App's hold on an operating-system window: the calls its window side makes (id, scale,
// title, cursor, drags, minimise and maximise, position). The shell's windows stand behind it
// (`window_handle`); tests give a fake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::platform {
class Window;
}

namespace velmar::velmar_client {

class WindowHandle {
public:
    virtual ~WindowHandle() = default;
    virtual std::uint64_t id() const = 0;
    virtual float scale() const = 0;
    // Physical pixels of the drawable area.
    virtual std::pair<std::uint32_t, std::uint32_t> inner_size() const = 0;
    virtual std::optional<std::pair<std::int32_t, std::int32_t>> outer_position() const = 0;
    // The frame's size, borders included, in the units of `outer_position` (the inner size when
    // the window has no frame of its own).
    virtual std::pair<std::uint32_t, std::uint32_t> outer_size() const { return inner_size(); }
    // The drawable area's top-left corner in the same units (the outer corner when the window has
    // no frame of its own). Pointer positions are logical pixels from that corner.
    virtual std::optional<std::pair<std::int32_t, std::int32_t>> inner_position() const { return outer_position(); }
    virtual void set_title(const std::string& title) = 0;
    virtual void set_cursor(CursorShape cursor) = 0;
    // Starts the system's own move or resize from the pointer.
    virtual void begin_drag(WindowDrag drag) = 0;
    virtual void minimise() = 0;
    virtual bool maximised() const = 0;
    virtual void set_maximised(bool maximised) = 0;
    // Asks the system for a new inner size in logical pixels; it may answer with another.
    virtual void request_logical_size(float width, float height) { (void)width, (void)height; }
    // Brings the window forward (unless it is minimised).
    virtual void raise() {}
    // The seconds between two refreshes of the window's monitor (1/60 when unknown).
    virtual float frame_period() const = 0;
};

std::shared_ptr<WindowHandle> window_handle(std::shared_ptr<platform::Window> window);

// Makes the window at least `width` by `height` logical pixels: a window already that large on
// both sides is left alone, a smaller side grows and a larger one is kept. A side that is not a
// number keeps the window's current size there.
void grow_window_to(WindowHandle& window, float width, float height);

}  // namespace velmar::velmar_client
