#pragma once
// The records the chart and its hosts exchange: what to draw (`ChartConfig`, `ChartData` with the
// statistics derived from it, bundled as `ChartInput`), how big (`ChartMetrics`), in which
// colours (`ChartStyle`, from the UI theme), and the paint operations preparation produces.
// Geometry is in logical pixels; values are doubles and a missing value is NaN.
//   ChartInput input = ChartInput::make(std::move(data), binding);   // statistics computed here
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_paint {
struct Theme;
}

namespace velmar::chart {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

enum class ChartKind : std::uint8_t { kBar = 0, kLine = 1, kArea = 2, kHeatmap = 3, kPie = 4 };

// Where categories or series come from: a row-grouping level, the pivot column paths, or the
// visible value columns (measures of a pivot).
enum class ChartSource : std::uint8_t { kRowGrouping = 0, kColumnGrouping = 1, kColumns = 2 };

struct ChartConfig {
    std::string title;
    std::optional<std::string> row_grouping_field;  // the adapter's, not the chart's
    std::optional<std::string> value_field;         // the adapter's, not the chart's
    std::uint8_t flags = 0;                         // carried, never read
    bool points_visible = false;
    ChartSource categories = ChartSource::kRowGrouping;
    ChartSource series = ChartSource::kColumns;
    ChartKind kind = ChartKind::kBar;  // bars and areas are always stacked
    friend bool operator==(const ChartConfig&, const ChartConfig&) = default;
};

struct ChartData {
    std::vector<std::string> categories;
    std::vector<std::string> series;
    // values[c][s]; every category's list holds exactly one value per series.
    std::vector<std::vector<double>> values;
    bool percent = false;          // the axis shows values x 100 with "%"
    bool no_abbreviation = false;  // crowded category labels are thinned, never shortened
};

struct StackSlot {
    bool present = false;
    double lower = 0.0;
    double upper = 0.0;
    bool operator==(const StackSlot&) const = default;
};

struct ValueRange {
    double low = 0.0;
    double high = 1.0;
    bool operator==(const ValueRange&) const = default;
};

struct PieShare {
    std::uint64_t category = 0;
    double share = 0.0;
    bool operator==(const PieShare&) const = default;
};

struct ChartStats {
    std::vector<StackSlot> slots;  // category-major: slot of (c, s) at c x series count + s
    std::vector<PieShare> pie_shares;
    std::uint64_t generation = 0;
    ValueRange stacked;
    ValueRange value;
    double largest_magnitude = 1.0;

    static ChartStats compute(const ChartData& data);
};

struct ChartBinding {
    std::optional<std::string> row_grouping_field;
    std::optional<std::string> value_field;
    bool adjusted = false;
    ChartSource categories = ChartSource::kRowGrouping;
    ChartSource series = ChartSource::kColumns;
    friend bool operator==(const ChartBinding&, const ChartBinding&) = default;
};

struct ChartInput {
    ChartData data;
    ChartStats stats;
    ChartBinding binding;

    static ChartInput make(ChartData data, ChartBinding binding);
};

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

// Maximal runs of present (non-NaN) values as half-open index ranges, in order.
std::vector<std::pair<std::size_t, std::size_t>> finite_runs(std::span<const double> values);

}  // namespace velmar::chart
