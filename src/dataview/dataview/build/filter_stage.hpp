#pragma once
// The build's filter stage: rows that fail the table filter leave the row tree before it is
// shared, groups left without rows go with them, and groups that lost rows get their values
// rolled up again from what remains. The table compiles the user's queries against its header;
// the build sees the result as `RowFilter`, one matcher a query.
//
//   RowFilter filter{.global = matches_text("eur")};
//   FilterStats stats = filter_tree(data, filter);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "dataview/dataview/build/tree_build.hpp"
#include "ui/table_model/table_value.hpp"

namespace velmar::dataview {

// One compiled query: whether a cell value (or a row's label as a text value) passes.
using ValueQuery = std::function<bool(const table::TableValue&)>;

struct PivotCell {
    std::size_t path = 0;
    std::size_t measure = 0;
};

struct ColumnQuery {
    std::size_t column = 0;  // view column position
    ValueQuery matches;
    std::optional<PivotCell> pivot;  // reads this pivot cell instead of the column
};

struct RowFilter {
    ValueQuery global;                    // none: no global query
    std::optional<std::uint16_t> level;   // the global query tests rows at this depth only
    std::vector<ColumnQuery> columns;     // every one must pass on a row's own value

    bool empty() const { return !global && columns.empty(); }
};

// What the filter did to the rows: empty and zero while no filter is active.
struct FilterStats {
    std::vector<std::size_t> na_columns;   // columns whose recomputed values became unavailable
    std::vector<std::size_t> na_measures;  // the same for a pivot's measures
    std::uint64_t hidden = 0;              // row nodes the filter did not keep
    friend bool operator==(const FilterStats&, const FilterStats&) = default;
};

// Narrows the tree in place; the root always stays. Range columns are derived again. In a pivot
// view the queries read the row's own columns; its measures are rolled up like columns.
FilterStats filter_tree(TableData& data, const RowFilter& filter);

// Makes `target`'s value columns (and measures, under every pivot path) again from the cells of
// `rows` by each column's total kind (`table::combine_group_cells`); a column whose new value
// is "not available" goes into `stats`, unless the target is the root.
void roll_up(TableData& data, table::NodeId target, std::span<const table::NodeId> rows, FilterStats& stats);

// Keeps the nodes flagged 1 whose parents stay (the root always); returns the old-to-new map.
std::vector<std::optional<table::NodeId>> retain_marked(TableData& data, const std::vector<std::uint8_t>& keep);

}  // namespace velmar::dataview
