/*
 * Lays out, hit-tests and paints a date picker with a preset column, one or two months and a
 * footer of buttons. The layout step measures labels, sizes the pop-up, places it near its field
 * and stores absolute rectangles. Hit tests and painting both read those rectangles, so what is
 * drawn and what reacts stay aligned. Month titles are set separately, while the day cells,
 * selection and hovered preset are handed to each paint.
 */
#include "dataview/configure/calendar_popup.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace velmar::configure {

namespace {

using ui_paint::Label;
using ui_paint::Rect;
using ui_paint::Rgba;

// Weeks start on Sunday, so column 0 of the painted header is "Su".
constexpr std::string_view kWeekdays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr float kPlacementGap = 8.0f;

// A negative `by` shrinks the rectangle: -8 gives the area the pop-up may use and -2 insets the
// check icon, while 1 makes room for a frame around a box.
Rect grown(const Rect& rect, float by) { return {rect.x - by, rect.y - by, rect.width + 2.0f * by, rect.height + 2.0f * by}; }

// The separator where it stands out from the pop-up's fill by `threshold`, else the border.
Rgba rule_colour(const ConfigColours& colours, float threshold) {
    // The threshold differs by rule. At a contrast of 1.12 the header rule, which asks for 1.1,
    // keeps the divider colour, while the column and footer rules, which ask for 1.15, take the
    // strong border.
    return contrast_ratio(colours.divider, colours.raised_bg) >= threshold ? colours.divider : colours.border_strong;
}

// `top` laid over `base` by its own opacity; the result is opaque.
Rgba over(Rgba base, Rgba top) {
    // Works per channel and treats `base` as opaque. With a base of 100, a top of 200 and an
    // opacity of 0.25 the result is 75 + 50 = 125.
    const auto mix = [&](std::uint8_t b, std::uint8_t t) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(b) * (1.0f - top.a) + static_cast<float>(t) * top.a));
    };
    return {mix(base.r, top.r), mix(base.g, top.g), mix(base.b, top.b), 1.0f};
}

Rgba scaled(Rgba colour, float factor) {
    // Factors must lie between 0 and 1 to stay within a byte; `paint()` passes 0.76, 0.88 or 1. A
    // channel of 200 at 0.88 becomes 176, and opacity is left alone.
    const auto scale = [&](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(static_cast<float>(c) * factor)); };
    return {scale(colour.r), scale(colour.g), scale(colour.b), colour.a};
}

void centred(ui_paint::PaintSink& sink, const Label& label, const Rect& box, float line, const Rect& clip, Rgba colour) {
    // Half of the spare room goes before the label, so a label 12 wide in a box 28 wide starts 8
    // in. A label wider than its box sticks out equally on both sides until `clip` cuts it.
    draw_label(sink, label, box.x + (box.width - label.shown_width()) / 2.0f, box.y + (box.height - line) / 2.0f, clip,
               colour);
}

// A cell's state as the pop-up paints it: 0 plain, 1 a date's chosen day, 2 inside the range,
// 3 its start, 4 its end, 5 a one-day range.
int day_state(const ui_dates::CalendarCell& cell, bool range) {
    using Kind = ui_dates::CalendarCell::Kind;
    // The numbers are ordered for `paint()`: from 3 upwards a cell is filled with the accent, and
    // up to 2 it can still carry the mark for today.
    switch (cell.kind) {
        case Kind::InRange: return 2;
        case Kind::Start: return 3;
        case Kind::End: return 4;
        case Kind::Single: return range ? 5 : 1;
        default: return 0;
    }
}

}  // namespace

CalendarDensity CalendarDensity::for_density(std::uint64_t density) {
    // The values are positional and follow the declaration order of the fields, so reordering
    // those would silently change the sizes. Density 0 and 1 have rows of their own; any other
    // value takes the roomiest one.
    if (density == 0) return {24.0f, 2.0f, 10.0f, 12.0f, 124.0f, 38.0f, 24.0f, 20.0f};
    if (density == 1) return {28.0f, 2.0f, 12.0f, 16.0f, 140.0f, 44.0f, 28.0f, 24.0f};
    return {32.0f, 2.0f, 14.0f, 20.0f, 156.0f, 50.0f, 32.0f, 28.0f};
}

