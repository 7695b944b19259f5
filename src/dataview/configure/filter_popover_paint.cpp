// The filter pop-over painted over the dialog from what its layout placed.
#include <algorithm>

#include "dataview/configure/filter_popover.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::configure {

namespace {

// The result points into the labels' own buffers, so it holds for as long as the vector is neither
// destroyed nor resized; paint uses it within one call.
std::vector<const ui_paint::TextBuffer*> buffers(const std::vector<Label>& labels) {
    std::vector<const ui_paint::TextBuffer*> out;
    for (const Label& label : labels) out.push_back(&label.buffer());
    return out;
}

// A button held down while the pointer has moved off it looks at rest, since pressed counts only
// together with hovered.
ui_paint::LookState look_of(const ui_core::Button& button) {
    if (button.pressed && button.hovered) return ui_paint::LookState::Down;
    return button.hovered ? ui_paint::LookState::Hover : ui_paint::LookState::Rest;
}

}  // namespace

// Drawing goes back to front, so the frame comes first and each wash or box comes before its text.
// For the term button, the match choices and the icon buttons, a rect without width marks a
// control that is not shown.
void FilterPopover::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme) const {
    if (!open_) return;
    const Rect r = rect_;
    // The frame reaches one pixel beyond rect_ on each side, so its one-pixel border lies outside
    // and the raised background fills rect_. The radius grows by the same pixel to keep the inner
    // corner at colours.radius.
    sink.fill_framed_rect({r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f}, 1.0f,
                          all_corners(colours.radius + 1.0f), colours.border_strong, colours.raised_bg);
    if (title_) draw_label(sink, *title_, r.x + 12.0f, r.y + 12.0f, r, colours.text);
    if (terms_caption_) draw_label(sink, *terms_caption_, r.x + 12.0f, r.y + 30.0f, r, colours.text_secondary);

    // The wash needs hover, so a press dragged off the button shows none. The icon is 12 px and
    // centred: in a 24 px button it starts at 6.
    const auto icon_button = [&](const ui_core::Button& button, ui_paint::Rgba ink) {
        if (button.rect.width <= 0.0f) return;
        if (button.hovered)
            sink.fill_rounded_rect_uniform(button.rect, std::min(colours.radius, 6.0f),
                                           button.pressed ? colours.accent_hover : colours.overlay);
        const float side = 12.0f;
        sink.icon(button.label, {button.rect.x + (button.rect.width - side) / 2.0f,
                                 button.rect.y + (button.rect.height - side) / 2.0f, side, side},
                  r, ink);
    };

    if (draft_.verbatim) {
        if (verbatim_label_)
            draw_label(sink, *verbatim_label_, r.x + 12.0f, buttons_[kClear].rect.y + 6.0f, r, colours.text);
        icon_button(buttons_[kClear], colours.text_secondary);
    }
    const auto kinds = buffers(kind_words_);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        row.kind.paint(sink, kinds, 14.0f, theme, 1.0f);
        const Rect f = row.field.rect;
        // focus_ is optional and an empty one equals no index, so without a focused row neither
        // caret nor selection is drawn.
        const bool focused = focus_ == index;
        paint_field_box(sink, f, focused, colours, 1.0f);
        const Rect inside{f.x + 2.0f, f.y, std::max(f.width - 4.0f, 0.0f), f.height};
        const float inset = row.field.style.padding;
        // The selection goes under the text and the caret over it; drawn after the label, the wash
        // would lie on top of the letters.
        if (focused && row.field.has_selection)
            sink.fill_rect({f.x + inset + row.field.selection_x, f.y + 5.0f, row.field.selection_width, f.height - 10.0f},
                           colours.accent_wash);
        if (row.text)
            draw_label(sink, *row.text, f.x + inset - row.field.h_scroll, f.y + (f.height - row.field.style.line_height) / 2.0f,
                       inside, colours.text);
        if (focused) sink.fill_rect({f.x + inset + row.field.caret_x, f.y + 6.0f, 1.5f, f.height - 12.0f}, colours.accent);
        if (row.negate.hovered && !row.negate.pressed)
            sink.fill_rounded_rect_uniform(row.negate.rect, std::min(colours.radius, 6.0f), colours.overlay);
        // The "!" word: the icon set has no exclamation mark.
        if (bang_label_)
            draw_label(sink, *bang_label_, row.negate.rect.x + (row.negate.rect.width - bang_label_->shown_width()) / 2.0f,
                       row.negate.rect.y + 8.0f, r, row.negate.active ? colours.accent : colours.muted_text(true));
        // paint is const and icon_button picks the icon by the button's label, so a copy gets the
        // "x" and the row stays untouched.
        ui_core::Button remove = row.remove;
        remove.label = "x";
        icon_button(remove, colours.text_secondary);
    }
    // The warning takes its y from this button and is hidden together with it.
    if (const ui_core::Button& add = buttons_[kAddTerm]; add.rect.width > 0.0f) {
        sink.fill_rounded_rect_uniform(add.rect, std::min(colours.radius, 6.0f),
                                       add.pressed ? colours.accent_hover : add.hovered ? colours.overlay : colours.inset_bg);
        if (add_label_) draw_label(sink, *add_label_, add.rect.x + 10.0f, add.rect.y + 4.0f, r, colours.text);
        if (warning_label_) draw_label(sink, *warning_label_, r.x + 98.0f, add.rect.y + 2.0f, r, colours.warn_text);
    }

    const auto match = [&](const ui_splits::Segmented& control, const std::optional<Label>& caption, float caption_y,
                           const std::vector<Label>& words) {
        if (control.rect.width <= 0.0f) return;
        if (caption) draw_label(sink, *caption, r.x + 12.0f, caption_y, r, colours.text_secondary);
        control.paint(sink, buffers(words), 14.0f, theme, 1.0f);
    };
    match(terms_match_, terms_match_caption_, match_caption_y_[0], match_words_);
    match(tests_match_, tests_match_caption_, match_caption_y_[1], tests_words_);

    if (values_caption_) draw_label(sink, *values_caption_, r.x + 12.0f, values_caption_y_, r, colours.text_secondary);
    if (status_label_)
        draw_label(sink, *status_label_, r.x + 70.0f, values_caption_y_, r,
                   all_values_error_ ? colours.warn_text : colours.text);
    // A button's icon and word side by side, centred together. The icon set has no
    // "download-simple" or "arrow-counter-clockwise": Load all values and Reset show their word alone.
    const auto icon_and_word = [&](const ui_core::Button& button, const std::optional<Label>& word, float side,
                                   float word_y, ui_paint::Rgba ink) {
        // A side of -4 cancels the 4 px gap, so a word without an icon is centred alone. In an 80
        // px button a 40 px word then starts at (80 + 4 - 4 - 40) / 2 = 20; with a 12 px icon the
        // icon starts at 12 and the word at 28.
        if (button.label != "x" && button.label != "check") side = -4.0f;
        const float word_width = word ? word->shown_width() : 0.0f;
        const float start = std::max(button.rect.x + (button.rect.width - side - 4.0f - word_width) / 2.0f, button.rect.x + 4.0f);
        if (side > 0.0f)
            sink.icon(button.label, {start, button.rect.y + (button.rect.height - side) / 2.0f, side, side}, button.rect, ink);
        if (word) draw_label(sink, *word, start + side + 4.0f, word_y, button.rect, ink);
    };
    if (const ui_core::Button& load = buttons_[kLoadAll]; load.enabled) {
        sink.fill_framed_rect(load.rect, 1.0f, all_corners(std::min(colours.radius, 6.0f)), colours.border,
                              load.hovered ? colours.inset_bg : colours.field_bg);
        icon_and_word(load, load_label_, 11.0f, load.rect.y + 4.0f, colours.text);
    }

    // The values as check rows, cut to the list.
    const auto values = draft_.displayed(all_values_ ? *all_values_ : current_values_);
    // The values come from the draft and the labels from value_labels_, so the loop stops at the
    // shorter of the two instead of indexing past the labels.
    for (std::size_t row = 0; row < values.size() && row < value_labels_.size(); ++row) {
        const float top = values_.y + kValueRow * static_cast<float>(row) - scroll_;
        // Rows wholly above or below the list are skipped. With the list at y 100, 96 high and
        // scrolled by 30, row 0 ends at 94 and is skipped, while row 1 runs from 94 to 118 and its
        // hover wash is cut to 100 to 118.
        if (top + kValueRow <= values_.y || top >= values_.y + values_.height) continue;
        const Rect line{values_.x, std::max(top, values_.y), values_.width,
                        std::min(top + kValueRow, values_.y + values_.height) - std::max(top, values_.y)};
        if (value_hover_ == row) sink.fill_rect(line, colours.overlay);
        const Rect box{values_.x + 4.0f, top + 5.0f, 14.0f, 14.0f};
        // The frame is given no clip rect, so a box that crosses the list's edge is left out
        // whole, while the label beside it is clipped. For a row top of 94 in a list at 100, the
        // box would start at 99 and is skipped.
        if (box.y >= values_.y && box.y + box.height <= values_.y + values_.height) {
            const bool checked = values[row].checked;
            sink.fill_framed_rect(box, 1.0f, all_corners(std::min(colours.radius, 4.0f)),
                                  checked ? colours.accent : colours.border, checked ? colours.accent : colours.field_bg);
            if (checked) sink.icon("check", {box.x + 2.0f, box.y + 2.0f, 10.0f, 10.0f}, values_, colours.text_on_accent);
        }
        draw_label(sink, value_labels_[row], values_.x + 26.0f, top + 3.0f, values_, colours.text);
        if (values[row].kept && kept_label_)
            draw_label(sink, *kept_label_, values_.x + values_.width - 56.0f, top + 5.0f, values_, colours.text_secondary);
    }
    const float content = content_height();
    // Content greater than the view also keeps the division for the thumb's top from being by
    // zero.
    if (content > values_.height) {
        // The thumb's share of the list equals the visible share of the content, with a floor of
        // 18 px. A 96 px list over 20 rows (480 px) gives 19.2; scrolled to the end at 384, its
        // top is 76.8 below the list's top, so it ends flush with the bottom.
        const float thumb = std::max(values_.height * values_.height / content, 18.0f);
        const float top = values_.y + scroll_ / (content - values_.height) * (values_.height - thumb);
        sink.fill_rounded_rect_uniform({values_.x + values_.width - 6.0f, top, 4.0f, thumb}, 2.0f,
                                       faded(colours.text_muted, 0.45f + 0.35f * bar_highlight_));
    }

    if (boundary_caption_) draw_label(sink, *boundary_caption_, r.x + 12.0f, boundary_caption_y_, r, colours.text_secondary);
    boundary_.paint(sink, buffers(boundary_words_), 14.0f, theme, 1.0f);

    constexpr std::array<std::size_t, 3> kFooter{kReset, kCancel, kApply};
    // The loop index picks the word in footer_labels_, while kFooter maps it to the button, so a
    // new order here needs the same order in the labels.
    for (std::size_t which = 0; which < kFooter.size(); ++which) {
        const ui_core::Button& button = buttons_[kFooter[which]];
        const auto style = kFooter[which] == kApply ? ui_paint::ButtonStyle::Primary : ui_paint::ButtonStyle::Plain;
        ui_paint::paint_button(sink, button.rect, style, look_of(button), 1.0f, 1.0f, nullptr, 18.0f, theme);
        const std::optional<Label>& word = footer_labels_[which];
        icon_and_word(button, word, 12.0f, button.rect.y + (button.rect.height - 18.0f) / 2.0f,
                      kFooter[which] == kApply ? colours.text_on_accent : colours.text);
    }
}

}  // namespace velmar::configure
