#pragma once
// The sort keys of a list of columns, as the data-view build orders them. The display precision
// of a specification is the build diff's (dataview DiffOptions::from_spec, decimals_of_format).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::velmar_dataview {

struct ColumnSortKey {
    std::size_t position = 0;       // index in its list, counting every column
    std::int32_t sort_index = 0;    // sortIdx, or the largest value when unset
    std::string id;
    dataview::SortOrder order;      // never NONE; an unknown word takes part as it is
    friend bool operator==(const ColumnSortKey&, const ColumnSortKey&) = default;
};

// Nothing for a column whose sort order is unset or NONE.
std::optional<ColumnSortKey> column_sort_key(const dataview::FieldSpec& column, std::size_t position);
// Every sorting column's (id, order), by sort index and then by position.
std::vector<std::pair<std::string, dataview::SortOrder>> column_sort_keys(
    const std::vector<dataview::FieldSpec>& columns);

}  // namespace velmar::velmar_dataview
