/*
 * Lays out, hit-tests and paints a row of buttons, and keeps the hover, press and tooltip state
 * that goes with them. Pointer calls and painting both take their rectangles from item_rects, so
 * what is clicked matches what is drawn as long as the same band is passed. hover starts the
 * tooltip's countdown, tick turns it into a shown tooltip, and paint draws it last. measure stores
 * the label widths that paint reads for the tooltip, so it has to run again after a label or the
 * font size changes.
 */
#include "dashboard/dashboard_view/chrome/footer.hpp"

#include <algorithm>
#include <cmath>

#include "dashboard/dashboard_view/lists/list_builders.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::dashboard_view {
namespace {

// Rounds to the nearest device pixel: at scale 2, 10.3 becomes 20.6, then 21, then 10.5. A scale
// of zero or less leaves the value as it is, which also avoids dividing by zero.
float snap_to(float value, float scale) { return scale > 0.0f ? std::round(value * scale) / scale : value; }

// Both edges are inclusive, so a point on an edge shared by two items matches both, and hit takes
// the earlier one.
bool footer_hit(const Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

ui_paint::Radii footer_corners(float radius) { return {radius, radius, radius, radius}; }

}  // namespace

Footer::Footer(std::vector<FooterItem> list) : items(std::move(list)) {}

// Rectangles come back in item order, and callers index them and items with the same number, so
// footer_items has to yield one entry per item.
std::vector<Rect> Footer::item_rects(const Rect& band) const {
    std::vector<Rect> rects;
    if (items.empty()) return rects;
    std::vector<FooterLayoutItem> laid;
    footer_items(*this, band.height, 0, items.size(), laid);
    float total = 0.0f;
    for (const FooterLayoutItem& item : laid) total += item.width + item.gap_after;
    // One centred row inside the band's side padding, each item centred across the band.
    const float inner = std::max(band.width - 2.0f * band_pad_x, 0.0f);
    // With a band 400 wide, padding 12 and a total of 200, the row starts 12 + (376 - 200) / 2 =
    // 100 from the band's left. A row wider than the inner width gives a negative offset and
    // overflows equally on both sides.
    float x = band.x + band_pad_x + (inner - total) / 2.0f;
    for (const FooterLayoutItem& item : laid) {
        const float y = band.y + (band.height - item.height) / 2.0f;
        const float left = snap_to(x, scale), top = snap_to(y, scale);
        // Both edges are snapped and the size is their difference: at scale 1, x 10.4 and width
        // 20.3 give edges 10 and 31, so width 21. x itself advances unrounded, which keeps
        // rounding errors from adding up along the row.
        rects.push_back(Rect{left, top, snap_to(x + item.width, scale) - left, snap_to(y + item.height, scale) - top});
        x += item.width + item.gap_after;
    }
    return rects;
}

// A disabled item still reports its own index, with enabled false; a miss reports the item count.
// Callers must test enabled before they use the index.
FooterHit Footer::hit(const Rect& band, float x, float y) const {
    const std::vector<Rect> rects = item_rects(band);
    for (std::size_t index = 0; index < rects.size(); ++index)
        if (footer_hit(rects[index], x, y)) return {items[index].enabled, index};
    return {false, items.size()};
}

bool Footer::hover(const Rect& band, float x, float y) {
    const FooterHit at = hit(band, x, y);
    bool changed = false;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const bool hovered = index == at.index && at.enabled;
        changed = changed || items[index].hovered != hovered;
        items[index].hovered = hovered;
    }
    if (at.enabled && !items[at.index].icon.empty()) {
        const Rect rect = item_rects(band)[at.index];
        const Rect& a = tooltip_anchor;
        // While the anchor is unchanged the countdown or the shown tooltip carries on; restarting
        // on each pointer move would keep a moving pointer from ever seeing it. A new item, or the
        // same one laid out elsewhere, starts the delay afresh.
        if (tooltip_state == kNone || a.x != rect.x || a.y != rect.y || a.width != rect.width || a.height != rect.height) {
            tooltip = items[at.index].label;
            tooltip_anchor = rect;
            tooltip_timer = 0.0f;
            tooltip_state = kCounting;
        }
    } else {
        tooltip_state = kNone;
    }
    return changed;
}

bool Footer::press(const Rect& band, float x, float y) {
    const FooterHit at = hit(band, x, y);
    if (!at.enabled) return false;
    press_state = 1;
    pressed_index = at.index;
    items[at.index].pressed = true;
    return true;
}

std::pair<bool, std::size_t> Footer::release(const Rect& band, float x, float y) {
    // Without a held press, such as after forget_pointer or after the pressed item was disabled,
    // the index returned is left over from an earlier press and means nothing.
    if (press_state != 1) return {false, pressed_index};
    press_state = 0;
    // items is public and may have shrunk since the press, hence the bounds check.
    if (pressed_index < items.size()) items[pressed_index].pressed = false;
    const FooterHit at = hit(band, x, y);
    return {at.enabled && at.index == pressed_index, pressed_index};
}

// Disabling drops the item's hover, its held press and its tooltip, so a later release reports no
// click. Enabling restores none of these; the next hover call sets the flag again.
void Footer::set_enabled(std::size_t index, bool enabled) {
    if (index >= items.size()) return;
    FooterItem& item = items[index];
    item.enabled = enabled;
    if (enabled) return;
    // Read before the flags are cleared, since it decides whether the tooltip belongs to this
    // item.
    const bool was_hovered = item.hovered;
    item.hovered = item.pressed = false;
    if (press_state == 1 && pressed_index == index) press_state = 0;
    if (was_hovered) tooltip_state = kNone;
}

