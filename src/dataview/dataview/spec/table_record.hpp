#pragma once
// The bridge between a table's persisted record and the table widget's live state. Carried keys,
// the cell range, revisions and the toggle log never cross it.
#include "dataview/dataview/spec/view_state.hpp"
#include "ui/table_model/table_state.hpp"

namespace velmar::dataview {

// A new live state: repeated collapsed paths fold into one.
table::TableState to_table_state(const TableStateRecord& record);
// The six persisted values of a live state; collapsed paths in ascending order, so that the same
// state always writes the same text.
TableStateRecord record_of(const table::TableState& state);

}  // namespace velmar::dataview
