#pragma once
// A query's result as the workspace shares it with the pane: the merged pages with the positions
// of the key columns and the table rows built from them, and its sorted or filtered projection.
// Both are immutable once built (off the frame thread) and shared by reference count.
//
//   auto first = ResultSnapshot::build(reply, key_columns);
//   auto merged = ResultSnapshot::append(*first, next_reply);      // none when the columns differ
//   auto view = ResultSnapshot::view(*merged, ResultSort{"hours", true}, filter);
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "ui/table_model/column_filter.hpp"
#include "ui/table_model/table_columns.hpp"
#include "ui/table_model/tree_rows.hpp"
#include "ui/table_model/table_value.hpp"

namespace velmar::table {
class TreeArena;
}

namespace velmar::sql_workspace {

// Each shown row's position among the table's rows, by its row id (the "#" cell).
using RowPositions = std::unordered_map<std::string, std::uint32_t>;

inline constexpr std::size_t kCellTextLimit = 2048;  // characters a result cell shows

// The result table's sort: a column by name, descending or not.
struct ResultSort {
    std::string column;
    bool descending = false;
    friend bool operator==(const ResultSort&, const ResultSort&) = default;
};

struct ResultSnapshot;
struct ResultRowsView;
using SharedPage = std::shared_ptr<const ResultSnapshot>;
using SharedView = std::shared_ptr<const ResultRowsView>;

struct ResultSnapshot {
    // A first page with the key columns the workspace knows for its relation; keys that name a
    // missing column or repeat between rows are dropped.
    static SharedPage build(const agentdata::QueryPage& reply,
                            const std::optional<std::vector<std::string>>& key_columns);
    // The previous rows followed by the reply's; none when the reply's columns differ.
    static SharedPage append(const ResultSnapshot& previous, const agentdata::QueryPage& reply);
    // Rows in sort order (page order without one), then only those the table's filter keeps.
    static SharedView view(const SharedPage& page, const std::optional<ResultSort>& sort,
                           const table::FilterSpec& filter);
    // The key values of one row; none without key columns, past the last row or on a short row.
    std::optional<agentdata::RowKey> key_of_row(std::size_t row) const;

    ResultSnapshot();
    ~ResultSnapshot();
    agentdata::ResultPage page;
    std::vector<std::size_t> key_positions;  // empty when the result lacks a key column
    // The key columns asked for, kept so that merged pages rebuild the same key texts.
    std::optional<std::vector<std::string>> key_columns;
    // Shared by a first page and every page appended to it, and by no other result: a result
    // of the same lineage and at least as many rows shows the same rows at the same positions.
    std::uint64_t lineage = 0;
    bool extends(const ResultSnapshot& earlier) const {
        return lineage == earlier.lineage && page.rows.size() >= earlier.page.rows.size();
    }
    // One leaf a row in page order: column 0 the hidden key text "#", then the result columns.
    // Its getters read `page`, so it is handed out only with the page alive (`table_rows`).
    std::unique_ptr<table::TreeArena> arena;
    std::uint64_t fingerprint = 0;  // of the arena's shape and row ids, to tell row sets apart
    RowPositions positions;
    // The page row whose id is `id`; none for an id these rows do not hold.
    std::optional<std::size_t> source_of(std::string_view id) const;
    // The page row shown at `position` of these rows; none past their end.
    std::optional<std::size_t> source_row(std::size_t position) const;
};

// A sorted and filtered ordering of a prepared page's rows, with its own table rows.
struct ResultRowsView {
    ResultRowsView();
    ~ResultRowsView();
    SharedPage source;
    std::vector<std::uint32_t> order;  // row indices of the source page
    std::unique_ptr<table::TreeArena> arena;
    std::uint64_t fingerprint = 0;  // of the arena's shape and row ids
    RowPositions positions;
    std::optional<std::size_t> source_of(std::string_view id) const;
    std::optional<std::size_t> source_row(std::size_t position) const;
};

// The table rows, sharing ownership of the page or view that their cells read.
std::shared_ptr<const table::TreeArena> table_rows(const SharedPage& page);
std::shared_ptr<const table::TreeArena> table_rows(const SharedView& view);

// The result table's columns: the hidden "#" row id (the tree column's text), then one a result
// column, numbers right-aligned. Column indices are those of the table rows.
table::TableColumns result_table_columns(const ResultSnapshot& page);

// A cell's text as the table shows it: past kCellTextLimit characters, cut there and "…" added.
std::string clamp_cell_text(std::string_view text);
// A result value as a table cell: texts through clamp_cell_text, NULL empty.
std::optional<table::TableValue> result_cell_value(const agentdata::Value& value);
// The column of result column `position` named `name`: its cells are `result_cell_value` of the
// row's value there, empty for a row with fewer values. The page must outlive the column.
table::TableColumn<std::uint32_t> result_column_leaf(const ResultSnapshot& page, std::string name, std::size_t position);
// The hidden "#" cell: the row's key text, or "#" and its 1-based position without a key.
std::string row_key_cell(const ResultSnapshot& page, std::size_t row);

}  // namespace velmar::sql_workspace
