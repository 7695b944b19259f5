#pragma once
// The pane's moving parts as plain arithmetic: the table's animated share of the data area and
// the rectangles it gives, the refresh pulse's 17 brightness levels and when the next one is due.
//   const DataSplit split = divide_data_area(inset, share, padding, pixel_scale);
//   if (pulse_level(phase) != level_before) repaint();
#include <cstdint>
#include <optional>

#include "paint/ui_paint/colour.hpp"

namespace velmar::dataview_pane {

using ui_paint::Rect;

inline constexpr float kModeDuration = 0.57f;   // seconds of the table/chart mode animation
inline constexpr float kPulsePeriod = 1.6f;     // seconds of one refresh pulse cycle
inline constexpr float kBannerDuration = 0.28f;

// The animated mode change: the table's share of the data width going from `from` to `to`.
struct ShareMotion {
    float from = 1.0f;
    float to = 1.0f;
    float progress = 1.0f;  // 1: settled

    bool settled() const noexcept { return progress >= 1.0f; }
    // The eased share, clamped to 0..1.
    float share() const noexcept;
    // True while it still runs after the step.
    bool advance(float dt) noexcept;
};

struct DataSplit {
    Rect table{};
    Rect chart{};
};

// The data area divided by the table's share: a padding-wide gap (less when a side is thinner)
// and the table's width snapped to device pixels.
DataSplit divide_data_area(const Rect& area, float share, float padding, float pixel_scale);

// round((0.5 - 0.5 cos 2πp) × 16) of the phase's fraction.
int pulse_level(float phase);
// Seconds until the pulse's level next changes, one frame added; `phase` in 0..1.
double pulse_wait(double phase);

}  // namespace velmar::dataview_pane
