/*
 * Backs the App's abstract window interface with a real platform window and grows windows on
 * request. The factory at the end wraps a shared platform window in an adapter, and callers see
 * only the interface. The adapter keeps no state besides that pointer, so each query reads the
 * window anew. The growing function works through the interface alone, so it also runs on a fake.
 */
#include "app/velmar_client/app/window_handle.hpp"

#include "platform/window.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

namespace velmar::velmar_client {

namespace {

// Column and row resizes share the icons of the plain horizontal and vertical ones. The default
// shape, or a value outside the enum, leaves the switch and gets the default icon.
platform::CursorIcon icon_of(CursorShape cursor) {
    switch (cursor) {
    case CursorShape::kPointer: return platform::CursorIcon::kPointer;
    case CursorShape::kEwResize:
    case CursorShape::kColResize: return platform::CursorIcon::kResizeEw;
    case CursorShape::kNsResize:
    case CursorShape::kRowResize: return platform::CursorIcon::kResizeNs;
    case CursorShape::kNeswResize: return platform::CursorIcon::kResizeNesw;
    case CursorShape::kNwseResize: return platform::CursorIcon::kResizeNwse;
    case CursorShape::kMove: return platform::CursorIcon::kMove;
    case CursorShape::kDefault: break;
    }
    return platform::CursorIcon::kDefault;
}

class PlatformWindowHandle final : public WindowHandle {
public:
    // The pointer must not be null, since the methods dereference it unchecked; `window_handle`
    // tests it first.
    explicit PlatformWindowHandle(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {}
    std::uint64_t id() const override { return window_->id(); }
    float scale() const override { return window_->scale_factor(); }
    std::pair<std::uint32_t, std::uint32_t> inner_size() const override {
        const platform::Size size = window_->inner_size();
        return {size.width, size.height};
    }
    std::optional<std::pair<std::int32_t, std::int32_t>> outer_position() const override {
        const auto position = window_->outer_position();
        // An unknown position stays none, because 0, 0 would read as a real place on the screen.
        if (!position) return std::nullopt;
        return std::pair{position->x, position->y};
    }
    std::optional<std::pair<std::int32_t, std::int32_t>> inner_position() const override {
        const auto position = window_->inner_position();
        if (!position) return std::nullopt;
        return std::pair{position->x, position->y};
    }
    std::pair<std::uint32_t, std::uint32_t> outer_size() const override {
        const platform::Size size = window_->outer_size();
        return {size.width, size.height};
    }
    void set_title(const std::string& title) override { window_->set_title(title); }
    void set_cursor(CursorShape cursor) override { window_->set_cursor(icon_of(cursor)); }
    void begin_drag(WindowDrag drag) override {
        ui_shell_gfx::begin_window_drag(*window_, platform::DragGrip{drag.resize, drag.horizontal, drag.vertical});
    }
    void minimise() override { window_->minimise(); }
    bool maximised() const override { return window_->maximised(); }
    void set_maximised(bool maximised) override { window_->set_maximised(maximised); }
    void request_logical_size(float width, float height) override { window_->request_logical_size(width, height); }
    void raise() override { window_->focus(); }
    float frame_period() const override { return platform::monitor_frame_period(*window_); }

private:
    // Shared ownership: the platform window lives at least as long as this handle.
    std::shared_ptr<platform::Window> window_;
};

}  // namespace

void grow_window_to(WindowHandle& window, float width, float height) {
    // A zero, negative or NaN scale fails the test and counts as 1, which keeps the divisions
    // below meaningful.
    const float scale = window.scale() > 0.0f ? window.scale() : 1.0f;
    const auto [inner_width, inner_height] = window.inner_size();
    const float current_width = static_cast<float>(inner_width) / scale;
    const float current_height = static_cast<float>(inner_height) / scale;
    // A comparison with NaN is false, so a NaN side neither asks to grow nor replaces the size.
    const bool wider = width > current_width, taller = height > current_height;
    if (!wider && !taller) return;
    // The request always carries both sides, so the one that need not grow repeats its current
    // size. At scale 2 an inner size of 1600 by 900 is 800 by 450 logical; asking for 1000 by 400
    // requests 1000 by 450.
    window.request_logical_size(wider ? width : current_width, taller ? height : current_height);
}

std::shared_ptr<WindowHandle> window_handle(std::shared_ptr<platform::Window> window) {
    // No window gives no handle, so callers must test the result.
    if (!window) return nullptr;
    return std::make_shared<PlatformWindowHandle>(std::move(window));
}

}  // namespace velmar::velmar_client
