// How a tab pane draws itself when its dock paints it: the track, the selected tab's outline and
// its fading predecessor, the close mark, caret, "+" and action buttons, the titles (pushed onto
// the window's label list) and the hand-over to the selected component.
#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/shapes/tab_shapes.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::tabpane {
namespace {

using ui_splits::within;

// Only the colour channels are converted to linear; alpha is scaled as it stands, so 0.5 at factor
// 0.5 gives 0.25.
ui_paint::Linear faded(ui_paint::Rgba colour, float factor) {
    ui_paint::Linear linear = ui_paint::to_linear(colour);
    linear[3] = colour.a * factor;
    return linear;
}

// Dock colours pass through unconverted, so they must already be linear.
ui_paint::Linear faded(const docking::Colour& colour, float factor) {
    return {colour[0], colour[1], colour[2], colour[3] * factor};
}

// Packs 0xAARRGGBB. Alpha 0.5 gives 127.5, rounded to 128, so {255, 0, 16} becomes 0x80FF0010. The
// clamp keeps an alpha outside 0 to 1 within its byte.
std::uint32_t word_of(Rgb rgb, float alpha) {
    const auto byte = static_cast<std::uint32_t>(std::clamp(std::round(255.0f * alpha), 0.0f, 255.0f));
    return (byte << 24) | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]};
}

}  // namespace

void TabPane::paint(ui_paint::Painter& painter, ui_paint::Records& records, docking::Rect rect, float opacity,
                    const DockStyle& dock_style, FontSystem& fonts) {
    // The dock's rectangle is stored before the layout runs, so header and content are placed for
    // this frame's pane.
    pane_ = to_paint(rect);
    layout(services_.style_source(dock_style), scale_, fonts);
    if (strip_.items.empty()) {
        empty_label_.colour = word_of(style_.muted_text_colour, 1.0f);
        empty_label_.x = pane_.x + 16.0f;
        empty_label_.y = pane_.y + style_.header_height;
        // Leaves 16 on each side: a pane 300 wide gives the text 268. A pane narrower than 32
        // gives zero, not a negative width.
        empty_label_.max_width = std::max(pane_.width - 32.0f, 0.0f);
        empty_label_.height = std::max(pane_.height - style_.header_height, 0.0f);
        records.labels.push_back(ui_paint::LabelRef{&empty_label_, pane_});
    }
    // Cut to the pane before paint_header(), which passes this rectangle to the selected
    // component.
    content_ = ContentRect{true, ui_paint::intersect(content_.rect, pane_), style_.content, style_.corner_radius};
    paint_header(painter, records, opacity, fonts);
}

void TabPane::paint_outline(ui_paint::Painter& painter, std::size_t index, float alpha) {
    const ui_paint::Rect tab = strip_.item_rects()[index];
    if (alpha <= 0.005f || tab.width < 1.0f) return;
    // True only for the first tab while it rests within half a pixel of the strip's left edge, so
    // not once it has been moved away from there.
    const bool first_at_edge = index == 0 && std::abs(tab.x - strip_.strip.x) <= 0.5f;
    const float content_height = std::max(pane_.height - style_.header_height, 0.0f);
    shapes_.paint_tab(painter, tab.x, tab.x + tab.width, tab.y, tab.height, style_.flare_radius, style_.corner_radius,
                      faded(style_.selected_tab, alpha), first_at_edge, content_height, strip_.strip.x);
}

