#pragma once
// The table's colours for one frame, built from the UI theme: three bar colour families in a
// light and a dark variant, the theme's text, icon, rule and surface colours, and washes of the
// text colour. Panes build it when they lay out or paint a table and hand it to every renderer.
//
//   TablePalette palette = table_palette_for_theme(theme);
//   palette = table_contrast_palette(palette, theme, pane_background);  // as needed
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::table {

using ui_paint::Rgba;

struct TablePalette {
    Rgba blue_1, blue_2, blue_3, blue_ink_1, blue_ink_2, blue_ink_3;
    Rgba amber_1, amber_2, amber_3, amber_ink_1, amber_ink_2, amber_ink_3;
    Rgba red_1, red_2, red_3, red_ink_1, red_ink_2, red_ink_3;
    Rgba header_fill;      // the header band, when filled
    Rgba icon_alt;         // header carets and level buttons
    Rgba header_rule;      // under the header band, group underlines, dividers, the pinned edge
    Rgba tone_3;           // the selected row (an accent wash)
    Rgba tone_4;
    Rgba rule;             // row and column lines
    Rgba text_wash_faint;  // zebra stripes
    Rgba text;
    Rgba negative_text;
    Rgba group_text;  // labels of rows that toggle, header labels
    Rgba muted;
    Rgba text_wash;  // the hovered row, a hovered level button
    Rgba icon;  // tree carets
    Rgba tone_5;  // scrollbar thumbs
    Rgba link;
    Rgba base;  // under carried rows and dragged columns
    Rgba accent;  // drop targets, the resize highlight
    Rgba tone_6, tone_7, tone_8, tone_9;
    Rgba bar_track;
    Rgba accent_alt;
    Rgba avatar_1, avatar_2, avatar_3, avatar_4, avatar_5, avatar_6;
    Rgba avatar_ink;
    float corner_radius = 0.0f;

    // The header band, the selection and the muted text as the hosting pane's surfaces want them.
    static TablePalette from_style(TablePalette palette, const ui_paint::Theme& theme);
    // The light or dark colour family with the theme's own colours by position.
    static TablePalette from_theme(const ui_paint::Theme& theme, bool dark);
};

// Dark when the background's relative luminance is below 0.5.
TablePalette table_palette_for_theme(const ui_paint::Theme& theme);
// Makes the rule visible on `background`; the header rule follows when that gains contrast.
TablePalette table_contrast_palette(TablePalette palette, const ui_paint::Theme& theme,
                                    const ui_paint::Linear& background);

// 0.2126 R + 0.7152 G + 0.0722 B of linear channels.
float relative_luminance(const ui_paint::Linear& colour);
// (max + 0.05) / (min + 0.05) of the two luminances.
float contrast_ratio(const ui_paint::Linear& a, const ui_paint::Linear& b);

}  // namespace velmar::table
