// The configure sheet painted: backdrop, shadow, frame, title, tab rail, the active page cut to
// its area, and the footer; the pop-overs above everything in a second pass.
#include <algorithm>

#include "dataview/field_lists/clip_sink.hpp"
#include "dataview/configure/configure_dialog.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::configure {

namespace {

constexpr ui_paint::Rgba kBlack{0, 0, 0, 1.0f};
constexpr ui_paint::Rgba kWhite{255, 255, 255, 1.0f};

}  // namespace

// Paints back to front, so later calls cover earlier ones. The eased opening amount e scales the
// opacity throughout, which makes the sheet fade as one piece.
void ConfigureDialog::paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (!shown()) return;
    const ConfigColours colours = ConfigColours::for_theme(theme);
    const float e = eased();
    const Rect r = rects_.frame;
    const float radius = colours.radius;

    sink.fill_rect(host_, faded(kBlack, 0.45f * e));
    // Rings run from the widest and faintest to the tightest and strongest, and their overlap
    // darkens towards the frame. The first reaches 14 px out on the left and, with 28 px of extra
    // width, 14 on the right; it reaches 10 px above but 28 - 10 = 18 below, so the shadow falls
    // downwards.
    constexpr struct {
        float dx, dy, grow_w, grow_h, alpha;
    } kShadow[] = {{14, 10, 28, 28, 0.025f}, {9, 6, 18, 18, 0.045f}, {5, 3, 10, 10, 0.07f}, {2, 1, 4, 4, 0.10f}};
    for (const auto& ring : kShadow)
        sink.fill_rounded_rect({r.x - ring.dx, r.y - ring.dy, r.width + ring.grow_w, r.height + ring.grow_h},
                               all_corners(radius + ring.dx), faded(kBlack, ring.alpha * e));
    // The border is a filled shape 1 px larger on each side. The panel painted over it leaves a 1
    // px rim, and the radius grows by the same pixel to keep the corners concentric.
    sink.fill_rounded_rect({r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f}, all_corners(radius + 1.0f),
                           faded(colours.border, e));
    // A panel colour with luminance of at least 0.5 is painted pure white; a darker one keeps the
    // theme's colour.
    const bool light_panel = ui_paint::luminance(colours.panel_bg) >= 0.5f;
    sink.fill_rounded_rect(r, all_corners(radius), faded(light_panel ? kWhite : colours.panel_bg, e));

    // Title and close box.
    const float title_bar = sheet_.title_height;
    if (title_label_)
        sink.text(title_label_->buffer(), r.x + 16.0f, r.y + (title_bar - title_label_->line_height()) / 2.0f, r,
                  faded(colours.text, e));
    const Rect close = rects_.close;
    // The corner radius is capped at half the box's height, so a large theme radius cannot exceed
    // what the box can hold.
    if (sheet_.close_button.hovered || sheet_.close_button.pressed)
        sink.fill_rounded_rect(close, all_corners(std::min(radius, close.height / 2.0f)),
                               faded(sheet_.close_button.pressed ? colours.accent_hover : colours.overlay, e));
    if (close_label_)
        draw_label(sink, *close_label_, close.x + (close.width - close_label_->shown_width()) / 2.0f,
                   close.y + (close.height - close_label_->line_height()) / 2.0f, close, faded(colours.text_secondary, e));

    // Tab rail; a card that follows a feed marks the tabs whose content is the feed's.
    const bool follows = model_.follows_feed();
    for (std::size_t tab = 0; tab < tab_buttons_.size(); ++tab) {
        const ui_core::Button& button = tab_buttons_[tab];
        const bool selected = button.active;
        // An unselected tab gets a background while it is held with the pointer still over it.
        // Hovering alone paints nothing.
        if (selected || (button.pressed && button.hovered))
            sink.fill_rounded_rect(button.rect, all_corners(6.0f), faded(selected ? colours.accent_wash : colours.overlay, e));
        // Labels are built separately from the buttons, so the index is checked against their own
        // count.
        if (tab < tab_labels_.size())
            sink.text(tab_labels_[tab].buffer(), button.rect.x + 10.0f,
                      button.rect.y + (button.rect.height - tab_labels_[tab].line_height()) / 2.0f, button.rect,
                      faded(selected ? colours.accent : colours.text, e));
        // The first tab stays unmarked. The dot is 6 px square with a 3 px radius, hence a circle,
        // and starting 16 px from the right edge leaves 10 px beside it.
        if (follows && tab > 0)
            sink.fill_rounded_rect({button.rect.x + button.rect.width - 16.0f,
                                    button.rect.y + (button.rect.height - 6.0f) / 2.0f, 6.0f, 6.0f},
                                   all_corners(3.0f), faded(colours.accent, e));
    }

    // The active page, cut to its area.
    ClipSink page(sink, {page_.x - 2.0f, page_.y - 2.0f, page_.width + 4.0f, page_.height + 4.0f});
    if (model_.active_tab() == Tab::kData) {
        source_.paint(page, colours, theme, e);
        // The source section is painted whether or not the rest of the data page is shown.
        if (data_page_shown()) data_.paint(page, colours, theme, e);
    }
    if (model_.active_tab() == Tab::kFields) {
        strip_.paint(page, colours, e);
        fields_.paint(page, colours, theme, e);
        inspector_.paint(page, colours, theme, e);
    }
    if (model_.active_tab() == Tab::kCharts) charts_.paint(page, colours, theme, e);
    if (model_.active_tab() == Tab::kTable) table_.paint(page, colours, e);

    // The footer line at the page area's left edge, in the warning ink when the view drops rows.
    if (footer_status_label_) {
        const ui_paint::Rgba colour = footer_status_.warning ? colours.warn_text : colours.text;
        // The status text starts at the page's left edge but takes its vertical centre from the
        // Cancel button, which keeps it level with the footer buttons.
        const Rect cancel = footer_[kCancel].rect;
        draw_label(sink, *footer_status_label_, page_.x,
                   cancel.y + (cancel.height - footer_status_label_->line_height()) / 2.0f, r, faded(colour, e));
    }

    // Footer buttons: Submit the primary one, dimmed while it cannot submit.
    for (std::size_t which = 0; which < footer_.size(); ++which) {
        const ui_core::Button& button = footer_[which];
        const ui_paint::ButtonStyle style = which == kSubmit ? ui_paint::ButtonStyle::Primary : ui_paint::ButtonStyle::Plain;
        ui_paint::LookState state = ui_paint::LookState::Rest;
        // A button held down returns to the rest look when the pointer slides off it. A disabled
        // one stays at rest whatever the pointer does, and is drawn at 0.4 opacity.
        if (button.enabled && button.pressed && button.hovered) {
            state = ui_paint::LookState::Down;
        } else if (button.enabled && button.hovered) {
            state = ui_paint::LookState::Hover;
        }
        // A button without a label yet is painted with a null one instead of reading past the end
        // of the list.
        const ui_paint::TextBuffer* label = which < footer_labels_.size() ? &footer_labels_[which].buffer() : nullptr;
        ui_paint::paint_button(sink, button.rect, style, state, e, button.enabled ? 1.0f : 0.4f, label, 18.0f, theme);
    }
}

