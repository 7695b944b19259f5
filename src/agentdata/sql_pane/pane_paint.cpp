// Painting: the catalogue, the query column's header and cards, the notices, the status line and
// the results toolbar, and the row dock.
// The result table replays its own operations through a sink moved to its rectangle.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "agentdata/agentdata/row_texts.hpp"
#include "agentdata/sql_pane/pane.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::sql_pane {
namespace {

using ui_paint::from_linear;
using ui_paint::from_word;

// The theme's roles packed for the sink, with the inks picked by contrast once a paint.
struct Colours {
    Rgba canvas, side, column, surface, text, heading, strong, muted, attention, warning, border, focus_border;
    Rgba selection, caret, confirm, loading, notice, accent, hover, on_accent;
    Rgba divider;          // over the ground: the row dock's and the editor's dividers
    Rgba panel_divider;    // over panel_fill: the status line, the toolbar row, the dock's action row
    Rgba column_divider;   // over column_fill: the versions box
    Rgba column_secondary; // secondary text on the catalogue column

    // Grounds and lines come from the theme's linear colours, inks from its packed words, so each
    // field needs the matching converter. The paint methods here that need Colours build their own
    // from the theme they are handed, so none of these values outlives a theme change.
    static Colours from(const ui_paint::Theme& theme) {
        Colours c;
        c.canvas = from_linear(theme.ground);
        c.side = from_linear(theme.panel_fill);
        c.column = from_linear(theme.column_fill);
        c.surface = from_linear(theme.surface);
        c.text = from_word(theme.field_ink);
        c.heading = from_word(theme.heading_ink);
        c.strong = from_word(theme.strong_ink);
        c.muted = from_word(theme.muted_ink);
        c.attention = from_word(theme.attention_ink);
        c.warning = from_word(theme.warning_ink);
        c.border = from_linear(theme.border);
        c.focus_border = from_linear(theme.focus_border);
        c.selection = from_linear(theme.selection_fill);
        c.caret = from_linear(theme.caret);
        c.confirm = from_linear(theme.confirm_fill);
        c.loading = from_linear(theme.loading_outline);
        c.notice = from_linear(theme.notice_fill);
        c.accent = from_linear(theme.accent);
        c.hover = from_linear(theme.hover);
        c.on_accent = Rgba{255, 255, 255, 1.0f};
        // The same line colour can stand out on one ground and vanish on another, so the choice is
        // made once per ground. Draw with the divider that matches the fill beneath it.
        c.divider = from_linear(divider_ink(theme, theme.ground));
        c.panel_divider = from_linear(divider_ink(theme, theme.panel_fill));
        c.column_divider = from_linear(divider_ink(theme, theme.column_fill));
        c.column_secondary = from_word(secondary_ink(theme));
        return c;
    }
};

// Scales the alpha already there instead of replacing it, so dimming steps stack: 0.75 followed by
// 0.4 leaves 0.3 of the starting alpha.
Rgba with_alpha(Rgba colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

// Token colours by highlight::SpanKind, for a light and a dark surface.
constexpr std::array<Rgba, highlight::kSpanKindCount> kLightSyntax{
    Rgba{31, 90, 184, 1.0f}, Rgba{27, 122, 62, 1.0f},  Rgba{176, 83, 26, 1.0f},  Rgba{123, 63, 160, 1.0f},
    Rgba{128, 134, 142, 1.0f}, Rgba{96, 100, 108, 1.0f}, Rgba{0, 128, 128, 1.0f}, Rgba{196, 43, 28, 1.0f}};
// Indexed by kind, so both tables must keep the same order. A kind added to highlight without a
// colour here still compiles and leaves its entry without a listed colour.
constexpr std::array<Rgba, highlight::kSpanKindCount> kDarkSyntax{
    Rgba{122, 170, 255, 1.0f}, Rgba{125, 207, 140, 1.0f}, Rgba{240, 160, 100, 1.0f}, Rgba{200, 150, 240, 1.0f},
    Rgba{130, 138, 150, 1.0f}, Rgba{170, 176, 186, 1.0f}, Rgba{90, 200, 200, 1.0f}, Rgba{255, 110, 100, 1.0f}};

float centred_top(const Rect& box, const ui_paint::TextBuffer& buffer) {
    return box.y + (box.height - buffer.line_height()) / 2.0f;
}

}  // namespace

// Relative luminance of a packed ink, from 0 for black to 1 for white. Red is read from bits 16 to
// 23, green from 8 to 15 and blue from 0 to 7; higher bits are ignored.
float ink_luminance(std::uint32_t word) {
    const auto channel = [&](int shift) {
        const double c = static_cast<double>((word >> shift) & 0xFFu) / 255.0;
        // Undoes the sRGB transfer curve, because the weights below hold for linear light. A
        // channel of 128 is 0.502 encoded but about 0.216 linear.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return static_cast<float>(0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0));
}

// The arguments may come in either order. The result runs from 1 for equal luminances to 21 for
// black against white (1.05 / 0.05), and the added 0.05 keeps the divisor above zero.
float contrast_ratio(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

ui_paint::Linear divider_ink(const ui_paint::Theme& theme, const ui_paint::Linear& over) {
    return contrast_ratio(ui_paint::luminance(theme.line), ui_paint::luminance(over)) >= 1.15f ? theme.line
                                                                                              : theme.line_strong;
}

// Muted ink has to reach 4.5, the WCAG AA ratio for normal text, against the catalogue column.
// With the column at 0.90, an ink of 0.15 gives 4.75 and stays, while 0.20 gives 3.8 and yields to
// the strong ink, which is taken without a test.
std::uint32_t secondary_ink(const ui_paint::Theme& theme) {
    return contrast_ratio(ink_luminance(theme.muted_ink), ui_paint::luminance(theme.column_fill)) >= 4.5f
               ? theme.muted_ink
               : theme.strong_ink;
}

// The corner radius is capped at 6 here and once more against the button's height when it is
// painted.
PaneIconStyle pane_icon_style(const ui_paint::Theme& theme) {
    return {std::min(theme.corner_radius, 6.0f), from_linear(theme.accent), from_word(theme.muted_ink)};
}

// The accent argument is read just for its luminance, which picks the tints and ink for a dark or
// a light surround; the callers here pass theme.ground. The accent colour of a lit icon comes from
// the style instead.
void paint_pane_icon_button(ui_paint::PaintSink& sink, const ui_paint::ButtonView& button, std::string_view icon,
                            const PaneIconStyle& style, const ui_paint::Linear& accent) {
    const Rect& r = button.rect;
    // A control that was given no width is not drawn, so callers can pass their buttons without
    // testing them first.
    if (r.width <= 0.0f) return;
    const bool dark = ui_paint::luminance(accent) < 0.5f;
    const Rgba toggled_tint = dark ? Rgba{255, 255, 255, 0.12f} : Rgba{0, 0, 45, 0.09f};
    const Rgba hover_tint = dark ? Rgba{255, 255, 255, 0.08f} : Rgba{0, 0, 51, 0.06f};
    std::optional<Rgba> tint;
    // A held button keeps its tint while the pointer is over it and loses it when the pointer
    // slides off, unless it is active. This branch comes first so that a press shows the stronger
    // tint and not the hover one.
    if (button.pressed) {
        if (button.hovered || button.active) tint = toggled_tint;
    } else if (button.active) {
        tint = toggled_tint;
    } else if (button.hovered) {
        tint = hover_tint;
    }
    if (tint && button.enabled) {
        // Keeps small buttons from turning into pills: at a height of 16 the radius is at most
        // 4.8, while at 24 the limit is 7.2 and the style's own radius, up to 6, applies.
        const float radius = std::min(style.button_radius, 0.3f * r.height);
        sink.fill_rounded_rect_uniform(r, radius, *tint);
    }
    // Hover alone changes the tint but not the ink; the accent ink takes a press under the pointer
    // or an active button.
    const bool lit = (button.pressed && button.hovered) || button.active;
    Rgba ink = lit ? style.accent_ink : dark ? with_alpha(style.icon_ink, 0.75f) : Rgba{96, 100, 108, 1.0f};
    // Applied after the ink is chosen, so it dims each of the three cases; on a dark surround an
    // unlit icon ends at 0.75 * 0.4 = 0.3 of its alpha.
    if (!button.enabled) ink.a *= 0.4f;
    // The inset follows the width even for the vertical fit. A 28 by 28 button gets an icon of
    // 16.8, a 40 by 20 one just 4, and a height under 0.4 of the width would go negative without
    // the clamp to zero.
    const float inset = 0.2f * r.width;
    const float side = std::max(std::min(r.width, r.height) - 2.0f * inset, 0.0f);
    sink.icon(icon, {r.x + (r.width - side) / 2.0f, r.y + (r.height - side) / 2.0f, side, side}, r, ink);
}

// Paints back to front: the canvas, the catalogue, the two card frames, then what lies on the
// cards. Moving a card fill after its contents would cover them. The result rows are not drawn
// here but by paint_table, and menu and tooltip by paint_overlay.
void SqlPane::paint_body(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    sink.fill_rect(rect_, c.canvas);
    paint_catalogue(sink, theme);
    // The two cards of the query column, outlined in the focus colour while they hold the keys.
    const float radius = theme.corner_radius;
    const ui_paint::Radii corners{radius, radius, radius, radius};
    const Rgba focus_border = c.focus_border, border = c.border;
    if (query_card_.width > 0.0f && query_card_.height > 0.0f)
        sink.fill_framed_rect(query_card_, 1.0f, corners, focus_ == PaneFocus::kEditor ? focus_border : border, c.surface);
    if (results_card_.width > 0.0f && results_card_.height > 0.0f) {
        // The result filter and the result table share one card, so focus in either lights the
        // same border.
        const bool focused = focus_ == PaneFocus::kResultFilter || focus_ == PaneFocus::kResultTable;
        sink.fill_framed_rect(results_card_, 1.0f, corners, focused ? focus_border : border, c.side);
        // A shown page being replaced (a run or its preparation on its way) outlines the card.
        if (phase_is(sql_workspace::TabPhase::kLoading))
            sink.fill_framed_rect(results_card_, 1.0f, corners, c.loading, Rgba{0, 0, 0, 0.0f});
    }
    paint_tabs(sink, theme);
    paint_toolbar(sink, theme);
    paint_editor(sink, theme);
    paint_bars(sink, theme);
    paint_status(sink, theme);
    paint_dock(sink, theme);
    // The line between the query card and the results, reaching back to the catalogue column.
    if (const Rect bar = editor_split_.divider_rect(); bar.width > 0.0f && bar.height > 0.0f) {
        // Starts at whichever lies further left, the bar or the catalogue's right edge, while the
        // right end stays at the bar's. With the bar at 210, 600 wide, and the catalogue ending at
        // 200, the line runs from 200 to 810.
        const float left = std::min(bar.x, catalogue_area_.x + catalogue_area_.width);
        // The floor keeps the line a whole number of pixels below the bar's top: a bar 6 high puts
        // it at 2, not 2.5.
        sink.hairline({left, bar.y + std::floor((bar.height - 1.0f) / 2.0f), bar.x + bar.width - left, 1.0f}, c.divider);
    }

    const SqlPaneLook& l = look_;
    // A plan takes the place of the table area's hints. plan_ is dereferenced without a further
    // test, so plan_shown() must be true only while it holds a text.
    if (plan_shown()) {
        float y = table_area_.y + l.edge_pad;
        std::string_view rest = *plan_;
        while (!rest.empty() && y < table_area_.y + table_area_.height) {
            // When no newline is left, end is npos and substr takes the whole remainder as the
            // last line. The views point into plan_, so it must not change during the loop.
            const std::size_t end = rest.find('\n');
            const ui_paint::TextBuffer& line = text(rest.substr(0, end), l.editor_size, 400, true);
            sink.text(line, table_area_.x + l.space_xl, y, table_area_, c.text);
            y += line.line_height();
            // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the
            // same text and the last line would repeat to the bottom of the area. A closing
            // newline adds no extra empty line.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    } else if (!raw_ && !phase_is(sql_workspace::TabPhase::kAdvisory)) {  // advice speaks in the status line
        // Reached only without a result. A reload over existing rows shows no text here and is
        // marked by the card's loading outline alone.
        const ui_paint::TextBuffer& hint = text(phase_is(sql_workspace::TabPhase::kRunning) || phase_is(sql_workspace::TabPhase::kLoading)
                                                     ? "Loading…"
                                                     : "Run a query to see rows here.",
                                                 l.body_size);
        sink.text(hint, table_area_.x + l.space_xl, table_area_.y + l.space_xl, table_area_, c.muted);
    }
}

// Draws what floats above the pane, so it has to run after the body and the table. The menu comes
// first and the tooltip last.
void SqlPane::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    if (menu_.open) {
        const ui_core::MenuMetrics metrics = menu_metrics();
        const ui_paint::MenuView view = menu_.view(metrics, rect_);
        const float radius = theme.corner_radius;
        sink.fill_framed_rect(view.popup, 1.0f, {radius, radius, radius, radius}, from_linear(theme.border),
                              from_linear(theme.surface_alt));
        const Rgba ink = from_word(theme.field_ink);
        const float icon = look_.menu_icon;
        // Geometry, icons and enabled state come from the view, labels from menu_.items, paired by
        // index. Both lengths bound the loop so that neither list is read past its end.
        for (std::size_t index = 0; index < view.items.size() && index < menu_.items.size(); ++index) {
            const ui_paint::MenuView::Item& item = view.items[index];
            const Rect& r = item.rect;
            // A disabled item gets no wash under the pointer, which together with its faded ink
            // shows that it does not respond.
            if (view.hovered == index && item.enabled) sink.fill_rect(r, from_linear(theme.hover_fill));
            const Rgba item_ink = item.enabled ? ink : with_alpha(ink, 0.4f);
            float x = r.x + metrics.inset_x;
            // No room is kept for a missing icon: such an item's label starts right at the inset,
            // left of the labels that follow an icon.
            if (!item.icon.empty()) {
                sink.icon(item.icon, {x, r.y + (r.height - icon) / 2.0f, icon, icon}, r, item_ink);
                x += icon + look_.space_s;
            }
            const ui_paint::TextBuffer& label = text(menu_.items[index].label, look_.small_size);
            sink.text(label, x, r.y + (r.height - look_.small_line) / 2.0f, r, item_ink);
        }
    }
    // Over the menu too: the hint belongs to the control under the pointer.
    if (!tooltip_.shown()) return;
    const float space_xs = look_.space_xs, space_s = look_.space_s;
    const ui_paint::TextBuffer& label = text(tooltip_.text, look_.small_size);
    const float line = look_.small_line;
    // The box is sized from the label's first line, so tooltip texts are treated as a single line.
    // A label 80 wide with a space_s of 8 asks for a box 96 wide.
    const Rect box = ui_core::tooltip_box(tooltip_.anchor, 2 * space_s + label.first_line_width(), 2 * space_xs + line,
                                          rect_);
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(box, 1.0f, {radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface_alt));
    sink.text(label, box.x + space_s, box.y + space_xs, box, ui_paint::from_word(theme.field_ink));
}

// Gathers a control's rectangle and state at the moment of painting. The active flag is not set
// here; a caller that needs it, such as the dock toggle, sets it on the returned copy.
ui_paint::ButtonView SqlPane::button_view(Control control) const {
    ui_paint::ButtonView button;
    button.rect = control_rect(control);
    button.enabled = control_enabled(control);
    button.hovered = hovered_ == control;
    button.pressed = pressed_ == control;
    return button;
}

// Takes no theme, so strip_theme_ and multi_select_wash_ must already match the current one when
// it is called. The table goes first because the filter strip and the selection washes lie over
// its drawing.
void SqlPane::paint_table(ui_paint::PaintSink& sink) const {
    if (!table_shown()) return;
    table_.paint_overlay(sink);
    // The filter strip's band between the header and the rows, while it is open or opening.
    if (const float band = table_.settings.filter_row_height; band > 0.0f) {
        // As wide as the rows, less the vertical scroll bar while it shows.
        const bool bar = table_.settings.reserve_scrollbar || table_.vertical.content > table_.vertical.view;
        const float width = std::max(table_.rect.width - (bar ? table_.settings.scrollbar_width : 0.0f), 0.0f);
        // The band takes the lowest part of the header: with a header of 60 and a band of 28 the
        // strip starts 32 below the table's top and ends where the rows begin.
        strip_->paint(sink, strip_theme_, {table_.rect.x, table_.rect.y + table_.header_height() - band, width, band}, fonts_);
    }
    if (selected_rows_.size() < 2) return;
    // The table marks one row; the rest of a Shift or Ctrl selection is washed over here.
    const float pitch = table_.settings.row_height;
    // The rows' visible span. The height below is clamped because a table squeezed shorter than
    // its header would make it negative.
    const float top = table_.rect.y + table_.header_height(), bottom = table_.rect.y + table_.rect.height;
    const Rect body{table_.rect.x, top, table_.rect.width, std::max(0.0f, bottom - top)};
    // The selection holds source row numbers, which differ from screen positions once rows are
    // reordered or filtered. A selected row that is not shown has no index and is skipped, but it
    // stays selected.
    for (const std::size_t source : selected_rows_) {
        const auto shown = shown_index(source);
        if (!shown) continue;
        // Position 10 at a pitch of 24 with the table scrolled by 100 lies at top + 240 - 100 =
        // top + 140.
        const float y = top + static_cast<float>(*shown) * pitch - table_.vertical.offset;
        if (y + pitch < top || y > bottom) continue;
        // fill_rect is given no clip, so a row cut by the scroll is trimmed by hand. With top at
        // 80, a row at 70 with a pitch of 24 is washed from 80 for 14; untrimmed it would run over
        // the header.
        sink.fill_rect({body.x, std::max(y, top), body.width, std::min(y + pitch, bottom) - std::max(y, top)},
                       multi_select_wash_);
    }
}

void SqlPane::paint_catalogue(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    const Rect& area = catalogue_area_;
    sink.fill_rect(area, c.column);
    // Lies just outside the area, at its right edge, so the column keeps its full width. The
    // body's canvas fill must come earlier or it would erase this line.
    sink.fill_rect({area.x + area.width, area.y, 1.0f, area.height}, c.divider);
    const SqlPaneLook& l = look_;
    const ui_paint::TextBuffer& heading = text("Data", l.title_size, l.title_weight);
    sink.text(heading, area.x + l.edge_pad, area.y + (catalogue_header() - l.title_line) / 2.0f, area, c.heading);
    // Focus and blink state go in separately, so the field can show that it is focused even in the
    // half of the blink when the caret is off.
    relation_paint_.paint_field(sink, theme, relation_filter_, focus_ == PaneFocus::kRelationFilter, fonts_,
                                caret_visible_);
    catalogue_table_.paint_overlay(sink);
    paint_versions(sink, theme);
}

// Draws a fixed block of text lines at the catalogue's foot, after the table so that its fill
// covers whatever lies beneath.
void SqlPane::paint_versions(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Rect& box = versions_box_;
    if (box.width <= 0.0f || box.height <= 0.0f) return;
    const Colours c = Colours::from(theme);
    const SqlPaneLook& l = look_;
    sink.fill_rect(box, c.column);
    sink.fill_rect({box.x, box.y, box.width, 1.0f}, c.column_divider);
    const Rect clip{box.x + l.edge_pad, box.y, std::max(box.width - 2.0f * l.edge_pad, 0.0f), box.height};
    // The two identity lines take slots 0 and 1 even when empty, which keeps the first version
    // line at index 2, the one styled as a header. The views borrow the members' strings and live
    // only for this call.
    std::vector<std::string_view> lines{identity_lines_[0], identity_lines_[1]};
    lines.insert(lines.end(), version_lines_.begin(), version_lines_.end());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].empty()) continue;  // its place stays
        // The third line is the "Versions" header.
        const ui_paint::TextBuffer& line = text(lines[index], l.small_size, index == 2 ? 600 : 400);
        // The place depends on the index alone, so a skipped line leaves a gap and the rest do not
        // move up. With space_xs 4 and small_line 16, index 2 sits 36 below the box's top.
        sink.text(line, clip.x, box.y + l.space_xs + static_cast<float>(index) * l.small_line, clip,
                  index == 2 ? c.strong : c.column_secondary);
    }
}

