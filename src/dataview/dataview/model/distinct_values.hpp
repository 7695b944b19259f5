#pragma once
// The values one field takes in an answer already at hand (the shown answer, a captured one), for
// value discovery without asking the service: group keys at the field's grouping level, the
// field's cells wherever nodes carry it, and for a pivot grouped by the field alone its column
// keys. Sorted by bytes, without repeats; numbers as their shortest plain decimal.
//   std::vector<std::string> values = tree_field_values(spec, answer, "desk");
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

std::vector<std::string> tree_field_values(const DataViewSpec& spec, const TreeAnswer& answer,
                                                 std::string_view field);
std::vector<std::string> distinct_values_in_pivot(const DataViewSpec& spec, const PivotAnswer& answer,
                                                  std::string_view field);

// A cell as value discovery lists it: texts unchanged, numbers as the shortest plain decimal
// that reads back the same ("3", "1.5"; never an exponent).
std::string cell_value_text(const CellValue& value);

}  // namespace velmar::dataview
