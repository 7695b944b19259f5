/*
 * Works out the sizes and timings the pane animates with, keeping no state beyond the ShareMotion
 * it is called on. The eased share decides how divide_data_area splits the width, and pulse_wait
 * predicts when pulse_level will next give another number, so both must round brightness the same
 * way.
 */
#include "dataview/dataview_pane/motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/ui_lists/scroll.hpp"

namespace velmar::dataview_pane {

namespace {
constexpr double kFrame = 1.0 / 60.0;

double brightness(double phase) { return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase); }
}  // namespace

float ShareMotion::share() const noexcept {
    if (settled()) return std::clamp(to, 0.0f, 1.0f);
    const float eased = ui_lists::smootherstep(progress).first;
    return std::clamp(from + (to - from) * eased, 0.0f, 1.0f);
}

bool ShareMotion::advance(float dt) noexcept {
    if (settled()) return false;
    progress = std::min(progress + dt / kModeDuration, 1.0f);
    return !settled();
}

DataSplit divide_data_area(const Rect& area, float share, float padding, float pixel_scale) {
    const float width = area.width;
    const float m = std::clamp(share, 0.0f, 1.0f);
    // The gap shrinks to the thinner side, so it is 0 at shares 0 and 1. Width 1000, share 0.5 and
    // padding 10 give a gap of 10 and two sides of 495.
    const float gap = std::max(std::min({padding, width * m, (1.0f - m) * width}), 0.0f);
    float table_width = 0.0f;
    if (m >= 1.0f) {
        table_width = width;
    } else if (m > 0.0f) {
        const float scale = pixel_scale > 0.0f ? pixel_scale : 1.0f;
        table_width = std::round((width - gap) * m * scale) / scale;
    }
    DataSplit split;
    split.table = {area.x, area.y, table_width, area.height};
    float chart_width = m >= 1.0f ? 0.0f : width - table_width - gap;
    // The negated test also turns a NaN width into 0.
    if (!(chart_width > 0.0f)) chart_width = 0.0f;
    split.chart = {area.x + table_width + gap, area.y, chart_width, area.height};
    return split;
}

int pulse_level(float phase) {
    double fraction = phase - std::floor(phase);
    return static_cast<int>(std::lround(brightness(fraction) * 16.0));
}

double pulse_wait(double phase) {
    const double p = phase - std::floor(phase);
    const int level = static_cast<int>(std::lround(brightness(p) * 16.0));
    // Brightness b is reached on the rising half at acos(1 - 2b) / 2π, on the falling half at 1 - that.
    const auto rising = [](double b) { return std::acos(std::clamp(1.0 - 2.0 * b, -1.0, 1.0)) / (2.0 * std::numbers::pi); };
    double next = 0.0;
    if (p < 0.5) {
        const double up = (level + 0.5) / 16.0;
        // Level 16 has no higher step, so it ends on the falling half. At phase 0 the level is 0,
        // `up` is 0.03125 and rising gives about 0.057, so the wait is 0.09 s plus one frame.
        next = up < 1.0 ? rising(up) : 1.0 - rising((level - 0.5) / 16.0);
    } else if (level - 0.5 > 0.0) {
        next = 1.0 - rising((level - 0.5) / 16.0);
    } else {
        next = 1.0 + rising(0.5 / 16.0);
    }
    return std::max(next - p, 0.0) * kPulsePeriod + kFrame;
}

}  // namespace velmar::dataview_pane
