// The pane's painting: chrome (toolbar, panels, banner, footer), then the table and the chart
// each into the clip the host set up.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "dataview/dataview_pane/pane.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::dataview_pane {

namespace {

using ui_paint::Rect;

Rgba word(std::uint32_t colour) { return ui_paint::from_word(colour); }
Rgba lin(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }

Rgba blend(Rgba a, Rgba b, float t) {
    const auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), a.a + (b.a - a.a) * t};
}

Rgba faded(Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

// Draws at the position the layout step stored in the label; an absent label draws nothing.
void paint_label(ui_paint::PaintSink& sink, const std::optional<Label>& label, Rgba colour, const Rect& clip) {
    if (!label) return;
    sink.text(label->buffer(), label->x, label->y, clip, colour);
}

// A label's text vertically centred in a box of `height` at `top`.
void paint_centred(ui_paint::PaintSink& sink, const Label& label, float top, float height, Rgba colour,
                   const Rect& clip) {
    // Takes only x from the label and works out y from the box. The banner relies on this, as
    // frame sets its label's y to the top of the strip.
    sink.text(label.buffer(), label.x, top + (height - label.line_height()) / 2.0f, clip, colour);
}

}  // namespace

// Built afresh by each paint method that needs it, so a new theme shows at the next paint with
// nothing to invalidate. Caution, error and banner fill come from the table palette, so the chrome
// matches the table's own warning colours.
PaneColours PaneColours::from(const Theme& theme, const table::TablePalette& palette) {
    PaneColours c;
    c.strong = word(theme.text_word);
    c.body = word(theme.text_word);
    c.muted = word(theme.muted_text_word);
    c.accent = lin(theme.accent);
    c.caution = palette.amber_ink_2;
    c.error = palette.red_ink_2;
    c.live = lin(theme.fixed_teal);
    c.on_accent = {255, 255, 255, 1.0f};
    c.info_fill = lin(theme.accent);
    c.chip_fill = lin(theme.accent_soft);
    c.hover_fill = lin(theme.hover);
    c.banner_fill = palette.amber_1;
    // Light themes use the surface and dark ones the panel; overlay_look chooses its background
    // the same way, so the tooltip's ink suits this fill.
    c.panel_fill = lin(theme.is_light() ? theme.surface : theme.panel);
    c.frame = lin(theme.border);
    c.focus = lin(theme.accent);
    c.pulse = lin(theme.accent);
    return c;
}

Rgba PaneColours::role(ColourRole which) const {
    switch (which) {
        case ColourRole::kCaution: return caution;
        case ColourRole::kError: return error;
        case ColourRole::kLive: return live;
        case ColourRole::kMuted: break;
    }
    // Reached for the muted role and for a value outside the enum, so there is always a colour to
    // return.
    return muted;
}

// Picks a panel's border by rank: cached or failed data hides the focus colour, and a running
// request then pulses over whichever colour was chosen.
Rgba DataViewPane::frame_colour(bool for_table, const Theme& theme) const {
    const PaneColours colours = PaneColours::from(theme, palette_);
    Rgba colour = colours.frame;
    if (status_kind_ == StatusKind::kCached) {
        colour = colours.caution;
    } else if (status_kind_ == StatusKind::kFailed) {
        colour = colours.error;
    } else {
        // focused_ is 1 for the table and 2 for the chart. The panel must also be showing its
        // content, so the table gets no focus border while its area is replaced or no table is
        // active.
        const bool focused = for_table ? focused_ == 1 && table_visible() && active_ != ActiveTable::kNone &&
                                             !area_replaced()
                                       : focused_ == 2 && chart_visible();
        if (pane_active && focused) colour = colours.focus;
    }
    if (status_kind_ == StatusKind::kRequesting || status_kind_ == StatusKind::kRefreshing) {
        // A passive pane holds a steady half blend, independent of the phase. Otherwise the level
        // counts in sixteenths, so level 4 moves the border a quarter of the way to the pulse
        // colour.
        const float t = passive ? 0.5f : static_cast<float>(pulse_level(pulse_phase_)) / 16.0f;
        colour = blend(colour, colours.pulse, t);
    }
    return colour;
}

