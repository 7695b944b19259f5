#pragma once
// What the chart tests share: the embedded fonts, and chart data from a table of values.
#include <string>
#include <vector>

#include "platform/fonts.hpp"
#include "ui/chart/model.hpp"

namespace velmar::chart::test {

inline platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Categories "c0", "c1", ... and series "s0", "s1", ... around values[c][s].
inline ChartInput input_of(std::vector<std::vector<double>> values, std::size_t series_count = 0) {
    ChartData data;
    if (series_count == 0 && !values.empty()) series_count = values.front().size();
    for (std::size_t category = 0; category < values.size(); ++category)
        data.categories.push_back("c" + std::to_string(category));
    for (std::size_t series = 0; series < series_count; ++series) data.series.push_back("s" + std::to_string(series));
    data.values = std::move(values);
    return ChartInput::make(std::move(data), {});
}

}  // namespace velmar::chart::test
