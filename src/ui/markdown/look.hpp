#pragma once
// The markdown look that follows the user's text size and font: one of three fixed metric sets
// (S, M, L) for the sizes, one of three font pairs for the families, the theme for the colours.
// Hosts that show markdown build their style here whenever the settings' generation moves.
//   auto style = std::make_shared<const MarkdownStyle>(look_markdown_style(theme, dark, settings));
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/fonts.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::markdown {

// The application's shared display settings, as the markdown look reads them.
struct TextSettings {
    std::uint8_t size_index = 1;  // 0, 1, 2: "S", "M", "L"
    platform::FontChoice font = platform::FontChoice::Plex;
    std::uint64_t generation = 0;  // moves on every change
};

// Sixty-eight sizes of one text size, numbered from 1 as the hosts name them. Entry 19 is a
// count, the rest are layout units.
struct TextMetrics {
    std::array<float, 68> entries{};
    float entry(std::size_t number) const { return entries.at(number - 1); }
    float heading_size(std::size_t level) const { return entry(2 * level - 1); }  // levels 1 to 6
    float body_size() const { return entry(13); }
};

// S for 0, M for 1, L for 2 (anything larger counts as L).
const TextMetrics& text_metrics(std::size_t size_index);

// The theme's colours with the font sizes of one size set, whose even entries 0 to 10 are the six
// heading sizes and entry 12 the body size (odd entries are line heights, unused here). A short
// set keeps the defaults it does not reach. The hub hands its own size set.
MarkdownStyle markdown_style_for_metrics(const ui_paint::Theme& theme, bool dark, std::span<const float> sizes);

MarkdownStyle look_markdown_style(const ui_paint::Theme& theme, bool dark, const TextSettings& settings);

}  // namespace velmar::markdown
