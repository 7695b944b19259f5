#pragma once
// The Data tab's calendar pop-up over a date or date-range editor: a preset column headed by a
// "Relative" toggle, one month grid (a date) or two side by side (a range), the month arrows and
// a footer with "Reset", "Cancel" and "Apply". The tab owns it while it is open, keeps the
// buttons' hover and press flags and feeds it the picker's day cells to paint; the pop-up itself
// only lays out, answers where a day or preset is, and paints.
//
//   popup = CalendarPopup::layout(dialog, field, 2, preset_names, look, fonts);
//   popup->set_titles(titles, look, fonts);
//   if (auto day = popup->day_at(x, y)) press(cells[day->month][day->cell]);
//   popup->paint(sink, colours, {left, right}, true, matching, hovered, today);
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_core/toggle.hpp"
#include "ui/ui_dates/date_range.hpp"

namespace velmar::configure {

// One of the pop-up's five buttons: the month arrows carry their icon, the footer's their key.
struct PopupButton {
    ui_paint::Rect rect{};
    std::string name;
    float icon_size = 16.0f;
    float padding = 6.0f;
    bool hovered = false, pressed = false, enabled = true;
};

// The pop-up's sizes at a density: 0 compact, 1 normal, 2 and above comfortable.
struct CalendarDensity {
    float cell, cell_gap, inset, month_gap, preset_column, footer_height, button_height, arrow_size;
    static CalendarDensity for_density(std::uint64_t density);
};

// Where the pop-up's parts sit, worked out once when it opens.
struct PickerGeometry {
    ui_paint::Rect rect{};
    std::vector<ui_paint::Rect> preset_rows;
    std::vector<ui_dates::CalendarOrigin> month_origins;  // one a shown month, its title's top-left
    float preset_right = 0.0f;                            // the preset column's right edge
    ui_paint::Rect toggle{};                              // the "Relative" box
    float footer_top = 0.0f;
};

struct CalendarDay {
    std::size_t month = 0;
    std::size_t cell = 0;  // row x 7 + column
};

class CalendarPopup {
public:
    // A fresh pop-up of `months` grids (1 or 2) next to `anchor` inside `dialog`.
    static CalendarPopup layout(const ui_paint::Rect& dialog, const ui_paint::Rect& anchor, std::size_t months,
                                std::span<const std::string> preset_names, const ConfigMetrics& look,
                                ui_paint::FontSystem& fonts);
    // One title a shown month, semibold, elided past 7 cells.
    void set_titles(std::span<const std::string> titles, const ConfigMetrics& look, ui_paint::FontSystem& fonts);
    // The day cell under the point (edges included; the gaps between cells belong to the slots).
    std::optional<CalendarDay> day_at(float x, float y) const;
    // Where a day cell is painted.
    ui_paint::Rect day_rect(std::size_t month, std::size_t cell) const;
    std::optional<std::size_t> preset_at(ui_paint::Point at) const;
    // `months` holds one cell grid a shown month; `range` tells a range's one-day span (filled)
    // from a date's chosen day (outlined).
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours,
               std::span<const ui_dates::CalendarCells> months, bool range, std::optional<std::size_t> selected_preset,
               std::optional<std::size_t> hovered_preset, std::optional<ui_dates::CivilDate> today) const;

    const ui_paint::Rect& rect() const { return geometry.rect; }

    CalendarDensity density{};
    float text_line = 18.0f, small_line = 14.0f;
    PickerGeometry geometry;
    std::optional<ui_paint::Label> relative_label;
    std::vector<ui_paint::Label> day_labels;      // "1" to "31"
    std::vector<ui_paint::Label> weekday_labels;  // "Su" to "Sa"
    std::vector<ui_paint::Label> month_titles;
    std::vector<ui_paint::Label> preset_labels;
    std::vector<ui_paint::Label> button_labels;  // "Reset", "Cancel", "Apply"
    // Its button takes the presses and hovers of the whole toggle row; `geometry.toggle` is the box.
    ui_core::Toggle relative_toggle;
    PopupButton prev_month, next_month;
    PopupButton reset_button, cancel_button, apply_button;

private:
    float grid_top(std::size_t month) const;
};

}  // namespace velmar::configure
