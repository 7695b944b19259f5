/*
 * Derives from a table of values the statistics a chart needs for its layout. `ChartInput::make`
 * calls `ChartStats::compute`, which combines the two ranges, the stacked slots, the pie shares
 * and the largest magnitude, and then bundles them with the data. NaN marks a missing value
 * throughout and is skipped, not treated as zero.
 */
#include "ui/chart_model/chart_input.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace velmar::chart {
namespace {

ValueRange stacked_range(const ChartData& data) {
    // Starting both ends at zero keeps the baseline in the range, even when all values have the
    // same sign.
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
    // Without any height the range would be empty, so an axis of 0 to 1 stands in.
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
    // `low` is still infinite if no value was present, which makes this the exit for empty data.
    if (!std::isfinite(low)) return {0.0, 1.0};
    // A single distinct value would give a range of zero width. It is widened by a tenth but at
    // least by 1: 50 becomes 45 to 55, and 5 becomes 4 to 6.
    if (low == high) {
        const double widen = std::max(std::fabs(low) * 0.1, 1.0);
        return {low - widen, high + widen};
    }
    return {low, high};
}

// Each category's slice is the sum of its finite positive values, so {1, -5} counts as 1.
// Categories without such a value are left out, and the rest keep their original index.
std::vector<PieShare> shares_of(const ChartData& data) {
    std::vector<double> sums(data.values.size(), 0.0);
    double total = 0.0;
    for (std::size_t category = 0; category < data.values.size(); ++category) {
        for (const double value : data.values[category])
            if (std::isfinite(value) && value > 0.0) sums[category] += value;
        total += sums[category];
    }
    std::vector<PieShare> shares;
    // Leaves before the division below when there is nothing to share out.
    if (!(total > 0.0)) return shares;
    for (std::size_t category = 0; category < sums.size(); ++category)
        if (sums[category] > 0.0) shares.push_back({category, sums[category] / total});
    return shares;
}

}  // namespace

ChartStats ChartStats::compute(const ChartData& data) {
    ChartStats stats;
    stats.stacked = stacked_range(data);
    stats.value = value_range(data);
    const std::size_t series = data.series.size();
    // New slots start as absent, so missing values need no write of their own.
    stats.slots.resize(data.values.size() * series);
    for (std::size_t category = 0; category < data.values.size(); ++category) {
        const std::vector<double>& values = data.values[category];
        assert(values.size() == series && "every category holds one value per series");
        double positive = 0.0, negative = 0.0;
        // The second bound keeps a longer list from writing into the next category's slots where
        // the assert is compiled out.
        for (std::size_t s = 0; s < values.size() && s < series; ++s) {
            const double value = values[s];
            StackSlot& slot = stats.slots[category * series + s];
            if (std::isnan(value)) continue;
            if (value >= 0.0) {
                slot = {true, positive, positive + value};
                positive += value;
            } else {
                // `lower` stays the smaller number on this side too: after -2, a value of -1 gives
                // the slot -3 to -2.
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
    // All-zero or empty data reports 1, so the magnitude can serve as a divisor.
    stats.largest_magnitude = largest == 0.0 ? 1.0 : largest;
    return stats;
}

ChartInput ChartInput::make(ChartData data, ChartBinding binding) {
    // Must come before the return, which moves `data` away.
    ChartStats stats = ChartStats::compute(data);
    return {std::move(data), std::move(stats), std::move(binding)};
}

std::vector<std::pair<std::size_t, std::size_t>> finite_runs(std::span<const double> values) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t start = 0;
    bool open = false;
    for (std::size_t index = 0; index < values.size(); ++index) {
        const bool present = !std::isnan(values[index]);
        // `open` still describes the previous value here, so a run starts or ends exactly where
        // presence changes. It may be updated only after both checks.
        if (present && !open) start = index;
        if (!present && open) runs.emplace_back(start, index);
        open = present;
    }
    // A run that reaches the last value has no gap after it to close it.
    if (open) runs.emplace_back(start, values.size());
    return runs;
}

}  // namespace velmar::chart
