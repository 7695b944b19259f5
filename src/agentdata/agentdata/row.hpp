#pragma once
// A stored row as named cells, the shape the mock's tables, its audit table and the SQL subset
// work on. Lookups by name are linear and take the first matching cell.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/value.hpp"

namespace velmar::agentdata {

struct Cell {
    std::string column;
    Value value;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Row {
    std::vector<Cell> cells;

    const Cell* find(std::string_view column) const;
    Cell* find(std::string_view column);
    Value get(std::string_view column) const;  // NULL when absent
    std::vector<Value> values() const;
    std::vector<Value> pick(std::span<const std::size_t> positions) const;

    static Row from_pairs(std::span<const std::string> names, std::span<const Value> values,
                          std::size_t start, std::size_t end);
    // One cell per table column; each takes the value where `listed` first names it, else NULL.
    static Row fill_columns(std::span<const std::string> table_columns,
                            std::span<const std::string> listed, std::span<const Value> tuple);
    // Whether `a` sorts before `b` on `column`; a row without the column ties.
    static bool compare_by(const Row& a, const Row& b, std::string_view column, bool ascending);
    friend bool operator==(const Row&, const Row&) = default;
};

// The rows of a schema by relation name, ordered by name bytes.
using RowMap = std::map<std::string, std::vector<Row>, std::less<>>;

}  // namespace velmar::agentdata
