#pragma once
// Small builders of answer rows shared by the data-view tests.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"

namespace velmar::dataview::testing_rows {

inline RowNode row(std::string label, CellMap cells, std::vector<RowNode> children = {},
                   std::map<std::string, CellMap> pivots = {}) {
    return RowNode{std::move(label), std::move(children), std::move(cells), std::move(pivots)};
}

}  // namespace velmar::dataview::testing_rows