// The steps build on each other: labels give the button widths, sizes give the placement, and
// every rectangle is derived from the final corner. Nothing is updated afterwards, so a moved
// anchor, another density or a different number of months needs a new layout.
CalendarPopup CalendarPopup::layout(const Rect& dialog, const Rect& anchor, std::size_t months,
                                    std::span<const std::string> preset_names, const ConfigMetrics& look,
                                    ui_paint::FontSystem& fonts) {
    CalendarPopup popup;
    const CalendarDensity d = CalendarDensity::for_density(look.density);
    popup.density = d;
    popup.text_line = look.body_line;
    popup.small_line = look.small_line;
    // At least one month keeps the unsigned `months - 1` below from wrapping round and
    // `month_origins` from being empty. Two is also what the hit test has room for.
    months = std::clamp<std::size_t>(months, 1, 2);

    // The labels first: the footer buttons are as wide as their words.
    const float preset_text = d.preset_column - d.inset;
    popup.relative_label = fitted_label("Relative", look.body_font, look.body_line, 400, preset_text, fonts);
    // Label `n` sits at index `n - 1`, which is how `paint()` looks it up.
    for (int day = 1; day <= 31; ++day)
        popup.day_labels.push_back(fitted_label(fmt::format("{}", day), look.small_font, look.small_line, 400, d.cell, fonts));
    for (std::string_view weekday : kWeekdays)
        popup.weekday_labels.push_back(fitted_label(weekday, look.small_font, look.small_line, 400, d.cell, fonts));
    for (const std::string& name : preset_names)
        popup.preset_labels.push_back(fitted_label(name, look.body_font, look.body_line, 400, preset_text, fonts));
    // The order is a contract: index 0 is Reset, 1 is Cancel and 2 is Apply, both for the widths
    // below and in `paint()`.
    for (std::string_view word : {"Reset", "Cancel", "Apply"})
        popup.button_labels.push_back(fitted_label(word, look.body_font, look.body_line, 400, 100.0f, fonts));

    // The picker's size: the preset column headed by the toggle row, the months beside it, the
    // footer under both.
    const float toggle_side = std::round(look.body_font);
    // The row is at least 18 high, even when a small font makes the box itself lower.
    const float toggle_row = std::max(toggle_side, 18.0f);
    const float preset_row = d.button_height;
    // Measured from the inset: the row, a gap of 6, the 1 pixel rule and the small gap. With a
    // body font of 13 and a `gap_xs` of 4 that is 18 + 6 + 1 + 4 = 29.
    const float presets_top = toggle_row + 6.0f + 1.0f + look.gap_xs;  // below the header rule
    const float presets_height = presets_top + static_cast<float>(preset_names.size()) * preset_row;
    // Room for six weeks is reserved whatever the month, so the height does not change from month
    // to month. With a cell of 28 and a gap of 2 the rows take 6 * 32 = 192. The terms before them
    // must match `grid_top()`.
    const float month_height = look.body_line + 4.0f + look.small_line + 2.0f + 6.0f * (d.cell + 2.0f * d.cell_gap);
    const float months_width = static_cast<float>(months) * 7.0f * d.cell + static_cast<float>(months - 1) * d.month_gap;
    // The lone 1 is the rule between the presets and the months.
    const float width = d.preset_column + 1.0f + d.inset + months_width + d.inset;
    // The taller of the two columns sets the height; the 1 belongs to the footer rule.
    const float height = d.inset + std::max(month_height, presets_height) + d.inset + 1.0f + d.footer_height;

    // Below the field, else above it, else beside it, 8 away and kept inside the dialog: the
    // pop-up never covers the field it edits.
    const Rect inside = grown(dialog, -kPlacementGap);
    const float right_limit = inside.x + inside.width, bottom_limit = inside.y + inside.height;
    // The inner `max` keeps the upper bound from falling below the lower one when the pop-up is
    // taller than the dialog, which `std::clamp` does not allow.
    const float clamped_y = std::clamp(anchor.y, inside.y, std::max(bottom_limit - height, inside.y));
    // The left limit is applied last, so a pop-up wider than the dialog keeps its left edge inside
    // and runs over on the right.
    float x = std::max(std::min(anchor.x, right_limit - width), inside.x);
    float y = anchor.y + anchor.height + kPlacementGap;
    // With usable space from 8 to 592, a field at 500 that is 24 high and a pop-up 300 high, below
    // would span 532 to 832. Above starts at 500 - 8 - 300 = 192, which fits, so the sides are not
    // tried.
    if (y + height > bottom_limit) {
        if (anchor.y - kPlacementGap - height >= inside.y) {
            y = anchor.y - kPlacementGap - height;
        } else if (anchor.x + anchor.width + kPlacementGap + width <= right_limit) {
            x = anchor.x + anchor.width + kPlacementGap;
            y = clamped_y;
        } else if (anchor.x - kPlacementGap - width >= inside.x) {
            x = anchor.x - kPlacementGap - width;
            y = clamped_y;
        } else {
            y = std::max(anchor.y - kPlacementGap - height, inside.y);
        }
    }

    PickerGeometry& g = popup.geometry;
    g.rect = {x, y, width, height};
    g.preset_right = x + d.preset_column;
    g.toggle = {x + d.inset, y + d.inset, toggle_side, toggle_side};
    // The footer starts with its rule, hence the extra 1; the buttons are centred in what lies
    // below it.
    g.footer_top = y + height - d.footer_height - 1.0f;
    for (std::size_t row = 0; row < preset_names.size(); ++row)
        g.preset_rows.push_back({x + look.gap_xs, y + d.inset + presets_top + static_cast<float>(row) * preset_row,
                                 d.preset_column - 2.0f * look.gap_xs, preset_row});
    for (std::size_t month = 0; month < months; ++month)
        g.month_origins.push_back({g.preset_right + 1.0f + d.inset + static_cast<float>(month) * (7.0f * d.cell + d.month_gap),
                                   y + d.inset});

    // The toggle row takes presses and hovers from the box to the column's right less 4.
    const float band_height = std::max(toggle_side, 18.0f);
    // The band is centred on the box and may be taller. A box of 13 gets a band of 18 that starts
    // 2.5 above it, so the highlight and the pressable area reach past the box.
    popup.relative_toggle.button.rect = {g.toggle.x, g.toggle.y + (toggle_side - band_height) / 2.0f,
                                         g.preset_right - look.gap_xs - g.toggle.x, band_height};
    popup.relative_toggle.button.label = "check";  // its icon while checked; size 16, padding 6
    popup.relative_toggle.button.inset = {16.0f, 6.0f};

    // The arrows share the title line: the previous one starts at the first month's left edge and
    // the next one ends at the last month's right edge. Both are centred on the height of the
    // title text.
    const float arrow_y = g.month_origins.front().y + (look.body_line - d.arrow_size) / 2.0f;
    popup.prev_month = {{g.preset_right + 1.0f + d.inset, arrow_y, d.arrow_size, d.arrow_size}, "caret-left",
                        0.62f * d.arrow_size, 6.0f};
    popup.next_month = {{x + width - d.inset - d.arrow_size, arrow_y, d.arrow_size, d.arrow_size}, "caret-right",
                        0.62f * d.arrow_size, 6.0f};

    // Reset at the inset; Apply ends at the inset and Cancel 8 left of it.
    const auto button_width = [&](std::size_t label) {
        // Rounded up so that a fractional text width is not cut. It uses the fitted labels, which
        // therefore have to be made first.
        return std::ceil(popup.button_labels[label].shown_width()) + 2.0f * (look.pad + look.button_pad);
    };
    const float buttons_y = g.footer_top + 1.0f + (d.footer_height - d.button_height) / 2.0f;
    // Apply is anchored to the right edge and Cancel to Apply, so both widths are needed before
    // either rectangle is final.
    const float apply_width = button_width(2), cancel_width = button_width(1);
    popup.apply_button = {{x + width - d.inset - apply_width, buttons_y, apply_width, d.button_height}, "apply"};
    popup.cancel_button = {{popup.apply_button.rect.x - 8.0f - cancel_width, buttons_y, cancel_width, d.button_height},
                           "cancel"};
    popup.reset_button = {{x + d.inset, buttons_y, button_width(0), d.button_height}, "reset"};
    return popup;
}

