#include "dataview/velmar_dataview/mock/chips.hpp"

#include <algorithm>

#include <fmt/core.h>

namespace velmar::velmar_dataview {

std::vector<FilterChip> filter_chips(const std::optional<dataview::WireFilter>& filter, FieldRole role) {
    std::vector<FilterChip> chips;
    if (!filter) return chips;
    if (filter->wildcards) {
        chips.push_back({ChipKind::kFilter, ChipSource::kWildcards,
                         fmt::format("filter: {}", filter->wildcards->to_text())});
    }
    if (!filter->values.empty()) {
        const bool drop = filter->values_boundary == dataview::ValuesBoundary::kExclusive;
        chips.push_back({ChipKind::kFilter, ChipSource::kValues,
                         fmt::format("{} {} values", drop ? "drop" : "keep", filter->values.size())});
    }
    if (filter->limit && *filter->limit >= 0) {
        const bool grouping = role != FieldRole::kColumn;
        chips.push_back({ChipKind::kLimit, ChipSource::kLimit,
                         fmt::format("{} {}", grouping ? "Top" : "cap", *filter->limit)});
    }
    return chips;
}

std::vector<std::pair<std::uint8_t, std::uint64_t>> fields_with_flag(std::span<const FieldFlagMark> marks,
                                                                    std::uint8_t flag) {
    std::vector<std::pair<std::uint8_t, std::uint64_t>> out;
    for (const FieldFlagMark& mark : marks) {
        if (mark.flag != flag) continue;
        const std::pair<std::uint8_t, std::uint64_t> place{mark.section, mark.index};
        if (std::find(out.begin(), out.end(), place) == out.end()) out.push_back(place);
    }
    return out;
}

std::size_t count_fields_with_flag(std::span<const FieldFlagMark> marks, std::uint8_t flag) {
    return fields_with_flag(marks, flag).size();
}

}  // namespace velmar::velmar_dataview
