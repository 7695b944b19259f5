#pragma once
// The inspector ("Event") window's content: the payload inspector of the event the hub last asked
// to inspect, with its tabs Raw, Tree, Rendered and Data. It follows the hub shell's inspector
// target and asks for its window when a new event is inspected. Frame thread only.
#include <memory>

#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "hub/hub_slot/inspector_host.hpp"

namespace velmar::markdown {
class ShapingFonts;
}

namespace velmar::velmar_client {

class EventWindow final : public SatelliteContent {
public:
    EventWindow(hub_slot::HubSlot hub, std::shared_ptr<ui_paint::FontSystem> fonts,
                std::shared_ptr<const ui_paint::IconSource> icons);

    hub_slot::InspectorHost& host() { return host_; }

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override {}
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    void press(float x, float y, bool shift) override;
    void release(float x, float y, std::uint64_t now_ms) override;
    bool take_show_request() override;
    bool take_hide_request() override { return std::exchange(hide_requested_, false); }

private:
    std::shared_ptr<const markdown::ShapingFonts> markdown_fonts_;
    hub_slot::InspectorHost host_;
    ui_frames::FloatWindow frame_ = ui_frames::FloatWindow::new_fill_closable("Event");
    ui_paint::TextBuffer title_{15.0f, 20.0f};
    ui_paint::Rect area_{};
    bool show_requested_ = false, hide_requested_ = false;
};

}  // namespace velmar::velmar_client
