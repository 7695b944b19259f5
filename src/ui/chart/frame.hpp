#pragma once
// What one preparation shares between its steps and the series drawing: the model it writes,
// the fonts and colours it reads, the pixel scale, and the text-placing helpers.
#include <cmath>
#include <string_view>
#include <vector>

#include "ui/chart/chart.hpp"

namespace velmar::chart::detail {

struct Frame {
    ChartModel& model;
    FontSystem& fonts;
    const ChartStyle& style;
    float pixel_scale = 1.0f;

    float snap(float value) const {
        return pixel_scale > 0.0f ? std::round(value * pixel_scale) / pixel_scale : value;
    }
    float text_width(std::string_view text, float size, float line_height) const;
    std::size_t take_label(std::string_view text, float size, float line_height) {
        return model.pool.label(text, size, line_height, fonts);
    }
    float label_width(std::size_t label) const { return model.pool.at(label).shown_width(); }
    // A Text operation whose first line's baseline sits at `baseline`.
    void push_label(std::size_t label, float x, float baseline, const Rect& clip, Rgba colour);
    void push_text(std::string_view text, float size, float line_height, float x, float baseline, const Rect& clip,
                   Rgba colour) {
        push_label(take_label(text, size, line_height), x, baseline, clip, colour);
    }
    void push_text_centred(std::string_view text, float size, float line_height, const Rect& rect, const Rect& clip,
                           Rgba colour);
    void extend_ops(const std::vector<ChartOp>& cached) { model.ops.insert(model.ops.end(), cached.begin(), cached.end()); }
};

// Appends the marks of the model's kind for the plot and domain drawn this frame (bars, lines,
// areas from the ink cache when its key holds).
void draw_series(Frame& frame, const Rect& plot, const ValueRange& domain, bool row_names);

inline Rgba with_alpha_factor(Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

}  // namespace velmar::chart::detail