void DataViewPane::paint_icon_button(ui_paint::PaintSink& sink, const IconButton& button, const Theme& theme,
                                     Rgba colour) const {
    // A button without width has no place in the current layout and is skipped.
    if (button.rect.width <= 0.0f) return;
    // Pressing counts only while the pointer is still over the button, so dragging off it takes
    // the strong look away before release.
    const bool strong = button.active || (button.pressed && button.hovered);
    // A disabled button gets no background even when active or hovered; its icon is faded further
    // down.
    if (button.enabled) {
        if (strong) {
            sink.fill_rounded_rect_uniform(button.rect, button.radius, lin(theme.selected_hover));
        } else if (button.hovered && !button.pressed) {
            sink.fill_rounded_rect_uniform(button.rect, button.radius, lin(theme.hover));
        }
    }
    // The icon takes at most 60% of the button's width: a 20 wide button caps it at 12, whatever
    // icon_size asks for.
    const float side = std::min(button.icon_size, 0.6f * button.rect.width);
    const Rect icon{button.rect.x + (button.rect.width - side) / 2.0f, button.rect.y + (button.rect.height - side) / 2.0f,
                    side, side};
    Rgba ink = strong ? word(theme.link_strong_word) : colour;
    if (!button.enabled) ink = faded(ink, 0.4f);
    sink.icon(button.icon, icon, button.rect, ink);
}

