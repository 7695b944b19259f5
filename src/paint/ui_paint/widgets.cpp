/*
 * Paints buttons, links, text boxes, menus, chips and caption buttons from views and themes the
 * caller supplies. Most functions work out a state from a ButtonView, take colours from the theme
 * or a fixed contrast palette, and send shapes, text and icons to a PaintSink; paint_caption draws
 * on a Painter directly. Later calls are meant to lie over earlier ones, so fills come before
 * highlights, and labels and icons follow. Labels must already be shaped, because their measured
 * width and height are read here without a font system. No state is kept between calls.
 */
#include "paint/ui_paint/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::ui_paint {

namespace {

// Replaces the alpha instead of scaling it, so callers that want to keep the colour's own
// transparency pass colour[3] times their factor. word_at() and times() below multiply instead.
Rgba rgba_at(const Linear& colour, float alpha) {
    Rgba out = from_linear(colour);
    out.a = std::max(alpha, 0.0f);
    return out;
}

Rgba word_at(std::uint32_t word, float factor) {
    Rgba out = from_word(word);
    out.a = std::max(out.a * factor, 0.0f);
    return out;
}

Radii uniform(float radius) { return {radius, radius, radius, radius}; }

float radius_for(float corner_radius, float height) {
    const float radius = std::min(corner_radius, height / 2.0f);
    return std::isnan(radius) ? corner_radius : radius;
}

// The fixed hover/down fills and icon colours of icon buttons and chips, by the surface's lightness.
struct ContrastPalette {
    Rgba hover, down;
    Rgba idle_icon;
    float idle_factor;
    Rgba down_icon;
};

// On a dark surface the caller's icon colour is used, dimmed to 0.75 when idle; on a light one
// that colour is ignored in favour of fixed greys.
ContrastPalette contrast_palette(bool dark, Rgba icon) {
    if (dark) return {{255, 255, 255, 0.08f}, {255, 255, 255, 0.12f}, icon, 0.75f, icon};
    return {{0, 0, 51, 0.06f}, {0, 0, 45, 0.09f}, {96, 100, 108, 1.0f}, 1.0f, {28, 32, 36, 1.0f}};
}

enum class Fill : std::uint8_t { None, Hover, Down };
// Active counts as Down with or without a press. A press that has left the button gives None, not
// Hover. The enabled flag is not looked at, so a caller that cares has to test it.
Fill fill_of(const ButtonView& button) {
    if ((button.pressed && (button.hovered || button.active)) || button.active) return Fill::Down;
    if (button.hovered && !button.pressed) return Fill::Hover;
    return Fill::None;
}

Rgba times(Rgba colour, float factor) {
    colour.a = std::max(colour.a * factor, 0.0f);
    return colour;
}

// The WCAG contrast ratio of two luminances, in either order: 1 against 0 gives 1.05 / 0.05 = 21.
float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

}  // namespace

// In a light theme selected and unselected pills share a white base; only dark themes tell them
// apart by fill.
Linear pill_base(bool selected, const Theme& theme) {
    if (theme.is_light()) return {1.0f, 1.0f, 1.0f, 1.0f};
    return selected ? theme.surface : theme.panel;
}

void paint_button(PaintSink& sink, const Rect& rect, ButtonStyle style, LookState state, float alpha,
                  float enabled_factor, const TextBuffer* label, float label_height, const Theme& theme) {
    const ButtonLook look = ButtonLook::for_style(theme, style, state);
    const Radii radii = uniform(radius_for(theme.corner_radius, rect.height));
    if (look.has_border) {
        // A bordered look keeps its colours when disabled: the label carries the dimming.
        sink.fill_framed_rect(rect, 1.0f, radii, rgba_at(look.border, look.border[3] * alpha),
                              rgba_at(look.fill, look.fill[3] * alpha));
    } else {
        // With no border to hold the shape, the fill fades together with the label when disabled.
        sink.fill_rounded_rect(rect, radii, rgba_at(look.fill, look.fill[3] * alpha * enabled_factor));
    }
    // The overlay goes on after the fill and before the label, and is dropped for a disabled
    // button even if the look asks for one.
    if (enabled_factor >= 1.0f && look.has_overlay)
        sink.fill_rounded_rect(rect, radii, rgba_at(look.overlay, look.overlay[3] * alpha));
    if (!label) return;
    const float width = label->first_line_width();
    // Centres the label and clips it to the button. In a rect 100 wide a label of 60 starts 20 in;
    // one of 120 starts 10 to the left and is cut at both sides.
    sink.text(*label, rect.x + (rect.width - width) / 2.0f, rect.y + (rect.height - label_height) / 2.0f, rect,
              word_at(look.text, alpha * enabled_factor));
}

