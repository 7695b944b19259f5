/*
 * Fits the root window's prompt, browser and settings pop-over to the interfaces the stage asks
 * for pointer handling, cursors and painting. The layers hold references to those objects and to a
 * host rectangle, so all of these must outlive them, and a changed host takes effect at the next
 * call. Pointer calls are forwarded to the object behind the layer, and cursor answers are
 * translated into the stage's own enum. What the prompt and the rooms paint comes from recorders
 * handed over beforehand; the browser and the pop-over draw themselves.
 */
#include "app/velmar_client/viewer/root_layers.hpp"

#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"

namespace velmar::velmar_client {

using dashboard_view::StageCursor;

// Mirrors stage_cursor below: a new shape needs a case in both, or it falls through to the arrow
// on its way across.
CursorShape cursor_shape(StageCursor cursor) {
    switch (cursor) {
        case StageCursor::kArrow: return CursorShape::kDefault;
        case StageCursor::kPointer: return CursorShape::kPointer;
        case StageCursor::kEwResize: return CursorShape::kEwResize;
        case StageCursor::kNsResize: return CursorShape::kNsResize;
        case StageCursor::kNeswResize: return CursorShape::kNeswResize;
        case StageCursor::kNwseResize: return CursorShape::kNwseResize;
        case StageCursor::kColResize: return CursorShape::kColResize;
        case StageCursor::kRowResize: return CursorShape::kRowResize;
        case StageCursor::kMove: return CursorShape::kMove;
    }
    return CursorShape::kDefault;
}

StageCursor stage_cursor(CursorShape shape) {
    switch (shape) {
        case CursorShape::kDefault: return StageCursor::kArrow;
        case CursorShape::kPointer: return StageCursor::kPointer;
        case CursorShape::kEwResize: return StageCursor::kEwResize;
        case CursorShape::kNsResize: return StageCursor::kNsResize;
        case CursorShape::kNeswResize: return StageCursor::kNeswResize;
        case CursorShape::kNwseResize: return StageCursor::kNwseResize;
        case CursorShape::kColResize: return StageCursor::kColResize;
        case CursorShape::kRowResize: return StageCursor::kRowResize;
        case CursorShape::kMove: return StageCursor::kMove;
    }
    return StageCursor::kArrow;
}

bool PromptLayer::open() const { return prompt_.open(); }
bool PromptLayer::press(float x, float y) { return prompt_.press(host_, x, y); }
void PromptLayer::release(float x, float y) { prompt_.release(host_, x, y); }
bool PromptLayer::hover(float x, float y) { return prompt_.hover(host_, x, y); }
void PromptLayer::cancel_pointer() { prompt_.forget_pointer(); }

std::optional<StageCursor> PromptLayer::cursor_at(float x, float y) const {
    const std::optional<ui_frames::CursorKind> kind = prompt_.prompt().cursor_at(host_, {x, y});
    if (!kind) return StageCursor::kArrow;  // modal: nothing under it wishes for anything
    switch (*kind) {
        case ui_frames::CursorKind::ResizeHorizontal: return StageCursor::kEwResize;
        case ui_frames::CursorKind::ResizeVertical: return StageCursor::kNsResize;
        // The diagonal running down from left to right joins northwest and southeast; the one
        // running up joins northeast and southwest.
        case ui_frames::CursorKind::ResizeDiagonalDown: return StageCursor::kNwseResize;
        case ui_frames::CursorKind::ResizeDiagonalUp: return StageCursor::kNeswResize;
    }
    return StageCursor::kArrow;
}

void PromptLayer::paint(ui_paint::PainterSink& lower, ui_paint::PainterSink&, const ui_paint::Rect& host, float scale) {
    // Laid out at the window's scale, and the pointer finds the buttons where they were drawn.
    prompt_.prompt().scale = scale;
    // The same recorder decides shown(); testing it here too lets paint be called without asking
    // that first.
    if (painting_) painting_(lower, host);
}

// A browser in its own window takes its pointer there, and leaves the main window's to the stage.
bool BrowserLayer::open() const { return browser_.is_open() && !browser_.windowed(); }
// Separate from open(): this one decides whether the layer is painted, the other whether it claims
// the pointer.
bool BrowserLayer::shown() const { return browser_.in_scene(); }
void BrowserLayer::paint(ui_paint::PainterSink& lower, ui_paint::PainterSink&, const ui_paint::Rect& host, float scale) {
    browser_.record_layer(lower, host, scale);
}

// The frame is laid out afresh from the current host at each call, so the answer follows a resize
// with nothing to invalidate.
std::optional<dashboard_view::SurfaceRect> BrowserLayer::area() const {
    if (!browser_.browser().visible()) return std::nullopt;
    const ui_paint::Rect frame = browser_.browser().layout(host_).frame;
    return dashboard_view::SurfaceRect{frame.x, frame.y, frame.width, frame.height};
}

bool BrowserLayer::press(float x, float y) { return browser_.press(x, y); }

void BrowserLayer::release(float x, float y) { browser_.release(x, y); }
bool BrowserLayer::hover(float x, float y) { return browser_.hover(x, y, {host_.x, host_.y, host_.width, host_.height}); }
// The modifier flag plays no part in the browser's scrolling.
bool BrowserLayer::wheel(float x, float y, float delta, bool) { return browser_.wheel(x, y, delta); }

// Asks from the most specific to the least: the sheet's edges, then what the pointer is on, then
// the bare sheet. None is the answer only off the sheet, and leaves the cursor to whatever lies
// beneath.
std::optional<StageCursor> BrowserLayer::cursor_at(float x, float y) const {
    if (const std::optional<CursorShape> edge = browser_.edge_cursor(x, y)) return stage_cursor(*edge);
    const CursorShape shape = browser_cursor_shape(viewer_.browser_cursor_flags(x, y));
    // The default shape cannot be returned yet, because it does not tell a plain spot on the sheet
    // from a point outside it; the bounds test below does.
    if (shape != CursorShape::kDefault) return stage_cursor(shape);
    const std::optional<dashboard_view::SurfaceRect> sheet = area();
    // Both ends count as inside: a sheet at x 100 with width 400 still holds x 500, but not 501.
    const bool on_sheet = sheet && x >= sheet->x && x <= sheet->x + sheet->width && y >= sheet->y && y <= sheet->y + sheet->height;
    return on_sheet ? std::optional<StageCursor>(StageCursor::kArrow) : std::nullopt;
}

// The main window losing the pointer or the focus says nothing of a browser in its own window:
// its hover and its divider or versions drags are that window's.
void BrowserLayer::cancel_pointer() {
    if (!browser_.windowed()) browser_.clear_hover();
}
void BrowserLayer::end_drags() {
    if (!browser_.windowed()) browser_.end_press();
}
bool BrowserLayer::dragging() const { return browser_.dragging(); }
void BrowserLayer::invalidate_text() { browser_.invalidate_text(); }

bool SettingsLayer::is_open() const { return settings_.shown(); }
// Wider than is_open(): a room's recorder keeps the layer painted after the pop-over has closed,
// without making the overlay count as open.
bool SettingsLayer::shown() const { return settings_.shown() || rooms_lower_ || rooms_upper_; }
bool SettingsLayer::animating() const { return settings_.moving(); }

void SettingsLayer::paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host, float) {
    // The pop-over goes into the lower list first, so a room recorded in that list comes after it
    // and lies on top. It is placed in the layer's own host, whereas the rooms get the rectangle
    // passed in by the caller.
    settings_.paint(lower, theme_, host_, fonts_);
    if (rooms_lower_) rooms_lower_(lower, host);
    if (rooms_upper_) rooms_upper_(upper, host);
}

