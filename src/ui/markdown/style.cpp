/*
 * Builds the palettes and faces that markdown layout and painting read. The light look is
 * complete, the dark one starts from it and recolours it, and the themed one starts from either
 * and takes its colours from the widget theme.
 */
#include "ui/markdown/style.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::markdown {

namespace {

constexpr Rgba rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float alpha = 1.0f) {
    return Rgba{red, green, blue, alpha};
}

}  // namespace

MarkdownStyle MarkdownStyle::light() {
    MarkdownStyle style;
    // The order is a contract with RunFace and with set_families: body faces fill 0 to 3 and the
    // code face is 4.
    style.faces = {FontFace{"IBM Plex Sans", 400, false}, FontFace{"IBM Plex Sans", 400, true},
                   FontFace{"IBM Plex Sans", 600, false}, FontFace{"IBM Plex Sans", 600, true},
                   FontFace{"JetBrains Mono", 400, false}};
    style.text = rgb(28, 32, 36);
    style.muted = rgb(96, 100, 108);
    style.code_background = rgb(244, 244, 244);
    style.inline_code_background = rgb(236, 236, 238);
    style.link = rgb(0, 95, 204);
    style.link_alt = rgb(0, 61, 138);
    style.rule = rgb(213, 216, 220);
    style.table_border = rgb(96, 100, 108);
    style.selection = rgb(51, 111, 224, 0.25f);
    style.hover = rgb(28, 32, 36, 0.04f);
    style.canvas = rgb(252, 252, 253);
    return style;
}

MarkdownStyle MarkdownStyle::dark() {
    // Starting from light means that faces and spacing metrics are shared, so a metric changed
    // there changes here too.
    MarkdownStyle style = light();
    style.text = rgb(230, 232, 235);
    style.muted = rgb(154, 162, 174);
    style.code_background = rgb(36, 40, 46);
    style.inline_code_background = rgb(44, 49, 56);
    style.link = rgb(108, 166, 255);
    style.link_alt = rgb(169, 201, 255);
    style.rule = rgb(58, 64, 72);
    style.table_border = rgb(90, 96, 106);
    style.selection = rgb(108, 166, 255, 0.3f);
    style.hover = rgb(230, 232, 235, 0.05f);
    return style;
}

MarkdownStyle MarkdownStyle::from_theme(const ui_paint::Theme& theme, bool dark) {
    MarkdownStyle style = dark ? MarkdownStyle::dark() : light();
    // The theme holds some colours as packed words and others in linear form, hence the two
    // conversions.
    const Rgba ink = ui_paint::from_word(theme.text_word);
    const Rgba accent = ui_paint::from_linear(theme.accent);
    style.text = ink;
    style.muted = ui_paint::from_word(theme.muted_text_word);
    style.link = accent;
    style.link_alt = ui_paint::from_word(theme.link_strong_word);
    style.rule = ui_paint::from_linear(theme.border);
    style.code_background = ui_paint::from_linear(theme.linear_12);
    style.inline_code_background = style.code_background;
    style.selection = accent;
    // The theme carries the share of the accent a selection is painted with.
    style.selection.a = std::max(0.0f, accent.a * theme.factor_1);
    style.hover = ink;
    style.hover.a = std::max(0.0f, ink.a * (dark ? 0.05f : 0.04f));
    style.canvas = ui_paint::from_linear(theme.background);
    style.hover_radius = theme.corner_radius;
    return style;
}

void MarkdownStyle::set_families(const std::string& body_family, const std::string& code_family) {
    for (std::size_t face = 0; face < 4; ++face) faces[face].family = body_family;
    faces[4].family = code_family;
}

// With the default gap of 4, size 14 gives 17.5, rounded to 18, so a line is 22 high.
float MarkdownStyle::line_height(float size) const { return std::round(size * 1.25f) + line_gap; }

}  // namespace velmar::markdown
