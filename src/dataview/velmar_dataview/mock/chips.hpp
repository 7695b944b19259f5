#pragma once
// The chips that summarise a field's filter in the configure dialog ("filter: ^Eq", "keep 3
// values", "Top 10"), and the flag counts of section headers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::velmar_dataview {

enum class ChipKind : std::uint8_t { kFilter = 0, kLimit = 1, kHidden = 2 };
enum class ChipSource : std::uint8_t { kWildcards = 0, kValues = 1, kLimit = 2 };
// A field's place in the view: 0 row grouping, 1 column grouping, 2 column or pivot column.
enum class FieldRole : std::uint8_t { kRowGrouping = 0, kColumnGrouping = 1, kColumn = 2 };

struct FilterChip {
    ChipKind kind = ChipKind::kFilter;
    ChipSource source = ChipSource::kWildcards;
    std::string text;
    friend bool operator==(const FilterChip&, const FilterChip&) = default;
};

// Wildcards first, then values, then the limit ("Top" for groupings, "cap" for columns).
std::vector<FilterChip> filter_chips(const std::optional<dataview::WireFilter>& filter, FieldRole role);

// The three parts of the configuration's field summaries that the flag queries read.
struct FieldFlagMark {
    std::uint8_t flag = 0;     // 0 filter, 1 limit, 2 hidden
    std::uint8_t section = 0;  // 0 row groupings, 1 column groupings, 2 columns, 3 pivot columns
    std::uint64_t index = 0;   // the field's index in its section
};

// The (section, index) pairs of the marks with `flag`, without repeats, in first-appearance order.
std::vector<std::pair<std::uint8_t, std::uint64_t>> fields_with_flag(std::span<const FieldFlagMark> marks,
                                                                    std::uint8_t flag);
std::size_t count_fields_with_flag(std::span<const FieldFlagMark> marks, std::uint8_t flag);

}  // namespace velmar::velmar_dataview