namespace {

// The pop-over reads the window's events; a primary-button event at the point.
std::optional<bool> send(RootSettings& settings, const ui_paint::Rect& host, ui_shell_gfx::RunnerKind kind, float x, float y) {
    // Only the kind and the point are filled in; the button, modifiers and other fields keep the
    // event's defaults.
    ui_shell_gfx::RunnerEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    return settings.input(event, host);
}

}  // namespace

// The pop-over stands in its own host under the top bar and measures with the viewer's fonts, so
// the window's rectangle and the stage's text context are not needed.
void SettingsLayer::press(float x, float y, const dashboard_view::SurfaceRect&, ui_paint::FontSystem&) {
    // The pop-over's answer is dropped, since the overlay's press has no result to carry it.
    send(settings_, host_, ui_shell_gfx::RunnerKind::kPressed, x, y);
}
void SettingsLayer::release(float x, float y, const dashboard_view::SurfaceRect&, ui_paint::FontSystem&) {
    send(settings_, host_, ui_shell_gfx::RunnerKind::kReleased, x, y);
}
bool SettingsLayer::pointer_moved(float x, float y, const dashboard_view::SurfaceRect&, ui_paint::FontSystem&) {
    // No answer from the pop-over counts as false here, because the stage's interface knows only
    // yes and no.
    return send(settings_, host_, ui_shell_gfx::RunnerKind::kPointerMoved, x, y).value_or(false);
}

}  // namespace velmar::velmar_client
