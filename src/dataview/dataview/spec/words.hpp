#pragma once
// The specification's word types. Open words (aggregation, sort order, value type and the chart's
// source, stacking, colour and orientation words) hold one of their known words or, for any other
// text, that text itself, so that a word this client does not know is written back as it came.
// Closed words (chart type, filter connective and boundary, view mode) have no such case.
//
//   auto order = SortOrder::from_wire("ascending");  // not a known word: kept as text
//   order.is(SortOrder::Known::kAscending);          // false
//   order.word();                                    // "ascending"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>
#include <variant>

namespace velmar::dataview {

template <class Words>
class OpenWord {
public:
    using Known = typename Words::Known;

    OpenWord() : word_(Known{}) {}
    OpenWord(Known known) : word_(known) {}  // NOLINT: a known word converts implicitly

    // Exact, case-sensitive comparison with the known words; never fails.
    static OpenWord from_wire(std::string_view word) {
        const auto& words = Words::kWords;
        const auto found = std::find(words.begin(), words.end(), word);
        OpenWord out;
        if (found != words.end()) {
            out.word_ = static_cast<Known>(found - words.begin());
        } else {
            out.word_ = std::string(word);
        }
        return out;
    }

    std::optional<Known> known() const {
        if (const Known* known = std::get_if<Known>(&word_)) return *known;
        return std::nullopt;
    }
    bool is(Known known) const { return this->known() == known; }
    // The word as written: the known word, or the kept text.
    std::string_view word() const {
        if (const Known* known = std::get_if<Known>(&word_)) {
            return Words::kWords[static_cast<std::size_t>(*known)];
        }
        return std::get<std::string>(word_);
    }

    friend bool operator==(const OpenWord&, const OpenWord&) = default;

private:
    std::variant<Known, std::string> word_;
};

struct AggregationWords {
    enum class Known : std::uint8_t {
        kNone, kSum, kSumAbs, kCumSum, kAvg, kMin, kMax, kCount, kConcat, kDistinct, kCustom,
        kCode, kCalculate
    };
    static constexpr std::array<std::string_view, 13> kWords{
        "NONE", "SUM", "SUM_ABS", "CUM_SUM", "AVG", "MIN", "MAX", "COUNT", "CONCAT", "DISTINCT",
        "CUSTOM", "CODE", "CALCULATE"};
};
struct SortOrderWords {
    enum class Known : std::uint8_t { kNone, kAscending, kDescending };
    static constexpr std::array<std::string_view, 3> kWords{"NONE", "ASCENDING", "DESCENDING"};
};
struct ValueTypeWords {
    enum class Known : std::uint8_t { kUndefined, kInt, kLong, kBoolean, kDouble, kString };
    static constexpr std::array<std::string_view, 6> kWords{"UNDEFINED", "INT",    "LONG",
                                                            "BOOLEAN",   "DOUBLE", "STRING"};
};
struct ChartSourceWords {
    enum class Known : std::uint8_t { kRowGrouping, kColumnGrouping, kColumn };
    static constexpr std::array<std::string_view, 3> kWords{"ROW_GROUPING", "COLUMN_GROUPING",
                                                            "COLUMN"};
};
struct SeriesStyleWords {
    enum class Known : std::uint8_t { kStacked, kGrouped };
    static constexpr std::array<std::string_view, 2> kWords{"STACKED", "GROUPED"};
};
struct ColorByWords {
    enum class Known : std::uint8_t { kSeries, kCategory };
    static constexpr std::array<std::string_view, 2> kWords{"SERIES", "CATEGORY"};
};
struct ChartOrientationWords {
    enum class Known : std::uint8_t { kHorizontal, kVertical };
    static constexpr std::array<std::string_view, 2> kWords{"HORIZONTAL", "VERTICAL"};
};

using AggregationType = OpenWord<AggregationWords>;
using SortOrder = OpenWord<SortOrderWords>;
using ValueType = OpenWord<ValueTypeWords>;
using ChartSource = OpenWord<ChartSourceWords>;
using SeriesStyle = OpenWord<SeriesStyleWords>;  // a chart's "style"
using ColorBy = OpenWord<ColorByWords>;
using ChartOrientation = OpenWord<ChartOrientationWords>;

// Closed words: an unknown word is not representable.
enum class ChartType : std::uint8_t { kBar, kLine, kArea, kPie, kHeatmap };
enum class FilterLogical : std::uint8_t { kAnd, kOr };
enum class ValuesBoundary : std::uint8_t { kInclusive, kExclusive };
enum class ViewMode : std::uint8_t { kTable, kSplit, kChart };

std::optional<ChartType> chart_type_from_word(std::string_view word);
std::string_view word_of(ChartType type);

// What the aggregation and sort lists show: the words as the wire spells them, in order.
std::vector<std::string> aggregation_words(std::span<const AggregationType> options);
std::vector<std::string> sort_words();
// Exactly "And" / "Or"; any other text is no connective.
std::optional<FilterLogical> filter_logical_from_word(std::string_view word);
std::string_view word_of(FilterLogical logical);
// Exactly "Inclusive" / "Exclusive"; any other text is no boundary.
std::optional<ValuesBoundary> values_boundary_from_word(std::string_view word);
std::string_view word_of(ValuesBoundary boundary);
// Exactly "table" / "split" / "chart", lower case.
std::optional<ViewMode> view_mode_from_word(std::string_view word);
std::string_view word_of(ViewMode mode);

}  // namespace velmar::dataview
