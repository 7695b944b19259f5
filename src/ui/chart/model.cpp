/*
 * Builds the chart's colours from the UI theme, copying some as they are and converting linear
 * floats and packed words to `Rgba`.
 */
#include "ui/chart/model.hpp"

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/theme.hpp"

namespace velmar::chart {
namespace {

Rgba from_linear_triple(const ui_paint::Linear& colour) {
    const auto channel = [](float c) {
        // The lower bound comes first because a negative base with a fractional exponent gives
        // NaN. A channel of 0.5 becomes about 0.73, stored as 186; alpha skips this curve.
        return static_cast<std::uint8_t>(std::clamp(std::round(std::pow(std::max(c, 0.0f), 0.45454544f) * 255.0f), 0.0f, 255.0f));
    };
    return {channel(colour[0]), channel(colour[1]), channel(colour[2]), colour[3]};
}

Rgba from_argb(std::uint32_t word) {
    // Alpha sits in the top byte, and each cast keeps the low eight bits: 0x80FF4000 gives red
    // 255, green 64, blue 0 and alpha 128/255.
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word),
            static_cast<float>(word >> 24) / 255.0f};
}

}  // namespace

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

}  // namespace velmar::chart
