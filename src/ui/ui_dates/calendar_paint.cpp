/*
 * Draws the date range popup: a column of presets, a divider and two month grids side by side.
 * paint_range_popup draws the frame, then passes areas to paint_presets and paint_month, both of
 * which get their text through shaped and its cache. range_popup_size and range_origins describe
 * the same layout as the painting code, so a change to padding, divider or gap has to be made in
 * all of them together. Later drawing covers earlier drawing, which fixes the order of the steps.
 */
#include "ui/ui_dates/calendar_paint.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace velmar::ui_dates {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

Rgba fill(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }
Rgba ink(std::uint32_t word) { return ui_paint::from_word(word); }

constexpr std::string_view kWeekdays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// Centres by the first line's width. Text wider than the box gets a negative offset and overhangs
// equally on both sides.
void centred_text(ui_paint::PaintSink& sink, const ui_paint::TextBuffer& text, const Rect& box, Rgba colour) {
    sink.text(text, box.x + (box.width - text.first_line_width()) / 2.0f, box.y + (box.height - text.line_height()) / 2.0f,
              box, colour);
}

// These two tests compare enumerators by order, so adding or moving a Kind can change which cells
// get a band or a disc.
bool in_band(CalendarCell::Kind kind) noexcept { return kind >= CalendarCell::Kind::InRange; }
bool is_end(CalendarCell::Kind kind) noexcept { return kind >= CalendarCell::Kind::Start; }

}  // namespace

// Finds text by string and weight in a linear search, and shapes it only on the first request. The
// font size and line height are fixed here; if they varied, they would have to join the key. The
// result is a reference into the cache, and the callers here finish drawing with it before asking
// for another.
const ui_paint::TextBuffer& CalendarPaint::shaped(std::string_view text, std::uint16_t weight, ui_paint::FontSystem& fonts) {
    for (ui_paint::TextBuffer& buffer : cache_)
        if (buffer.text() == text && buffer.attrs().weight == weight) return buffer;
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    ui_paint::TextBuffer& buffer = cache_.emplace_back(12.0f, 16.0f);
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    return buffer;
}

std::array<CalendarOrigin, 2> CalendarPaint::range_origins(const Rect& rect, const CalendarMetrics& metrics) noexcept {
    // Left to right: padding, presets, padding, the divider's 1 unit, padding, then the first
    // grid.
    const float left = rect.x + metrics.padding + metrics.preset_width + metrics.padding + 1.0f + metrics.padding;
    const float top = rect.y + metrics.padding;
    return {CalendarOrigin{left, top}, CalendarOrigin{left + 7.0f * metrics.cell_width + metrics.gap, top}};
}

std::pair<float, float> CalendarPaint::range_popup_size(std::size_t preset_count,
                                                        const CalendarMetrics& metrics) noexcept {
    // Three paddings lie left of the grids and one right of them. With padding 8, presets 100,
    // cells 30 and a gap of 16 the width is 32 + 100 + 1 + 420 + 16 = 569; the second grid then
    // starts at 351, ends at 561 and leaves the last 8.
    const float width = metrics.padding * 4.0f + metrics.preset_width + 1.0f + 14.0f * metrics.cell_width + metrics.gap;
    // Six rows, because a 31-day month that starts on a Saturday reaches into a sixth week. The
    // popup keeps one height whichever month is shown.
    const float calendars = metrics.heading_height + metrics.weekday_height + 6.0f * metrics.row_height;
    const float column = static_cast<float>(preset_count) * metrics.preset_height;
    return {width, 2.0f * metrics.padding + std::max(calendars, column)};
}

