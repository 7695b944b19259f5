#include "app/velmar_client/satellite/event_window.hpp"

#include "hub/hub_pane/pane.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::velmar_client {

EventWindow::EventWindow(hub_slot::HubSlot hub, std::shared_ptr<ui_paint::FontSystem> fonts,
                         std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(fonts, std::move(icons)),
      markdown_fonts_(std::make_shared<const markdown::ShapingFonts>(*fonts)),
      host_(std::move(hub),
            std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(satellite_theme(), false)),
            markdown_fonts_) {
    frame_.animate = false;  // it fills its own window
    frame_.open();
}

bool EventWindow::take_show_request() {
    // A hidden window has no frames: the hub's new target is looked for here too.
    if (host_.follow_shell()) show_requested_ = true;
    return std::exchange(show_requested_, false);
}

bool EventWindow::step(FrameRect area, float dt, float) {
    if (host_.follow_shell()) show_requested_ = true;
    host_.prepare_payload();
    area_ = {area.x, area.y, area.width, area.height};
    frame_.tick(dt);
    host_.inspector().set_rect(window_content_rect(frame_, area_));
    host_.inspector().layout(fonts(), *markdown_fonts_, hub_pane::HubPaneLook::from_theme(satellite_theme()));
    return !host_.inspector().content_ready() && !host_.inspector().status();
}

void EventWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    // Titled "Event" until an event is chosen.
    paint_window_frame(sink, frame_, host, title_, host_.is_open() ? host_.inspector().title() : frame_.title, fonts());
    if (host_.is_open()) host_.inspector().paint(sink);
}

bool EventWindow::pointer_moved(float x, float y) { return host_.inspector().hover({x, y}); }

void EventWindow::press(float x, float y, bool) {
    const ui_paint::Rect frame = frame_.frame_rect(area_).frame;
    if (frame_.hit_test(frame, {x, y}).kind == ui_frames::WindowHit::Kind::Close) {
        frame_.press(frame, {x, y});
        return;
    }
    host_.inspector().pointer_pressed({x, y});
}

void EventWindow::release(float x, float y, std::uint64_t) {
    // The close square hides the window; the event stays for the next time it is shown.
    if (frame_.drag.kind != ui_frames::DragState::Kind::ClosePressed) return;
    if (frame_.release({x, y})) {
        frame_.open();
        hide_requested_ = true;
    }
}

}  // namespace velmar::velmar_client
