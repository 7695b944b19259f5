/*
 * Measures and paints the rail, top bar, footer and tooltip, and builds the separate records of a
 * caption pill. A frame starts in paint, which empties the base and overlay layers, has measure
 * fill the text-width caches, computes the top bar's layout, runs the painters and recommits both
 * layers. The painters read those caches instead of measuring, except when a title has to be
 * shortened, so measure has to come first. The tooltip is painted by its own call, from text the
 * last measure cached. What was drawn for the avatar and the back button is left in members as
 * state and rectangles.
 */
#include <algorithm>
#include <cmath>

#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/chrome/strip_rows.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::dashboard_view {
namespace {

ui_paint::Radii corners(float radius) { return {radius, radius, radius, radius}; }

// Rounds to whole device pixels and returns to layout units: 10.3 at scale 1.5 is 15.45 pixels,
// rounds to 15 and comes back as 10. A scale of zero or less leaves the value alone, which also
// avoids the division.
float snapped(float value, float scale) { return scale > 0.0f ? std::round(value * scale) / scale : value; }

Linear scaled_alpha(Linear colour, float factor) {
    colour[3] *= factor;
    return colour;
}

// The visitor's display name, or the id when the name is blank.
std::string_view trimmed_name(const VisitInfo& visit) {
    // The search only decides whether the name is blank; a name with any visible character is
    // returned whole, surrounding spaces included. The result is a view into the visit, so it must
    // not outlive it.
    const std::size_t first = visit.display_name.find_first_not_of(" \t\n\r");
    return first == std::string::npos ? std::string_view(visit.user_id) : std::string_view(visit.display_name);
}

// Every status other than 1 reads as signed out, so callers deal with 0, which has no word, before
// asking.
std::string_view reconnect_word(std::uint8_t status) { return status == 1 ? "Reconnecting…" : "Signed out"; }

}  // namespace

// The first matching case wins: an unpaused visit, then a settled flat view, then a paused one,
// then the blend. The flag is written before any return, so the pointer must not be null and the
// caller can read it whichever case applied.
Linear Chrome::top_bar_colour(const ChromeView& view, bool* visiting) const {
    *visiting = false;
    // A paused visit falls through to the ordinary colours and reports that it is not visiting,
    // which keeps the title in its normal colour.
    if (visit && !view.paused) {
        *visiting = true;
        return colours_.accent_fill;
    }
    if (view.settled_flat) return panel_colour(colours_);
    if (view.paused) {
        const auto& c = colours_.clear;
        return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
    }
    const Linear& stage = colours_.stage;
    const Linear& bar = colours_.ring_bar;
    // The share is clamped so the blend cannot overshoot either end. With a stage channel of 0.1
    // and a bar channel of 0.3, a share of 0.25 gives 0.15; alpha is blended the same way.
    const float t = std::clamp(view.ring_share, 0.0f, 1.0f);
    Linear out;
    for (std::size_t channel = 0; channel < 4; ++channel) out[channel] = stage[channel] + (bar[channel] - stage[channel]) * t;
    return out;
}

