#pragma once
// A row of adjacent segments of which at most one is selected: view switches and mode pickers.
// The control keeps state and geometry only; the host sets the widths, feeds the pointer, and
// selects on a release over the pressed segment (the control never selects by itself):
//   seg.press(at);  ...;  if (auto [same, index] = seg.release(at); same) seg.set_selected(index);
// The painters draw it from `paint_plan`: a framed bar, highlights, dividers, labels or icons.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::ui_splits {

struct SegmentPaint {
    std::optional<ui_paint::Linear> colour;  // absent: the segment is not filled
    ui_paint::Rect visible{};
    ui_paint::Radii radii{0, 0, 0, 0};
    std::uint32_t label_word = 0;
    float opacity = 1.0f;
};

struct SegmentedPlan {
    std::vector<SegmentPaint> segments;
    std::vector<float> dividers;  // x of the boundaries strictly inside the span
    ui_paint::Linear frame_fill{};
    ui_paint::Linear frame_border{};
    ui_paint::Linear divider_colour{};
    float opacity = 1.0f;
};

struct Segmented {
    std::optional<std::size_t> selected, hovered, pressed;
    std::vector<float> widths;
    std::vector<bool> segment_enabled;
    ui_paint::Rect rect{};
    bool enabled = true;

    explicit Segmented(std::size_t count = 0) : widths(count, 0.0f), segment_enabled(count, true) {}

    std::size_t count() const noexcept { return widths.size(); }
    void set_widths(std::span<const float> new_widths);
    bool set_selected(std::optional<std::size_t> index);
    ui_paint::Rect segment_rect(std::size_t index) const noexcept;
    float total_width() const noexcept;
    bool hit(ui_paint::Point at) const noexcept { return segment_at(at).has_value(); }
    bool hover(ui_paint::Point at);
    bool press(ui_paint::Point at);
    std::pair<bool, std::size_t> release(ui_paint::Point at);
    SegmentedPlan paint_plan(const ui_paint::Theme& theme, const ui_paint::Rect& span, float radius, float opacity) const;

    // The first enabled segment under the point; a point on a border hits the left segment.
    std::optional<std::size_t> segment_at(ui_paint::Point at) const noexcept;
    // A segment without a flag (widths set directly) counts as enabled.
    bool segment_on(std::size_t index) const noexcept {
        return index >= segment_enabled.size() || segment_enabled[index];
    }

    // Frame, then one centred label (or icon) a segment, drawn over the highlights and dividers.
    void paint(ui_paint::PaintSink& sink, std::span<const ui_paint::TextBuffer* const> labels, float label_height,
               const ui_paint::Theme& theme, float opacity) const;
    void paint_icons(ui_paint::PaintSink& sink, std::span<const std::string_view> icons, float inset_fraction,
                     const ui_paint::Theme& theme) const;
};

// Draws the bar, the highlights and the dividers; returns the plan for the contents.
SegmentedPlan paint_segmented_frame(ui_paint::PaintSink& sink, const Segmented& control, const ui_paint::Theme& theme,
                                    float opacity);

}  // namespace velmar::ui_splits
