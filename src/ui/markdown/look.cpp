/*
 * Holds three fixed size tables and turns one of them, with a theme and a font choice, into a
 * MarkdownStyle. look_markdown_style picks the table, has markdown_style_for_metrics lay its sizes
 * over the theme's style, then sets the font families.
 */
#include "ui/markdown/look.hpp"

#include <algorithm>

namespace velmar::markdown {
namespace {

constexpr TextMetrics kSmall{{20.5f, 26, 18.5f, 24, 16.5f, 21, 14.5f, 19, 13.5f, 19, 12.5f, 17, 12.5f, 18, 11.5f, 16,
                              11,    15, 9,     14, 9.5f,  14, 1,     28, 7,     10, 12,    10, 23,    5,  19,    19,
                              12,    6,  19,    28, 5,     33, 13,    4,  12,    17, 10,    15, 9.5f,  13.5f, 28, 13,
                              15,    5,  7,     38, 12,    12, 17,    7,  140,   54, 23,    8,  6,     21, 7,  23,
                              12.5f, 18, 7,     21}};
constexpr TextMetrics kMedium{{22, 28, 20, 26, 18, 24, 16, 21, 15, 21, 14, 19, 14, 20, 13, 18, 12, 17,
                               9,  16, 10.5f, 16, 1, 32, 8, 12, 14, 12, 26, 6, 22, 22, 14, 7, 22, 32,
                               6,  38, 15, 5, 13.5f, 19.5f, 11, 17, 10.5f, 15, 30, 14, 16, 6, 8, 44, 14, 14,
                               19, 8, 160, 62, 26, 10, 8, 24, 8, 26, 13.5f, 20, 8, 24}};
constexpr TextMetrics kLarge{{24, 30, 22, 28, 20, 26, 18, 23, 17, 23, 16, 21, 16, 23, 15, 21, 13.5f, 19,
                              9,  19, 12.5f, 19, 1.5f, 38, 10, 14, 16, 14, 30, 7, 26, 26, 17, 8, 26, 38,
                              7,  46, 18, 6, 15.5f, 22, 12.5f, 19, 12, 17, 33, 16, 18, 7, 9, 52, 16, 16,
                              22, 10, 190, 72, 31, 12, 10, 28, 10, 30, 15.5f, 23, 10, 28}};

}  // namespace

// The tables have static storage, so a span over the returned entries stays valid after the call.
const TextMetrics& text_metrics(std::size_t size_index) {
    switch (size_index) {
        case 0: return kSmall;
        case 1: return kMedium;
        default: return kLarge;
    }
}

MarkdownStyle markdown_style_for_metrics(const ui_paint::Theme& theme, bool dark, std::span<const float> sizes) {
    MarkdownStyle style = MarkdownStyle::from_theme(theme, dark);
    // Levels count from 0 and sizes sit at even entries: level 2 reads sizes[4], which is 18 in
    // kMedium. A set of five entries replaces levels 0 to 2 and leaves the others as the theme
    // style had them.
    for (std::size_t level = 0; level < style.heading_sizes.size(); ++level)
        if (2 * level < sizes.size()) style.heading_sizes[level] = sizes[2 * level];
    // Needs at least 13 entries; kSmall, kMedium and kLarge give 12.5, 14 and 16 here.
    if (sizes.size() > 12) style.body_size = sizes[12];
    return style;
}

MarkdownStyle look_markdown_style(const ui_paint::Theme& theme, bool dark, const TextSettings& settings) {
    MarkdownStyle style = markdown_style_for_metrics(theme, dark, text_metrics(settings.size_index).entries);
    const platform::FontPair pair = platform::FontPair::for_choice(settings.font);
    style.set_families(pair.text, pair.code);
    return style;
}

}  // namespace velmar::markdown