// Fills whatever caches are missing or out of date and leaves the rest alone, so an unchanged
// frame measures little text. A negative width or an empty optional means not yet measured, while
// zero is a real result. The view's metrics pointer must be set.
void Chrome::measure(const ChromeView& view, ui_paint::FontSystem& fonts) {
    const dashboard::ViewerMetrics& m = *view.metrics;
    // Only entries drawn as tiles need a width, because their labels are centred under the icon.
    // The test matches the tile test in paint_rail, and the two have to stay in step or a label
    // loses its centring.
    for (const RailEntry& entry : rail_entries)
        if ((entry.kind == 2 || (entry.kind == 1 && !entry.icon.empty())) && !rail_label_widths.contains(entry.label))
            rail_label_widths.emplace(entry.label, ui_paint::text_width(entry.label, m.tile_label_size, m.tile_label_line, fonts));
    // Waits for a signed-in user, since the initials are drawn only then. The line height of text
    // size plus 4 is the one paint_rail uses for the same text.
    if (initials_width < 0.0f && user_id)
        initials_width = ui_paint::text_width(initials_of(user_name), m.avatar_text_size, m.avatar_text_size + 4.0f, fonts);
    if (hovered_chrome && hovered_chrome->tooltip_shown) {
        // Kinds 1 and 2 match on kind alone; other kinds must also match on index. Moving from
        // index 0 to index 1 within kind 3 therefore builds new text, while the same move within
        // kind 1 keeps the old.
        const bool same = tooltip_cache && tooltip_cache->kind == hovered_chrome->kind &&
                          (hovered_chrome->kind == 1 || hovered_chrome->kind == 2 || tooltip_cache->index == hovered_chrome->index);
        if (!same) {
            std::string text = tooltip_text(*hovered_chrome);
            const float width = text.empty() ? 0.0f : ui_paint::text_width(text, 12.0f, 17.0f, fonts);
            tooltip_cache = TooltipCache{hovered_chrome->kind, hovered_chrome->index, std::move(text), width};
        }
    } else {
        // Dropping the cache makes paint_tooltip draw nothing and makes the next tooltip build its
        // text afresh.
        tooltip_cache.reset();
    }
    // Status 0 and a missing status line both store zero, which paint_top_bar reads as a dot
    // without a word. Otherwise the width is rounded up with one unit to spare, so 61.2 becomes
    // 63.
    if (status_width < 0.0f) {
        status_width = !status_line || status_line->status == 0
                           ? 0.0f
                           : std::ceil(ui_paint::text_width(reconnect_word(status_line->status), m.small_size, m.small_line, fonts)) + 1.0f;
    }
    // The three lists grow together, so one index refers to the same clock in each of them. With
    // no clocks the cache stays empty and the next call tries again.
    if (!clock_widths && !market_clocks.empty()) {
        ClockWidths widths;
        for (const MarketClock& clock : market_clocks) {
            widths.long_labels.push_back(std::ceil(ui_paint::text_width(clock.label, m.small_size, m.small_line, fonts)) + 1.0f);
            widths.short_labels.push_back(std::ceil(ui_paint::text_width(clock.short_label, m.small_size, m.small_line, fonts)) + 1.0f);
            widths.times.push_back(std::ceil(ui_paint::measure_text(fonts, m.small_size, m.small_line, ui_paint::kMonospace, 400,
                                                                    clock.time)) + 1.0f);
        }
        clock_widths = std::move(widths);
    }
    const bool flat_selected = view.flat_selected && view.selected;
    if (flat_selected) {
        // A new caption or text size replaces the whole cache entry, which also discards the
        // shortened title kept with it. Without that, paint_top_bar could show the old caption's
        // shortened form.
        if (!caption_cache || caption_cache->caption != view.caption || caption_cache->size != m.title_size)
            caption_cache = CaptionCache{view.caption, m.title_size,
                                         std::ceil(ui_paint::text_width_medium(view.caption, m.title_size, m.title_line, fonts)) + 1.0f};
        if (!view.origin) {
            origin_cache.reset();
        } else {
            const PanelStatus& origin = *view.origin;
            const std::optional<StatusLabel> badge = origin_badge(origin);
            std::string line = origin_line(origin);
            // The separator becomes part of the line, so its width is included in line_width and
            // the badge can start directly where the line ends. A badge without a line gets no
            // separator.
            if (badge && !line.empty()) line += " · ";
            const bool owned = origin.owner && !origin.owner->id.empty();
            // An owner with an id comes first, then the signed-in user, then nobody. Empty
            // initials make the pill leave out the tile and close up its space.
            const std::string initials = owned ? initials_of(origin.owner->name) : user_id ? initials_of(user_name) : std::string();
            const std::string badge_text = badge ? std::string(badge->text) : std::string();
            // Tone 0 can mean a plain badge or no badge at all, so has_badge is compared
            // separately to tell the two apart.
            const bool reuse = origin_cache && origin_cache->line == line && origin_cache->size == m.small_size &&
                               origin_cache->badge == badge_text && origin_cache->has_badge == badge.has_value() &&
                               origin_cache->tone == (badge ? badge->tone : 0) && origin_cache->initials == initials;
            if (!reuse) {
                OriginCache cache;
                cache.line = line;
                cache.initials = initials;
                cache.badge = badge_text;
                cache.has_badge = badge.has_value();
                cache.tone = badge ? badge->tone : 0;
                cache.size = m.small_size;
                cache.line_width = std::ceil(ui_paint::text_width(line, m.small_size, m.small_line, fonts));
                cache.badge_width = badge ? std::ceil(ui_paint::text_width(badge_text, m.small_size, m.small_line, fonts)) : 0.0f;
                cache.initials_width = initials.empty() ? 0.0f : std::ceil(ui_paint::text_width(initials, 8.0f, 12.0f, fonts));
                cache.owner_id = owned ? origin.owner->id : user_id.value_or(std::string());
                origin_cache = std::move(cache);
            }
        }
    } else {
        origin_cache.reset();
    }
    if (visit) {
        const std::string text = visit_banner_text(*visit);
        const std::string initials = initials_of(trimmed_name(*visit));
        // The text, the initials and the text size decide whether the widths still hold. The
        // button label is constant, so its width depends on the size alone.
        if (!visit_cache || visit_cache->text != text || visit_cache->size != m.small_size || visit_cache->initials != initials)
            visit_cache = VisitCache{text, initials, m.small_size,
                                     std::ceil(ui_paint::text_width_medium(text, m.small_size, m.small_line, fonts)) + 1.0f,
                                     std::ceil(ui_paint::text_width("Back to my dashboards", m.small_size, m.small_line, fonts)) + 1.0f,
                                     std::ceil(ui_paint::text_width(initials, 8.0f, 12.0f, fonts))};
    } else {
        visit_cache.reset();
        // Ending the visit also withdraws the button, so its last rectangle does not linger as
        // something to press.
        back_button.shown = false;
    }
    // The flag limits this to one measuring for as long as it stays set, and an empty footer does
    // not use it up: items that arrive later are still measured.
    if (!footer_measured && !footer.items.empty()) {
        footer.measure(fonts);
        footer_measured = true;
    }
}

