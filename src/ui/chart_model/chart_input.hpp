#pragma once
// What a chart shows, without a display: its configuration (`ChartConfig`), the data read from a
// built view (`ChartData`) with the statistics derived from it, and what the adapter used of the
// configuration (`ChartBinding`), bundled as `ChartInput`. The data-view model builds these off
// the frame thread; the chart widget (ui/chart) lays them out and paints them. Values are doubles
// and a missing value is NaN.
//   ChartInput input = ChartInput::make(std::move(data), binding);   // statistics computed here
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmar::chart {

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
    // What the definition asks of bars; carried for the wire, the renderer always stacks them.
    bool stacked = true;
    ChartSource categories = ChartSource::kRowGrouping;
    ChartSource series = ChartSource::kColumns;
    ChartKind kind = ChartKind::kBar;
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

// Maximal runs of present (non-NaN) values as half-open index ranges, in order.
std::vector<std::pair<std::size_t, std::size_t>> finite_runs(std::span<const double> values);

}  // namespace velmar::chart
