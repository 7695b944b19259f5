/*
 * Collects the distinct places whose summaries carry a given flag, and counts them by measuring
 * that same list, so the two always agree.
 */
#include "dataview/velmar_dataview/mock/chips.hpp"

#include <algorithm>

namespace velmar::velmar_dataview {

std::vector<std::pair<std::uint8_t, std::uint64_t>> fields_with_flag(std::span<const FieldSummary> summaries,
                                                                    std::uint8_t flag) {
    std::vector<std::pair<std::uint8_t, std::uint64_t>> out;
    for (const FieldSummary& mark : summaries) {
        if (mark.flag != flag) continue;
        const std::pair<std::uint8_t, std::uint64_t> place{mark.section, mark.index};
        // Marks at (0, 3), (0, 3) and (1, 0) with the flag give two places.
        if (std::find(out.begin(), out.end(), place) == out.end()) out.push_back(place);
    }
    return out;
}

std::size_t count_fields_with_flag(std::span<const FieldSummary> summaries, std::uint8_t flag) {
    return fields_with_flag(summaries, flag).size();
}

}  // namespace velmar::velmar_dataview