// Rebuilds both layers from nothing and returns how many of them recommit reported as changed,
// from 0 to 2. The given opacity reaches the footer alone.
std::uint32_t Chrome::paint(const ChromeView& view, PaintedLayer& base, PaintedLayer& overlay, ui_paint::FontSystem& fonts,
                            float footer_opacity) {
    // The painters append to these lists, so leftovers from the previous frame would be drawn
    // again beneath the new ones. Opacity is reset too, in case an earlier pass left it lowered.
    for (PaintedLayer* layer : {&base, &overlay}) {
        layer->painter.vertices.clear();
        layer->painter.set_opacity(1.0f);
        layer->texts.begin_frame();
        layer->texts.set_opacity(1.0f);
        layer->pushed.clear();
        layer->ops.clear();
    }
    // State 2 stands unless paint_rail gets as far as the avatar, where it becomes 1 for a photo
    // or 0 for initials. A hidden rail or a missing user thus leaves no slot from an earlier
    // frame.
    avatar_slot.state = 2;
    measure(view, fonts);
    const TopBarLayout layout = top_bar_layout(view, view.scale);
    paint_rail(view, base);
    paint_top_bar(view, layout, base, overlay, fonts);
    if (!footer.items.empty()) {
        footer.scale = view.scale;
        footer.paint(base.painter, base.texts, *icons_, footer_band(view), colours_, footer_opacity);
    }
    // The size runs from the origin to the window's far edges, because everything is painted in
    // coordinates that already include the window's offset.
    const float width = view.window.x + view.window.width, height = view.window.y + view.window.height;
    std::uint32_t changed = 0;
    changed += Retained::recommit(base, fonts, width, height) ? 1 : 0;
    changed += Retained::recommit(overlay, fonts, width, height) ? 1 : 0;
    return changed;
}

