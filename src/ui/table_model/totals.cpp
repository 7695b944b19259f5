/*
 * Feeds cells one at a time to a Totaler, whose finish() turns what it gathered into one total
 * cell. The total_over functions differ in where the cells come from: data rows, tree nodes or a
 * ready list. combine_group_cells works a level higher, on totals already made, and gives "n/a"
 * where those cannot be merged. For the numeric kinds, the result comes from the integer fields
 * until one Float cell moves it to the double fields.
 */
#include "ui/table_model/totals.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace velmar::table {
namespace {

// Integer sums are kept exact in 128 bits and saturate at the 64-bit limits.
TableValue integer_sum(__int128 sum) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Both limits are compared in 128 bits before the cast, so a sum of 2^63 gives 2^63 - 1
    // instead of wrapping to a negative number.
    return TableValue::integer(sum > kMax ? kMax : sum < kMin ? kMin : static_cast<std::int64_t>(sum));
}

}  // namespace

Totaler::Totaler(TotalKind kind) : kind_(kind) {
    // The unsigned comparison also catches negative codes, which become large numbers.
    if (static_cast<unsigned>(kind) > static_cast<unsigned>(TotalKind::kDistinct)) {
        broken_rule("a column's total kind is one of the seven codes");
    }
}

TableValue Totaler::finish() const {
    switch (kind_) {
        case TotalKind::kNone: return TableValue::empty();
        case TotalKind::kCount: return TableValue::integer(static_cast<std::int64_t>(count_));
        // The text stands only if the values agreed on it; with no text or several, the cell is an
        // empty text.
        case TotalKind::kDistinct: return TableValue::text(distinct_ == 1 ? first_text_ : std::string{});
        default: break;
    }
    // Without this, a mean would divide by zero and the extremes would show their starting limits.
    if (numbers_ == 0) return TableValue::empty();
    switch (kind_) {
        case TotalKind::kMean:
            return TableValue::real(static_cast<double>(all_integers_ ? static_cast<long double>(int_sum_)
                                                                      : static_cast<long double>(sum_)) /
                                    static_cast<double>(numbers_));
        case TotalKind::kSum:
            return all_integers_ ? integer_sum(int_sum_) : TableValue::real(sum_);
        // int_min_ saw only the Int cells, while min_ saw both kinds: for Int 3 and Float 2.5 they
        // hold 3 and 2.5, so a mix must use min_.
        case TotalKind::kMin: return all_integers_ ? TableValue::integer(int_min_) : TableValue::real(min_);
        case TotalKind::kMax: return all_integers_ ? TableValue::integer(int_max_) : TableValue::real(max_);
        default: return TableValue::empty();
    }
}

void Totaler::add_distinct(const TableValue& value) {
    if (distinct_ > 1) return;
    std::string text = table_value_text(value);
    // Empty texts are skipped, not counted as a different value: "a", "", "a" still gives "a".
    if (text.empty()) return;
    if (distinct_ == 0) {
        first_text_ = std::move(text);
        distinct_ = 1;
    } else if (text != first_text_) {
        distinct_ = 2;
    }
}

TableValue total_over_rows(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column) {
    Totaler totaler(kind);
    for (const NodeId node : nodes) {
        if (tree.is_group(node)) continue;
        if (kind == TotalKind::kCount || kind == TotalKind::kNone) {
            // These kinds ignore the value, so the row's cell is not read.
            totaler.add(TableValue{});
            continue;
        }
        // A row without a value counts for Count only; the walk goes on past it.
        if (auto value = tree.leaf_value(node, column)) {
            totaler.add(*value);
        } else {
            totaler.add(TableValue{});
        }
    }
    return totaler.finish();
}

TableValue total_over_nodes(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column) {
    Totaler totaler(kind);
    for (const NodeId node : nodes) {
        totaler.add(kind == TotalKind::kCount ? TableValue{} : tree.node_cell_value(node, column));
    }
    return totaler.finish();
}

TableValue total_over_values(TotalKind kind, std::span<const TableValue> values) {
    Totaler totaler(kind);
    for (const TableValue& value : values) totaler.add(value);
    return totaler.finish();
}

TableValue combine_group_cells(TotalKind kind, const TableValue& current, std::span<const TableValue> children) {
    switch (kind) {
        case TotalKind::kNone:
            return table_value_text(current).empty() ? current : TableValue::not_available();
        // Child means lack their row counts: 2 over one row and 4 over three average to 3, but the
        // rows' mean is 3.5.
        case TotalKind::kMean: return TableValue::not_available();
        case TotalKind::kCount: {
            constexpr auto kLow = static_cast<double>(std::numeric_limits<std::int64_t>::min());
            // As a double this rounds up to 2^63, so the >= test below keeps that value from the
            // cast, where it would not fit.
            constexpr auto kHigh = static_cast<double>(std::numeric_limits<std::int64_t>::max());
            __int128 count = 0;
            for (const TableValue& child : children) {
                if (child.kind() == TableValue::Kind::kInt) {
                    count += child.as_int();
                } else if (child.kind() == TableValue::Kind::kFloat && !std::isnan(child.as_float())) {
                    const double value = child.as_float();
                    count += value <= kLow    ? std::numeric_limits<std::int64_t>::min()
                             : value >= kHigh ? std::numeric_limits<std::int64_t>::max()
                                              : static_cast<std::int64_t>(value);
                }
            }
            return integer_sum(count);
        }
        case TotalKind::kDistinct:
            for (const TableValue& child : children) {
                // A child whose text is unknown leaves the group's unknown too.
                if (child.kind() == TableValue::Kind::kNotAvailable || table_value_text(child).empty()) {
                    // An empty child text may hide several differing texts; total_over_values
                    // would skip it and let "x" stand for the whole group.
                    return TableValue::not_available();
                }
            }
            return total_over_values(kind, children);
        default: return total_over_values(kind, children);
    }
}

}  // namespace velmar::table