// The colours come from strip_style_ and not from the theme passed in, so that style has to be
// brought up to date when the theme changes.
void SqlPane::paint_tabs(ui_paint::PaintSink& sink, const ui_paint::Theme&) {
    tab_strip_.paint(strip_style_, sink, pointer_, 1.0f, fonts_);
}

// Run and Explain are each drawn if they were given a width. The query header follows, and an
// empty header ends the method, which leaves out its three icon buttons too.
void SqlPane::paint_toolbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    const SqlPaneLook& l = look_;
    if (run_.width > 0.0f) {
        const ui_paint::ButtonView run = button_view(Control::kRun);
        // No label is handed over, because the button holds three pieces, the icon, the name and
        // the shortcut, that are placed by hand on top. They must therefore be drawn after it and
        // dimmed here to match a disabled button.
        ui_paint::paint_button_for_state(sink, run, ui_paint::ButtonStyle::Primary, nullptr, 0.0f, theme);
        const float alpha = run.enabled ? 1.0f : 0.4f;
        const float play = l.button_font;
        sink.icon("play", {run_.x + l.space_s, run_.y + (run_.height - play) / 2.0f, play, play}, run_,
                  with_alpha(c.on_accent, alpha));
        const ui_paint::TextBuffer& label = text("Run", l.body_size, 600);
        sink.text(label, run_.x + l.space_s + play + l.space_xs, centred_top(run_, label), run_, with_alpha(c.on_accent, alpha));
        // The run shortcut on this platform.
        const ui_paint::TextBuffer& hint = text("Ctrl+↩", l.small_size, 500);
        // Set from the right edge inwards using its shaped width. Its alpha multiplies with the
        // disabled one, giving 0.75 when enabled and 0.3 when not.
        sink.text(hint, run_.x + run_.width - l.space_s - hint.first_line_width(), centred_top(run_, hint), run_,
                  with_alpha(c.on_accent, 0.75f * alpha));
    }
    if (explain_.width > 0.0f) {
        const ui_paint::TextBuffer& explain = text("Explain", l.body_size, 500);
        ui_paint::paint_button_for_state(sink, button_view(Control::kExplain), ui_paint::ButtonStyle::Plain, &explain,
                                         explain.line_height(), theme);
    }

    // The query column's header: the selected relation (or "Data") and what the result was read from.
    const Rect& row = query_header_;
    if (row.width <= 0.0f || row.height <= 0.0f) return;
    // A selection whose relation name is empty counts as none for the title, though its schema is
    // still passed on for the subtitle.
    const bool named = selected_relation_ && !selected_relation_->relation.empty();
    const ui_paint::TextBuffer& title = text(named ? selected_relation_->relation : std::string("Data"), l.title_size, l.title_weight);
    const float title_x = row.x + l.edge_pad;
    // The text ends before the leftmost header button, or at the row's end if that button has no
    // width.
    const float buttons_left = open_in_define_.width > 0.0f ? open_in_define_.x : row.x + row.width;
    const float header_end = buttons_left - l.space_m;
    // Clips title and subtitle alike. As the subtitle follows the title, a narrow header cuts it
    // off first.
    const Rect header{row.x, row.y, std::max(0.0f, header_end - row.x), row.height};
    sink.text(title, title_x, centred_top(row, title), header, c.heading);
    // Absent inputs are passed as a null catalogue pointer and an empty optional. The schema view
    // borrows from selected_relation_, and an empty answer means that no subtitle is drawn.
    const std::string subtitle = result_header_subtitle(
        catalog_ ? &*catalog_ : nullptr, target_,
        selected_relation_ ? std::optional<std::string_view>(selected_relation_->schema) : std::nullopt);
    if (!subtitle.empty()) {
        const ui_paint::TextBuffer& sub = text(subtitle, l.small_size);
        sink.text(sub, title_x + title.first_line_width() + l.space_m, centred_top(row, sub), header, c.muted);
    }
    const PaneIconStyle icons = pane_icon_style(theme);
    paint_pane_icon_button(sink, button_view(Control::kOpenInDefine), "brackets-curly", icons, theme.ground);
    ui_paint::ButtonView toggle = button_view(Control::kDockToggle);
    // Keeps the toggle tinted and in accent ink for as long as the dock is open, without the
    // pointer being on it.
    toggle.active = dock_shown();
    paint_pane_icon_button(sink, toggle, "square-split-horizontal", icons, theme.ground);
    paint_pane_icon_button(sink, button_view(Control::kMore), "dots-three", icons, theme.ground);
}