void Footer::forget_pointer() {
    for (FooterItem& item : items) item.hovered = item.pressed = false;
    press_state = 0;
    tooltip_state = kNone;
}

// Returns true once per showing, because the state then leaves kCounting. With a delay of 0.5 and
// steps of 0.2, the third call returns true.
bool Footer::tick(float dt) {
    if (tooltip_state != kCounting) return false;
    tooltip_timer += dt;
    if (tooltip_timer < tooltip_delay) return false;
    tooltip_state = kShown;
    return true;
}

void Footer::measure(ui_paint::FontSystem& fonts) {
    for (FooterItem& item : items) {
        // At the size the label is drawn in, which the viewer's metrics set.
        item.label_width = ui_paint::text_width(item.label, font_size, line_height, fonts);
        // The size must match the one paint draws the tooltip with, or the box will not fit its
        // text.
        item.tooltip_width = ui_paint::text_width(item.label, 12.0f, 17.0f, fonts);
    }
}

void Footer::paint(ui_paint::Painter& shapes, ui_paint::TextPainter& texts, const ui_paint::IconSource& icons,
                   const Rect& band, const ChromeColours& colours, float opacity) {
    if (opacity <= 0.01f || items.empty()) return;
    const std::vector<Rect> rects = item_rects(band);
    for (std::size_t index = 0; index < items.size(); ++index) items[index].rect = rects[index];
    const Linear panel = panel_colour(colours);
    const Linear fill = ui_paint::with_alpha(panel, panel[3] * opacity);
    const float r = colours.radius;

    // Runs of two or more grouped items with one id share one backing.
    std::vector<bool> backed(items.size(), false);
    // Only neighbours form a run: group ids 0, 0, 1 give one backing under the first two, while
    // the third keeps its own fill. The backing spans from the first item's left to the last one's
    // right, gaps included.
    for (std::size_t first = 0; first < items.size();) {
        std::size_t last = first;
        if (items[first].grouped)
            while (last + 1 < items.size() && items[last + 1].grouped && items[last + 1].group == items[first].group) ++last;
        if (last > first) {
            const Rect& a = rects[first];
            const Rect& b = rects[last];
            shapes.rounded_rect(Rect{a.x, a.y, b.x + b.width - a.x, a.height}, footer_corners(r), fill);
            for (std::size_t member = first; member <= last; ++member) backed[member] = true;
        }
        first = last + 1;
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        const FooterItem& item = items[index];
        const Rect& rect = rects[index];
        // Disabled items are drawn at 0.4 of the footer's opacity, so 0.5 becomes 0.2.
        const float e = item.enabled ? opacity : 0.4f * opacity;
        if (item.selected) {
            shapes.rounded_rect(rect, footer_corners(r), ui_paint::with_alpha(colours.accent_fill, colours.accent_fill[3] * e));
        } else if (!backed[index]) {
            shapes.rounded_rect(rect, footer_corners(r), ui_paint::with_alpha(fill, fill[3] * e));
        }
        if (item.hovered && item.enabled)
            shapes.rounded_rect(rect, footer_corners(r), ui_paint::with_alpha(colours.hover_fill, colours.hover_fill[3] * e));
        const std::uint32_t content = item.selected ? colours.text_on_accent : colours.text;
        if (!item.icon.empty()) {
            const Linear colour = gamma_linear(content);
            const Rect box{rect.x + (rect.width - icon_size) / 2.0f, rect.y + (rect.height - icon_size) / 2.0f, icon_size,
                           icon_size};
            shapes.icon(icons, item.icon, box, band, ui_paint::with_alpha(colour, colour[3] * e));
        } else {
            texts.text(item.label, font_size, line_height, false, rect.x + text_pad,
                       rect.y + (rect.height - line_height) / 2.0f, scale_alpha(content, e), band);
        }
    }
    if (tooltip_state != kShown) return;
    // Used when no item carries the tooltip's text any more, for example after the label changed.
    float width = 60.0f;
    for (const FooterItem& item : items)
        if (item.label == tooltip) {
            // A zero tooltip_width means it was not measured, so the label's width stands in. The
            // 16 is 8 of padding on each side, matching the text's x offset below.
            width = (item.tooltip_width != 0.0f ? item.tooltip_width : item.label_width) + 16.0f;
            break;
        }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A tooltip wider than the band starts at the band's left edge.
    const float x = std::clamp(tooltip_anchor.x + (tooltip_anchor.width - width) / 2.0f, band.x,
                               std::max(band.x, band.x + band.width - width));
    // Sits 8 above the anchor with a height of 27, and may rise up to 54 above the band. It flips
    // below only when the anchor starts more than 19 above the band's top, since 54 - 35 = 19.
    float y = tooltip_anchor.y - 8.0f - 27.0f;
    if (y < band.y - 54.0f) y = tooltip_anchor.y + tooltip_anchor.height + 8.0f;
    shapes.rounded_rect(Rect{x, y, width, 27.0f}, footer_corners(r), ui_paint::with_alpha(colours.border, colours.border[3] * opacity));
    // The border is a full rectangle covered by a panel inset by 1, so the inner radius is 1
    // smaller to keep the edge even around the corners.
    const float inner = std::max(r - 1.0f, 0.0f);
    shapes.rounded_rect(Rect{x + 1.0f, y + 1.0f, width - 2.0f, 25.0f}, footer_corners(inner),
                        ui_paint::with_alpha(colours.panel_alt, colours.panel_alt[3] * opacity));
    texts.text(tooltip, 12.0f, 17.0f, false, x + 8.0f, y + 5.0f, scale_alpha(colours.text, opacity),
               Rect{x, y, width, 27.0f});
}

}  // namespace velmar::dashboard_view
