#pragma once
// A paint sink that fades everything it hands on by one factor in 0..1 (a factor outside takes
// the nearer end): a sheet or window opening or closing is drawn through it at its eased
// progress. Owns nothing and lives for one paint call:
//   FadeSink faded(sink, eased);  painter.paint_body(faded, ...);
#include <algorithm>

#include "paint/ui_paint/forwarding_sink.hpp"

namespace velmar::ui_paint {

class FadeSink final : public ForwardingSink {
public:
    FadeSink(PaintSink& inner, float alpha) : ForwardingSink(inner), alpha_(std::clamp(alpha, 0.0f, 1.0f)) {}

private:
    Rgba paint(Rgba colour) const override {
        colour.a *= alpha_;
        return colour;
    }
    float fade(float alpha) const override { return alpha * alpha_; }

    float alpha_;
};

}  // namespace velmar::ui_paint
