/*
 * Turns query replies into immutable page snapshots and derives sorted and filtered views from
 * them. Both building and appending end in finish, which determines the row key, fills the table
 * rows and records each row's position by its id. A view holds its source page and a list of
 * source row indices, so positions on screen can be led back to rows of the page. Row ids come
 * from row_key_cell in both cases, so a row has the same id in the page and in each view of it.
 * The cell getters point into the snapshot without owning it, so the snapshot must outlive its
 * rows.
 */
#include "agentdata/sql_workspace/result_page.hpp"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <unordered_set>

#include "agentdata/agentdata/row_texts.hpp"
#include "base/utf8.hpp"
#include "ui/table_model/tree_filter.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::sql_workspace {
namespace {

using agentdata::Value;
using agentdata::ValueRow;
using ResultRows = table::TreeRows<std::uint32_t>;

// Byte length of the first `limit` code points, or nothing when the text is not longer.
std::optional<std::size_t> cut_point(std::string_view text, std::size_t limit) {
    const std::size_t at = utf8::first_chars(text, limit).size();  // a broken byte counts as one
    // The cut is in bytes although the limit counts characters: "héllo" with a limit of 2 gives 3,
    // as é takes two bytes. Text within the limit gives nothing, so callers know that no ellipsis
    // is due.
    if (at >= text.size()) return std::nullopt;
    return at;
}

// The table rows of `page` in the order given (every row in page order without one). The
// getters hold a plain pointer: the arena lives inside the record that keeps the page alive.
std::unique_ptr<ResultRows> build_rows(const ResultSnapshot& page, const std::vector<std::uint32_t>* order) {
    std::vector<table::TableColumn<std::uint32_t>> columns;
    columns.reserve(page.page.columns.size() + 1);
    const ResultSnapshot* source = &page;
    columns.push_back({"#", [source](const std::uint32_t& row) -> std::optional<table::TableValue> {
                           return table::TableValue::text(row_key_cell(*source, row));
                       }});
    for (std::size_t position = 0; position < page.page.columns.size(); ++position)
        columns.push_back(result_column_leaf(page, page.page.columns[position].name, position));
    // With no groupings the tree is flat, and index_rows can treat the root's children as the
    // rows.
    auto arena = std::make_unique<ResultRows>(std::vector<table::Grouping<std::uint32_t>>{}, std::move(columns));
    std::vector<std::uint32_t> rows;
    if (order) {
        // An index past the page's rows names no row: it is left out, not read.
        rows.reserve(order->size());
        for (const std::uint32_t row : *order)
            if (row < page.page.rows.size()) rows.push_back(row);
    } else {
        rows.resize(page.page.rows.size());
        std::iota(rows.begin(), rows.end(), 0u);
    }
    arena->insert_rows(std::move(rows));
    return arena;
}

// The rows in display order, and each one's position by its row id.
std::vector<std::uint32_t> index_rows(const ResultSnapshot& page, ResultRows& arena, RowPositions& positions) {
    const auto leaves = arena.children(table::kRootNode);
    std::vector<std::uint32_t> order;
    order.reserve(leaves.size());
    positions.clear();
    positions.reserve(leaves.size());
    for (const table::NodeId leaf : leaves) {
        // Ids do not repeat within a page: they are either keys checked for uniqueness or row
        // numbers. The position is the size of the list before the row is added, so the first row
        // gets 0.
        positions.emplace(row_key_cell(page, arena.row(leaf)), static_cast<std::uint32_t>(order.size()));
        order.push_back(arena.row(leaf));
    }
    arena.build_caches();
    return order;
}

// Finds the columns that identify a row. An empty result means there is no usable key, and rows
// are then named by number.
std::vector<std::size_t> key_positions_of(const agentdata::ResultPage& page,
                                          const std::optional<std::vector<std::string>>& key_columns) {
    if (!key_columns || key_columns->empty()) return {};
    std::vector<std::size_t> positions;
    for (const std::string& key : *key_columns) {
        const auto found = std::ranges::find(page.columns, key, &agentdata::PageColumn::name);
        if (found == page.columns.end()) return {};  // a partial key pins no row
        positions.push_back(static_cast<std::size_t>(found - page.columns.begin()));
    }
    // Keys that repeat pin no single row: an edit or delete by them would touch every copy.
    std::unordered_set<std::string> seen;
    // A value missing from a short row is compared as null here.
    seen.reserve(page.rows.size());
    for (const agentdata::ValueRow& row : page.rows) {
        agentdata::RowKey key;
        for (const std::size_t position : positions)
            key.values.push_back(position < row.size() ? row[position] : Value::null());
        if (!seen.insert(key.to_text()).second) return {};
    }
    return positions;
}

SharedPage finish(std::shared_ptr<ResultSnapshot> prepared) {
    // Key positions come first because the row ids used in the next two steps are built from them.
    prepared->key_positions = key_positions_of(prepared->page, prepared->key_columns);
    auto rows = build_rows(*prepared, nullptr);
    (void)index_rows(*prepared, *rows, prepared->positions);
    prepared->fingerprint = rows->fingerprint();
    prepared->arena = std::move(rows);
    return prepared;
}

}  // namespace