void CalendarPaint::paint_month(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, CalendarOrigin origin,
                                const CalendarCells& cells, const CivilDate& shown, const CalendarMetrics& metrics,
                                ui_paint::FontSystem& fonts) {
    const float width = 7.0f * metrics.cell_width;
    centred_text(sink, shaped(format_month_year(CivilDate{shown.year, shown.month, 1}), 600, fonts),
                 {origin.x, origin.y, width, metrics.heading_height}, ink(theme.text_word));
    for (std::size_t column = 0; column < 7; ++column)
        centred_text(sink, shaped(kWeekdays[column], 400, fonts),
                     {origin.x + static_cast<float>(column) * metrics.cell_width, origin.y + metrics.heading_height,
                      metrics.cell_width, metrics.weekday_height},
                     ink(theme.muted_text_word));
    const CalendarOrigin days = day_origin(origin, metrics);
    // The inset leaves a gap between the bands of successive weeks; half the band's height as
    // radius gives a fully round end.
    const float inset = 2.0f, band_height = metrics.row_height - 2.0f * inset, round = band_height / 2.0f;
    for (std::size_t position = 0; position < cells.size(); ++position) {
        const CalendarCell& cell = cells[position];
        // Cells run week by week: position 9 is column 2 of row 1.
        const Rect box{days.x + static_cast<float>(position % 7) * metrics.cell_width,
                       days.y + static_cast<float>(position / 7) * metrics.row_height, metrics.cell_width,
                       metrics.row_height};
        // Days of the neighbouring months get their muted number and nothing else, even if the
        // range covers them, so the continue must come before the band.
        if (!cell.in_month) {
            centred_text(sink, shaped(fmt::format("{}", cell.date.day), 400, fonts), box,
                         ui_paint::from_word(theme.muted_text_word));
            continue;
        }
        const Rect band{box.x, box.y + inset, box.width, band_height};
        if (in_band(cell.kind)) {
            // Only the sides flagged in the cell are rounded; the others stay square, so that
            // adjoining cells form one unbroken band.
            const float left = cell.round_left ? round : 0.0f, right = cell.round_right ? round : 0.0f;
            sink.fill_rounded_rect(band, {left, right, right, left}, fill(theme.accent_soft));
        }
        Rgba text = ink(theme.text_word);
        // The disc goes over the band and turns the number white, so this has to follow the band
        // and precede the text.
        if (is_end(cell.kind)) {
            const float side = std::min(box.width, band_height);
            sink.fill_rounded_rect_uniform({box.x + (box.width - side) / 2.0f, band.y, side, side}, side / 2.0f,
                                           fill(theme.accent));
            text = Rgba{255, 255, 255, 1.0f};
        } else if (cell.kind == CalendarCell::Kind::Today) {
            // Today gets a ring with a transparent middle, and only when the cell is not an end of
            // the range, since this is the else branch.
            const float side = std::min(box.width, band_height);
            sink.fill_framed_rect({box.x + (box.width - side) / 2.0f, band.y, side, side}, 1.0f,
                                  {side / 2.0f, side / 2.0f, side / 2.0f, side / 2.0f}, fill(theme.accent),
                                  Rgba{0, 0, 0, 0.0f});
        }
        centred_text(sink, shaped(fmt::format("{}", cell.date.day), is_end(cell.kind) ? 600 : 400, fonts), box, text);
    }
}

void CalendarPaint::paint_presets(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& column,
                                  std::span<const std::string> labels, std::optional<std::size_t> matching,
                                  const CalendarMetrics& metrics, ui_paint::FontSystem& fonts) {
    for (std::size_t index = 0; index < labels.size(); ++index) {
        const Rect row{column.x, column.y + static_cast<float>(index) * metrics.preset_height, column.width,
                       metrics.preset_height};
        // Stops at the first row that would cross the column's bottom edge, so no row is drawn in
        // part. With rows of 24, a column of 100 shows four.
        if (row.y + row.height > column.y + column.height) break;
        // When no preset matches, the optional is empty and equals no index, so no row is
        // highlighted.
        if (matching == index) sink.fill_rounded_rect_uniform(row, theme.corner_radius, fill(theme.selected_hover));
        const auto& label = shaped(labels[index], 400, fonts);
        sink.text(label, row.x + 8.0f, row.y + (row.height - label.line_height()) / 2.0f, column,
                  matching == index ? ink(theme.selected_text_word) : ink(theme.text_word));
    }
}

void CalendarPaint::paint_range_popup(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const DateRange& range,
                                      std::span<const RangePreset> presets, const CivilDate& today, const Rect& rect,
                                      const CalendarMetrics& metrics, ui_paint::FontSystem& fonts) {
    const float radius = theme.corner_radius + 2.0f;
    sink.fill_framed_rect(rect, 1.0f, {radius, radius, radius, radius}, fill(theme.border), fill(theme.panel));
    std::vector<std::string> labels;
    for (const RangePreset& preset : presets) labels.push_back(preset.label);
    // This column and the divider below must agree with range_origins: the divider stands one
    // padding after the column, and the first grid begins 1 unit and one padding after that.
    const Rect column{rect.x + metrics.padding, rect.y + metrics.padding, metrics.preset_width,
                      rect.height - 2.0f * metrics.padding};
    paint_presets(sink, theme, column, labels, range.matching_preset(presets, today), metrics, fonts);
    sink.hairline({column.x + column.width + metrics.padding, rect.y + metrics.padding, 1.0f, column.height},
                  fill(theme.divider));
    const auto origins = range_origins(rect, metrics);
    // The flag and the month go together: false with the shown month, true with the one after it.
    // Swapping only one of them would put a heading over another month's days.
    paint_month(sink, theme, origins[0], range.calendar_cells(false, today), range.shown_month(), metrics, fonts);
    paint_month(sink, theme, origins[1], range.calendar_cells(true, today), range.shown_month().add_months(1), metrics,
                fonts);
}

}  // namespace velmar::ui_dates
