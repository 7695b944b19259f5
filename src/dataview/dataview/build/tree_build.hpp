#pragma once
// The tree build: a tree-form data answer adopted node by node into the table's row arena, with
// its values in column order, data-bar range columns and the "Total" row when the answer carries
// totals. The data service has already grouped and aggregated; the build does neither.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::dataview {

// Answers hold groups only: the build creates no data rows, so the row type carries nothing.
struct AnswerRow {};
using AnswerTree = table::TreeRows<AnswerRow>;

// How a column is shown and rolled up, prepared from its field.
struct ViewColumn {
    std::string key;    // the field id, or "<label>#MaxPositive" / "<label>#MinNegative"
    std::string label;  // the name, else the id
    std::string extra_text;  // the field's description
    bool hidden = false;
    std::optional<std::string> format;
    float width = 110.0f;
    table::TotalKind total = table::TotalKind::kNone;
    std::uint8_t cell_kind = 0;  // 2 for "Bar", 3 for "SignedBar", 4 for "Δ prev" columns
    std::optional<WireCellType> cell_type;
    bool range = false;  // a hidden data-bar range column
    friend bool operator==(const ViewColumn&, const ViewColumn&) = default;
};

// The arena's own column list for view columns: keys and roll-ups, no accessors (answer trees
// hold no data rows).
std::vector<table::TableColumn<AnswerRow>> arena_columns(const std::vector<ViewColumn>& columns);

// A field's column description (without range columns).
ViewColumn column_from_field(const FieldSpec& field);
// The roll-up a group's value may be recomputed with, by aggregation word.
table::TotalKind total_kind_of(const std::optional<AggregationType>& aggregation);

struct FieldColumns {
    std::vector<ViewColumn> columns;  // each field's column followed by its range columns
    std::vector<std::pair<std::string, std::size_t>> placements;  // field id -> column position
    std::vector<table::ChildExtent> extents;                       // one per range column
};
FieldColumns columns_for_fields(const std::vector<FieldSpec>& fields);

// The table data of a view: the row arena with the columns that describe its cells.
struct TableData {
    AnswerTree tree;
    std::vector<ViewColumn> columns;
    std::vector<ViewColumn> row_groupings;
    std::vector<std::uint8_t> emphasised;  // by node: a group row new since the previous answer
    // Pivot views only: the value fields spread across each pivot column path, the paths
    // (column-grouping values, outermost first), and by node its pivot cells, the cell of
    // path p and measure m at m + p * measures.size().
    std::vector<ViewColumn> measures;
    std::vector<std::vector<std::string>> pivot_paths;
    std::vector<std::vector<table::TableValue>> pivot_cells;
    std::vector<table::ChildExtent> pivot_extents;  // bar ranges among the measures

    // A node's cell in a view column, companion columns included; Empty when it has none.
    table::TableValue cell(table::NodeId node, std::size_t column) const;
    // A node's cell under pivot path `path` and measure `measure`; Empty when it has none.
    table::TableValue pivot_cell_value(table::NodeId node, std::size_t path, std::size_t measure) const;
    // Drops the value when the measure is out of range or the node is a data row.
    void set_pivot_cell(table::NodeId node, std::size_t path, std::size_t measure, table::TableValue value);
    // Every group's measure ranges for data bars, per pivot path, from its direct children.
    void recompute_pivot_extents();
    // Leaves under `node`: a node without children counts 1, the root 0.
    std::uint64_t leaf_count(table::NodeId node) const;
};

// The totals node (keyed "Total", under the root) when the answer carries totals.
std::optional<table::NodeId> add_totals(TableData& data, const DataViewSpec& spec,
                                        const TreeAnswer& answer);
TableData tree_build(const DataViewSpec& spec, const TreeAnswer& answer, bool with_totals);

}  // namespace velmar::dataview
