#pragma once
// The flag counts of the configure dialog's section headers (the chips themselves are the
// field's own, FieldSpec::filter_chips).
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmar::velmar_dataview {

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
