#pragma once
// The data service's answer to a data request: the specification it belongs to, a tree or a pivot
// of positional cells, and its message lists. Read with read_document (catalogue_records.hpp).
//
//   auto answer = read_document<DataServiceResponseDto>(text);
//   if (!answer) return failed("unreadable data response: " + answer.error().message);
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::velmar_dataview {

struct NodeChild;

struct LeafDto {
    std::vector<json::Value> values;  // one row's cells, one per answer column
};

// One group: its aggregates, the rows right under it and its sub-groups.
struct NodeDto {
    std::vector<json::Value> aggregates;
    std::vector<LeafDto> leaves;
    // In document order; a grouping value given twice gives two children.
    std::vector<NodeChild> children;
};

struct NodeChild {
    std::string key;  // the grouping value
    NodeDto node;
};

// An object whose keys are grouping values, every key kept in document order.
struct NodeChildrenForm {
    static json::Result<std::vector<NodeChild>> read(json::Reader& in);
};

struct TreeJsonDto {
    std::vector<dataview::FieldSpec> columns;
    NodeDto root;
};

struct PivotJsonDto {
    std::vector<dataview::FieldSpec> columns;
    std::vector<dataview::FieldSpec> pivot_columns;  // measures shown under every column key
    NodeDto column_tree;
    NodeDto row_tree;
};

struct ResponseMetadataDto {
    std::vector<std::string> info_messages;
    std::vector<std::string> warning_messages;
    std::vector<std::string> error_messages;
};

struct DataServiceResponseDto {
    std::optional<dataview::DataViewSpec> data_view_spec;
    std::optional<TreeJsonDto> tree;
    std::optional<PivotJsonDto> pivot;
    std::vector<std::string> errors;
    ResponseMetadataDto metadata;
};

constexpr auto json_fields(json::Tag<LeafDto>) {
    return json::record("LeafDto", json::field("values", &LeafDto::values));
}
constexpr auto json_fields(json::Tag<NodeDto>) {
    return json::record("NodeDto", json::field("aggregates", &NodeDto::aggregates),
                        json::field("leaves", &NodeDto::leaves),
                        json::field<NodeChildrenForm>("children", &NodeDto::children));
}
constexpr auto json_fields(json::Tag<TreeJsonDto>) {
    return json::record("TreeJsonDto", json::field("columns", &TreeJsonDto::columns),
                        json::field("root", &TreeJsonDto::root));
}
constexpr auto json_fields(json::Tag<PivotJsonDto>) {
    using R = PivotJsonDto;
    return json::record("PivotJsonDto", json::field("columns", &R::columns),
                        json::field("pivotColumns", &R::pivot_columns),
                        json::field("columnTree", &R::column_tree),
                        json::field("rowTree", &R::row_tree));
}
constexpr auto json_fields(json::Tag<ResponseMetadataDto>) {
    using R = ResponseMetadataDto;
    return json::record("ResponseMetadataDto", json::field("infoMessages", &R::info_messages),
                        json::field("warningMessages", &R::warning_messages),
                        json::field("errorMessages", &R::error_messages));
}
constexpr auto json_fields(json::Tag<DataServiceResponseDto>) {
    using R = DataServiceResponseDto;
    return json::record("DataServiceResponseDto",
                        json::field("dataViewSpecDTO", &R::data_view_spec).required_in_array(),
                        json::field("tree", &R::tree).required_in_array(),
                        json::field("pivot", &R::pivot).required_in_array(),
                        json::field("errors", &R::errors), json::field("metadata", &R::metadata));
}

}  // namespace velmar::velmar_dataview
