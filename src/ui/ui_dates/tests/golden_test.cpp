// The range picker's popup end to end on SDL's offscreen driver: presets with the matching one
// marked, two month calendars with a band across week rows and the current day's ring.
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "ui/ui_dates/calendar_paint.hpp"

namespace velmar::ui_dates {
namespace {

using ui_edit::fonts;
using DatesScene = ui_edit::GoldenScene;

TEST_F(DatesScene, RangePopupMatchesTheGolden) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const CivilDate today = *CivilDate::from_ymd(2024, 8, 15);
    const auto presets = range_presets(today);
    DateRange range(today);
    range.apply_preset(presets[3], today);  // "Last 14 days", frozen to dates
    CalendarPaint look;
    CalendarMetrics metrics;
    metrics.cell_width = 30.0f;
    const auto [width, height] = CalendarPaint::range_popup_size(presets.size(), metrics);
    look.paint_range_popup(sink(), theme, range, presets, today, {10, 10, width, height}, metrics, fonts());
    compare(theme, "ui_dates_range.png");
}

}  // namespace
}  // namespace velmar::ui_dates