// Paints from back to front: the rail's fill, the mark, the wordmark, the entries and last the
// avatar. It has several early exits, so anything added after them is skipped when there is no
// rail, no user or a photo to show.
void Chrome::paint_rail(const ChromeView& view, PaintedLayer& base) {
    const dashboard::ViewerMetrics& m = *view.metrics;
    const Rect& r = view.window;
    const float s = view.scale;
    ui_paint::Painter& shapes = base.painter;
    ui_paint::TextPainter& texts = base.texts;
    const Rect window_clip{0.0f, 0.0f, r.x + r.width, r.y + r.height};
    const RailLayout layout = rail_layout(view);
    if (m.rail_width <= 0.0f) return;
    const Rect rail{r.x, r.y, m.rail_width, r.height};
    shapes.rect(rail, colours_.rail);

    // The mark: in the top bar's band when the rail is wide enough, else just under it.
    const bool wide = m.rail_width - m.mark_inset >= m.mark_box + 8.0f;
    // When wide, the inset is kept free on the left and the mark is centred in what remains: a
    // rail of 64, an inset of 20 and a box of 24 leave 44, so the box starts at 30. When narrow,
    // the inset is ignored and the box is centred below the bar.
    const Rect box = wide ? Rect{r.x + m.mark_inset + (m.rail_width - m.mark_inset - m.mark_box) / 2.0f,
                                 r.y + (kChromeBarHeight - m.mark_box) / 2.0f, m.mark_box, m.mark_box}
                          : Rect{r.x + (m.rail_width - m.mark_box) / 2.0f, r.y + kChromeBarHeight, m.mark_box, m.mark_box};
    // Only the position is snapped; the size stays as the metrics give it.
    const Rect mark{snapped(box.x + (m.mark_box - m.mark_size) / 2.0f, s), snapped(box.y + (m.mark_box - m.mark_size) / 2.0f, s),
                    m.mark_size, m.mark_size};
    shapes.icon(*icons_, "dravolt-mark", mark, window_clip, colours_.mark);

    // The wordmark runs down the free band between the top and middle groups, when it fits.
    const ui_icons::IconMesh& word = icons_->get("platform-wordmark");
    const float thick = m.tile_label_size + 1.0f;
    // An empty mesh has no height to divide by. Otherwise length is what the word needs once its
    // height equals thick: 12 / 0.1 = 120, which calls for a free band of 16 + 120 + 8 = 144.
    if (word.size.y > 0.0f) {
        const float length = thick / word.size.y;
        if (16.0f + length + 8.0f <= layout.middle_top - layout.band_top) {
            const float x = snapped(r.x + (m.rail_width - thick) / 2.0f, s), y = snapped(layout.band_top + 16.0f, s);
            const Linear ink = srgb_linear(colours_.ink);
            const Linear& rail_colour = colours_.rail;
            // A mix of 0 would leave the word in the rail's own colour and 1 gives full ink. Alpha
            // comes from the rail, so the word is as opaque as what it lies on.
            const float mix = colours_.wordmark_mix;
            const Linear colour{rail_colour[0] + (ink[0] - rail_colour[0]) * mix, rail_colour[1] + (ink[1] - rail_colour[1]) * mix,
                                rail_colour[2] + (ink[2] - rail_colour[2]) * mix, rail_colour[3]};
            shapes.mesh(word.place_rotated(x, y, length), 0.0f, 0.0f, colour);
        }
    }

    const ButtonTones tones = button_tones(relative_luminance(colours_.rail), colours_.ink);
    std::vector<StripRow> strip;
    // Rows are requested from entry 0 to the end because the loop passes a row's position to
    // rail_entry_enabled as the entry's index. A partial range would test the wrong entries.
    strip_rows(*this, view, layout, 0, rail_entries.size(), strip);
    for (std::size_t index = 0; index < strip.size(); ++index) {
        const StripRow& row = strip[index];
        const RailEntry& entry = *row.entry;
        const Rect& item = row.rect;
        const bool enabled = rail_entry_enabled(view, index);
        const int state = row.state;
        // Disabled entries are dimmed to 0.4 through alpha, so their hue stays the same. The
        // packed text colour needs scale_alpha, while linear colours take the factor directly.
        const float e = enabled ? 1.0f : 0.4f;
        const std::uint32_t text = enabled ? colours_.ink : scale_alpha(colours_.ink, 0.4f);
        const bool tile = entry.kind == 2 || (entry.kind == 1 && !entry.icon.empty());
        if (entry.kind == 0 || (entry.kind == 1 && entry.icon.empty())) {
            // The tone is mixed into the button colour here instead of being laid over it as a
            // second shape, so one rectangle is enough and the dimming applies once.
            shapes.rounded_rect(item, corners(colours_.radius), tone_over(tones.fill[state], colours_.rail_button, e));
            float label_x = item.x + m.rail_pad + 2.0f;
            if (!entry.icon.empty()) {
                const Rect icon{item.x + m.rail_pad, item.y + (item.height - m.rail_icon_size) / 2.0f, m.rail_icon_size,
                                m.rail_icon_size};
                shapes.icon(*icons_, entry.icon, icon, window_clip, scaled_alpha(gamma_linear(colours_.ink), e));
                label_x = icon.x + m.rail_icon_size + 5.0f;
            }
            float line = 0.0f;
            std::string_view rest = entry.label;
            // Each word goes on a line of its own, so "Add new panel" takes three, spaced by the
            // label line height plus 2. Runs of blanks count as one break, and trailing blanks end
            // the loop.
            while (!rest.empty()) {
                const std::size_t start = rest.find_first_not_of(" \t\n");
                if (start == std::string_view::npos) break;
                rest.remove_prefix(start);
                // The last word has no blank after it, so the search returns npos and the minimum
                // turns that into the remaining length.
                const std::size_t end = std::min(rest.find_first_of(" \t\n"), rest.size());
                texts.text(rest.substr(0, end), m.rail_label_size, m.rail_label_line, false, label_x,
                           item.y + m.rail_pad + line * (m.rail_label_line + 2.0f), text, window_clip);
                rest.remove_prefix(end);
                line += 1.0f;
            }
        } else if (tile) {
            const Rect icon_box{item.x + (item.width - m.tile_box_width) / 2.0f, item.y, m.tile_box_width, m.tile_box_height};
            // Only kind 2 can look selected. A selected tile takes the accent fill and the focus
            // colour in full, ignoring both its hover state and the disabled dimming.
            const bool selected = entry.kind == 2 && row.active;
            Linear icon_colour;
            if (selected) {
                shapes.rounded_rect(icon_box, corners(colours_.radius), colours_.accent_fill);
                icon_colour = colours_.focus_ring;
            } else {
                const Rgba fill = tones.fill[state];
                // The normal state has a fill alpha of 0, so this skips a shape that would be
                // invisible.
                if (fill.a * e > 0.0f)
                    shapes.rounded_rect(icon_box, corners(colours_.radius), scaled_alpha(ui_paint::to_linear(fill), e));
                icon_colour = scaled_alpha(ui_paint::to_linear(tones.icon[state]), e);
            }
            const float side = m.tile_icon_size;
            shapes.icon(*icons_, entry.icon,
                        Rect{icon_box.x + (icon_box.width - side) / 2.0f, icon_box.y + (icon_box.height - side) / 2.0f, side, side},
                        window_clip, icon_colour);
            const auto found = rail_label_widths.find(entry.label);
            const float w = found == rail_label_widths.end() ? 0.0f : found->second;
            // A label wider than its item starts at the item's left edge instead of running off to
            // the left. It is clipped to the rail, not the window, so it cannot spill over the
            // content beside it. A label with no stored width counts as zero wide.
            texts.text(entry.label, m.tile_label_size, m.tile_label_line, false, std::max(item.x + (item.width - w) / 2.0f, item.x),
                       item.y + m.tile_box_height + 4.0f, selected ? colours_.ink : scale_alpha(colours_.ink, e), rail);
        } else if (entry.kind == 3) {
            const Rgba fill = tones.fill[state];
            if (fill.a > 0.0f)
                shapes.rounded_rect(item, corners(std::max(colours_.radius - 2.0f, 0.0f)), ui_paint::to_linear(fill));
            const float side = m.rail_icon_size;
            shapes.icon(*icons_, entry.icon,
                        Rect{item.x + (item.width - side) / 2.0f, item.y + (item.height - side) / 2.0f, side, side},
                        window_clip, scaled_alpha(ui_paint::to_linear(tones.icon[state]), e));
        } else {
            const float left = snapped(item.x + 2.0f, s), top = snapped(item.y, s);
            // Both ends are snapped separately and the width is their difference, so the line
            // starts and stops on whole pixels. It is at least one device pixel long, which is 0.5
            // units at scale 2.
            shapes.rect(Rect{left, top, std::max(snapped(item.x + 2.0f + std::max(item.width - 4.0f, 1.0f), s) - left, 1.0f / s),
                             ui_paint::snap_line_width(1.0f, s)},
                        hairline_pick(colours_, colours_.rail));
        }
    }

    if (!user_id) return;
    const float side = m.avatar_size;
    const Rect square = render_core::snap_square(Rect{r.x + (m.rail_width - side) / 2.0f, r.y + r.height - 12.0f - side, side, side}, s);
    const std::uint64_t hash = user_avatar_hash(*user_id);
    // Two larger squares go beneath the avatar: one 3.5 out in the focus colour, then one 2 out in
    // the rail colour. What shows is a ring 1.5 thick with a gap of 2 inside it. The radii grow by
    // the same amounts, 12 to 15.5 and 14, to keep the corners concentric.
    if (avatar_hovered) {
        shapes.rounded_rect(Rect{square.x - 3.5f, square.y - 3.5f, square.width + 7.0f, square.height + 7.0f}, corners(15.5f),
                            colours_.focus_ring);
        shapes.rounded_rect(Rect{square.x - 2.0f, square.y - 2.0f, square.width + 4.0f, square.height + 4.0f}, corners(14.0f),
                            colours_.rail);
    }
    // The tint follows from the user's hash, so one user keeps the same tint from frame to frame.
    // The origin pill and the visit banner choose theirs the same way.
    shapes.rounded_rect(square, corners(12.0f), ui_paint::to_linear(colours_.avatar_tints[hash % 6]));
    const std::uint32_t pixels = render_core::scale_px(side, s);
    // Photos are looked up by hash and pixel size together, so a photo held for one scale does not
    // serve another and a new size is requested below.
    if (avatar_photos.contains({hash, pixels})) {
        // The delivered photo covers the tint: the renderer draws it into the slot from the image
        // it holds under the avatar's hash.
        avatar_slot = AvatarSlot{hash, square, pixels, 12.0f, 1};
        return;
    }
    // A request is added on each paint that finds no photo, and the initials stand in over the
    // tint until one is present.
    content_requests_.emplace_back(hash, pixels);
    avatar_slot = AvatarSlot{hash, square, pixels, 12.0f, 0};
    texts.text(initials_of(user_name), m.avatar_text_size, m.avatar_text_size + 4.0f, false,
               square.x + (square.width - initials_width) / 2.0f,
               square.y + (square.height - (m.avatar_text_size + 4.0f)) / 2.0f, ui_paint::to_word(colours_.avatar_text),
               window_clip);
}