void SqlPane::paint_editor(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    sink.fill_rect(editor_area_, c.surface);
    const text::TextEditor* edit = editor();
    if (!edit) return;  // no tab: the card stands empty under its strip
    const editor_panes::EditorColours colours{c.text, c.selection, c.text};
    // The caret needs both the keyboard focus and the visible half of the blink; here the two are
    // joined before the call.
    editor_paint_.paint(sink, *edit, editor_area_, colours, focus_ == PaneFocus::kEditor && caret_visible_, fonts_);
}

highlight::SyntaxPalette SqlPane::syntax_palette(const ui_paint::Theme& theme) {
    const auto& syntax = theme.is_light() ? kLightSyntax : kDarkSyntax;
    highlight::SyntaxPalette palette{};
    // The palette is filled by kind number, so the tables' order decides which token gets which
    // colour. No member is read, just the theme's lightness.
    for (std::size_t kind = 0; kind < palette.size(); ++kind) palette[kind] = ui_paint::to_word(syntax[kind]);
    return palette;
}

void SqlPane::paint_bars(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    const SqlPaneLook& l = look_;
    // The bar may have a height only while notices_ holds something, since back() on an empty list
    // is undefined. The newest notice is the one shown.
    if (notice_bar_.height > 0.0f) {
        sink.fill_rect(notice_bar_, c.notice);
        const ui_paint::TextBuffer& notice = text(notices_.back(), l.small_size, 500);
        // Ends the text short of the dismiss button so that a long notice is cut and does not run
        // beneath it.
        const Rect clip{notice_bar_.x, notice_bar_.y, std::max(0.0f, dismiss_.x - notice_bar_.x - l.space_m), notice_bar_.height};
        sink.text(notice, notice_bar_.x + l.space_l, centred_top(notice_bar_, notice), clip, c.warning);
        paint_pane_icon_button(sink, button_view(Control::kDismiss), "x", pane_icon_style(theme), theme.ground);
    }
}

