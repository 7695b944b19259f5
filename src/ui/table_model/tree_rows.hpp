#pragma once
// A pane's rows as a tree: each pane instantiates TreeRows with its own row record, the
// groupings that form the groups (outermost first) and the value getters of its columns.
//
//   TreeRows<Trade> tree({{"Desk", [](const Trade& t) { return TableValue::text(t.desk); }}},
//                        {{"id", [](const Trade& t) { return TableValue::integer(t.id); }},
//                         {"pnl", [](const Trade& t) { return TableValue::real(t.pnl); }, TotalKind::kSum}});
//   tree.insert_rows(trades);
//   tree.recompute_totals();
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// How a column reads its cells. TableColumn makes one from the pane's getter and keeps the
// getter's own type inside, so a whole column costs one virtual call with the getter inlined in
// its loop; a single cell (painting, filtering, a path) is one call too.
template <class Row>
class ColumnReader {
public:
    virtual ~ColumnReader() = default;
    // Nothing: the row has no value in this column.
    virtual std::optional<TableValue> value(const Row& row) const = 0;
    // Every row's number, by row (Empty where it has none).
    virtual void numbers(std::span<const Row> rows, std::span<NumberCell> out) const {
        for (std::size_t slot = 0; slot < rows.size(); ++slot) {
            const std::optional<TableValue> cell = value(rows[slot]);
            out[slot] = cell ? NumberCell::of(*cell) : NumberCell{};
        }
    }
};

// How a grouping reads its key, likewise made from the pane's getter.
template <class Row>
class KeyReader {
public:
    virtual ~KeyReader() = default;
    virtual TableValue key(const Row& row) const = 0;
    // The keys of a run of rows, by row.
    virtual void keys(std::span<const Row> rows, std::span<TableValue> out) const = 0;
};

namespace detail {

// A getter that may stand for no getter at all (a null pointer or an empty std::function).
template <class Get>
bool absent_getter(const Get& get) {
    if constexpr (std::is_pointer_v<Get> || std::is_member_pointer_v<Get>) {
        return get == nullptr;
    } else if constexpr (requires { typename Get::result_type; requires std::is_constructible_v<bool, const Get&>; }) {
        return !static_cast<bool>(get);
    } else {
        return false;
    }
}

template <class Row, class Get>
class GetterColumnReader final : public ColumnReader<Row> {
public:
    explicit GetterColumnReader(Get get) : get_(std::move(get)) {}
    std::optional<TableValue> value(const Row& row) const override { return std::invoke(get_, row); }
    void numbers(std::span<const Row> rows, std::span<NumberCell> out) const override {
        for (std::size_t slot = 0; slot < rows.size(); ++slot) {
            const std::optional<TableValue> cell = std::invoke(get_, rows[slot]);
            out[slot] = cell ? NumberCell::of(*cell) : NumberCell{};
        }
    }

private:
    Get get_;
};

template <class Row, class Get>
class GetterKeyReader final : public KeyReader<Row> {
public:
    explicit GetterKeyReader(Get get) : get_(std::move(get)) {}
    TableValue key(const Row& row) const override { return std::invoke(get_, row); }
    void keys(std::span<const Row> rows, std::span<TableValue> out) const override {
        for (std::size_t slot = 0; slot < rows.size(); ++slot) out[slot] = std::invoke(get_, rows[slot]);
    }

private:
    Get get_;
};

}  // namespace detail

template <class Row>
struct TableColumn {
    TableColumn() = default;
    // `get` reads a row's cell (a callable returning std::optional<TableValue> or TableValue),
    // or is nullptr for a column without leaf values; a ColumnReader given as a shared pointer
    // is taken as it is.
    template <class Get>
    TableColumn(std::string key, Get get, TotalKind total = TotalKind::kNone, bool keeps_group_cells = false)
        : key(std::move(key)), total(total), keeps_group_cells(keeps_group_cells) {
        using Getter = std::decay_t<Get>;
        if constexpr (std::is_convertible_v<Getter, std::shared_ptr<const ColumnReader<Row>>>) {
            reader = std::move(get);
        } else if constexpr (!std::is_same_v<Getter, std::nullptr_t>) {
            if (detail::absent_getter(get)) return;
            reader = std::make_shared<const detail::GetterColumnReader<Row, Getter>>(std::move(get));
        }
    }

    std::string key;
    // Shared by the copies of a column: it holds only the getter, which no read changes.
    std::shared_ptr<const ColumnReader<Row>> reader;  // none: a column without leaf values
    TotalKind total = TotalKind::kNone;
    bool keeps_group_cells = false;  // re-aggregation after filtering leaves this column's group cells
};

template <class Row>
struct Grouping {
    Grouping() = default;
    // `get` reads a row's grouping value (a callable returning TableValue).
    template <class Get>
    Grouping(std::string name, Get get)
        : name(std::move(name)),
          reader(std::make_shared<const detail::GetterKeyReader<Row, std::decay_t<Get>>>(std::move(get))) {}

    TableValue key(const Row& row) const { return reader->key(row); }

    std::string name;
    std::shared_ptr<const KeyReader<Row>> reader;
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
        // The keys are read a run of rows at a time, in one call to the grouping's reader.
        constexpr std::size_t kKeyRun = 4096;
        std::vector<NodeId> parents(rows_.size(), kRootNode);
        std::vector<TableValue> keys(std::min(rows_.size(), kKeyRun));
        const std::span<const Row> all(rows_);
        for (const Grouping<Row>& grouping : groupings_) {
            for (std::size_t first = 0; first < rows_.size(); first += kKeyRun) {
                const std::size_t count = std::min(kKeyRun, rows_.size() - first);
                grouping.reader->keys(all.subspan(first, count), std::span(keys).first(count));
                for (std::size_t at = 0; at < count; ++at) {
                    parents[first + at] = find_or_create_group(parents[first + at], keys[at]);
                }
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
        if (!definition.reader) return std::nullopt;
        return definition.reader->value(rows_[row_slot(leaf)]);
    }

protected:
    bool row_numbers(std::size_t column, std::vector<NumberCell>& by_row) const override {
        const TableColumn<Row>& definition = columns_[column];
        if (!definition.reader) return false;
        by_row.resize(rows_.size());
        definition.reader->numbers(rows_, by_row);
        return true;
    }

private:
    std::vector<Grouping<Row>> groupings_;
    std::vector<TableColumn<Row>> columns_;
    std::vector<Row> rows_;
};

}  // namespace velmar::table