// The bar's fill, title and origin pill go to the base layer; the visit banner, caption buttons,
// connection status and clocks go to the overlay. Room is shared out from the right: the layout's
// left edge bounds the back button, which in turn bounds the title and pill.
void Chrome::paint_top_bar(const ChromeView& view, const TopBarLayout& layout, PaintedLayer& base, PaintedLayer& overlay,
                           ui_paint::FontSystem& fonts) {
    const dashboard::ViewerMetrics& m = *view.metrics;
    const float s = view.scale;
    const Rect bar{view.window.x + m.rail_width, view.window.y, std::max(view.window.width - m.rail_width, 1.0f), kChromeBarHeight};
    const Rect window_clip{0.0f, 0.0f, view.window.x + view.window.width, view.window.y + view.window.height};
    bool visiting = false;
    const Linear bar_colour = top_bar_colour(view, &visiting);
    const bool flat_selected = view.flat_selected && view.selected.has_value();
    const float title_left = title_x(view, bar.x);
    const std::uint32_t title_colour = view.surface_style ? view.surface_style->text_colour : colours_.text;
    const bool banner = visit && !view.paused && visit_cache;
    // A pass that leaves the banner out (paused) leaves no back button to press either.
    if (!banner) back_button.shown = false;

    if (flat_selected) base.painter.rect(bar, bar_colour);
    // The button's width is rounded exactly as it is when drawn below, so the title stops where
    // the button really begins. With a left edge of 900 and a label of 130, the limit is 900 - 16
    // - 150 = 734.
    const float limit = banner ? layout.left_edge - 16.0f - std::round(visit_cache->back_width + 20.0f) : layout.left_edge;
    const float room = limit - 32.0f - title_left;
    if (flat_selected && caption_cache) {
        std::string shown = caption_cache->caption;
        bool drawn = caption_cache->width <= room;
        // An exact comparison of floats is enough here, since an unchanged layout gives the same
        // room again. Any difference merely repeats the fitting.
        if (!drawn && caption_cache->fitted && caption_cache->fitted_room == room) {
            // Fitted into this room before: the caption and its size are the cache's own.
            drawn = caption_cache->fitted->has_value();
            if (drawn) shown = **caption_cache->fitted;
        } else if (!drawn) {
            // Whole characters come off the end until the prefix and "…" fit.
            std::string prefix = shown;
            while (!prefix.empty()) {
                // Continuation bytes of UTF-8 have 10 as their top bits, so the cut walks back to
                // the byte that starts the character. For "é", stored as C3 A9, both bytes go and
                // no half character is left to measure.
                std::size_t cut = prefix.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(prefix[cut]) & 0xC0) == 0x80) --cut;
                prefix.resize(cut);
                if (prefix.empty()) break;
                const std::string candidate = prefix + "…";
                if (std::ceil(ui_paint::text_width_medium(candidate, m.title_size, m.title_line, fonts)) + 1.0f <= room) {
                    shown = candidate;
                    drawn = true;
                    break;
                }
            }
            // The outer optional records that fitting was tried, the inner one whether it worked.
            // A caption that cannot fit is therefore remembered too, and the loop is not repeated
            // every frame; no title is drawn then.
            caption_cache->fitted = drawn ? std::optional<std::string>(shown) : std::optional<std::string>();
            caption_cache->fitted_room = room;
        }
        if (drawn)
            base.texts.text_weighted(shown, m.title_size, m.title_line, 500, title_left, bar.y + (kChromeBarHeight - m.title_line) / 2.0f,
                                     visiting ? colours_.text_on_accent : title_colour, window_clip);
        // The origin pill: owner tile, origin line and status badge.
        if (origin_cache) {
            const OriginCache& o = *origin_cache;
            // The content starts after 4 of padding, or after 4 + 16 + 6 = 26 when a tile is
            // present. With a line of 100 and a badge of 40 the pill is 26 + 100 + 40 + 9 = 175
            // wide.
            const float a = o.initials.empty() ? 4.0f : 26.0f;
            // The full caption width is used even when the title was shortened. A caption too wide
            // for its room pushes the pill past the limit, so a shortened title and a pill do not
            // appear together.
            const float x = std::round(title_left + caption_cache->width + 16.0f);
            const float c = snapped(bar.y + 24.0f, s);
            const float h = m.small_line + 5.0f;
            const float w = std::ceil(a + o.line_width + o.badge_width + 9.0f);
            const float y = c - h / 2.0f;
            if (x + w + 16.0f <= limit) {
                // The outline is made by stacking: a full-size shape in the hairline colour, then
                // the well colour one unit in on every side, with the radius reduced to match.
                base.painter.rounded_rect(Rect{x, y, w, h}, corners(h / 2.0f), hairline_pick(colours_, bar_colour));
                base.painter.rounded_rect(Rect{x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f}, corners(h / 2.0f - 1.0f), colours_.well);
                float content_x = x + 4.0f;
                if (!o.initials.empty()) {
                    const Rect tile = render_core::snap_square(Rect{x + 4.0f, c - 8.0f, 16.0f, 16.0f}, s);
                    base.painter.rounded_rect(tile, corners(16.0f / 3.0f),
                                              ui_paint::to_linear(colours_.avatar_tints[user_avatar_hash(o.owner_id) % 6]));
                    base.texts.text(o.initials, 8.0f, 12.0f, false, tile.x + (tile.width - o.initials_width) / 2.0f,
                                    tile.y + (tile.height - 12.0f) / 2.0f, ui_paint::to_word(colours_.avatar_text), window_clip);
                    content_x = x + 26.0f;
                }
                if (!o.line.empty())
                    base.texts.text(o.line, m.small_size, m.small_line, false, content_x, c - m.small_line / 2.0f, colours_.text_muted,
                                    window_clip);
                if (o.has_badge) {
                    // Tones 1, 2 and 3 have colours of their own and anything else is muted. Tone
                    // 0 is also drawn in regular weight, the others at 500.
                    const std::uint32_t tone = o.tone == 1 ? colours_.accent : o.tone == 2 ? colours_.success
                                               : o.tone == 3 ? colours_.danger : colours_.text_muted;
                    base.texts.text_weighted(o.badge, m.small_size, m.small_line, o.tone == 0 ? 400 : 500, content_x + o.line_width,
                                             c - m.small_line / 2.0f, tone, window_clip);
                }
            }
        }
    }

    if (banner) {
        // With a flat selection the base layer has already filled the bar in this same accent
        // colour. Filling it here as well would cover the title, because that sits in the base
        // layer.
        if (!flat_selected) overlay.painter.rect(bar, colours_.accent_fill);
        const float bh = std::round(m.small_line + 8.0f), bw = std::round(visit_cache->back_width + 20.0f);
        const float bx = snapped(layout.left_edge - 16.0f - bw, s), by = snapped(bar.y + (kChromeBarHeight - bh) / 2.0f, s);
        // The rectangle is stored as painted, so pressing and drawing agree on where the button
        // is.
        back_button = BackButton{true, Rect{bx, by, bw, bh}};
        // Pressed is tested first, since a button held down is usually hovered as well.
        const ui_paint::LookState state = back_pressed ? ui_paint::LookState::Down
                                          : back_hovered ? ui_paint::LookState::Hover : ui_paint::LookState::Rest;
        const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(palette_, ui_paint::ButtonStyle::Plain, state);
        const float r = std::min(colours_.radius, bh / 2.0f);
        if (look.has_border) overlay.painter.rounded_rect(back_button.rect, corners(r), look.border);
        const Rect inner{bx + 1.0f, by + 1.0f, bw - 2.0f, bh - 2.0f};
        overlay.painter.rounded_rect(inner, corners(std::max(r - 1.0f, 0.0f)), look.fill);
        if (look.has_overlay) overlay.painter.rounded_rect(inner, corners(std::max(r - 1.0f, 0.0f)), look.overlay);
        overlay.texts.text("Back to my dashboards", m.small_size, m.small_line, false, bx + 10.0f,
                           snapped(by + (bh - m.small_line) / 2.0f, s), look.text, bar);
        // Once the view has settled flat, only the back button of the banner is drawn; the
        // visitor's tile and text are left out.
        if (!view.settled_flat) {
            const Rect tile = render_core::snap_square(Rect{title_left, bar.y + 16.0f, 16.0f, 16.0f}, s);
            overlay.painter.rounded_rect(tile, corners(16.0f / 3.0f),
                                         ui_paint::to_linear(colours_.avatar_tints[user_avatar_hash(visit->user_id) % 6]));
            overlay.texts.text(visit_cache->initials, 8.0f, 12.0f, false, tile.x + (tile.width - visit_cache->initials_width) / 2.0f,
                               tile.y + 2.0f, ui_paint::to_word(colours_.avatar_text), window_clip);
            // The text starts 6 past the 16-wide tile and is clipped 16 short of the button. The
            // clip's width stops at zero when the bar is too narrow for both.
            const float line_y = snapped(bar.y + (kChromeBarHeight - m.small_line) / 2.0f, s);
            overlay.texts.text_weighted(visit_cache->text, m.small_size, m.small_line, 500, tile.x + 22.0f, line_y,
                                        colours_.text_on_accent,
                                        Rect{bar.x, bar.y, std::max(bx - 16.0f - bar.x, 0.0f), kChromeBarHeight});
        }
    }

    if (!caption.items.empty()) {
        // The tones follow the colour actually under the buttons, so a visit's accent bar or a
        // blended stage colour can switch them between the dark and light sets.
        const ButtonTones tones = button_tones(relative_luminance(bar_colour), title_colour);
        caption.scale = s;
        caption.paint(overlay.painter, *icons_, bar, ui_paint::CaptionColours{tones.fill, tones.icon});
    }

    if (status_line) {
        const float ty = snapped(bar.y + (kChromeBarHeight - m.small_line) / 2.0f, s);
        float h = bar.x + bar.width - caption_row_width() - 16.0f;
        // Places the dot by working back from the right. With the bar ending at 1000 and a button
        // row of 120, the group ends at 864: a word of 63 puts the dot at 787 and the word at 801,
        // while a lone dot sits at 856.
        h -= status_width > 0.0f ? status_width + 14.0f : 8.0f;
        const std::uint8_t status = status_line->status;
        const std::uint32_t colour = status == 0 ? colours_.success : status == 1 ? colours_.warning : colours_.danger;
        overlay.painter.rounded_rect(Rect{snapped(h, s), ty + std::round((m.small_line - 8.0f) / 2.0f), 8.0f, 8.0f}, corners(4.0f),
                                     ui_paint::with_alpha(gamma_linear(colour), 1.0f));
        if (status != 0 && status_width > 0.0f)
            overlay.texts.text(reconnect_word(status), m.small_size, m.small_line, false, snapped(h + 8.0f + 6.0f, s), ty, colour, bar);
    }

    // Variant 2 shows no clocks, so the divider, the columns and the early glyph lookup are all
    // skipped.
    if (layout.variant == 2) return;
    if (layout.divider_shown && !layout.columns.empty()) {
        // The divider is as tall as the first label's line. Top and bottom are snapped separately
        // and subtracted, so both ends land on whole pixels.
        const float y = snapped(layout.columns.front().label.y, s);
        overlay.painter.rect(Rect{snapped(layout.divider_x, s), y, ui_paint::snap_line_width(1.0f, s),
                                  snapped(layout.columns.front().label.y + m.small_line, s) - y},
                             hairline_pick(colours_, bar_colour));
    }
    const std::uint32_t label_colour = clock_label_pick(colours_, bar_colour);
    // Columns and clocks are paired by index, and the shorter list sets the count, so a layout
    // with fewer columns than clocks stays in range.
    for (std::size_t index = 0; index < std::min(layout.columns.size(), market_clocks.size()); ++index) {
        const MarketClock& clock = market_clocks[index];
        const auto& column = layout.columns[index];
        overlay.texts.text(layout.variant == 0 ? clock.label : clock.short_label, m.small_size, m.small_line, false,
                           snapped(column.label.x, s), column.label.y, label_colour, bar);
        overlay.texts.text(clock.time, m.small_size, m.small_line, true, snapped(column.time.x, s), column.time.y,
                           clock.highlight ? colours_.text_highlight : colours_.text, bar);
    }
    // Every glyph the clocks can show goes with their first picture (and a new text size), clipped
    // away beside the bar's first clock: the renderer looks them up and rasters them then, so the
    // frame a minute turns finds its new digits in the atlas instead of drawing again once they land.
    if (clock_glyphs_size != m.small_size && !layout.columns.empty()) {
        // Recording the size limits this to one frame per text size. It is set only when there are
        // columns, because the first one supplies the position.
        clock_glyphs_size = m.small_size;
        const auto& first = layout.columns.front();
        const float x = snapped(first.time.x, s);
        const Rect away{x - 16.0f, first.time.y, 1.0f, m.small_line};
        overlay.texts.text("0123456789:", m.small_size, m.small_line, true, x, first.time.y, colours_.text, away);
        const Rect away_label{x - 16.0f, first.label.y, 1.0f, m.small_line};
        // Long and short labels are both included, so a later change of variant finds its glyphs
        // ready too.
        for (const MarketClock& clock : market_clocks)
            for (const std::string* label : {&clock.label, &clock.short_label})
                overlay.texts.text(*label, m.small_size, m.small_line, false, x, first.label.y, label_colour, away_label);
    }
}

