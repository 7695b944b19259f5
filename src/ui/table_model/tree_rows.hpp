#pragma once
// A pane's rows as a tree: each pane instantiates TreeRows with its own row record, the
// groupings that form the groups (outermost first) and the value getters of its columns.
//
//   TreeRows<Trade> tree({{"Desk", [](const Trade& t) { return TableValue::text(t.desk); }}},
//                        {{"id", [](const Trade& t) { return TableValue::integer(t.id); }},
//                         {"pnl", [](const Trade& t) { return TableValue::real(t.pnl); }, TotalKind::kSum}});
//   tree.insert_rows(trades);
//   tree.recompute_totals();
#include <functional>
#include <type_traits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

template <class Row>
struct TableColumn {
    TableColumn() = default;
    // `get` reads a row's cell (a callable returning std::optional<TableValue> or TableValue),
    // or is nullptr for a column without leaf values.
    template <class Get>
    TableColumn(std::string key, Get get, TotalKind total = TotalKind::kNone, bool keeps_group_cells = false)
        : key(std::move(key)), value(get), total(total), keeps_group_cells(keeps_group_cells) {
        if constexpr (!std::is_same_v<std::decay_t<Get>, std::nullptr_t>) {
            if (!value) return;
            numbers = [get = std::move(get)](std::span<const Row> rows, std::span<NumberCell> out) {
                for (std::size_t slot = 0; slot < rows.size(); ++slot) {
                    const std::optional<TableValue> cell = std::invoke(get, rows[slot]);
                    out[slot] = cell ? NumberCell::of(*cell) : NumberCell{};
                }
            };
        }
    }

    std::string key;
    std::function<std::optional<TableValue>(const Row&)> value;  // nothing: the row has no value
    TotalKind total = TotalKind::kNone;
    bool keeps_group_cells = false;  // re-aggregation after filtering leaves this column's group cells
    // The column's numbers over all rows in one call, the getter inlined in the loop: totals read
    // a large table through this rather than through `value` once a cell.
    std::function<void(std::span<const Row>, std::span<NumberCell>)> numbers;
};

template <class Row>
struct Grouping {
    std::string name;
    std::function<TableValue(const Row&)> key;
};

template <class Row>
class TreeRows final : public TreeArena {
public:
    TreeRows() = default;
    TreeRows(std::vector<Grouping<Row>> groupings, std::vector<TableColumn<Row>> columns)
        : groupings_(std::move(groupings)), columns_(std::move(columns)) {}
    TreeRows(TreeRows&&) noexcept = default;
    TreeRows& operator=(TreeRows&&) noexcept = default;

    // Appends the row as the parent's last child; false (row dropped) when the parent is a leaf.
    bool push_row(NodeId parent, Row row) {
        if (!is_group(parent)) return false;
        rows_.push_back(std::move(row));
        append_leaf(parent, static_cast<std::uint32_t>(rows_.size() - 1));
        return true;
    }
    // Files the row under the groups of its grouping values, creating them as needed.
    NodeId insert_row(Row row) {
        NodeId node = kRootNode;
        for (const Grouping<Row>& grouping : groupings_) node = find_or_create_group(node, grouping.key(row));
        rows_.push_back(std::move(row));
        return *append_leaf(node, static_cast<std::uint32_t>(rows_.size() - 1));
    }
    // Files each row; an owning range passed as an rvalue gives its rows up (moved, not copied).
    template <std::ranges::input_range Range>
    void insert_rows(Range&& rows) {
        if constexpr (std::ranges::sized_range<Range>) {
            const auto count = static_cast<std::size_t>(std::ranges::size(rows));
            rows_.reserve(rows_.size() + count);
            // Room for the groups too: growing past the rows would copy every node once more.
            // What stays unused is address space only, never touched.
            reserve_nodes(count + count / 2);
        }
        constexpr bool kGivenUp = !std::is_lvalue_reference_v<Range> && !std::ranges::view<std::remove_cvref_t<Range>>;
        for (auto&& row : rows) {
            if constexpr (kGivenUp) insert_row(std::move(row));
            else insert_row(row);
        }
    }
    // A vector moved in becomes the tree's own rows when it has none yet: no row is copied or moved.
    void insert_rows(std::vector<Row>&& rows) {
        if (!rows_.empty()) {
            insert_rows<std::vector<Row>>(std::move(rows));
            return;
        }
        rows_ = std::move(rows);
        reserve_nodes(rows_.size() + rows_.size() / 2);
        // The groups first, then the leaves in one pass: each group's children and sizes grow
        // once. The groups take the node numbers before the leaves, level by level, so that the
        // lookups of one level do not wait on each other; children keep their order.
        std::vector<NodeId> parents(rows_.size(), kRootNode);
        for (const Grouping<Row>& grouping : groupings_) {
            for (std::size_t slot = 0; slot < rows_.size(); ++slot) {
                parents[slot] = find_or_create_group(parents[slot], grouping.key(rows_[slot]));
            }
        }
        append_leaves(parents, 0);
    }

    const Row& row(NodeId leaf) const {
        if (is_group(leaf)) broken_rule("only leaves hold rows");
        return rows_[row_slot(leaf)];
    }
    std::span<const Grouping<Row>> groupings() const { return groupings_; }
    std::span<const TableColumn<Row>> columns() const { return columns_; }
    const TableColumn<Row>& column(std::size_t index) const { return columns_.at(index); }

    std::size_t column_count() const override { return columns_.size(); }
    TotalKind column_total(std::size_t column) const override { return columns_[column].total; }
    bool column_keeps_group_cells(std::size_t column) const override { return columns_[column].keeps_group_cells; }
    std::optional<TableValue> leaf_value(NodeId leaf, std::size_t column) const override {
        const TableColumn<Row>& definition = columns_[column];
        if (!definition.value) return std::nullopt;
        return definition.value(rows_[row_slot(leaf)]);
    }

protected:
    bool row_numbers(std::size_t column, std::vector<NumberCell>& by_row) const override {
        const TableColumn<Row>& definition = columns_[column];
        if (!definition.numbers) return false;
        by_row.resize(rows_.size());
        definition.numbers(rows_, by_row);
        return true;
    }

private:
    std::vector<Grouping<Row>> groupings_;
    std::vector<TableColumn<Row>> columns_;
    std::vector<Row> rows_;
};

}  // namespace velmar::table
