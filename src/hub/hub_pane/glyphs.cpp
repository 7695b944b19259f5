/*
 * Resolves a palette once into a flat record of colours, then draws glyphs from that record by
 * numeric code. from_palette has to run again when the theme changes, since paint_glyph never
 * looks at the theme. The code ranges are tested in order, and some branches rely on an earlier
 * one having taken its codes.
 */
#include "hub/hub_pane/glyphs.hpp"

#include <algorithm>

#include "hub/hub_pane/hub_theme.hpp"

namespace velmar::hub_pane {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

void tile(ui_paint::PaintSink& sink, const Rect& rect, Rgba fill, std::string_view icon, Rgba ink) {
    sink.fill_rounded_rect_uniform(rect, rect.width / 3.0f, fill);
    // The inset comes from the width on both axes.
    const float inset = 0.15f * rect.width;
    // A 20 by 16 tile has an inset of 3 and so a 14 by 10 icon.
    sink.icon(icon, {rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset}, rect, ink);
}

}  // namespace

TranscriptTheme TranscriptTheme::from_palette(const ui_paint::Theme& theme) {
    const HubColours c = HubColours::of(theme);
    TranscriptTheme glyphs;
    glyphs.tints = c.tints;
    glyphs.box_fill = ui_paint::from_linear(c.surface);
    glyphs.border = ui_paint::from_linear(c.border);
    glyphs.success_edge = word_with_alpha(c.success, 0.45f);
    glyphs.danger_edge = word_with_alpha(c.danger, 0.45f);
    glyphs.pill_fill = ui_paint::from_linear(c.background);
    glyphs.success_fill = ui_paint::from_linear(c.success_tint);
    glyphs.danger_fill = ui_paint::from_linear(c.danger_tint);
    glyphs.mail_fill = ui_paint::from_linear(c.accent_tint);
    glyphs.mail_ink = word_with_alpha(c.accent_word, 1.0f);
    glyphs.agent_fill = word_with_alpha(c.text, 0.06f);
    glyphs.agent_ink = word_with_alpha(c.text, 1.0f);
    glyphs.on_tint = c.on_tint;
    // Square-cornered looks still get a radius of 2 on their status boxes.
    glyphs.box_radius = std::max(c.corner_radius, 2.0f);
    return glyphs;
}

void TranscriptTheme::paint_glyph(ui_paint::PaintSink& sink, std::uint32_t code, const Rect& rect, Rgba) {
    const float r = box_radius;
    if (code >= kTintDot && code < kTintDot + 6) {
        sink.fill_rounded_rect_uniform(rect, rect.width / 3.0f, tints[code - kTintDot]);
    } else if (code == kMailTile) {
        tile(sink, rect, mail_fill, "envelope-simple", mail_ink);
    } else if (code >= kAgentTile && code < kAgentTile + 8) {
        tile(sink, rect, agent_fill, "robot", agent_ink);
    } else if (code >= kStatusBox && code < kPill) {
        // Status codes other than 49 and 50, up to 63, get the neutral border.
        const Rgba edge = code == kStatusBox + 1 ? success_edge : code == kStatusBox + 2 ? danger_edge : border;
        // The status shows only in the edge; the fill is the same for all boxes.
        sink.fill_framed_rect(rect, 1.0f, {r, r, r, r}, edge, box_fill);
    } else if (code >= kFeedTile && code < kFeedTile + 6) {
        // This range must be tested before the pills, whose branch has no upper bound and would
        // take 80 to 85 as well. Code 82 uses tints[2].
        tile(sink, rect, tints[code - kFeedTile], "wave-sine", on_tint);
    } else if (code >= kPill) {
        const float round = rect.height * 0.5f;
        if (code == kPill + 1) {
            sink.fill_rounded_rect_uniform(rect, round, success_fill);
        } else if (code == kPill + 2) {
            sink.fill_rounded_rect_uniform(rect, round, danger_fill);
        } else {
            // Also reached by 67 to 79 and by anything from 86 up, not just the plain pill 64.
            sink.fill_framed_rect(rect, 1.0f, {round, round, round, round}, border, pill_fill);
        }
    } else {
        // Codes in the gaps, such as 22 to 31, still leave a visible outline.
        sink.stroke_rect(rect, 1.0f, border);
    }
}

}  // namespace velmar::hub_pane