// Covers three separate parts: the status line, the hints for cramped areas and the results
// toolbar. A status line without room is passed over and the others are still drawn.
void SqlPane::paint_status(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const Colours c = Colours::from(theme);
    const SqlPaneLook& l = look_;
    // The status line at the query card's foot; a write waiting for its confirmation asks there.
    if (status_bar_.width > 0.0f && status_bar_.height > 0.0f) {
        // The card has a border 1 wide, so the fill inside it needs a radius one smaller to follow
        // the curve: a corner of 8 gives 7 here. The clamp covers themes with square corners.
        const float low = std::max(theme.corner_radius - 1.0f, 0.0f);
        sink.fill_rounded_rect(status_bar_, {0.0f, 0.0f, low, low}, c.side);
        sink.fill_rect({status_bar_.x, status_bar_.y, status_bar_.width, 1.0f}, c.panel_divider);
        // The question belongs to the tab that started the write. On another tab the ordinary
        // status is shown while the write keeps waiting.
        const bool confirming = pending_ && pending_->tab == current_tab_;
        const PaneIconStyle icons = pane_icon_style(theme);
        if (confirming) {
            const float end = confirm_.width > 0.0f ? confirm_.x - l.space_m : status_bar_.x + status_bar_.width;
            // Begins 1 lower and is 1 shorter than the bar so that the confirm fill does not cover
            // the divider drawn just before, and it stops ahead of the confirm button.
            const Rect area{status_bar_.x, status_bar_.y + 1.0f, std::max(0.0f, end - status_bar_.x), status_bar_.height - 1.0f};
            sink.fill_rounded_rect(area, {0.0f, 0.0f, 0.0f, low}, c.confirm);
            const std::string question = fmt::format("This will affect about {} rows — confirm?", pending_->estimate);
            const ui_paint::TextBuffer& asked = text(question, l.small_size, 500);
            sink.text(asked, status_bar_.x + l.space_s, centred_top(status_bar_, asked), area, c.attention);
            paint_pane_icon_button(sink, button_view(Control::kConfirm), "check", icons, theme.ground);
            paint_pane_icon_button(sink, button_view(Control::kCancel), "x", icons, theme.ground);
        } else {
            const ui_paint::TextBuffer& status = text(status_, l.small_size, error_ ? 500 : 400);
            // A warning outranks a stale result, and a stale result outranks the muted default.
            // Weight follows error_ separately, so a message can be heavier without the warning
            // ink.
            const Rgba ink = status_warning_ ? c.warning : phase_is(sql_workspace::TabPhase::kStale) ? c.attention : c.muted;
            sink.text(status, status_bar_.x + l.space_s, centred_top(status_bar_, status), status_bar_, ink);
        }
    }
    for (const Rect& area : cramped_) {
        if (area.width <= 0.0f || area.height <= 0.0f) continue;
        const ui_paint::TextBuffer& hint = text("Enlarge pane for actions", l.small_size);
        sink.text(hint, area.x + l.space_s, area.y, area, c.muted);
    }

    // The results toolbar: the row count at its left, then the tools.
    if (toolbar_.width <= 0.0f || toolbar_.height <= 0.0f) return;
    sink.fill_rect({toolbar_.x, toolbar_.y, toolbar_.width, 1.0f}, c.panel_divider);
    if (raw_ && !plan_shown()) {
        const ui_paint::TextBuffer& count = text(row_count_label(), l.small_size);
        // Centres the count in the toolbar's first row even when the tools wrap and make it
        // taller. With body_line 20, a toolbar of 60 and a count line of 16, it sits (30 - 16) / 2
        // = 7 down.
        const float count_y = toolbar_.y + std::max((std::min(l.body_line + 10.0f, toolbar_.height) - count.line_height()) / 2.0f, 0.0f);
        sink.text(count, toolbar_.x + l.space_s, count_y, toolbar_, c.muted);
    }
    // The link is left out altogether when it is disabled, while the toolbar's buttons are still
    // drawn in their disabled state.
    if (load_more_.width > 0.0f && control_enabled(Control::kLoadMore)) {
        const ui_paint::TextBuffer& link = text("Load more", l.button_font, 500);
        // Centred in its own cell: a wrapped toolbar puts the tools on a row below the row count.
        const float x = load_more_.x + l.space_m / 2.0f, y = centred_top(load_more_, link);
        ui_paint::paint_link_at(sink, button_view(Control::kLoadMore), link, x, y, y + link.line_height() - 1.0f,
                                link.first_line_width(), theme, 1.0f, toolbar_);
    }
    if (delete_rows_.width > 0.0f) {
        const ui_paint::TextBuffer& shaped = text(delete_rows_label(selected_rows_.size()), l.button_font, 500);
        ui_paint::paint_button_for_state(sink, button_view(Control::kDeleteRows), ui_paint::ButtonStyle::Danger, &shaped,
                                         l.button_line, theme);
    }
    for (const auto& [control, label] : {std::pair{Control::kCopy, "Copy"}, std::pair{Control::kExport, "Export CSV"}}) {
        // Each button is laid out on its own, so one can be missing while the other is drawn.
        if (control_rect(control).width <= 0.0f) continue;
        const ui_paint::TextBuffer& shaped = text(label, l.button_font, 500);
        ui_paint::paint_button_for_state(sink, button_view(control), ui_paint::ButtonStyle::Plain, &shaped,
                                         l.button_line, theme);
    }
}

