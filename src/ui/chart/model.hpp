#pragma once
// The records the chart widget and its hosts exchange beside what it draws (ui/chart_model): how
// big (`ChartMetrics`), in which colours (`ChartStyle`, from the UI theme), and the paint
// operations preparation produces. Geometry is in logical pixels.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "ui/chart_model/chart_input.hpp"

namespace velmar::ui_paint {
struct Theme;
}

namespace velmar::chart {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

// Sizes in logical pixels; the defaults are what a new chart starts with and what the data-view
// pane passes every frame.
struct ChartMetrics {
    float bar_fraction = 0.68f;          // m0: bar width as a share of the band
    float value_label_size = 12.0f;      // m1
    float tick_spacing = 16.0f;          // m2: half the least distance between ticks
    float category_label_size = 12.0f;   // m3
    float category_band = 22.0f;         // m4
    float legend_label_size = 12.0f;     // m5
    float legend_band = 26.0f;           // m6
    float axis_gap = 8.0f;               // m7
    float label_gap = 8.0f;              // m8
    float fitted_label_minimum = 28.0f;  // m9
    float line_width = 2.0f;             // m10
    float marker_size = 5.0f;            // m11: 0 turns markers off
    float area_outer_alpha = 0.9f;       // m12
    float area_inner_alpha = 0.25f;      // m13
    float title_size = 14.0f;            // m14
    float title_band = 26.0f;            // m15
    float message_size = 14.0f;          // m16
    float message_line_height = 18.0f;   // m17
    bool grid = true;
    std::array<std::uint8_t, 3> extra{};  // cache keys only
    bool operator==(const ChartMetrics&) const = default;
};

struct ChartStyle {
    std::array<Rgba, 6> palette{};  // series s (a pie's category c) takes palette[s mod 6]
    Rgba grid, axis;
    Rgba text, muted_text;
    Rgba heat_negative, heat_neutral, heat_positive;

    static ChartStyle from_theme(const ui_paint::Theme& theme);
};

struct FillOp {
    Rgba colour;
    Rect rect;
};
struct TriangleOp {
    Point points[3];
    Rgba colours[3];
};
struct PolylineOp {
    float width = 1.0f;
    Rgba colour;
    std::vector<Point> points;
};
struct TextOp {
    std::uint64_t label = 0;  // index into the label pool
    float x = 0.0f, y = 0.0f;  // the label's top-left
    Rgba colour;
    Rect clip;
};
using ChartOp = std::variant<FillOp, TriangleOp, PolylineOp, TextOp>;

}  // namespace velmar::chart