void CalendarPopup::set_titles(std::span<const std::string> titles, const ConfigMetrics& look, ui_paint::FontSystem& fonts) {
    // Replaces the old titles and leaves the geometry alone, so the months can change without a
    // new layout. A title is limited to the width of its seven day columns.
    month_titles.clear();
    for (const std::string& title : titles)
        month_titles.push_back(fitted_label(title, look.body_font, look.body_line, 600, 7.0f * density.cell, fonts));
}

float CalendarPopup::grid_top(std::size_t month) const {
    // The same title and weekday heights that the layout reserved. `month` is not checked here and
    // must be below the number of origins.
    return geometry.month_origins[month].y + text_line + 4.0f + small_line + 2.0f;
}

std::optional<CalendarDay> CalendarPopup::day_at(float x, float y) const {
    // The kit's hit test over the day grids, which start below each month's title and weekdays.
    std::array<ui_dates::CalendarOrigin, 2> grids{};
    // Capped at the two slots of the array, so that the span below stays within it.
    const std::size_t months = std::min(geometry.month_origins.size(), grids.size());
    for (std::size_t month = 0; month < months; ++month) grids[month] = {geometry.month_origins[month].x, grid_top(month)};
    // The row step is the cell plus its gap above and below, as in `day_rect()`. If the two
    // differed, a press would land on a different day from the one painted, more so with each row.
    const auto hit = ui_dates::calendar_day_at(x, y, std::span(grids.data(), months), density.cell,
                                               density.cell + 2.0f * density.cell_gap);
    if (!hit) return std::nullopt;
    return CalendarDay{hit->calendar, hit->cell};
}

