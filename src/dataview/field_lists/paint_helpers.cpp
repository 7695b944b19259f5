/*
 * Draws field boxes, select fields, check boxes and open lists through a paint sink, and builds
 * the fitted labels that go into them. Text is measured and fitted by the label functions, which
 * take a font system; the painters take finished labels, so a caller prepares its labels before it
 * paints. The painters that take an opacity fade their own colours by it.
 */
#include "dataview/field_lists/paint_helpers.hpp"

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/text.hpp"
#include "ui/ui_lists/combo_box.hpp"
#include "ui/ui_lists/list_paint.hpp"

namespace velmar::configure {

void paint_field_box(ui_paint::PaintSink& sink, const Rect& rect, bool active, const ConfigColours& colours,
                     float opacity) {
    const float width = active ? 2.0f : 1.0f;
    // An active field is framed one pixel larger on each side: x 10 and width 100 become x 9 and
    // width 102. The caller's rect, and the text placed from it, do not move.
    const Rect box = active ? Rect{rect.x - 1.0f, rect.y - 1.0f, rect.width + 2.0f, rect.height + 2.0f} : rect;
    sink.fill_framed_rect(box, width, all_corners(colours.radius), faded(active ? colours.accent : colours.border, opacity),
                          faded(colours.field_bg, opacity));
}

void paint_select_field(ui_paint::PaintSink& sink, const Rect& rect, bool active, const ui_paint::Label* value,
                        ui_paint::Rgba value_colour, const ui_paint::Label* caret, float value_height,
                        float caret_height, const ConfigColours& colours, float opacity) {
    paint_field_box(sink, rect, active, colours, opacity);
    if (value) {
        // The clip ends 22 px before the right edge, which keeps a long value off the caret at 18
        // px. Fields narrower than 24 px get a clip of width 0, not a negative one.
        const Rect clip{rect.x + 2.0f, rect.y, std::max(rect.width - 24.0f, 0.0f), rect.height};
        // The value's colour is used as given, without the opacity, so a caller that dims the
        // field passes a colour already faded.
        sink.text(value->buffer(), rect.x + 8.0f, rect.y + (rect.height - value_height) / 2.0f, clip, value_colour);
    }
    if (caret) {
        sink.text(caret->buffer(), rect.x + rect.width - 18.0f, rect.y + (rect.height - caret_height) / 2.0f, rect,
                  faded(colours.text_secondary, opacity));
    }
}

ui_paint::Label symbol_label(std::string_view text, float size, float line, float width, ui_paint::FontSystem& fonts) {
    ui_paint::Label label(text, size, line, fonts);
    // The face is changed after construction, so the touch and the fit come after it and work on
    // the monospace text.
    label.family = std::string(ui_paint::kMonospace);
    label.touch();
    label.max_width = width;
    label.fit(fonts);
    return label;
}

ui_paint::Label caret_label(float size, float line, ui_paint::FontSystem& fonts) {
    return symbol_label(kCaretText, size, line, 20.0f, fonts);
}

void paint_dropdown_list(ui_paint::PaintSink& sink, const ui_lists::ComboList& list, std::optional<std::size_t> chosen,
                         std::span<const ui_paint::Label> labels, float label_height, const ConfigColours& colours) {
    // The kit's open list in the dialog's colours; the row under the pointer is the highlighted one.
    const ui_lists::ComboListColours look{.border = colours.border_strong,
                                          .fill = colours.raised_bg,
                                          .highlight = colours.accent_hover,
                                          .current = colours.overlay,
                                          .text = colours.text,
                                          .radius = colours.radius};
    // An option's id is its position in the list, so the chosen index converts straight to an id
    // and the lookup below can index the labels with it.
    const auto chosen_id = chosen ? std::optional<std::uint64_t>(*chosen) : std::nullopt;
    // The lookup hands out pointers into the caller's labels, which must stay alive during the
    // call; an id past the end gives null.
    ui_lists::paint_combo_list(
        sink, list, look, list.rows.hovered(), chosen_id,
        [labels](std::uint64_t option) { return option < labels.size() ? &labels[option].buffer() : nullptr; },
        label_height);
}

Rect paint_check_box(ui_paint::PaintSink& sink, const CheckBox& box, const ConfigColours& colours, float opacity) {
    const Rect r = box.button.rect;
    if (box.button.hovered || box.button.active)
        sink.fill_rounded_rect_uniform(r, std::min(colours.radius, r.height / 2.0f), faded(colours.accent_wash, opacity));
    // Centres the 14 px square in the button: 26 high at y 40 puts its top at 46.
    const float top = r.y + (r.height - 14.0f) / 2.0f;
    const ui_paint::Rgba stroke = box.checked ? colours.accent : colours.border;
    const ui_paint::Rgba fill = box.checked ? colours.accent : colours.field_bg;
    // The frame is 16 px, one more on each side than the returned square. Capping the radius at
    // 4.2 keeps it from becoming a circle under a large dialog radius.
    sink.fill_framed_rect({r.x + 1.0f, top - 1.0f, 16.0f, 16.0f}, 1.0f, all_corners(std::min(colours.radius, 4.2f)),
                          faded(stroke, opacity), faded(fill, opacity));
    if (box.checked) sink.icon("check", {r.x + 4.0f, top + 2.0f, 10.0f, 10.0f}, r, faded(colours.text_on_accent, opacity));
    return {r.x + 2.0f, top, 14.0f, 14.0f};
}

ui_paint::Label fitted_label(std::string_view text, float size, float line, std::uint16_t weight, float width,
                             ui_paint::FontSystem& fonts) {
    ui_paint::Label label(text, size, line, fonts);
    // 400 is taken as the weight a new label already has.
    if (weight != 400) label.set_weight(weight, fonts);
    label.max_width = width;
    label.fit(fonts);
    return label;
}

Segments layout_segments(std::span<const std::string_view> texts, float size, float line, ui_paint::FontSystem& fonts) {
    Segments segments;
    for (std::string_view text : texts) {
        // The rounding and the extra pixel leave slack, so a label is not elided at its own
        // measured width. A text 40.2 wide gets 42, and its segment 66.
        const float width = std::ceil(ui_paint::text_width(text, size, line, fonts)) + 1.0f;
        segments.labels.push_back(fitted_label(text, size, line, 400, width, fonts));
        segments.widths.push_back(width + 24.0f);
    }
    return segments;
}

std::vector<ui_paint::Label> make_labels(std::span<const std::string> texts, float size, float line, std::uint16_t weight,
                                         float width, ui_paint::FontSystem& fonts) {
    std::vector<ui_paint::Label> labels;
    labels.reserve(texts.size());
    for (const std::string& text : texts) labels.push_back(fitted_label(text, size, line, weight, width, fonts));
    return labels;
}

ui_paint::Rgba divider_colour(bool on_window, const ConfigColours& colours) {
    // Falls back to the border colour when the soft divider is too close to the surface to be
    // seen; a ratio equal to the limit keeps the divider.
    return contrast_ratio(colours.divider_soft, colours.surface(on_window)) >= 1.1f ? colours.divider_soft
                                                                                   : colours.border;
}

ui_paint::Rgba divider_strong_colour(bool on_window, const ConfigColours& colours) {
    return contrast_ratio(colours.divider, colours.surface(on_window)) >= 1.15f ? colours.divider
                                                                              : colours.border_strong;
}

}  // namespace velmar::configure