// Draws from what measure cached and measures nothing itself. It does nothing without a shown
// tooltip or when the text is empty.
void Chrome::paint_tooltip(const ChromeView& view, PaintedLayer& layer, ui_paint::FontSystem&,
                           std::uint32_t text_colour) {
    if (!hovered_chrome || !hovered_chrome->tooltip_shown || !tooltip_cache || tooltip_cache->text.empty()) return;
    const Rect& r = view.window;
    const Rect& at = hovered_chrome->rect;
    // Leaves 8 of padding on each side and 5 above and below the 17-high line, which gives 27.
    const float width = tooltip_cache->width + 16.0f, height = 27.0f;
    float x = 0.0f, y = 0.0f;
    if (hovered_chrome->kind == 1 || hovered_chrome->kind == 3 || hovered_chrome->kind == 4) {
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp requires. A tooltip wider than the window then starts at its left edge.
        x = std::clamp(at.x + (at.width - width) / 2.0f, r.x, std::max(r.x, r.x + r.width - width));
        y = at.y - tooltip_gap - height;
        // The tooltip sits above its target unless that would cross the window's top. In a window
        // starting at 0, a target at 20 has no room for a height of 27, so the tooltip goes below.
        if (y < r.y) y = at.y + at.height + tooltip_gap;
    } else {
        y = std::clamp(at.y + (at.height - height) / 2.0f, r.y, std::max(r.y, r.y + r.height - height));
        x = at.x + at.width + tooltip_gap;
        // Other kinds sit to the right of their target and move to its left when they would cross
        // the right edge, but not past the window's left edge.
        if (x + width > r.x + r.width) x = std::max(at.x - tooltip_gap - width, r.x);
    }
    const float radius = colours_.radius;
    layer.painter.rounded_rect(Rect{x, y, width, height}, corners(radius), colours_.border);
    layer.painter.rounded_rect(Rect{x + 1.0f, y + 1.0f, width - 2.0f, height - 2.0f}, corners(std::max(radius - 1.0f, 0.0f)),
                               colours_.panel_alt);
    layer.texts.text(tooltip_cache->text, 12.0f, 17.0f, false, x + 8.0f, y + 5.0f, text_colour,
                     Rect{x, y, width, height});
}