void TabPane::paint_header(ui_paint::Painter& painter, ui_paint::Records& records, float opacity, FontSystem& fonts) {
    // The track ends with the tabs or with the strip's room, whichever is shorter: 420 of tabs in
    // a strip of 380 gives 380.
    const float track_width = std::min(tabs_end(), strip_.strip.width);
    if (track_width > 0.0f) {
        const ui_paint::Rect bar{header_.x, header_.y, track_width, header_.height};
        shapes_.paint_bar(painter, bar, style_.flare_radius, std::min(style_.corner_radius, header_.height),
                          faded(style_.track, opacity), std::max(pane_.height - style_.header_height, 0.0f));
    }
    std::vector<std::pair<ui_paint::Rect, ui_paint::Rect>> fitted;
    for (std::size_t index = 0; index < strip_.items.size(); ++index) fitted.push_back(title_and_close_rects(index, fonts));

    const std::optional<std::size_t> selected = selected_index();
    float shown = 1.0f;
    // The old outline fades out as the new one fades in, and their alphas add up to opacity: at t
    // 0.5 and opacity 1 each is drawn at 0.5. A previous tab that has been closed is no longer
    // found and is skipped.
    if (strip_.select_fade) {
        shown = smoothstep(strip_.select_fade->t);
        const std::optional<std::size_t> previous = strip_.index_of(strip_.select_fade->id);
        if (previous && previous != selected) paint_outline(painter, *previous, (1.0f - shown) * opacity);
    }
    // A selected tab being dragged gets its outline at the very end, over the track and buttons,
    // and shows no close mark meanwhile.
    const bool dragging_selected = selected && strip_.dragging() && strip_.drag->id == strip_.items[*selected].id;
    if (selected && !dragging_selected) paint_outline(painter, *selected, shown * opacity);

    const float hover = smoothstep(strip_.hover) * opacity;
    if (selected && !dragging_selected && hover > 0.01f) {
        const ui_paint::Rect tab = strip_.item_rects()[*selected];
        const ui_paint::Rect mark = fitted[*selected].second;
        // The same half-pixel test as in press(), so a mark that does not fit its tab is neither
        // drawn nor pressable.
        if (mark.x + mark.width <= tab.x + tab.width + 0.5f)
            paint_button(painter, mark, hover, "x", style_.close_icon_size);
    }
    if (!strip_.hidden.empty()) paint_button(painter, caret_rect(), opacity, "caret-down", style_.plus_icon_size);
    paint_button(painter, plus_rect(), opacity, "plus", style_.plus_icon_size);
    paint_actions(painter, opacity);

    const std::vector<float> alphas = strip_.item_alphas();
    const std::vector<ui_paint::Rect> rects = strip_.item_rects();
    for (std::size_t index = 0; index < strip_.items.size(); ++index) {
        // Cut at the strip's room (before the caret) and to a growing tab's width, then to the pane.
        const ui_paint::Rect visible = ui_paint::intersect(strip_.visible_rect(index), pane_);
        // This guards the title alone. The selected tab's content is painted below even when its
        // title has less than a pixel to show.
        if (visible.width >= 1.0f && visible.height >= 1.0f) {
            ui_paint::Label& title = strip_.items[index].label;
            title.colour = word_of(style_.title_colour, alphas[index]);
            title.x = fitted[index].first.x;
            title.y = fitted[index].first.y;
            title.height = fitted[index].first.height;
            records.labels.push_back(ui_paint::LabelRef{&title, visible});
        }
        if (selected && index == *selected) {
            // The content fades with its panel: the painter carries the dock's opacity meanwhile.
            const float before = painter.opacity;
            // Multiplied into the painter's own opacity, so 0.8 and 0.5 give 0.4, and put back
            // afterwards so that later drawing is not faded as well.
            painter.set_opacity(before * opacity);
            strip_.items[index].payload->paint(painter, records, to_dock(content_.rect), fonts);
            painter.set_opacity(before);
        }
    }
    if (dragging_selected) paint_outline(painter, *selected, shown * opacity);
}

// Serves the close mark, caret and "+", which keep no ButtonState: hover is worked out at each
// paint from pointer_. That starts far outside any pane, so nothing looks hovered before the first
// pointer event.
void TabPane::paint_button(ui_paint::Painter& painter, const ui_paint::Rect& rect, float opacity,
                           std::string_view icon, float icon_size) const {
    const bool hovered = within(rect, pointer_);
    const ui_paint::Rgba background = hovered ? style_.button_hover : style_.button_idle;
    if (background.a > 0.0f) {
        const float r = style_.button_corner_radius;
        paint_rounded_mesh(painter, rect, r, faded(background, opacity));
    }
    // Without an icon source the button is just its background.
    if (!services_.icons) return;
    const ui_paint::Rgba ink = hovered ? style_.icon_hover : style_.icon_idle;
    const std::vector<ui_paint::Point> mesh = ui_paint::place_mesh(services_.icons->icon_mesh(icon), rect, icon_size);
    painter.mesh(mesh, 0.0f, 0.0f, faded(ink, opacity));
}

// Writes rectangle, icon size and hover back into buttons_, so buttons() reports what was last
// painted.
void TabPane::paint_actions(ui_paint::Painter& painter, float opacity) {
    const std::vector<ui_paint::Rect> rects = action_rects();
    for (std::size_t index = 0; index < rects.size() && index < buttons_.size(); ++index) {
        ButtonState& button = buttons_[index];
        button.rect = rects[index];
        button.icon_size = style_.action_icon_size;
        button.hovered = within(button.rect, pointer_);
        // A disabled button is drawn at 0.4 of the opacity, so 0.5 becomes 0.2.
        const float g = button.enabled ? opacity : 0.4f * opacity;
        // A pressed button looks pressed only while the pointer is on it: sliding off shows it
        // idle, sliding back shows it pressed again. A held one looks pressed wherever the pointer
        // is.
        const bool pressed = (button.pressed && (button.hovered || button.held)) || button.held;
        const ui_paint::Rgba background = pressed ? style_.button_pressed
                                          : button.hovered ? style_.button_hover
                                                           : style_.button_idle;
        const ui_paint::Rgba ink = pressed ? style_.icon_pressed : button.hovered ? style_.icon_hover : style_.icon_idle;
        if (background.a > 0.0f) {
            const float r = style_.button_corner_radius;
            paint_rounded_mesh(painter, button.rect, r, faded(background, g));
        }
        if (!services_.icons) continue;
        painter.mesh(ui_paint::place_mesh(services_.icons->icon_mesh(button.icon), button.rect, button.icon_size), 0.0f,
                     0.0f, faded(ink, g));
    }
}

}  // namespace velmar::tabpane
