// The shaping strip painted: the bar with its header, chips, arrows and toggle, then the audit
// list as far as it has unfolded.
#include <algorithm>
#include <cmath>

#include "dataview/configure/shaping_strip.hpp"

namespace velmar::configure {

namespace {

// Draws the strip in one pass from state that other methods have settled, changing none of it.
// Every colour goes through the caller's opacity, so the whole strip can fade as one. Control runs
// from the bar to the chips and their pager arrows, then the toggle and the list, and leaves early
// where the rest has nothing to show. Chip and row rectangles come from the class's own geometry
// methods, while the labels must have been made beforehand; several are optional and are skipped
// while absent.
ui_paint::Rgba mixed(ui_paint::Rgba from, ui_paint::Rgba to, float t) {
    const auto channel = [t](std::uint8_t a, std::uint8_t b) {
        // Rounds to the nearest step and clamps before narrowing to a byte: 100 towards 200 at t =
        // 0.25 gives 125.
        return static_cast<std::uint8_t>(std::clamp(std::lround(a * (1.0f - t) + b * t), 0L, 255L));
    };
    // Alpha stays that of the first colour, so a hover tint changes the hue of an edge but not how
    // solid it is.
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), from.a};
}

}  // namespace

void ShapingStrip::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, float opacity) const {
    const float radius = colours.radius;
    const ui_paint::Rgba panel = faded(colours.panel_bg, opacity);
    const ui_paint::Rgba header_text = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba detail_text = faded(colours.text_secondary, opacity);
    const Rect bar{rect.x, rect.y, rect.width, kBarHeight};
    sink.fill_framed_rect(bar, 1.0f, all_corners(radius), faded(colours.border, opacity), panel);
    if (header_) draw_label(sink, *header_, rect.x + 8.0f, rect.y + 11.0f, bar, header_text);
    // With no chips the success text takes their place, and the return also leaves out the toggle
    // and the audit list.
    if (chips_.empty()) {
        if (all_clear_)
            draw_label(sink, *all_clear_, rect.x + 16.0f + header_width_, rect.y + 11.0f, bar,
                       faded(colours.success_text, opacity));
        return;
    }

    // Corners follow the theme's radius up to 13: a radius of 4 stays 4, and 20 becomes 13.
    const float pill = std::min(13.0f, radius);
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        const Chip& chip = chips_[index];
        const Rect r = chip_rect(index);
        const bool hidden = chip.kind == ShapingKind::kHidden;
        const ui_paint::Rgba border = hidden ? colours.border_strong : colours.warn_border;
        sink.fill_framed_rect(r, 1.0f, all_corners(pill), faded(border, opacity),
                              hidden ? panel : faded(colours.warn_bg, opacity));
        const ui_paint::Rgba ink = hidden ? colours.text_secondary : colours.warn_text;
        draw_label(sink, chip.label, r.x + 7.0f, r.y + 4.0f, r, faded(ink, opacity));
        // An empty selected_kind_ equals no kind, so without a selection no chip gets the caption.
        // A label 50 wide puts the caption 107 from the chip's left edge.
        if (selected_kind_ == chip.kind && caption_label_)
            draw_label(sink, *caption_label_, r.x + 7.0f + chip.width + 6.0f + 38.0f + 6.0f, r.y + 4.0f, r,
                       faded(ink, 0.75f * opacity));
        const ui_core::Pager& pager = pagers_[static_cast<std::size_t>(chip.kind)];
        // Pairs each pager button with its arrow by pointer, so one loop body draws both and
        // nothing is copied.
        const std::pair<const ui_core::Button*, const std::optional<Label>*> arrows[] = {{&pager.prev, &back_arrow_},
                                                                                         {&pager.next, &next_arrow_}};
        for (const auto& [button, label] : arrows) {
            const Rect b = button->rect;
            // The accent's own alpha is the mixing weight, so a fainter accent tints the edge
            // less.
            const ui_paint::Rgba edge = button->hovered ? mixed(border, colours.accent, colours.accent.a) : border;
            sink.fill_framed_rect(b, 1.0f, all_corners(std::min(6.3f, radius)), faded(edge, opacity),
                                  faded(ink, (button->hovered ? 0.55f : 0.3025f) * opacity));
            if (*label)
                draw_label(sink, **label, b.x + (b.width - (*label)->shown_width()) / 2.0f, b.y, b,
                           faded(ink, (button->hovered ? 1.0f : 0.55f) * opacity));
        }
    }

    const Rect toggle = toggle_rect();
    const ui_paint::Rgba toggle_edge = toggle_hovered_ ? mixed(colours.border, colours.accent, colours.accent.a) : colours.border;
    sink.fill_framed_rect(toggle, 1.0f, all_corners(pill), faded(toggle_edge, opacity), panel);
    if (toggle_label_) draw_label(sink, *toggle_label_, toggle.x + 7.0f, toggle.y + 4.0f, toggle, detail_text);

    const float height = list_height();
    if (height <= 0.0f) return;
    // The 2 added to the height makes room for the border, one unit at each edge: a list height of
    // 132 gives a frame of 134 and an inner area of 132 again.
    const Rect frame{rect.x, rect.y + kBarHeight + 15.0f, rect.width, height + 2.0f};
    sink.fill_framed_rect(frame, 1.0f, all_corners(radius), faded(colours.border_strong, opacity), panel);
    const float content = opacity * eased_stage(1);
    // Rows wait until the first stage, the height, is complete; before that the frame grows empty.
    // After it they fade in with the second stage.
    if (stage_[0] < 1.0f || content <= 0.0f) return;
    const Rect area = list_area();
    const Rect inner{frame.x + 1.0f, frame.y + 1.0f, frame.width - 2.0f, frame.height - 2.0f};
    const float inner_radius = std::max(radius - 1.0f, 0.0f);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const Rect r = row_rect(row);
        // Rows wholly outside the visible area are skipped, including one that just touches its
        // edge. Partly visible rows go on to be drawn.
        if (r.y + r.height <= area.y || r.y >= area.y + area.height) continue;
        if (hovered_row_ == row) {
            const float top = std::max(r.y, inner.y), bottom = std::min(r.y + r.height, inner.y + inner.height);
            // The wash takes the frame's rounding where it meets the top or bottom, and is cut to
            // the inner area. With inner.y at 100, a row from 90 to 112 is washed from 100 to 112
            // with round top corners.
            const bool round_top = row == 0 || top <= inner.y;
            const bool round_bottom = row + 1 == rows_.size() || bottom >= inner.y + inner.height;
            const float t = round_top ? inner_radius : 0.0f, b = round_bottom ? inner_radius : 0.0f;
            sink.fill_rounded_rect({inner.x, round_top ? inner.y : top, inner.width,
                                    (round_bottom ? inner.y + inner.height : bottom) - (round_top ? inner.y : top)},
                                   {t, t, b, b}, faded(colours.accent_wash, content));
        }
        const AuditRow& audit = rows_[row];
        // The row holds an index, not a copy, so rows_ must match the current entries_ or this
        // reads the wrong entry.
        const bool hidden = entries_[audit.entry].group == 2;
        draw_label(sink, audit.labels[0], rect.x + 10.0f, r.y, frame,
                   faded(hidden ? colours.text_secondary : colours.warn_text, content));
        draw_label(sink, audit.labels[1], rect.x + 64.0f, r.y, frame, faded(colours.text, content));
        draw_label(sink, audit.labels[2], rect.x + 64.0f + audit.labels[1].shown_width() + 8.0f, r.y, frame,
                   faded(colours.text_secondary, content));
        draw_label(sink, audit.labels[3], rect.x + rect.width - 44.0f - audit.labels[3].shown_width(), r.y, frame,
                   faded(colours.text_secondary, content));
        const ui_paint::Rgba remove = hovered_remove_ == row ? colours.error : colours.text_secondary;
        if (remove_mark_) draw_label(sink, *remove_mark_, rect.x + rect.width - 30.0f, r.y, frame, faded(remove, content));
    }
    const float view = view_height(), total = content_height();
    if (total > view) {
        const Rect track = track_rect();
        // The thumb's share of the track is the view's share of the content, but at least 18. With
        // view 132, content 220 and track 120 it is 72 long, and a scroll of 44 out of 88 puts it
        // 24 down. The test above also keeps total - view from being zero.
        const float length = std::max(view / total * track.height, 18.0f);
        const float top = track.y + scroll_ / (total - view) * (track.height - length);
        // While dragged, the thumb stays fully visible whatever the fade has reached.
        const float shown = thumb_grab_ ? 1.0f : smooth_fade();
        sink.fill_rounded_rect_uniform({track.x + track.width - 2.0f - 3.0f, top, 3.0f, length}, std::min(1.5f, radius),
                                       faded(colours.text_muted, content * shown));
    }
}

}  // namespace velmar::configure
