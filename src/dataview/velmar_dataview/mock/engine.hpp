#pragma once
// The mock evaluation engine: a data-view specification over demo rows, filtered, capped,
// grouped, aggregated, sorted and pivoted as far as the specification asks, into the same tree or
// pivot answer the live service gives. A pure function; it keeps nothing between calls.
//
//   MockOutcome outcome = mock_evaluate(spec, std::move(rows));  // Failed holds the errors
#include <string>
#include <string_view>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"

namespace velmar::velmar_dataview {

// What an evaluation gives: the errors (Failed), a tree or a pivot, each with its warnings; the
// data service's reply form itself, so the arm queues it as it stands.
using MockOutcome = DataReply::Form;

// Tree form when the specification has no column groupings, pivot form otherwise; a field that
// the first row lacks fails the request with one message per field and list.
MockOutcome mock_evaluate(const DataViewSpec& spec, std::vector<DataRow> rows);

// The aggregates of `columns` over `rows`, by column id; a later column with the same id wins.
ValueMap aggregate_columns(const std::vector<FieldSpec>& columns,
                           const std::vector<const DataRow*>& rows);

// The group key of an eight-digit YYYYMMDD text under an "Annual", "Quarterly" or "Monthly"
// format; any other text or format keeps the text.
std::string date_bucket(std::string_view text, const FieldSpec& field);

// The column groupings' texts of a row joined with " / ".
std::string pivot_key(const DataRow& row, const std::vector<FieldSpec>& column_groupings);

}  // namespace velmar::velmar_dataview