Rect CalendarPopup::day_rect(std::size_t month, std::size_t cell) const {
    // An index outside the months or the 42 cells gives an empty rectangle, not an error.
    if (month >= geometry.month_origins.size() || cell >= 42) return {};
    const float step = density.cell + 2.0f * density.cell_gap;
    // Columns touch while rows are spaced apart. With a cell of 28 and a gap of 2, cell 9 is
    // column 2 of row 1: 56 right of the origin and 32 + 2 = 34 below the grid's top.
    return {geometry.month_origins[month].x + static_cast<float>(cell % 7) * density.cell,
            grid_top(month) + static_cast<float>(cell / 7) * step + density.cell_gap, density.cell, density.cell};
}

std::optional<std::size_t> CalendarPopup::preset_at(ui_paint::Point at) const {
    // The result indexes the preset names in the order given to `layout()`; a point in the margins
    // beside the rows hits nothing.
    for (std::size_t row = 0; row < geometry.preset_rows.size(); ++row)
        if (within(geometry.preset_rows[row], at)) return row;
    return std::nullopt;
}

void CalendarPopup::paint(ui_paint::PaintSink& sink, const ConfigColours& colours,
                          std::span<const ui_dates::CalendarCells> months, bool range,
                          std::optional<std::size_t> selected_preset, std::optional<std::size_t> hovered_preset,
                          std::optional<ui_dates::CivilDate> today) const {
    // Painted back to front, since later fills cover earlier ones: backgrounds come before the
    // text and icons on them. Nothing in the pop-up changes here, so hover, pressed and toggle
    // state must be up to date before the call.
    const PickerGeometry& g = geometry;
    const Rect& box = g.rect;
    const float r = colours.radius;
    const Rgba hover = colours.overlay, pressed_fill = colours.accent_hover, pressed_text = colours.accent;

    // 1. The panel, one pixel larger than the pop-up.
    sink.fill_framed_rect(grown(box, 1.0f), 1.0f, all_corners(r + 1.0f), colours.border_strong, colours.raised_bg);

    // 2. The toggle row: its highlight, the box and "Relative".
    const Rect& band = relative_toggle.button.rect;
    if (relative_toggle.button.hovered) sink.fill_rounded_rect_uniform(band, std::min(r, band.height / 2.0f), hover);
    const Rect& square = g.toggle;
    // The radius is held to 0.3 of the side, so a theme with large corners does not turn the small
    // box into a circle.
    const float box_radius = std::min(r, 0.3f * square.width);
    if (relative_toggle.value) {
        sink.fill_rounded_rect_uniform(square, box_radius, colours.accent);
        // The button's `label` holds the icon's name here, not text to show.
        sink.icon(relative_toggle.button.label, grown(square, -2.0f), box, colours.text_on_accent);
    } else {
        sink.fill_framed_rect(square, 1.0f, all_corners(box_radius), colours.border_strong, colours.field_bg);
    }
    if (relative_label)
        draw_label(sink, *relative_label, square.x + square.width + 8.0f, square.y + (square.width - text_line) / 2.0f, box,
                   colours.text);

    // 3. The header rule under the toggle row.
    const Rgba header_rule = rule_colour(colours, 1.1f), rule = rule_colour(colours, 1.15f);
    // Uses the same minimum of 18 and gap of 6 as the layout, which left this pixel free above the
    // first preset.
    sink.fill_rect({box.x + density.inset / 2.0f, square.y + std::max(square.width, 18.0f) + 6.0f,
                    density.preset_column - density.inset, 1.0f},
                   header_rule);

    // 4. The presets: the selected one pressed, the hovered one lit.
    for (std::size_t row = 0; row < g.preset_rows.size() && row < preset_labels.size(); ++row) {
        const Rect& rect = g.preset_rows[row];
        // An empty optional equals no row, so without a selection nothing is marked.
        const bool selected = selected_preset == row;
        // Selection wins over hover, so a row that is both keeps its selected look.
        if (selected || hovered_preset == row)
            sink.fill_rounded_rect_uniform(rect, std::min(r, rect.height / 2.0f), selected ? pressed_fill : hover);
        draw_label(sink, preset_labels[row], rect.x + 8.0f, rect.y + (rect.height - text_line) / 2.0f, rect,
                   selected ? pressed_text : colours.text);
    }

    // 5. The column rule down to the footer.
    sink.fill_rect({g.preset_right, box.y, 1.0f, std::max(g.footer_top - box.y, 0.0f)}, rule);

    // 6. The arrows.
    for (const PopupButton* arrow : {&prev_month, &next_month}) {
        const Rect& a = arrow->rect;
        if (arrow->hovered) sink.fill_rounded_rect_uniform(a, std::min(r, a.width / 2.0f), hover);
        const float side = arrow->icon_size;
        sink.icon(arrow->name, {a.x + (a.width - side) / 2.0f, a.y + (a.height - side) / 2.0f, side, side}, box,
                  colours.text_muted);
    }

    // 7. The months: title, weekdays, then the 42 cells.
    const float cell_radius = std::min(r, 0.35f * density.cell);
    // Stops at the shorter of the two lists: a month without cells is left out entirely, title
    // included.
    for (std::size_t month = 0; month < g.month_origins.size() && month < months.size(); ++month) {
        const ui_dates::CalendarOrigin origin = g.month_origins[month];
        const float width = 7.0f * density.cell;
        if (month < month_titles.size())
            centred(sink, month_titles[month], {origin.x, origin.y, width, text_line}, text_line, box, colours.text);
        for (std::size_t column = 0; column < weekday_labels.size(); ++column)
            centred(sink, weekday_labels[column],
                    {origin.x + static_cast<float>(column) * density.cell, origin.y + text_line + 4.0f, density.cell,
                     small_line},
                    small_line, box, colours.text_muted);
        const ui_dates::CalendarCells& cells = months[month];
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const ui_dates::CalendarCell& cell = cells[k];
            const Rect rect = day_rect(month, k);
            // Clamped before it becomes an index, so an unset day such as 0 shows the label of day
            // 1 instead of reading outside the 31 labels.
            const std::size_t day = static_cast<std::size_t>(std::clamp<int>(cell.date.day, 1, 31)) - 1;
            // Days of the neighbouring months get a muted number and nothing else. Skipping the
            // rest keeps selection, range and today marks from showing on them.
            if (!cell.in_month) {
                centred(sink, day_labels[day], rect, small_line, box, colours.text_muted);
                continue;
            }
            const int state = day_state(cell, range);
            Rgba number = colours.text;
            if (state == 1) {
                sink.fill_framed_rect(rect, 1.0f, all_corners(cell_radius), colours.accent, colours.raised_bg);
            } else if (state == 2) {
                // The corner values alternate so that a rounded left side rounds both of its
                // corners. Cells without rounding join their neighbours into one band, as the
                // columns touch.
                const float left = cell.round_left ? cell_radius : 0.0f, right = cell.round_right ? cell_radius : 0.0f;
                sink.fill_rounded_rect(rect, {left, right, right, left}, colours.accent_wash);
            } else if (state >= 3) {
                // A range's start, its end and a one-day range are filled alike.
                sink.fill_rounded_rect_uniform(rect, cell_radius, colours.accent);
                number = colours.text_on_accent;
            }
            // Laid over an outline or range wash, but left out on accent-filled days, where it
            // would tint the accent behind the number.
            if (state <= 2 && today && cell.date == *today) sink.fill_rounded_rect_uniform(rect, cell_radius, hover);
            centred(sink, day_labels[day], rect, small_line, box, number);
        }
    }

    // 8. The footer rule.
    sink.fill_rect({box.x, g.footer_top, box.width, 1.0f}, rule);

    // 9. The footer: Apply an accent button, Reset and Cancel outlined.
    const auto label_of = [&](std::size_t index) -> const Label* {
        // A missing label gives null, and the button is then painted without its word.
        return index < button_labels.size() ? &button_labels[index] : nullptr;
    };
    {
        const PopupButton& b = apply_button;
        // Pressing darkens the accent to 0.76 and hovering to 0.88. A press dragged off the button
        // returns to full colour, showing that the pointer is no longer on it.
        const float factor = b.pressed && b.hovered ? 0.76f : b.hovered && !b.pressed ? 0.88f : 1.0f;
        sink.fill_rounded_rect_uniform(b.rect, std::min(r, b.rect.height / 2.0f), scaled(colours.accent, factor));
        if (const Label* label = label_of(2)) centred(sink, *label, b.rect, text_line, b.rect, colours.text_on_accent);
    }
    // The numbers pick the words from `button_labels`, so they must follow the order in which the
    // layout filled it.
    for (const auto& [button, index] : {std::pair{&reset_button, 0u}, std::pair{&cancel_button, 1u}}) {
        const PopupButton& b = *button;
        const bool down = b.pressed && b.hovered;
        // The highlight is mixed into the field colour first, so the fill is opaque and the panel
        // does not show through.
        const Rgba fill = down ? over(colours.field_bg, pressed_fill)
                          : b.hovered ? over(colours.field_bg, hover)
                                      : colours.field_bg;
        // The frame is drawn one pixel outside the button's rectangle, with the radius enlarged to
        // match, so the fill covers exactly the area given by the layout.
        sink.fill_framed_rect(grown(b.rect, 1.0f), 1.0f, all_corners(std::min(r, b.rect.height / 2.0f) + 1.0f),
                              down ? colours.accent : colours.border, fill);
        if (const Label* label = label_of(index)) centred(sink, *label, b.rect, text_line, b.rect, down ? pressed_text : colours.text);
    }
}

}  // namespace velmar::configure
