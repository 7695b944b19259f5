#pragma once
// A tree answer read in one pass over its text, straight into the rows' store: no document and no
// tree of values in between, so a large answer costs little more than its rows while it is read.
// Only the plain shape is taken (records in object form, the columns before the root, keys given
// once, no pivot); for any other text, and for every error, it gives nothing and the readers that
// keep the exact rules and error texts decide.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/velmar_dataview/records/answer_records.hpp"

namespace velmar::velmar_dataview {

struct StreamedResponse {
    std::optional<dataview::DataViewSpec> data_view_spec;
    std::optional<dataview::TreeAnswer> tree;
    std::vector<std::string> errors;
    ResponseMetadataDto metadata;
};

std::optional<StreamedResponse> read_tree_stream(std::string_view text);

}  // namespace velmar::velmar_dataview
