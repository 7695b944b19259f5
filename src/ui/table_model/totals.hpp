#pragma once
// Group cells from the cells below a group, one rule per TotalKind. Sum, Mean, Min and Max read
// Int and Float cells and pass over everything else, rows without a value included; integer
// sums are exact and saturate at the 64-bit limits.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "ui/table_model/table_value.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// One pass over the cells of a group, without storing them.
class Totaler {
public:
    explicit Totaler(TotalKind kind);

    void add(const TableValue& value) {
        ++count_;
        if (kind_ == TotalKind::kDistinct) return add_distinct(value);
        if (kind_ == TotalKind::kNone || kind_ == TotalKind::kCount) return;
        if (value.kind() == TableValue::Kind::kInt) {
            const std::int64_t integer = value.as_int();
            int_sum_ += integer;
            int_min_ = std::min(int_min_, integer);
            int_max_ = std::max(int_max_, integer);
            add_number(static_cast<double>(integer));
        } else if (value.kind() == TableValue::Kind::kFloat) {
            all_integers_ = false;
            add_number(value.as_float());
        }
    }
    // The same for a numeric cell, without making a value of it; for every kind but Distinct.
    void add(const NumberCell& cell) {
        ++count_;
        if (cell.kind == TableValue::Kind::kInt) {
            if (kind_ == TotalKind::kNone || kind_ == TotalKind::kCount) return;
            int_sum_ += cell.integer;
            int_min_ = std::min(int_min_, cell.integer);
            int_max_ = std::max(int_max_, cell.integer);
            add_number(static_cast<double>(cell.integer));
        } else if (cell.kind == TableValue::Kind::kFloat) {
            if (kind_ == TotalKind::kNone || kind_ == TotalKind::kCount) return;
            all_integers_ = false;
            add_number(cell.real);
        }
    }
    TableValue finish() const;

private:
    void add_number(double number) {
        ++numbers_;
        sum_ += number;
        if (number < min_) min_ = number;  // NaN never replaces the running extremes
        if (number > max_) max_ = number;
    }
    void add_distinct(const TableValue& value);

    TotalKind kind_;
    std::uint64_t count_ = 0;
    std::uint64_t numbers_ = 0;
    bool all_integers_ = true;
    double sum_ = 0.0;
    double min_ = std::numeric_limits<double>::infinity();
    double max_ = -std::numeric_limits<double>::infinity();
    __int128 int_sum_ = 0;  // 2^64 rows of 2^63 fit
    std::int64_t int_min_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t int_max_ = std::numeric_limits<std::int64_t>::min();
    std::string first_text_;
    int distinct_ = 0;  // 0, 1 or "more than one"
};

// Over the data rows among `nodes` (group nodes are passed over); Count counts the data rows.
TableValue total_over_rows(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column);
// Over nodes of any kind, each read with node_cell_value; Count counts the nodes.
TableValue total_over_nodes(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column);
TableValue total_over_values(TotalKind kind, std::span<const TableValue> values);
// A group's cell made again from its children's own cells, for groups whose rows are not at
// hand (their values came with the answer): sums and extremes combine, counts add up (a float
// count saturated to an integer), a distinct text stands only when every child's text is known and not empty,
// and what cannot be rebuilt from the parts (a mean, a value nothing rolls up) is "n/a"; a
// group whose own cell was empty keeps it under a column nothing rolls up.
TableValue combine_group_cells(TotalKind kind, const TableValue& current, std::span<const TableValue> children);

}  // namespace velmar::table
