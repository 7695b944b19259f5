#pragma once
// A view a window hosts over its own content (the Share room over the root window): what the
// window's frame pass and pointer ask of it, in this order. The window asks first and leaves the
// event or pass to its own content when the hosted view does not take it. Frame thread only.
//
//   HostedView& hosted = *room;
//   moving = hosted.animate(dt) || moving;
//   if (hosted.sheet_visible()) { hosted.layout(area, theme, scale, fonts); hosted.paint(...); }
//   auto* share = std::any_cast<ShareRoom*>(hosted.as_any());   // the concrete host
#include <any>

#include "app/velmar_client/app/window_types.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class HostedView {
public:
    virtual ~HostedView() = default;

    // A modal of the window is open: nothing under it takes input.
    virtual bool modal_open() const = 0;
    // One of its sheets is shown or still moving: it is laid out, painted and given the pointer.
    virtual bool sheet_visible() const = 0;
    // Typed text is for it.
    virtual bool wants_text_input() const = 0;
    // Steps its animations; true while any moved.
    virtual bool animate(float dt) = 0;
    // Once a frame while a sheet shows, before painting: the window's area in logical pixels at
    // `scale` device pixels a logical pixel, with the window's look.
    virtual void layout(ui_paint::Rect rect, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& look) = 0;
    virtual void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                       ui_paint::Rect host) = 0;
    // Over everything the window painted: popups and menus.
    virtual void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                               ui_paint::Rect host) = 0;
    // The pointer, in logical pixels; each true when something shown changed.
    virtual bool pointer_down(float x, float y) = 0;
    virtual bool pointer_move(float x, float y) = 0;
    virtual bool pointer_up(float x, float y) = 0;
    // A wheel step, `delta` in lines (positive away from the user); `flag` marks a step held with
    // Ctrl, the zoom gesture, which no sheet scrolls by.
    virtual bool scroll(float x, float y, float delta, bool flag) = 0;
    virtual bool pointer_left() = 0;
    virtual CursorShape cursor_at(float x, float y) const = 0;
    // The host itself, as a pointer to its own type.
    virtual std::any as_any() = 0;
};

}  // namespace velmar::velmar_client