// Must run after paint_sheet, so that lists and menus land on top of it. They go straight to the
// sink without the page clip, which lets them extend past the page area, and they do not take the
// sheet's fade.
void ConfigureDialog::paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (!shown()) return;
    const ConfigColours colours = ConfigColours::for_theme(theme);
    if (model_.active_tab() == Tab::kData) {
        if (data_page_shown()) data_.paint_overlays(sink, colours, theme);
        // Painted after the data page's overlays, so the source's own overlay covers them where
        // they meet.
        source_.paint_overlay(sink, colours);
    }
    if (model_.active_tab() == Tab::kFields) {
        fields_.paint_overlay(sink, colours, 1.0f);
        inspector_.paint_overlays(sink, colours, theme);
    }
    if (model_.active_tab() == Tab::kCharts) charts_.paint_lists(sink, colours);
    if (model_.active_tab() == Tab::kTable) table_.paint_lists(sink, colours);
    if (roles_menu_.open) {
        // These pointers refer to buffers owned by role_labels_, and the list lasts just for this
        // paint call.
        std::vector<const ui_paint::TextBuffer*> labels;
        for (const Label& label : role_labels_) labels.push_back(&label.buffer());
        ui_paint::paint_menu_plain(sink, theme, roles_menu_.view(roles_metrics(), host_), labels, 0.0f, 8.0f, 1.0f);
    }
}

}  // namespace velmar::configure
