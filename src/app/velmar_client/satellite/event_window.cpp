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
            markdown_fonts_) {}

bool EventWindow::take_show_request() {
    // A hidden window has no frames: the hub's new target is looked for here too.
    if (host_.follow_shell()) show_requested_ = true;
    return std::exchange(show_requested_, false);
}

bool EventWindow::step(FrameRect area, float, float) {
    if (host_.follow_shell()) show_requested_ = true;
    host_.prepare_payload();
    host_.inspector().set_rect({area.x, area.y, area.width, area.height});
    host_.inspector().layout(fonts(), *markdown_fonts_, hub_pane::HubPaneLook::from_theme(satellite_theme()));
    return !host_.inspector().content_ready() && !host_.inspector().status();
}

void EventWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    sink.fill_rect(host, ui_paint::from_linear(satellite_theme().background));
    if (host_.is_open()) host_.inspector().paint(sink);
}

bool EventWindow::pointer_moved(float x, float y) { return host_.inspector().hover({x, y}); }

void EventWindow::press(float x, float y, bool) { host_.inspector().pointer_pressed({x, y}); }

}  // namespace velmar::velmar_client
