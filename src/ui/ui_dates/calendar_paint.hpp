#pragma once
// Painting of the date pickers through a PaintSink: month calendars (heading, weekday letters,
// day cells with the range band), the preset column and the range picker's popup. Sizes come
// from the owner's metrics; `CalendarPaint` keeps the shaped day numbers between frames.
//   CalendarPaint look;
//   look.paint_range_popup(sink, theme, range, presets, today, popup_rect, metrics, fonts);
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_dates/date_range.hpp"

namespace velmar::ui_dates {

struct CalendarMetrics {
    float cell_width = 32.0f;
    float row_height = 28.0f;
    float heading_height = 30.0f;
    float weekday_height = 20.0f;
    float padding = 12.0f;
    float preset_width = 132.0f;
    float preset_height = 26.0f;
    float gap = 20.0f;  // between the two calendars
};

class CalendarPaint {
public:
    // The day area's top-left for a calendar whose heading starts at `origin`.
    static CalendarOrigin day_origin(CalendarOrigin origin, const CalendarMetrics& metrics) noexcept {
        return {origin.x, origin.y + metrics.heading_height + metrics.weekday_height};
    }
    // Calendar origins of a range popup at `rect` (the left one, then the right one).
    static std::array<CalendarOrigin, 2> range_origins(const ui_paint::Rect& rect, const CalendarMetrics& metrics) noexcept;
    // Width and height a range popup needs for its presets and two calendars.
    static std::pair<float, float> range_popup_size(std::size_t preset_count, const CalendarMetrics& metrics) noexcept;

    void paint_month(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, CalendarOrigin origin,
                     const CalendarCells& cells, const CivilDate& shown, const CalendarMetrics& metrics,
                     ui_paint::FontSystem& fonts);
    void paint_presets(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& column,
                       std::span<const std::string> labels, std::optional<std::size_t> matching,
                       const CalendarMetrics& metrics, ui_paint::FontSystem& fonts);
    void paint_range_popup(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const DateRange& range,
                           std::span<const RangePreset> presets, const CivilDate& today, const ui_paint::Rect& rect,
                           const CalendarMetrics& metrics, ui_paint::FontSystem& fonts);

private:
    const ui_paint::TextBuffer& shaped(std::string_view text, std::uint16_t weight, ui_paint::FontSystem& fonts);

    std::deque<ui_paint::TextBuffer> cache_;  // stable references; small and bounded by the texts used
};

}  // namespace velmar::ui_dates
