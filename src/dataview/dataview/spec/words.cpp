/*
 * Converts closed words between text and enum value and lists the open words for display. Each
 * closed enum has one table used in both directions, with the enumerator's value as the index, so
 * a table and its enum must keep the same order and length.
 */
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {
namespace {

constexpr std::array<std::string_view, 5> kChartTypes{"BAR", "LINE", "AREA", "PIE", "HEATMAP"};
constexpr std::array<std::string_view, 2> kLogicals{"And", "Or"};
constexpr std::array<std::string_view, 2> kBoundaries{"Inclusive", "Exclusive"};
constexpr std::array<std::string_view, 3> kModes{"table", "split", "chart"};

// Exact comparison; the position found becomes the enumerator. In kModes "split" is at 1 and gives
// ViewMode::kSplit, while "Split" gives nothing.
template <class E, std::size_t N>
std::optional<E> closed_word(const std::array<std::string_view, N>& words, std::string_view word) {
    const auto found = std::find(words.begin(), words.end(), word);
    if (found == words.end()) return std::nullopt;
    return static_cast<E>(found - words.begin());
}

}  // namespace

std::optional<ChartType> chart_type_from_word(std::string_view word) {
    return closed_word<ChartType>(kChartTypes, word);
}
// Indexes the table directly, so `type` must be a declared enumerator.
std::string_view word_of(ChartType type) { return kChartTypes[static_cast<std::size_t>(type)]; }

std::vector<std::string> aggregation_words(std::span<const AggregationType> options) {
    std::vector<std::string> words;
    // Builds owned strings, so the list outlives `options`. An unknown aggregation appears with
    // its kept text.
    for (const AggregationType& option : options) words.emplace_back(option.word());
    return words;
}

std::vector<std::string> sort_words() { return {SortOrderWords::kWords.begin(), SortOrderWords::kWords.end()}; }

std::optional<FilterLogical> filter_logical_from_word(std::string_view word) {
    return closed_word<FilterLogical>(kLogicals, word);
}
std::string_view word_of(FilterLogical logical) {
    return kLogicals[static_cast<std::size_t>(logical)];
}

std::optional<ValuesBoundary> values_boundary_from_word(std::string_view word) {
    return closed_word<ValuesBoundary>(kBoundaries, word);
}
std::string_view word_of(ValuesBoundary boundary) {
    return kBoundaries[static_cast<std::size_t>(boundary)];
}

std::optional<ViewMode> view_mode_from_word(std::string_view word) {
    return closed_word<ViewMode>(kModes, word);
}
std::string_view word_of(ViewMode mode) { return kModes[static_cast<std::size_t>(mode)]; }

}  // namespace velmar::dataview
