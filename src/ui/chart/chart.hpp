#pragma once
// The chart widget: one bar, line, area, heatmap or pie chart of a data view. Its host hands it
// the configuration and input of each adopted build, sets its rectangle, prepares it on frames
// where it shows and replays the prepared operations through the paint sink. Preparation caches
// label widths, the value axis and the series operations, so an unchanged chart costs one key
// comparison and a copy per frame. Frame thread only.
//   Chart chart(config, fonts);  chart.set_animated(true);
//   chart.set_input(std::move(input));
//   each frame: if (chart.tick(dt)) repaint();
//   chart.rect = area;  chart.prepare(fonts, ChartStyle::from_theme(theme), device_scale);
//   chart.paint(sink, ChartStyle::from_theme(theme));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "ui/chart/model.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::chart {

using ui_paint::FontSystem;
using ui_paint::Label;

// Labels kept across frames; preparation takes them again from index 0, so a label keeps its
// shaping while its text stays the same.
class LabelPool {
public:
    std::size_t label(std::string_view text, float font_size, float line_height, FontSystem& fonts);
    void reset() noexcept { in_use_ = 0; }
    void refit(FontSystem& fonts);
    Label& at(std::size_t index) { return labels_.at(index); }
    const Label& at(std::size_t index) const { return labels_.at(index); }
    std::size_t in_use() const noexcept { return in_use_; }
    std::size_t size() const noexcept { return labels_.size(); }

private:
    std::vector<Label> labels_;
    std::size_t in_use_ = 0;
};

struct AxisTick {
    std::string label;
    double value = 0.0;
    float width = 0.0f;
    float fade = 1.0f;
};

struct CategoryPlacement {
    std::string text;
    std::uint64_t category = 0;
    float x = 0.0f;
    float width = 0.0f;
    std::uint8_t row = 0;
    float fade = 1.0f;
};

enum class LabelMode : std::uint8_t { kOneRow = 0, kStaggered = 1, kShortened = 2, kThinned = 3, kAutomatic = 255 };

// One value axis and category label layout; during a transition two are blended.
struct AxisState {
    std::vector<AxisTick> ticks;
    std::vector<CategoryPlacement> placements;
    LabelMode mode = LabelMode::kOneRow;
    std::uint64_t label_step = 1;
    ValueRange domain;
    double increment = 0.0;
    double step = 1.0;
    float rows_factor = 1.0f;
    float gutter = 0.0f;
    bool row_names = false;

    // Same domain, increment, mode, step, tick values and labelled categories.
    bool same_as(const AxisState& other) const;
    static AxisState blend(const AxisState& previous, const AxisState& current, float e);
};

struct CategoryWidths {
    std::vector<std::pair<bool, float>> entries;  // (measured, width) by category
    std::uint64_t generation = 0;
    std::size_t count = 0;
    float size = 0.0f, line_height = 0.0f, widest = 0.0f;
    std::uint64_t epoch = 0;
    std::size_t measured = 0;  // labels measured by the last rebuild
};

struct AxisKey {
    std::uint64_t generation = 0;
    ChartKind kind = ChartKind::kBar;
    ChartMetrics metrics;
    bool operator==(const AxisKey&) const = default;
};

struct InkKey {
    std::array<float, 4> plot{};  // x, y, width, height
    ValueRange domain;
    std::uint64_t generation = 0;
    float scale = 0.0f;
    ChartKind kind = ChartKind::kBar;
    bool points_visible = false;
    std::array<float, 5> metrics{};  // m0, m10..m13
    std::array<Rgba, 6> palette{};
    bool operator==(const InkKey&) const = default;
};

struct ChartModel {
    ChartData data;
    std::optional<ChartStats> stats;
    LabelPool pool;
    std::vector<ChartOp> ops;
    std::optional<CategoryWidths> widths;
    std::optional<AxisState> axis, previous_axis;
    float progress = 1.0f;
    float duration = 0.2f;
    std::optional<AxisKey> axis_key;
    bool prepared = false;
    bool animated = false;
    std::optional<InkKey> ink_key;
    std::vector<ChartOp> ink_ops;
    std::uint64_t series_omitted = 0;  // by the last series drawing
    Rect area{};
    Rect plot{};
    std::uint64_t generation = 0;
    ChartMetrics metrics;
    bool points_visible = false;
    ChartKind kind = ChartKind::kBar;
    LabelMode label_mode = LabelMode::kAutomatic;

    void paint_ops(ui_paint::PaintSink& sink) const;
};

class Chart {
public:
    Chart(ChartConfig config, FontSystem& fonts);

    void set_animated(bool on);
    void set_config(ChartConfig config);
    // Returns the input it replaces; every cache is invalid afterwards.
    ChartInput set_input(ChartInput input);
    void set_metrics(const ChartMetrics& metrics, FontSystem& fonts);
    void refresh_fonts(FontSystem& fonts);
    // Lays out and records the paint operations for `rect`; `pixel_scale` is device pixels per
    // logical pixel (0 turns snapping off).
    void prepare(FontSystem& fonts, const ChartStyle& style, float pixel_scale);
    // Advances the axis transition; true while a repaint is wanted.
    bool tick(float dt);
    void paint(ui_paint::PaintSink& sink, const ChartStyle& style) const;

    const ChartModel& model() const noexcept { return model_; }
    const ChartConfig& config() const noexcept { return config_; }
    const std::optional<ChartBinding>& binding() const noexcept { return binding_; }

    Rect rect{};  // set by the host before preparing

private:
    Label title_;
    ChartConfig config_;
    ChartModel model_;
    std::optional<ChartBinding> binding_;
};

// Indices 0..n-1 while a band is at least one device pixel wide, else one index per device pixel
// of the span, without repeats.
std::vector<std::size_t> sample_indices(std::size_t count, float span, float band);

}  // namespace velmar::chart