void paint_button_for_state(PaintSink& sink, const ButtonView& button, ButtonStyle style, const TextBuffer* label,
                            float label_height, const Theme& theme) {
    // A disabled button is painted in its Rest look with a factor of 0.4, so hovering or pressing
    // it changes nothing.
    paint_button(sink, button.rect, style, button.paint_state(), 1.0f, button.enabled ? 1.0f : 0.4f, label,
                 label_height, theme);
}

void paint_icon_button(PaintSink& sink, const ButtonView& button, std::string_view icon, const Rect& rect,
                       float icon_size, Rgba background, Rgba icon_colour, const Theme& theme, float alpha) {
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    // The background is not painted; only its luminance is used, to choose the set of fills and
    // icon colours.
    const ContrastPalette palette = contrast_palette(luminance(background) < 0.5f, icon_colour);
    const Fill fill = fill_of(button);
    if (button.enabled && fill != Fill::None)
        sink.fill_rounded_rect(rect, uniform(radius_for(theme.corner_radius, rect.height)),
                               times(fill == Fill::Down ? palette.down : palette.hover, alpha));
    // The icon shrinks to the shorter side of the rect, so it stays square and inside: size 16 in
    // a 24 by 12 rect becomes 12.
    const float side = std::min({icon_size, rect.width, rect.height});
    const Rect square{rect.x + (rect.width - side) / 2.0f, rect.y + (rect.height - side) / 2.0f, side, side};
    Rgba colour;
    // Disabled is tested first, so a disabled button that is still active does not get the accent.
    // On a dark surface at full alpha its icon colour is scaled by 0.4 * 0.75 = 0.3.
    if (!button.enabled) {
        colour = times(palette.idle_icon, alpha * 0.4f * palette.idle_factor);
    } else if (button.active || (button.pressed && button.hovered)) {
        colour = rgba_at(theme.accent, alpha * theme.accent[3]);
    } else if (fill == Fill::Down) {
        colour = times(palette.down_icon, alpha);
    } else {
        colour = times(palette.idle_icon, alpha * palette.idle_factor);
    }
    sink.icon(icon, square, rect, colour);
}

// The caller places label and underline separately, so neither has to match button.rect; the
// button supplies only its state.
void paint_link_at(PaintSink& sink, const ButtonView& button, const TextBuffer& label, float x, float y,
                   float underline_y, float underline_width, const Theme& theme, float alpha, const Rect& clip) {
    const LinkColours link = button_colours(button, theme);
    const Rgba colour = word_at(link.word, (button.enabled ? 1.0f : 0.4f) * alpha);
    sink.text(label, x, y, clip, colour);
    if (link.underline) sink.hairline({x, underline_y, underline_width, 1.0f}, colour);
}

void paint_link_button(PaintSink& sink, const ButtonView& button, const TextBuffer& label, const Theme& theme,
                       float alpha, const Rect& clip) {
    const LinkColours link = button_colours(button, theme);
    const Rgba colour = word_at(link.word, (button.enabled ? 1.0f : 0.4f) * alpha);
    const Rect& r = button.rect;
    sink.text(label, r.x, r.y, clip, colour);
    // The underline takes the last unit of the rect's height: y 10 with height 20 puts it at 29.
    if (link.underline) sink.hairline({r.x, r.y + r.height - 1.0f, r.width, 1.0f}, colour);
}

// The text goes exactly where the caller says, with the box as its clip; nothing is measured or
// centred here.
void paint_text_box(PaintSink& sink, const Theme& theme, const Rect& rect, const TextBuffer& text, float x, float y,
                    float alpha) {
    sink.fill_framed_rect(rect, 1.0f, uniform(theme.corner_radius), rgba_at(theme.border, theme.border[3] * alpha),
                          rgba_at(theme.surface, theme.surface[3] * alpha));
    sink.text(text, x, y, rect, word_at(theme.text_word, alpha));
}

