#pragma once
// What a dashboard window asks of the host behind its docked dashboards (the card host with its
// modal rooms): whether a room is open, shown or wants the keys, then the frame pass and the
// pointer, in this order. The window asks the host first and leaves an event or a pass to its
// own content when no room of the host takes it. The App's look selectors and pending picks come
// with it (`HostedPanePort`). Frame thread only.
//
//   ViewerHost& host = *window.hosted;
//   moving = host.animate(dt) || moving;
//   if (host.animating()) { host.layout(area, theme, scale, fonts); host.paint(...); host.paint_overlays(...); }
//   if (host.has_room()) host.pointer_down(x, y, area);   // a press for the open room
//   auto* cards = std::any_cast<DvHost*>(host.as_any());  // the concrete host
#include <any>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/window_types.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class ViewerHost : public HostedPanePort {
public:
    // One of its rooms is open: nothing under it takes the pointer.
    virtual bool has_room() const = 0;
    // A room is shown or still moving: the window lays it out and paints it each frame.
    virtual bool animating() const = 0;
    // Typed keys are for one of its rooms.
    virtual bool takes_keys() const = 0;
    // Steps the rooms' motion; true while any moved.
    virtual bool animate(float dt) = 0;
    // Once a frame while a room shows, before painting: the window's area in logical pixels at
    // `scale` device pixels a logical pixel, with the window's look.
    virtual void layout(ui_paint::Rect area, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts) = 0;
    virtual void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                       ui_paint::Rect area) = 0;
    // Over everything the window painted: the rooms' popups and the menu.
    virtual void paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                ui_paint::Rect area) = 0;
    // The primary button and the pointer in logical pixels over the window's `area`; each true
    // when something shown changed.
    virtual bool pointer_up(float x, float y, const ui_paint::Rect& area) = 0;
    virtual bool pointer_move(float x, float y, const ui_paint::Rect& area) = 0;
    virtual bool pointer_down(float x, float y, const ui_paint::Rect& area) = 0;
    // A wheel step, `delta` in lines (positive away from the user); `zoom` marks a step held with
    // Ctrl, which no room scrolls by.
    virtual bool scroll(float x, float y, float delta, bool zoom) = 0;
    virtual bool pointer_left() = 0;
    virtual CursorShape cursor_at(float x, float y) const = 0;
    // The host itself, as a pointer to its own type.
    virtual std::any as_any() = 0;
};

}  // namespace velmar::velmar_client