// The docked row: its values, then its audit history as the backend gives it, and at its foot
// the two statements it can author.
void SqlPane::paint_dock(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    if (dock_area_.width <= 0.0f) return;
    const Colours c = Colours::from(theme);
    const Rect& area = dock_area_;
    // Sits one pixel left of the dock, outside its area, so the panel fill on the next line does
    // not cover it.
    sink.fill_rect({area.x - 1.0f, area.y, 1.0f, area.height}, c.divider);
    sink.fill_rect(area, c.side);
    const SqlPaneLook& l = look_;
    const ui_paint::TextBuffer& heading = text("Row", l.title_size, l.title_weight);
    const Rect heading_clip{area.x, area.y, std::max(0.0f, close_dock_.x - area.x - l.space_xs), dock_header()};
    sink.text(heading, area.x + l.edge_pad, area.y + (dock_header() - l.title_line) / 2.0f, heading_clip, c.heading);
    paint_pane_icon_button(sink, button_view(Control::kCloseDock), "x", pane_icon_style(theme), theme.ground);

    // With the dock shown but no row open, the heading and close button are already in place and
    // just a hint follows. The return also keeps the code below from reading the history of a
    // closed dock.
    if (!dock_.is_open()) {
        const ui_paint::TextBuffer& hint = text("Select a row to inspect it.", l.small_size);
        sink.text(hint, area.x + l.space_l, area.y + dock_header() + l.space_l, area, c.muted);
        return;
    }
    std::vector<std::pair<std::string, bool>> lines;  // history lines: (text, heading)
    // Flattens each entry into a heading and, if it has one, a detail line, in the order given.
    // The strings are moved out, so the entries must not be read again afterwards.
    for (agentdata::HistoryEntryTexts& entry : agentdata::history_entry_labels(dock_.history)) {
        lines.emplace_back(std::move(entry.heading), true);
        if (!entry.detail.empty()) lines.emplace_back(std::move(entry.detail), false);
    }

    // The history may use the space down to the action row, or to the dock's foot when there is no
    // such row.
    const float end = dock_actions_.height > 0.0f ? dock_actions_.y : area.y + area.height;
    // The values: the dock table's recorded drawing, a row a column of the record.
    dock_table_.paint_overlay(sink);
    // Starts below the values table, or right under the dock's header when the table has no
    // height.
    float y = dock_table_.rect.height > 0.0f ? dock_table_.rect.y + dock_table_.rect.height : area.y + dock_header();
    y += l.edge_pad;
    const float history_line = l.small_line + l.space_xs;
    // The section appears only with room for its title and about one line, so a short dock shows
    // no lone heading. With a line of 20 and space_m 8 it needs 48. The title is drawn even if the
    // history is empty.
    if (y + 2.0f * history_line + l.space_m <= end) {
        sink.fill_rect({area.x + l.space_l, y, area.width - 2.0f * l.space_l, 1.0f}, c.panel_divider);
        sink.text(text("History", l.small_size, 600), area.x + l.space_l, y + l.space_m, area, c.strong);
        y += history_line + l.space_l;
        const Rect clip{area.x + l.space_l, area.y, area.width - l.space_l - l.edge_pad, area.height};
        for (const auto& [line, is_heading] : lines) {
            // Stops before a line that would not fit whole, so no text runs into the action row;
            // later entries are dropped.
            if (y + history_line > end) break;
            // Heading and detail share size and weight; the ink tells them apart.
            sink.text(text(line, l.small_size), area.x + l.space_l, y, clip,
                      is_heading ? c.text : c.muted);
            // The extra gap after a detail closes its entry and sets it off from the next heading:
            // with small_line 16 and space_xs 4, a heading advances by 20 and a detail by 24.
            y += is_heading ? history_line : history_line + l.space_xs;
        }
    }
    if (dock_actions_.height > 0.0f)
        sink.fill_rect({dock_actions_.x, dock_actions_.y, dock_actions_.width, 1.0f}, c.panel_divider);
    // The restore button's height stands for all three row actions, so they must be laid out
    // together: without it, edit and delete are not drawn either.
    if (restore_row_.height <= 0.0f) return;
    const ui_paint::TextBuffer& edit = text("Edit row…", l.small_size, 500);
    ui_paint::paint_button_for_state(sink, button_view(Control::kEditRow), ui_paint::ButtonStyle::Plain, &edit,
                                     edit.line_height(), theme);
    const ui_paint::TextBuffer& restore = text("Restore previous", l.small_size, 500);
    ui_paint::paint_button_for_state(sink, button_view(Control::kRestoreRow), ui_paint::ButtonStyle::Plain, &restore,
                                     restore.line_height(), theme);
    const ui_paint::TextBuffer& remove = text("Delete row", l.small_size, 500);
    ui_paint::paint_button_for_state(sink, button_view(Control::kDeleteRow), ui_paint::ButtonStyle::Danger, &remove,
                                     remove.line_height(), theme);
}

}  // namespace velmar::sql_pane
