#pragma once
// The hub's look records, rebuilt whole from the widget theme whenever the look or the pane's
// background changes: `HubTheme` (button text styles, the list palettes of the header strip and
// the rail, hairlines that stay visible). `HubColours` names the theme's colours as the hub reads
// them. The transcript's markdown style comes from ui/markdown/look.hpp with the chosen size set.
//
//   const HubTheme look = HubTheme::from_palette(theme, dark, theme.background);
//   strip.layout(fonts, strip_colours(look), ...);
//   auto style = std::make_shared<const markdown::MarkdownStyle>(markdown::markdown_style_for_metrics(theme, dark, sizes));
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/markdown/style.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::hub_pane {

// Colours of the pane's look that the markdown style does not carry; the pane updates them with
// its theme and the bodies read them as they paint.
struct BodyInks {
    ui_paint::Rgba on_accent{255, 255, 255, 1.0f};  // letters over a tinted disc
};
using BodyInkCell = std::shared_ptr<const BodyInks>;

using ui_paint::Linear;
using ui_paint::Rgba;

// The theme's colours under the names the hub's records use. Each comes from the palette slot
// the widget theme derives it from: background 11, surface 12, raised 13, border 21, strong
// separator 22, separator 23, accent 25, accent tint 26, success tint 28, success 29, danger
// tint 30, danger 31, text 38, muted text 40, faint text 41, warning 43, on-accent 44, tints
// 56 to 61 and on-tint 62.
struct HubColours {
    Linear background, surface, raised, border, separator, strong_separator, accent, accent_tint;
    Linear success_tint, danger_tint;
    std::uint32_t accent_word, success, danger, warning, text, muted_text, faint_text, on_accent;
    std::array<Rgba, 6> tints;
    Rgba on_tint;
    float corner_radius;

    static HubColours of(const ui_paint::Theme& theme);
};

// The word's sRGB bytes with `alpha` in place of its own alpha byte.
Rgba word_with_alpha(std::uint32_t word, float alpha);
// Relative luminance of a word's bytes decoded to linear light with the exact sRGB curve.
float word_luminance(std::uint32_t word);
// (max + 0.05) / (min + 0.05) of two luminances.
float luminance_contrast(float a, float b);

// Text styles are the kit's button looks, by role and state (rest, hover, down).
using TextStyle = ui_paint::ButtonLook;

struct HubTheme {
    std::array<TextStyle, 3> neutral_styles{};
    std::array<TextStyle, 3> danger_styles{};
    table::TablePalette list{};        // what the header strip paints with
    table::TablePalette list_style{};  // the rail's; its header fill is the rail header's
    Rgba separator;                    // a hairline that stays visible on the pane's background
    Rgba raised_separator;             // the same choice against the raised surface

    static HubTheme from_palette(const ui_paint::Theme& theme, bool dark, const Linear& background);
};

}  // namespace velmar::hub_pane
