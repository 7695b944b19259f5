/*
 * Turns glyph codes into small drawings: tinted squares, icon tiles, framed boxes and pills.
 * from_palette resolves the theme into plain colours once, and paint_glyph then chooses shape and
 * colours from the code and those stored values alone. A new theme therefore shows only after a
 * new TranscriptTheme has been built from it.
 */
#include "hub/hub_pane/transcript/glyphs.hpp"

#include <algorithm>

#include "ui/table/paint/table_palette.hpp"

namespace velmar::hub_pane {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

Rgba with_alpha(Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

// Moves each channel the given share of the way from `colour` to `over`, rounds to nearest and
// keeps the alpha of `colour`. With a share of 0.18, a channel of 255 against 0 gives 255 - 45.9 +
// 0.5 = 209.6, stored as 209.
Rgba mixed(Rgba colour, Rgba over, float share) {
    const auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::clamp(a + (b - a) * share + 0.5f, 0.0f, 255.0f));
    };
    return {mix(colour.r, over.r), mix(colour.g, over.g), mix(colour.b, over.b), colour.a};
}

void tile(ui_paint::PaintSink& sink, const Rect& rect, Rgba fill, std::string_view icon, Rgba ink) {
    sink.fill_rounded_rect_uniform(rect, rect.width / 3.0f, fill);
    // The inset comes from the width on both axes.
    const float inset = 0.15f * rect.width;
    // A tile 20 wide has an inset of 3 and so an icon 14 wide.
    sink.icon(icon, {rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset}, rect, ink);
}

}  // namespace

TranscriptTheme TranscriptTheme::from_palette(const ui_paint::Theme& theme) {
    const table::TablePalette palette = table::table_palette_for_theme(theme);
    const Rgba success = ui_paint::from_linear(theme.fixed_teal);
    const Rgba danger = palette.negative_text;
    const Rgba background = ui_paint::from_linear(theme.background);
    TranscriptTheme glyphs;
    // `tints` needs room for every colour of the source, as the copy checks no bounds.
    std::copy(theme.copy_45_50.begin(), theme.copy_45_50.end(), glyphs.tints.begin());
    glyphs.box_fill = ui_paint::from_linear(theme.surface);
    glyphs.border = ui_paint::from_linear(theme.border);
    glyphs.success_edge = with_alpha(success, 0.45f);
    glyphs.danger_edge = with_alpha(danger, 0.45f);
    glyphs.pill_fill = background;
    // Washes of the status colours over the background, as the badge's fill.
    glyphs.success_fill = mixed(background, success, 0.18f);
    glyphs.danger_fill = mixed(background, danger, 0.18f);
    glyphs.mail_fill = ui_paint::from_linear(theme.accent_soft);
    glyphs.mail_ink = with_alpha(ui_paint::from_linear(theme.accent), 1.0f);
    glyphs.agent_fill = with_alpha(ui_paint::from_word(theme.text_word), 0.06f);
    glyphs.agent_ink = with_alpha(ui_paint::from_word(theme.text_word), 1.0f);
    glyphs.on_tint = ui_paint::from_word(theme.word_44);
    // Corners stay slightly rounded even under a theme whose radius is 0.
    glyphs.box_radius = std::max(theme.corner_radius, 2.0f);
    return glyphs;
}

// The caller's colour is ignored; the code alone decides the look.
void TranscriptTheme::paint_glyph(ui_paint::PaintSink& sink, std::uint32_t code, const Rect& rect, Rgba) {
    const float r = box_radius;
    if (code >= kTintDot && code < kTintDot + 6) {
        sink.fill_rounded_rect_uniform(rect, rect.width / 3.0f, tints[code - kTintDot]);
    } else if (code == kMailTile) {
        tile(sink, rect, mail_fill, "envelope-simple", mail_ink);
    } else if (code >= kAgentTile && code < kAgentTile + 8) {
        tile(sink, rect, agent_fill, "robot", agent_ink);
    } else if (code >= kStatusBox && code < kPill) {
        const Rgba edge = code == kStatusBox + 1 ? success_edge : code == kStatusBox + 2 ? danger_edge : border;
        sink.fill_framed_rect(rect, 1.0f, {r, r, r, r}, edge, box_fill);
    } else if (code >= kFeedTile && code < kFeedTile + 6) {
        // This range has to be tested before the pill branch, which has no upper bound and would
        // take any feed code above kPill.
        tile(sink, rect, tints[code - kFeedTile], "wave-sine", on_tint);
    } else if (code >= kPill) {
        // Half the height as radius makes the ends semicircles.
        const float round = rect.height * 0.5f;
        if (code == kPill + 1) {
            sink.fill_rounded_rect_uniform(rect, round, success_fill);
        } else if (code == kPill + 2) {
            sink.fill_rounded_rect_uniform(rect, round, danger_fill);
        } else {
            sink.fill_framed_rect(rect, 1.0f, {round, round, round, round}, border, pill_fill);
        }
    } else {
        sink.stroke_rect(rect, 1.0f, border);
    }
}

}  // namespace velmar::hub_pane
