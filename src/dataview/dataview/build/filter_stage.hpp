#pragma once
// The build's filter stage: rows that fail the table filter leave the row tree before it is
// shared, groups left without rows go with them, and groups that lost rows get their values
// rolled up again from what remains. The table compiles the user's queries against its header;
// the build sees the result as `RowFilter`, one matcher a query.
//
//   RowFilter filter{.global = matches_text("eur")};
//   FilterStats stats = pivot ? apply_pivot_filter(data, filter) : filter_tree(data, filter);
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

// The filter's verdict on every node: one byte a node, 1 = kept (the root always), and the
// groups that lost some of their rows, each listed after the groups below it.
struct FilterMask {
    std::vector<std::uint8_t> keep;
    std::vector<table::NodeId> partial;
};
// The queries read a row's own columns, or a pivot cell where a query names one.
FilterMask filter_mask(const TableData& data, const RowFilter& filter);

// Narrows a tree view in place; the root always stays. Range columns are derived again.
FilterStats filter_tree(TableData& data, const RowFilter& filter);
// The same for a pivot view, whose groups' measures are rolled up again under every path too.
FilterStats apply_pivot_filter(TableData& data, const RowFilter& filter);

// Makes each group's value columns (range columns aside) again from its current cells and its
// direct children's, by each column's total kind (`table::combine_group_cells`), in list order,
// so groups listed after those below them combine fresh values. A column whose new value is
// "not available" goes into `na_columns` once, unless the group is the root.
void recompute_partial_groups(TableData& data, std::span<const table::NodeId> groups,
                              std::vector<std::size_t>& na_columns);
// The totals row again from the top-level rows `rows` (taken before it was added), then its
// range columns; its unavailable columns always count.
void recompute_total_row(TableData& data, table::NodeId total, std::span<const table::NodeId> rows,
                         FilterStats& stats);
// The same with the measures under every pivot path, then every group's measure ranges.
void recompute_pivot_total_row(TableData& data, table::NodeId total, std::span<const table::NodeId> rows,
                               FilterStats& stats);

// Keeps the nodes flagged 1 whose parents stay (the root always); returns the old-to-new map.
std::vector<std::optional<table::NodeId>> retain_marked(TableData& data, const std::vector<std::uint8_t>& keep);

}  // namespace velmar::dataview
