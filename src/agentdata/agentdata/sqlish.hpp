#pragma once
// The mock's toy dialect: one form of SELECT over one relation, INSERT, UPDATE and DELETE over
// one table, and WHERE conditions of comparisons, LIKE, IS NULL and IN joined by AND and OR.
// Anything else is refused with a message naming what was not evaluated. Parsing looks up the
// FROM relation (and evaluates a FROM subquery) as it goes, so lookup errors interleave with
// syntax errors in grammar order.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/agentdata/records.hpp"
#include "agentdata/agentdata/row.hpp"

namespace velmar::agentdata::sqlish {

struct Condition {
    enum class Kind : std::uint8_t { kCompare, kIsNull, kLike, kIn, kAnd, kOr };
    Kind kind = Kind::kCompare;
    std::string column;                    // Compare, IsNull, Like
    std::string op;                        // Compare: = <> != < <= > >=
    Value value;                           // Compare
    bool negated = false;                  // IsNull
    std::string pattern;                   // Like, as written
    std::u32string pattern_points;         // Like: the pattern by code points, lower-cased for ILIKE
    bool case_insensitive = false;         // Like
    std::vector<std::string> columns;      // In
    std::vector<std::vector<Value>> rows;  // In: each as long as `columns`
    // And, Or: a chain of two or more terms held flat, so that no walk over a long chain (matching,
    // describing, destroying) recurses once per term.
    std::vector<std::unique_ptr<Condition>> terms;

    // Fails on the first column (left side first) that is not among `names`.
    std::expected<void, DataError> check_columns(std::span<const std::string> names) const;
    bool matches(const Row& row) const;
    std::string describe() const;
};

// Whole-text match of a LIKE pattern by characters: "%" any run, "_" one character, no escape.
// Runs in O(text x pattern).
bool like_matches(std::u32string_view text, std::u32string_view pattern);
bool like_matches(std::string_view text, std::string_view pattern);

// The relation a query reads. Stored rows are viewed, not copied; views and subqueries own
// theirs.
struct SourceRelation {
    std::string name;
    std::vector<ResultColumn> columns;
    std::vector<Row> owned;
    std::span<const Row> rows;
    // `rows` may point into `owned`; a moved vector keeps its buffer, so moves stay valid.
};

struct SelectItem {
    std::string column;
    std::optional<std::string> alias;
};

struct OrderKey {
    std::string column;
    bool ascending = true;
};

struct SelectQuery {
    SourceRelation source;
    // A FROM subquery, checked when parsed but evaluated only when its rows are needed: a plain
    // outer LIMIT/OFFSET (the paging wrapper) is then folded into it instead of copying its
    // whole result first. `source` holds its result columns; its rows once materialised.
    std::unique_ptr<SelectQuery> subquery;
    std::optional<std::vector<SelectItem>> items;  // none for *
    std::unique_ptr<Condition> filter;
    std::vector<OrderKey> order;
    std::optional<std::uint64_t> limit;
    std::uint64_t offset = 0;
};

struct WritePlan {
    enum class Kind : std::uint8_t { kDelete, kUpdate, kInsert };
    Kind kind = Kind::kDelete;
    std::string relation;
    std::vector<std::size_t> matched;                          // Delete, Update: ascending
    std::vector<std::pair<std::string, Value>> assignments;    // Update
    std::vector<Row> rows;                                     // Insert

    std::uint64_t estimate() const { return kind == Kind::kInsert ? rows.size() : matched.size(); }
};

// Entry points.
std::expected<QueryPage, DataError> query(const MockSeed& seed, std::string_view statement);
std::expected<std::string, DataError> explain(const MockSeed& seed, std::string_view statement);
std::expected<WritePlan, DataError> plan_write(const MockSeed& seed, std::string_view statement);

// Semantic steps the parser calls.
std::expected<SourceRelation, DataError> resolve_relation(const MockSeed& seed,
                                                          const std::optional<std::string>& schema,
                                                          const std::string& name);
std::expected<SourceRelation, DataError> check_write_target(
    const MockSeed& seed, const std::optional<std::string>& schema, const std::string& name);
std::expected<QueryPage, DataError> evaluate_select(SelectQuery query);
// The result columns of a query, or the column error its evaluation would raise.
std::expected<std::vector<ResultColumn>, DataError> check_select(const SelectQuery& query);
// Evaluates a pending FROM subquery into the query's source rows.
void materialise_source(SelectQuery& query);
std::string render_plan(const SelectQuery& query);

// The conversion the mock applies to each cell it writes.
Value coerce_for_column(const Value& value, const ColumnType& type);
// An audit image (a Text holding a JSON object) as cells: the given columns first, in order,
// then the object's other keys by bytes.
std::optional<std::vector<Cell>> decode_row_image(const Value& value,
                                                  std::span<const std::string> columns);

// "the mock's toy dialect does not evaluate {}; the live data service runs it"
DataError not_evaluated(std::string_view what);

}  // namespace velmar::agentdata::sqlish