ResultSnapshot::ResultSnapshot() = default;
ResultSnapshot::~ResultSnapshot() = default;
ResultRowsView::ResultRowsView() = default;
ResultRowsView::~ResultRowsView() = default;

std::optional<std::size_t> ResultSnapshot::source_row(std::size_t position) const {
    if (position >= page.rows.size()) return std::nullopt;
    return position;
}

// With the order 4, 0, 2, position 1 leads to source row 0, and position 3 is past the end and
// gives nothing.
std::optional<std::size_t> ResultRowsView::source_row(std::size_t position) const {
    if (position >= order.size()) return std::nullopt;
    return order[position];
}

std::optional<std::size_t> ResultSnapshot::source_of(std::string_view id) const {
    const auto found = positions.find(std::string(id));
    if (found == positions.end()) return std::nullopt;
    return found->second;  // the page's own rows stand in page order
}

// The id gives the place in the view and the order turns that into the source row. A row the view
// does not contain gives nothing.
std::optional<std::size_t> ResultRowsView::source_of(std::string_view id) const {
    const auto found = positions.find(std::string(id));
    if (found == positions.end() || found->second >= order.size()) return std::nullopt;
    return order[found->second];
}

std::shared_ptr<const table::TreeArena> table_rows(const SharedPage& page) {
    if (!page) return nullptr;
    // The aliasing constructor points at the arena but shares ownership of the whole page, so the
    // getters' plain pointers stay valid as long as the caller keeps the result.
    return {page, page->arena.get()};
}

std::shared_ptr<const table::TreeArena> table_rows(const SharedView& view) {
    if (!view) return nullptr;
    return {view, view->arena.get()};
}

SharedPage ResultSnapshot::build(const agentdata::QueryPage& reply,
                              const std::optional<std::vector<std::string>>& key_columns) {
    auto prepared = std::make_shared<ResultSnapshot>();
    prepared->page = agentdata::ResultPage::from_query_page(reply);
    prepared->key_columns = key_columns;
    // Pages are prepared on worker threads: the counter is shared by them.
    static std::atomic<std::uint64_t> lineages{0};
    // Relaxed order is enough since only distinct numbers are needed. The first page gets 1, and
    // pages appended to it keep that number.
    prepared->lineage = lineages.fetch_add(1, std::memory_order_relaxed) + 1;
    return finish(std::move(prepared));
}

SharedPage ResultSnapshot::append(const ResultSnapshot& previous, const agentdata::QueryPage& reply) {
    auto prepared = std::make_shared<ResultSnapshot>();
    // Works on a copy, so views and readers of the previous page see no change. The key is then
    // checked again over all rows: one that was unique on the first page but repeats on the second
    // is dropped, and the ids become row numbers.
    prepared->page = previous.page;
    if (!prepared->page.append(reply)) return nullptr;
    prepared->key_columns = previous.key_columns;
    prepared->lineage = previous.lineage;
    return finish(std::move(prepared));
}