// Item and separator rects are used as they stand: menu.scroll is read only for the arrows, so the
// rects must already include scrolling. labels[i] belongs to menu.items[i], and marked holds item
// indices.
void paint_menu(PaintSink& sink, const Theme& theme, const MenuView& menu, std::span<const TextBuffer* const> labels,
                float icon_size, float inset, float density, std::span<const std::size_t> marked) {
    if (!menu.open) return;
    const Rect& popup = menu.popup;
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(popup, 1.0f, uniform(radius), rgba_at(theme.border, theme.border[3]),
                          rgba_at(theme.surface, theme.surface[3]));
    for (const Rect& band : menu.separator_bands) {
        // The line is centred in the visible part of the band, then rounded to a whole unit: a
        // visible y of 10 and height of 9 put it at 14.
        const Rect visible = intersect(band, popup);
        if (is_empty(visible)) continue;
        sink.hairline({visible.x, std::round(visible.y + (visible.height - 1.0f) / 2.0f), visible.width, 1.0f},
                      rgba_at(theme.divider, theme.divider[3]));
    }
    // One item with an icon indents all labels, so that they line up.
    const bool any_icon = std::any_of(menu.items.begin(), menu.items.end(), [](const MenuView::Item& item) { return !item.icon.empty(); });
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const MenuView::Item& item = menu.items[index];
        const Rect& row = item.rect;
        // The cell, cut to the popup, bounds the highlight and clips the contents, while positions
        // come from the full row. A half-scrolled row is therefore cut off and its label does not
        // shift.
        const Rect cell = intersect(row, popup);
        if (is_empty(cell)) continue;
        const bool is_marked = std::find(marked.begin(), marked.end(), index) != marked.end();
        const Linear& highlight = is_marked ? theme.selected_hover : theme.hover;
        const std::uint32_t word = is_marked ? theme.selected_text_word : theme.text_word;
        if (menu.hovered == index)
            sink.fill_rounded_rect(cell, uniform(std::max(radius - 3.0f, 0.0f)), rgba_at(highlight, highlight[3]));
        const Rgba colour = word_at(word, item.enabled ? 1.0f : 0.4f);
        if (!item.icon.empty())
            sink.icon(item.icon, {row.x + inset, row.y + (row.height - icon_size) / 2.0f, icon_size, icon_size}, cell, colour);
        // A missing or null label skips only the text; highlight and icon are already painted.
        if (index >= labels.size() || !labels[index]) continue;
        const TextBuffer& label = *labels[index];
        float label_y = row.y + (row.height - label.text_height()) / 2.0f;
        if (density > 0.0f) {
            // A quarter-pixel bias so that the renderer's own rounding lands on the intended pixel.
            const float rounded = std::round(label_y * density);
            // At density 2 a label_y of 10.3 becomes 20.6, rounds to 21 and yields 21.25 / 2 =
            // 10.625. The bias points away from zero, so negative positions mirror this.
            label_y = (rounded + (rounded < 0.0f ? -0.25f : 0.25f)) / density;
        }
        const float label_x = row.x + inset + (any_icon ? icon_size + inset : 0.0f);
        sink.text(label, label_x, label_y, cell, colour);
    }
    // The arrows come last, over the rows, and only when the content is taller than the popup can
    // show.
    if (menu.overflow <= 0.0f) return;
    // A scroll beyond the end counts as being at the end, so the down arrow stays hidden there.
    const float shown = std::min(menu.scroll, menu.overflow);
    const float side = menu.vertical_inset;
    const float arrow_x = popup.x + (popup.width - side) / 2.0f;
    const Rgba arrow = word_at(theme.muted_text_word, 1.0f);
    if (shown > 0.0f) sink.icon("caret-up", {arrow_x, popup.y + 1.0f, side, side}, popup, arrow);
    // Half a unit of tolerance hides the arrow just before the end: with an overflow of 40 it is
    // gone from 39.5 on.
    if (shown < menu.overflow - 0.5f)
        sink.icon("caret-down", {arrow_x, popup.y + popup.height - side - 1.0f, side, side}, popup, arrow);
}

void paint_menu_plain(PaintSink& sink, const Theme& theme, const MenuView& menu,
                      std::span<const TextBuffer* const> labels, float icon_size, float inset, float density) {
    // With an empty marked list no row takes the selected colours.
    paint_menu(sink, theme, menu, labels, icon_size, inset, density, {});
}