// Builds up to three records for a pill: its plate, its title and its button cell. A null slot is
// skipped, so a caller can refresh one alone. Each record is painted from its own origin at 0, 0.
// The state selects normal, hovered or pressed for the cell and leaves the other two unaffected.
void Chrome::pill_records(const std::array<Retained*, 3>& out, std::string_view text, float width,
                          const dashboard::ViewerMetrics& metrics, std::uint32_t text_colour, std::uint8_t state,
                          bool headers, ui_paint::FontSystem& fonts) const {
    // Sizes are held to at least 1, so a record does not end up with an empty or negative area.
    const float w = std::max(width, 1.0f);
    const float h = std::max(2.0f * metrics.caption_pad_y + metrics.caption_line, 1.0f);
    const float c = std::max(metrics.caption_icon_size, 1.0f);
    const Linear plate_colour = panel_colour(colours_);
    // Runs after a record's vertices or glyphs have been appended, since the rebuild works from
    // them. The generation rises last, once the new content is in place.
    const auto finish = [](Retained& record, float record_width, float record_height, const Linear& background) {
        record.content_width = record_width;
        record.content_height = record_height;
        record.background = {background[0], background[1], background[2]};
        record.rebuild();
        ++record.generation;
    };

    ui_paint::Painter painter;
    if (Retained* plate = out[0]) {
        painter.rounded_rect(Rect{0.0f, 0.0f, w, h}, corners(metrics.caption_radius), plate_colour);
        append_vertices(painter.vertices, plate->over_rects);
        finish(*plate, w, h, plate_colour);
    }

    if (Retained* title = out[1]) {
        ui_paint::TextPainter texts;
        texts.begin_frame();
        // With headers the title stops short of the icon and its gap: a width of 200, a gap of 6
        // and an icon of 20 leave 174. Without them it may run to 198.
        const float clip_width = headers ? w - metrics.caption_gap - metrics.caption_icon_size : w - 2.0f;
        texts.text(text, metrics.caption_size, metrics.caption_line, false, metrics.caption_pad, metrics.caption_pad_y,
                   text_colour, Rect{0.0f, 0.0f, std::max(clip_width, 0.0f), h});
        std::vector<GlyphRecord> glyphs;
        texts.flush(fonts, glyphs);
        append_glyphs(glyphs, title->glyphs);
        finish(*title, w, h, plate_colour);
    }

    // The cell's fills and ink follow the plate: white washes on a dark plate, grey on a light one.
    Retained* cell = out[2];
    if (!cell) return;
    // The painter is shared with the plate, whose shape would otherwise be copied into the cell as
    // well.
    painter.vertices.clear();
    // Uses the same 0.5 threshold as button_tones, and the greys and alphas below match its light
    // and dark sets, so a change to one needs the other.
    const bool dark = relative_luminance(plate_colour) < 0.5f;
    const auto level = [](float value) { return std::pow(value / 255.0f, 2.2f); };
    const bool pressed = state == 2;
    const Rect square{0.0f, 0.0f, c, c};
    if (state != 0) {
        const Linear wash = dark ? Linear{1.0f, 1.0f, 1.0f, pressed ? 0.12f : 0.08f}
                                 : Linear{0.0f, 0.0f, level(pressed ? 45.0f : 51.0f), pressed ? 0.09f : 0.06f};
        painter.rounded_rect(square, corners(6.0f), wash);
    }
    Linear ink = dark ? gamma_linear(text_colour)
                      : (pressed ? Linear{level(28), level(32), level(36), 1.0f} : Linear{level(96), level(100), level(108), 1.0f});
    // On a dark plate the ink keeps the text's hue but not its alpha: 0.75 normally and 1 when
    // pressed. The light inks are opaque and darken on press instead.
    if (dark) ink[3] = pressed ? 1.0f : 0.75f;
    // Without an icon set the cell is still finished, with just its wash, so its size and
    // background stay valid.
    if (icons_) {
        const float side = std::min(metrics.caption_small_size, c);
        painter.icon(*icons_, "x", Rect{(c - side) / 2.0f, (c - side) / 2.0f, side, side}, square, ink);
    }
    append_vertices(painter.vertices, cell->over_rects);
    finish(*cell, c, c, plate_colour);
}

}  // namespace velmar::dashboard_view
