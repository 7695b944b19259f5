#pragma once
// A data answer in client form: rows as a tree of labelled nodes with their cells, in tree form
// (the specification has no column groupings) or pivot form (it has). Made once by the feed
// adapter, then shared read-only between the build, the diff and the inspector. The rows are held
// in a RowStore and read through RowRef views; RowNode is the form an answer is written in by
// hand (and the form a view's to_node() gives back).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dataview/dataview/model/cell_map.hpp"
#include "dataview/dataview/model/row_store.hpp"

namespace velmar::dataview {

struct RowNode {
    std::string label;
    std::vector<RowNode> children;
    CellMap cells;
    // Pivot form only: pivot key (the pivot path's values joined with " / ") -> measure cells.
    std::map<std::string, CellMap> pivot_cells;
};

struct TreeAnswer {
    std::optional<CellMap> totals;
    Rows rows;  // top-level row nodes
};

struct PivotAnswer {
    std::vector<std::string> pivot_keys;
    Rows rows;
    std::optional<RowNode> totals;
};

struct ViewData {
    std::variant<TreeAnswer, PivotAnswer> form;

    bool is_pivot() const { return std::holds_alternative<PivotAnswer>(form); }
    const Rows& rows() const {
        return is_pivot() ? std::get<PivotAnswer>(form).rows : std::get<TreeAnswer>(form).rows;
    }
};

using SharedViewData = std::shared_ptr<const ViewData>;

}  // namespace velmar::dataview
