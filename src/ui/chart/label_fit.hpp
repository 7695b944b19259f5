#pragma once
// How crowded category labels are shown: shortened to a width with "…", or thinned so that no
// label runs into its kept left neighbour. Knows nothing of charts: texts, widths, a measurer.
//   fit_label("September", 40, [&](std::string_view t) { return text_width(t, 12, 16, fonts); });
//   keep_spaced({{0, 40}, {30, 40}, {50, 40}}, 8)   // {0, 2}
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::chart {

using Measurer = std::function<float(std::string_view)>;

// The text when it fits; else its longest prefix (whole characters) that fits with "…" after
// it; "…" alone when none does.
std::string fit_label(std::string_view text, float max_width, const Measurer& measure);

struct Span {
    float x = 0.0f;
    float width = 0.0f;
};
// Indices of the placements kept, in order: the first, then each that starts at least `gap`
// after the right end of the last kept one.
std::vector<std::uint64_t> keep_spaced(std::span<const Span> placements, float gap);

}  // namespace velmar::chart
