/*
 * Shortens one label by a binary search over its character ends, and thins a row of placed labels
 * in a single pass from left to right. The two functions share no state.
 */
#include "ui/chart/label_fit.hpp"

#include <optional>

#include "base/utf8.hpp"

namespace velmar::chart {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace

std::string fit_label(std::string_view text, float max_width, const Measurer& measure) {
    if (measure(text) <= max_width) return std::string(text);
    std::vector<std::size_t> ends;  // byte end of character 0, 1, ...
    // A character ends where the next byte is not a continuation byte, so a cut never splits a
    // UTF-8 sequence.
    for (std::size_t at = 1; at <= text.size(); ++at)
        if (at == text.size() || !utf8::is_continuation(text[at])) ends.push_back(at);
    std::string candidate;
    const auto fits = [&](std::size_t chars) {
        candidate.assign(text.substr(0, ends[chars]));
        candidate += kEllipsis;
        return measure(candidate) <= max_width;
    };
    std::optional<std::size_t> best;
    std::size_t lo = 0, hi = ends.size();
    // The search relies on a longer prefix never being narrower: a `mid` that fits raises `lo`,
    // one that fails lowers `hi`. With empty text the loop is skipped and `best` stays unset.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (!best) return std::string(kEllipsis);
    std::string label(text.substr(0, ends[*best]));
    label += kEllipsis;
    return label;
}

std::vector<std::uint64_t> keep_spaced(std::span<const Span> placements, float gap) {
    std::vector<std::uint64_t> kept;
    std::optional<float> right;
    for (std::size_t index = 0; index < placements.size(); ++index) {
        const Span& placement = placements[index];
        // Expects placements in order of x. `right` moves only when a label is kept, so a dropped
        // label never pushes out the next one.
        if (right && placement.x < *right + gap) continue;
        kept.push_back(index);
        right = placement.x + placement.width;
    }
    return kept;
}

}  // namespace velmar::chart
