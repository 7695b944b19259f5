#pragma once
// The data service's answer to an evaluated view, turned into the client's `DataReply`: the
// service's positional values paired with their columns, a pivot's fan of values cut into cells
// per column key, and the outcome chosen by precedence (errors, error messages, pivot, tree).
// Pure conversion: runs on REST workers as well as on the frame thread.
//
//   DataReply reply = read_data_reply(id, tool_text);
//   auto values = distinct_values_from_tree(std::get<DataReply::Tree>(reply.form).answer, field);
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::velmar_dataview {

DataReply read_data_reply(RequestId id, std::string_view text);
// A failure the client words itself: the one message as its only error.
DataReply failed_reply(RequestId id, std::string message);

// A whole data document (with its specification) that did not come from a tool call.
struct DataDocument {
    DataViewSpec spec;
    std::vector<std::string> warnings;
    std::variant<dataview::TreeAnswer, dataview::PivotAnswer> data;
};
std::optional<DataDocument> read_data_document(std::string_view text);

// The view whose evaluation groups the data by one field and counts its rows.
DataViewSpec values_spec(const DataSpec& data_spec, std::string_view field);
// The first-level groups' labels, most rows first; the service's order among equal counts.
std::vector<std::string> distinct_values_from_tree(const dataview::TreeAnswer& tree, std::string_view field);

// Positional values paired with their columns; a value's JSON kind and the column's return type
// decide between a number and a text. Values and columns beyond the shorter list are ignored.
dataview::CellMap build_row(std::vector<json::Value>& values, const std::vector<FieldSpec>& columns,
                            std::size_t first = 0, std::size_t count = static_cast<std::size_t>(-1));

// One cell of an answer from its JSON value and its column: null is no cell, a number stays one
// unless the column holds texts, a text becomes a number in a numeric column when it reads as one.
std::optional<dataview::CellValue> answer_cell(json::Value& value, const FieldSpec& column);
// Whether a column reads numbers (a text that reads as one becomes a number) or texts (a number
// keeps its written text).
bool numeric_column(const FieldSpec& column);
bool text_column(const FieldSpec& column);
// The number a text cell of a numeric column becomes, or nullopt when it stays a text.
std::optional<double> text_cell_number(std::string_view text);

}  // namespace velmar::velmar_dataview
