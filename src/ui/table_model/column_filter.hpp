#pragma once
// The table filter's query syntax and its form compiled against a header. A query is plain text:
// "|" separates alternatives, "&" the terms of one alternative; a term may start with "!"
// (must not match) and "^" (match at the start) and end with "$" (match at the end). Matching
// ignores case. Per-column queries are stored under the column's path key and bound to the
// leaf's column reference here, so a compiled filter is valid for the tree it was compiled on.
//
//   FilterSpec spec{.text = "eur | !^us", .columns = {{"desk", "rates$"}}};
//   if (!spec.is_empty()) { CompiledFilter filter = compile_filter(spec, tree); ... }
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/table_value.hpp"

namespace velmar::table {

struct FilterTerm {
    std::string text;  // lower-cased once prepared
    bool negate = false;
    bool anchor_start = false;
    bool anchor_end = false;
    bool ascii = false;  // set by preparation: the prepared text is plain ASCII
    friend bool operator==(const FilterTerm&, const FilterTerm&) = default;
};

// Terms that must all hold; a query holds when any of its alternatives does.
using FilterAlternative = std::vector<FilterTerm>;

struct FilterQuery {
    std::vector<FilterAlternative> alternatives;  // each non-empty

    bool empty() const { return alternatives.empty(); }
    // Terms lower-cased (Unicode) with their ASCII flag set, for matching.
    FilterQuery prepare() const;
    friend bool operator==(const FilterQuery&, const FilterQuery&) = default;
};

// Trimmed; one leading "!", then one leading "^", then one trailing "$" taken off; nothing when
// no text remains.
std::optional<FilterTerm> parse_filter_term(std::string_view piece);
// Unprepared terms; empty pieces and alternatives vanish. Nothing is ever invalid.
FilterQuery parse_filter_query(std::string_view text);

// On prepared alternatives: none, or some alternative with every term satisfied.
bool match_filter_text(std::span<const FilterAlternative> alternatives, std::string_view text);
// A text value is matched as it is; any other value by its cell text.
bool match_filter_value(std::span<const FilterAlternative> alternatives, const TableValue& value);

struct FilterSpec {
    std::string text;                           // the global query
    std::map<std::string, std::string> columns;  // path key -> that column's query
    std::optional<std::uint16_t> level;          // the only row depth the global query tests

    // The global text and every column query parse to no alternatives.
    bool is_empty() const;
    friend bool operator==(const FilterSpec&, const FilterSpec&) = default;
};

struct CompiledFilter {
    std::vector<std::pair<ColumnRef, FilterQuery>> columns;  // leaf order; prepared
    std::optional<FilterQuery> global;                       // prepared; none when empty
    std::optional<std::uint16_t> level;
};

// Column queries attach to the leaf with exactly their path key; the tree column takes none, and
// queries for keys that are no leaf's are dropped.
CompiledFilter compile_filter(const FilterSpec& spec, const HeaderTree& tree);

}  // namespace velmar::table
