#pragma once
// The mock's demo values: a row maps field ids to numbers or texts. Their text form, their order,
// sorting rows by one field and the mock's filter test.
#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::velmar_dataview {

using dataview::CellValue;
using DataRow = dataview::CellMap;   // field id -> value, ids in byte order
using ValueMap = dataview::CellMap;  // aggregates or a leaf's own values

// A number's text: whole numbers below 10^15 in magnitude as integers ("-0" is "0"), any other
// the shortest plain decimal that reads back the same ("NaN", "inf", "-inf").
std::string number_text(double number);
std::string cell_text(const CellValue& value);
// The row's text of a field; the empty text when the row lacks it.
std::string cell_text(const DataRow& row, const std::string& field);

// A total order, so that every sort by it is well defined: absent first, then numbers by value
// with NaN after every other number, then texts byte by byte (the table orders cells the same way).
std::weak_ordering compare_cells(const CellValue* a, const CellValue* b);

// Stable; ASCENDING puts rows lacking the field first, DESCENDING last; NONE and unknown words
// leave the rows as they are.
void sort_rows_by(std::vector<DataRow>& rows, const std::string& field,
                  const dataview::SortOrder& order);

bool term_matches(const dataview::WildcardTerm& term, std::string_view text);

// Whether a row whose value of `field` reads `text` passes the filter. An uninterpretable
// wildcard text is ignored and reported once in `warnings`. The limit plays no part here.
bool filter_keep(const dataview::WireFilter& filter, std::string_view text, std::string_view field,
                 std::vector<std::string>& warnings);

}  // namespace velmar::velmar_dataview