void paint_chip_close(PaintSink& sink, bool selected, const Rect& clip, const ButtonView& close, float inset,
                      const Theme& theme, float alpha) {
    // Follows the same rule as pill_base(), so the cross is chosen for the fill it sits on; a
    // change to one belongs in the other.
    const Linear base = theme.is_light() ? Linear{1.0f, 1.0f, 1.0f, 1.0f} : (selected ? theme.surface : theme.panel);
    const bool dark = luminance(base) < 0.5f;
    ContrastPalette palette = contrast_palette(dark, from_word(theme.primary_text_word));
    const Fill fill = fill_of(close);
    if (fill != Fill::None) {
        const Rect& r = close.rect;
        // Only the highlight shrinks by the inset; the cross below is centred in the full rect. A
        // 20-unit box with inset 2 gets a 16-unit highlight and a cross 3 units from each edge.
        const Rect inner{r.x + inset, r.y + inset, r.width - 2.0f * inset, r.height - 2.0f * inset};
        sink.fill_rounded_rect(inner, uniform(std::min(theme.corner_radius, 6.0f)),
                               times(fill == Fill::Down ? palette.down : palette.hover, alpha));
    }
    const Rect& r = close.rect;
    const Rect square{r.x + (r.width - 14.0f) / 2.0f, r.y + (r.height - 14.0f) / 2.0f, 14.0f, 14.0f};
    const Rgba colour = fill == Fill::Down ? times(palette.down_icon, alpha) : times(palette.idle_icon, alpha * palette.idle_factor);
    sink.icon("x", square, clip, colour);
}

void paint_pill(PaintSink& sink, bool selected, const Rect& rect, const Theme& theme, float alpha) {
    const Linear base = pill_base(selected, theme);
    const Rgba base_rgba = rgba_at(base, base[3] * alpha);
    // An unselected pill is a plain square-cornered rect without border or shadow.
    if (!selected) {
        sink.fill_rect(rect, base_rgba);
        return;
    }
    const float radius = theme.corner_radius;
    struct Layer {
        float spread, drop, alpha;
    };
    // Stacked translucent black rects stand in for a blurred shadow: they overlap most near the
    // pill, so it is darkest there. For a pill at (100, 50) of 80 by 24, the layer with spread 5
    // and drop 2 covers (95, 47) and 90 by 34, reaching 3 above and 7 below.
    for (const Layer layer : {Layer{2, 1, 0.1f}, Layer{5, 2, 0.07f}, Layer{9, 3, 0.045f}, Layer{14, 4, 0.025f}}) {
        const float s = layer.spread;
        sink.fill_rounded_rect({rect.x - s, rect.y - s + layer.drop, rect.width + 2 * s, rect.height + 2 * s},
                               uniform(radius + s), Rgba{0, 0, 0, std::max(layer.alpha * alpha, 0.0f)});
    }
    // The border is a rect one unit larger on each side, of which the base painted next leaves
    // just the rim showing. The radius grows by the same unit to keep the corners concentric.
    sink.fill_rounded_rect({rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2}, uniform(radius + 1),
                           rgba_at(theme.border, theme.border[3] * alpha));
    sink.fill_rounded_rect(rect, uniform(radius), base_rgba);
}

// The first colour is always the secondary one. The second is the primary text colour if it
// reaches a contrast of 4.5 with the pill's base, else the muted one, which is not tested. On
// white, primary passes up to a luminance of about 0.183, since 1.05 / 4.5 - 0.05 = 0.183.
std::pair<Rgba, Rgba> pill_colours(bool selected, const Theme& theme, float alpha) {
    const float base = luminance(pill_base(selected, theme));
    const float primary = luminance(from_word(theme.primary_text_word));
    const std::uint32_t chosen = contrast(base, primary) >= 4.5f ? theme.primary_text_word : theme.muted_text_word;
    return {word_at(theme.secondary_text_word, alpha), word_at(chosen, alpha)};
}

void paint_caption(Painter& painter, const IconSource& icons, std::span<const CaptionButtonView> buttons,
                   float icon_size, const CaptionColours& colours) {
    for (const CaptionButtonView& view : buttons) {
        // The state's numeric value indexes both colour tables, so their entries must follow the
        // order Rest, Hover, Down. Disabled caption buttons still react to the pointer here.
        const auto state = static_cast<std::size_t>(view.button.paint_state_ignoring_enabled());
        const Rgba fill = colours.fill[state];
        const Rect& rect = view.button.rect;
        if (fill.a > 0.0f) painter.rounded_rect(rect, uniform(view.vertical_inset), to_linear(fill));
        // The mesh is placed for the button's rect on each call, which is why the draw below
        // passes zero offsets.
        const std::vector<Point> placed = place_mesh(icons.icon_mesh(view.icon), rect, icon_size);
        painter.mesh(placed, 0.0f, 0.0f, to_linear(colours.icon[state]));
    }
}

}  // namespace velmar::ui_paint