SharedView ResultSnapshot::view(const SharedPage& page, const std::optional<ResultSort>& sort,
                        const table::FilterSpec& filter) {
    auto view = std::make_shared<ResultRowsView>();
    view->source = page;
    const agentdata::ResultPage& result = page->page;
    std::vector<std::size_t> order;
    std::optional<std::size_t> sort_column;
    if (sort) {
        const auto found = std::ranges::find(result.columns, sort->column, &agentdata::PageColumn::name);
        // A sort column the result does not have is ignored and the rows keep page order.
        if (found != result.columns.end()) sort_column = static_cast<std::size_t>(found - result.columns.begin());
    }
    if (sort_column) {
        order = result.sorted_order(*sort_column, !sort->descending);
    } else {
        order.resize(result.rows.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
    }

    std::vector<std::uint32_t> sorted(order.begin(), order.end());
    auto rows = build_rows(*page, &sorted);
    // The filter reads the rows as the table shows them: the global query the tree column's
    // text (the row id), each column query that column's cell.
    if (!filter.is_empty()) {
        (void)table::apply_filter(*rows, table::compile_filter(filter, table::build_flat_header(result_table_columns(*page))));
    }
    // Taken after the filter has run, so order and positions describe the rows as they are left by
    // it.
    view->order = index_rows(*page, *rows, view->positions);
    view->fingerprint = rows->fingerprint();
    view->arena = std::move(rows);
    return view;
}

// Lists the same columns in the same order as build_rows, with the hidden "#" in front. The two
// must stay in step, because the filter is compiled from this header and applied to those rows.
table::TableColumns result_table_columns(const ResultSnapshot& page) {
    table::TableColumns columns;
    table::ColumnInfo key = table::ColumnInfo::keyed("#");
    key.hidden = true;
    columns.columns.push_back(std::move(key));
    for (const agentdata::PageColumn& column : page.page.columns) {
        table::ColumnInfo info = table::ColumnInfo::keyed(column.name);
        if (column.display_class == agentdata::DisplayClass::kNumber) info.align = 2;
        columns.columns.push_back(std::move(info));
    }
    return columns;
}

std::string clamp_cell_text(std::string_view text) {
    if (const auto cut = cut_point(text, kCellTextLimit)) return std::string(text.substr(0, *cut)) + "…";
    return std::string(text);
}

// Null gives no value at all, which differs from an empty text. Numerics are passed on as their
// text, without conversion to a float, and are clamped like other text.
std::optional<table::TableValue> result_cell_value(const Value& value) {
    const auto text_cell = [](const std::string& text) { return table::TableValue::text(clamp_cell_text(text)); };
    switch (value.kind()) {
    case Value::Kind::kNull: return std::nullopt;
    case Value::Kind::kText: return text_cell(*value.as_text());
    case Value::Kind::kNumeric: return text_cell(*value.as_numeric());
    case Value::Kind::kInt: return table::TableValue::integer(*value.as_int());
    case Value::Kind::kFloat: return table::TableValue::real(*value.as_float());
    case Value::Kind::kBool: return table::TableValue::boolean(*value.as_bool());
    }
    return std::nullopt;
}

std::optional<agentdata::RowKey> ResultSnapshot::key_of_row(std::size_t row) const {
    if (key_positions.empty() || row >= page.rows.size()) return std::nullopt;
    const ValueRow& values = page.rows[row];
    agentdata::RowKey key;
    key.values.reserve(key_positions.size());
    for (const std::size_t position : key_positions) {
        // A row too short to hold the whole key has none, so row_key_cell falls back to its
        // number.
        if (position >= values.size()) return std::nullopt;
        key.values.push_back(values[position]);
    }
    return key;
}

table::TableColumn<std::uint32_t> result_column_leaf(const ResultSnapshot& page, std::string name, std::size_t position) {
    const ResultSnapshot* source = &page;
    return {std::move(name), [source, position](const std::uint32_t& row) -> std::optional<table::TableValue> {
                // The row index is not checked here; build_rows passes on only indices within the
                // page. A short row gives an empty cell.
                const ValueRow& values = source->page.rows[row];
                if (position >= values.size()) return std::nullopt;
                return result_cell_value(values[position]);
            }};
}

std::string row_key_cell(const ResultSnapshot& page, std::size_t row) {
    if (auto key = page.key_of_row(row)) return key->to_text();
    // Numbers start at 1 for the reader: index 4 becomes "#5".
    return "#" + std::to_string(row + 1);
}

}  // namespace velmar::sql_workspace
