#pragma once
// A paint sink that fades everything it hands on by one factor: a sheet opening or closing is
// drawn through it at its eased progress. Owns nothing and lives for one paint call:
//   FadeSink faded(sink, eased);  painter.paint_body(faded, ...);
#include "paint/ui_paint/forwarding_sink.hpp"

namespace velmar::access_pane {

class FadeSink final : public ui_paint::ForwardingSink {
public:
    FadeSink(ui_paint::PaintSink& inner, float alpha) : ForwardingSink(inner), alpha_(alpha < 0.0f ? 0.0f : alpha) {}

private:
    ui_paint::Rgba paint(ui_paint::Rgba colour) const override {
        colour.a *= alpha_;
        return colour;
    }
    float fade(float alpha) const override { return alpha * alpha_; }

    float alpha_;
};

}  // namespace velmar::access_pane
