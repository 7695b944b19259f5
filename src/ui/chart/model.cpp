#include "ui/chart/model.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "paint/ui_paint/theme.hpp"

namespace velmar::chart {
namespace {

ValueRange stacked_range(const ChartData& data) {
    double high = 0.0, low = 0.0;
    for (const std::vector<double>& values : data.values) {
        double positive = 0.0, negative = 0.0;
        for (const double value : values) {
            if (std::isnan(value)) continue;
            (value >= 0.0 ? positive : negative) += value;
        }
        high = std::max(high, positive);
        low = std::min(low, negative);
    }
    if (low == 0.0 && high == 0.0) return {0.0, 1.0};
    return {low, high};
}

ValueRange value_range(const ChartData& data) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const std::vector<double>& values : data.values) {
        for (const double value : values) {
            if (std::isnan(value)) continue;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    if (!std::isfinite(low)) return {0.0, 1.0};
    if (low == high) {
        const double widen = std::max(std::fabs(low) * 0.1, 1.0);
        return {low - widen, high + widen};
    }
    return {low, high};
}

std::vector<PieShare> shares_of(const ChartData& data) {
    std::vector<double> sums(data.values.size(), 0.0);
    double total = 0.0;
    for (std::size_t category = 0; category < data.values.size(); ++category) {
        for (const double value : data.values[category])
            if (std::isfinite(value) && value > 0.0) sums[category] += value;
        total += sums[category];
    }
    std::vector<PieShare> shares;
    if (!(total > 0.0)) return shares;
    for (std::size_t category = 0; category < sums.size(); ++category)
        if (sums[category] > 0.0) shares.push_back({category, sums[category] / total});
    return shares;
}

Rgba from_linear_triple(const ui_paint::Linear& colour) {
    const auto channel = [](float c) {
        return static_cast<std::uint8_t>(std::clamp(std::round(std::pow(std::max(c, 0.0f), 0.45454544f) * 255.0f), 0.0f, 255.0f));
    };
    return {channel(colour[0]), channel(colour[1]), channel(colour[2]), colour[3]};
}

Rgba from_argb(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word),
            static_cast<float>(word >> 24) / 255.0f};
}

}  // namespace

ChartStats ChartStats::compute(const ChartData& data) {
    ChartStats stats;
    stats.stacked = stacked_range(data);
    stats.value = value_range(data);
    const std::size_t series = data.series.size();
    stats.slots.resize(data.values.size() * series);
    for (std::size_t category = 0; category < data.values.size(); ++category) {
        const std::vector<double>& values = data.values[category];
        assert(values.size() == series && "every category holds one value per series");
        double positive = 0.0, negative = 0.0;
        for (std::size_t s = 0; s < values.size() && s < series; ++s) {
            const double value = values[s];
            StackSlot& slot = stats.slots[category * series + s];
            if (std::isnan(value)) continue;
            if (value >= 0.0) {
                slot = {true, positive, positive + value};
                positive += value;
            } else {
                slot = {true, negative + value, negative};
                negative += value;
            }
        }
    }
    stats.pie_shares = shares_of(data);
    double largest = 0.0;
    for (const std::vector<double>& values : data.values)
        for (const double value : values)
            if (!std::isnan(value)) largest = std::max(largest, std::fabs(value));
    stats.largest_magnitude = largest == 0.0 ? 1.0 : largest;
    return stats;
}

ChartInput ChartInput::make(ChartData data, ChartBinding binding) {
    ChartStats stats = ChartStats::compute(data);
    return {std::move(data), std::move(stats), std::move(binding)};
}

ChartStyle ChartStyle::from_theme(const ui_paint::Theme& theme) {
    ChartStyle style;
    style.palette = theme.copy_45_50;
    style.grid = from_linear_triple(theme.linear_51);
    style.axis = from_linear_triple(theme.linear_52);
    style.text = from_argb(theme.text_word);
    style.muted_text = from_argb(theme.muted_text_word);
    style.heat_negative = theme.copy_53_62[0];
    style.heat_neutral = theme.copy_53_62[1];
    style.heat_positive = theme.copy_53_62[2];
    return style;
}

std::vector<std::pair<std::size_t, std::size_t>> finite_runs(std::span<const double> values) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t start = 0;
    bool open = false;
    for (std::size_t index = 0; index < values.size(); ++index) {
        const bool present = !std::isnan(values[index]);
        if (present && !open) start = index;
        if (!present && open) runs.emplace_back(start, index);
        open = present;
    }
    if (open) runs.emplace_back(start, values.size());
    return runs;
}

}  // namespace velmar::chart