// Draws from the rectangles and flags that layout_toolbar stored and measures nothing itself, so
// frame has to run after any change to the labels or the source.
void DataViewPane::paint_toolbar(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const {
    if (title_label_) paint_label(sink, title_label_, colours.strong, toolbar_.title);
    if (toolbar_.chip_shown) {
        const Rect& chip = toolbar_.chip;
        sink.fill_rounded_rect_uniform(chip, std::min(theme.corner_radius, chip.height / 2.0f), colours.chip_fill);
        const float icon = style_.chip_icon;
        sink.icon("lightning", {chip.x + style_.chip_padding, chip.y + (chip.height - icon) / 2.0f, icon, icon}, chip,
                  colours.accent);
        // The label can be dereferenced unchecked because layout_toolbar sets chip_shown only when
        // the chip label exists, and frame runs that layout after each relabel.
        paint_centred(sink, *chip_label_, chip.y, chip.height, colours.accent, chip);
    }
    if (toolbar_.detail_shown) {
        const Rect& detail = toolbar_.detail;
        // The dot fills the first 6 of the 10 that layout_toolbar added to the detail for a live
        // source. Both test the same source kind and have to agree.
        if (source_ && source_->kind == SourceKind::kLive)
            sink.fill_rounded_rect_uniform({detail.x, detail.y + (detail.height - 6.0f) / 2.0f, 6.0f, 6.0f}, 3.0f,
                                           colours.info_fill);
        paint_label(sink, detail_label_, colours.muted, detail);
    }
    static constexpr std::string_view kModeIcons[] = {"table", "square-split-horizontal", "chart-bar"};
    mode_control_.paint_icons(sink, kModeIcons, 0.2f, theme);
    paint_icon_button(sink, more_, theme, colours.muted);
}

// Follows the kept flags of layout_footer. Dropped items still have their labels, so those flags,
// not the labels, decide what is drawn.
void DataViewPane::paint_footer(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const {
    const FooterLayout& f = footer_layout_;
    if (f.rows_kept) paint_label(sink, rows_label_, colours.muted, f.strip);
    if (source_ && changes_.rect.width > 0.0f) {
        const bool strong = changes_.active || (changes_.pressed && changes_.hovered);
        if (strong || changes_.hovered)
            sink.fill_rounded_rect_uniform(changes_.rect, theme.corner_radius, strong ? colours.chip_fill : colours.hover_fill);
        // This label is positioned here: layout_footer measures it for the toggle's width but
        // never places or fits it, so the button's rectangle does the clipping.
        if (changes_label_)
            sink.text(changes_label_->buffer(), changes_.rect.x + style_.step_m,
                      changes_.rect.y + (changes_.rect.height - changes_label_->line_height()) / 2.0f, changes_.rect,
                      strong ? colours.accent : colours.muted);
    }
    if (f.zoom_kept) {
        // An open popover keeps its button in the strong look, also when the pointer is elsewhere.
        const bool chip = zoom_open_ || zoom_button_.active || (zoom_button_.pressed && zoom_button_.hovered);
        if (chip) {
            sink.fill_rounded_rect_uniform(zoom_button_.rect, theme.corner_radius, colours.chip_fill);
        } else if (zoom_button_.hovered && !zoom_button_.pressed) {
            sink.fill_rounded_rect_uniform(zoom_button_.rect, theme.corner_radius, colours.hover_fill);
        }
        paint_label(sink, zoom_label_, chip ? colours.accent : colours.muted, f.strip);
    }
    // The order follows the message kind's index, shared with badges_, badge_labels_ and
    // badge_kept: info, caution, error.
    const Rgba pills[] = {colours.info_fill, colours.caution, colours.error};
    for (int kind = 0; kind < 3; ++kind) {
        if (!f.badge_kept[kind]) continue;
        paint_icon_button(sink, badges_[kind], theme, pills[kind]);
        const auto& count = badge_labels_[kind];
        if (!count) continue;
        // The pill is snapped to whole device pixels before anything is centred in it, so the text
        // below is aligned to the pill as drawn.
        const Rect pill = ui_paint::snap_rect({count->x, count->y, count->max_width, count->height}, pixel_scale_);
        sink.fill_rounded_rect_uniform(pill, pill.height / 2.0f, pills[kind]);
        // When the font gives no cap height, 0.7 of the font size stands in for it.
        const float cap = count->cap_height(*fonts_).value_or(0.7f * style_.badge.size);
        // Centres the capitals' height, not the line box, and rounds down to a device pixel. A
        // pill at 10, 14 high, with caps of 7 gives 20.5: that becomes 20 at scale 1 and stays
        // 20.5 at scale 2. The 0.001 keeps a value a hair under a whole pixel from dropping one
        // more.
        const float baseline = std::floor((pill.y + pill.height / 2.0f + cap / 2.0f) * pixel_scale_ + 0.001f) / pixel_scale_;
        const float text_x = pill.x + (pill.width - count->shown_width()) / 2.0f;
        sink.text(count->buffer(), text_x, count->top_for_baseline(baseline, pixel_scale_), pill, colours.on_accent);
    }
    // A zero width means that layout_footer found the drawer closed or too little room for the
    // whole title.
    if (const auto& title = drawer_.title_label(); title && f.drawer_title.width > 0.0f) {
        sink.text(title->buffer(), f.drawer_title.x, f.drawer_title.y + (f.drawer_title.height - title->line_height()) / 2.0f,
                  f.drawer_title, colours.strong);
    }
    if (f.text_kept) paint_label(sink, footer_label_, colours.muted, f.footer_text);
    // The icon and the as-of text share one colour. The icon is drawn without a test because it is
    // the one status item that the fitting never drops.
    const Rgba status = colours.role(status_role(status_kind_));
    sink.icon(status_icon(status_kind_), f.status_icon, f.strip, status);
    if (f.as_of_kept) paint_label(sink, as_of_label_, status, f.strip);
}

// Paints from back to front: the panels first, then the banner over its panel, then the footer and
// the drawer. Moving the panels later would cover the banner.
void DataViewPane::paint_chrome(ui_paint::PaintSink& sink, const Theme& theme) const {
    const PaneColours colours = PaneColours::from(theme, palette_);
    if (toolbar_shown) paint_toolbar(sink, theme, colours);

    const DataSplit split = split_rects();
    for (const bool for_table : {true, false}) {
        const Rect area = ui_paint::snap_rect(for_table ? split.table : split.chart, pixel_scale_);
        // The same limit of 2 at which frame stops preparing the table and the chart, so no empty
        // frame is drawn for a collapsed panel.
        if (area.width <= 2.0f) continue;
        const float radius = theme.corner_radius;
        sink.fill_framed_rect(area, ui_paint::snap_line_width(1.0f, pixel_scale_), {radius, radius, radius, radius},
                              frame_colour(for_table, theme), colours.panel_fill);
    }

    const float banner = banner_height();
    if (banner >= 1.0f && banner_label_) {
        const Rect area = snapped_area(mode_ == PaneMode::kChart ? split.chart : split.table);
        if (area.width > 2.0f) {
            const Rect strip{area.x, area.y, area.width, std::min(banner, area.height)};
            sink.fill_rect(strip, colours.banner_fill);
            const Rgba line_a = lin(theme.border), line_b = lin(theme.divider);
            // The ratio of the lighter to the darker luminance, each raised by 0.05. Luminances of
            // 0.80 and 0.75 give 0.85 / 0.80, about 1.06; that is under 1.1, so the border would
            // hardly show on the banner and the divider colour is used.
            const auto contrast = [&](Rgba line) {
                const float l1 = ui_paint::luminance(line), l2 = ui_paint::luminance(colours.banner_fill);
                return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f);
            };
            sink.fill_rect({strip.x, strip.y + strip.height - 1.0f, strip.width, 1.0f},
                           contrast(line_a) >= 1.1f ? line_a : line_b);
            paint_centred(sink, *banner_label_, strip.y, strip.height, colours.caution, strip);
        }
    }
    paint_footer(sink, theme, colours);
    paint_drawer(sink, theme, colours);
}

// Draws what lies over the table's cells, in the table's own space from 0, 0: its overlay, then
// the filter strip, then any notice. The rows themselves are prepared in frame.
void DataViewPane::draw_table(ui_paint::PaintSink& sink, const Theme& theme) const {
    const PaneColours colours = PaneColours::from(theme, palette_);
    const table::Table* table = shown_table();
    // Wide enough to cut nothing; the real limit is the clip the host has set.
    const Rect clip{0.0f, 0.0f, 100000.0f, 100000.0f};
    if (table) table->paint_overlay(sink);
    if (table && table->settings.filter_row_height > 0.0f) {
        // The filter row is the lowest part of the header, hence header height less band: a header
        // of 60 with a band of 26 puts the strip at 34.
        const float band = table->settings.filter_row_height;
        // The vertical scroll bar keeps its strip: the filter fields stop short of it.
        const float bar = table->vertical.max_offset() > 0.0f ? std::max(table->settings.scrollbar_width, 0.0f) : 0.0f;
        strip_->paint(sink, theme,
                      {table->rect.x, table->rect.y + table->header_height() - band,
                       std::max(table->rect.width - bar, 0.0f), band},
                      *fonts_);
    }
    if (!table || active_ == ActiveTable::kNone) {
        // With no table to show, the lines stack from 24 down, each a line height plus 6 below the
        // last. The first is the heading in the error colour and the rest are body text.
        float y = 24.0f;
        for (std::size_t line = 0; line < notice_line_labels_.size(); ++line) {
            sink.text(notice_line_labels_[line].buffer(), 16.0f, y, clip, line == 0 ? colours.error : colours.body);
            y += style_.body.line_height + 6.0f;
        }
    }
    // Over a table that stays (a filter matched nothing) the notice sits in the empty body, below
    // the header and the filter strip the user is typing into, not over them.
    const float notice_top = table && active_ != ActiveTable::kNone ? table->rect.y + table->header_height() : 0.0f;
    // The single muted notice gives way to the notice lines, since both would start at the same
    // place.
    if (notice_line_labels_.empty() && notice_label_)
        sink.text(notice_label_->buffer(), 16.0f, notice_top + 24.0f, clip, colours.muted);
}

void DataViewPane::draw_chart(ui_paint::PaintSink& sink, const Theme& theme) const {
    // With no active table the chart is not painted, even if frame has prepared it.
    if (active_ == ActiveTable::kNone) return;
    chart_.paint(sink, chart::ChartStyle::from_theme(theme));
}

// Returns the background with a dark and a bright ink. The theme's own text colour fills the slot
// that suits it, and a fixed colour fills the other, so both are usable in either theme.
InkLook overlay_look(const Theme& theme) {
    // The tooltip sits on the pane's panel fill; its text is the theme's strong dark or light ink.
    const bool light = theme.is_light();
    const Rgba text = word(theme.text_word);
    const Rgba dark = light ? text : Rgba{0x1F, 0x23, 0x28, 1.0f};
    const Rgba bright = light ? Rgba{0xF5, 0xF6, 0xF8, 1.0f} : text;
    return {light ? theme.surface : theme.panel, dark, bright};
}

// Draws the tooltip, the zoom popover and, if asked, the menu. The tooltip's ink comes from the
// caller, while the rest is coloured from the theme.
void DataViewPane::paint_overlays(ui_paint::PaintSink& sink, const Theme& theme, Rgba ink, bool with_menu) const {
    const PaneColours colours = PaneColours::from(theme, palette_);
    const float radius = theme.corner_radius;
    // The tooltip yields to an open popover or menu here, at paint time; layout_tooltip still
    // places it, so it returns once they close.
    if (tooltip_ == TooltipState::kShown && status_label_ && tooltip_box_.width > 0.0f && !zoom_open_ && !menu_.open) {
        sink.fill_framed_rect(tooltip_box_, ui_paint::snap_line_width(1.0f, pixel_scale_),
                              {radius, radius, radius, radius}, colours.frame, colours.panel_fill);
        sink.text(status_label_->buffer(), status_label_->x, status_label_->y, tooltip_box_, ink);
    }
    if (zoom_open_) paint_zoom_popover(sink, theme, colours);
    if (with_menu) paint_actions_menu(sink, theme);
}

void DataViewPane::paint_actions_menu(ui_paint::PaintSink& sink, const Theme& theme) const {
    if (!menu_.open) return;
    // The pointers lead into menu_labels_ and serve only this call. Their order has to match the
    // menu's items, which is how layout_overlays builds and fits the labels.
    std::vector<const ui_paint::TextBuffer*> labels;
    labels.reserve(menu_labels_.size());
    for (const Label& label : menu_labels_) labels.push_back(&label.buffer());
    // Uses the same metrics and host as layout_overlays, so the rows drawn here are those the
    // labels were fitted to.
    ui_paint::paint_menu_plain(sink, theme, menu_.view(menu_metrics(), overlay_host()), labels, style_.badge_icon, 8.0f,
                               pixel_scale_);
}

void DataViewPane::paint_zoom_popover(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const {
    const Rect box = zoom_popover_rect();
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(box, 1.0f, {radius, radius, radius, radius}, lin(theme.border), lin(theme.surface));
    // Leaves 48 free on each side of the track for the end labels.
    const float track_width = box.width - 96.0f;
    const Rect track{box.x + 48.0f, box.y + 14.0f, track_width, 4.0f};
    sink.fill_rounded_rect_uniform(track, 2.0f, lin(theme.divider));
    // Maps factors from 0.5 to 2.0 onto 0 to 1, matching the 50% and 200% labels. Factor 1.0 gives
    // a third, so a track of 120 is filled for 40; factors outside the range stop at the ends.
    const float share = std::clamp((zoom_.factor - 0.5f) / 1.5f, 0.0f, 1.0f);
    const float fill = track_width * share;
    if (fill > 0.0f) sink.fill_rounded_rect_uniform({track.x, track.y, fill, track.height}, 2.0f, colours.accent);
    // The 12 wide knob is centred on the end of the fill, 6 back and 4 up from the 4 high track.
    // It is drawn at zero fill too, so the lowest zoom still shows a knob.
    sink.fill_rounded_rect_uniform({track.x + fill - 6.0f, track.y - 4.0f, 12.0f, 12.0f}, 6.0f, colours.accent);
    // Unlike in paint_icon_button, a press alone is enough for the strong look, whether or not the
    // pointer is still over the row.
    if (reset_zoom_.hovered || reset_zoom_.pressed || reset_zoom_.active) {
        const bool strong = reset_zoom_.pressed || reset_zoom_.active;
        sink.fill_rounded_rect_uniform(reset_zoom_.rect, std::max(radius - 2.0f, 0.0f),
                                       strong ? lin(theme.selected_hover) : colours.hover_fill);
    }
    for (std::size_t index = 0; index < popover_labels_.size(); ++index)
        paint_label(sink, popover_labels_[index], index == 2 ? colours.muted : colours.body, box);
}

}  // namespace velmar::dataview_pane
