/*
 * Finds cells by column name, copies values out by position, and builds rows by pairing column
 * names with values. Name lookups go through find, whose null pointer for an absent column becomes
 * a NULL value in get and a tie in compare_by.
 */
#include "agentdata/agentdata/row.hpp"

namespace velmar::agentdata {

const Cell* Row::find(std::string_view column) const {
    for (const Cell& cell : cells)
        if (cell.column == column) return &cell;
    return nullptr;
}

Cell* Row::find(std::string_view column) {
    for (Cell& cell : cells)
        if (cell.column == column) return &cell;
    return nullptr;
}

Value Row::get(std::string_view column) const {
    const Cell* cell = find(column);
    return cell ? cell->value : Value();
}

std::vector<Value> Row::values() const {
    std::vector<Value> out;
    out.reserve(cells.size());
    for (const Cell& cell : cells) out.push_back(cell.value);
    return out;
}

// Positions may repeat or come in any order. One past the end gives NULL, so the output has as
// many values as there were positions.
std::vector<Value> Row::pick(std::span<const std::size_t> positions) const {
    std::vector<Value> out;
    out.reserve(positions.size());
    for (std::size_t position : positions)
        out.push_back(position < cells.size() ? cells[position].value : Value());
    return out;
}

Row Row::from_pairs(std::span<const std::string> names, std::span<const Value> values,
                    std::size_t start, std::size_t end) {
    Row row;
    // The range is half-open and cut to the shorter list: names a, b, c with two values and the
    // range 1 to 3 give only b.
    for (std::size_t i = start; i < end && i < names.size() && i < values.size(); ++i)
        row.cells.push_back({names[i], values[i]});
    return row;
}

Row Row::fill_columns(std::span<const std::string> table_columns,
                      std::span<const std::string> listed, std::span<const Value> tuple) {
    Row row;
    row.cells.reserve(table_columns.size());
    for (const std::string& column : table_columns) {
        Value value;
        for (std::size_t k = 0; k < listed.size(); ++k) {
            if (listed[k] == column) {
                // With table columns a, b, c, listed c, a and tuple 1, 2, the row becomes a=2,
                // b=NULL, c=1.
                if (k < tuple.size()) value = tuple[k];
                break;
            }
        }
        row.cells.push_back({column, std::move(value)});
    }
    return row;
}

bool Row::compare_by(const Row& a, const Row& b, std::string_view column, bool ascending) {
    const Cell* x = a.find(column);
    const Cell* y = b.find(column);
    // False in both directions is what a sort reads as a tie.
    if (!x || !y) return false;
    const auto ordering = Value::compare(x->value, y->value);
    return ascending ? ordering < 0 : ordering > 0;
}

}  // namespace velmar::agentdata
