#include "ui/markdown/style.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::markdown {

std::uint32_t Rgba::to_u32() const {
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | alpha;
}

MarkdownStyle MarkdownStyle::light() {
    MarkdownStyle style;
    style.faces = {FontFace{"IBM Plex Sans", 400, false}, FontFace{"IBM Plex Sans", 400, true},
                   FontFace{"IBM Plex Sans", 600, false}, FontFace{"IBM Plex Sans", 600, true},
                   FontFace{"JetBrains Mono", 400, false}};
    style.text = Rgba::rgb(28, 32, 36);
    style.muted = Rgba::rgb(96, 100, 108);
    style.code_background = Rgba::rgb(244, 244, 244);
    style.inline_code_background = Rgba::rgb(236, 236, 238);
    style.link = Rgba::rgb(0, 95, 204);
    style.link_alt = Rgba::rgb(0, 61, 138);
    style.rule = Rgba::rgb(213, 216, 220);
    style.table_border = Rgba::rgb(96, 100, 108);
    style.selection = Rgba::rgb(51, 111, 224, 0.25f);
    style.hover = Rgba::rgb(28, 32, 36, 0.04f);
    style.canvas = Rgba::rgb(252, 252, 253);
    return style;
}

MarkdownStyle MarkdownStyle::dark() {
    MarkdownStyle style = light();
    style.text = Rgba::rgb(230, 232, 235);
    style.muted = Rgba::rgb(154, 162, 174);
    style.code_background = Rgba::rgb(36, 40, 46);
    style.inline_code_background = Rgba::rgb(44, 49, 56);
    style.link = Rgba::rgb(108, 166, 255);
    style.link_alt = Rgba::rgb(169, 201, 255);
    style.rule = Rgba::rgb(58, 64, 72);
    style.table_border = Rgba::rgb(90, 96, 106);
    style.selection = Rgba::rgb(108, 166, 255, 0.3f);
    style.hover = Rgba::rgb(230, 232, 235, 0.05f);
    return style;
}

MarkdownStyle MarkdownStyle::from_theme(const ThemeColours& palette, bool dark) {
    MarkdownStyle style = dark ? MarkdownStyle::dark() : light();
    style.text = palette.ink;
    style.muted = palette.ink_muted;
    style.link = palette.accent;
    style.link_alt = palette.accent_strong;
    style.rule = palette.border;
    style.code_background = palette.surface;
    style.inline_code_background = palette.surface;
    style.selection = palette.accent;
    style.selection.a = std::max(0.0f, palette.accent.a * palette.selection_alpha);
    style.hover = palette.ink;
    style.hover.a = std::max(0.0f, palette.ink.a * (dark ? 0.05f : 0.04f));
    style.canvas = palette.paper;
    style.hover_radius = palette.metric;
    return style;
}

void MarkdownStyle::set_families(const std::string& body_family, const std::string& code_family) {
    for (std::size_t face = 0; face < 4; ++face) faces[face].family = body_family;
    faces[4].family = code_family;
}

float MarkdownStyle::line_height(float size) const { return std::round(size * 1.25f) + line_gap; }

}  // namespace velmar::markdown
