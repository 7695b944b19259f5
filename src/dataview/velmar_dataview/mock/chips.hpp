#pragma once
// The flag queries over the configuration's field summaries: how many fields of a view carry a
// filter, a limit or the hidden flag, and which (the chips themselves are the field's own,
// FieldSpec::filter_chips).
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::velmar_dataview {

using dataview::FieldSummary;

// The (section, index) pairs of the summaries with `flag`, without repeats, in first-appearance order.
std::vector<std::pair<std::uint8_t, std::uint64_t>> fields_with_flag(std::span<const FieldSummary> summaries,
                                                                    std::uint8_t flag);
std::size_t count_fields_with_flag(std::span<const FieldSummary> summaries, std::uint8_t flag);

}  // namespace velmar::velmar_dataview
