/*
 * Evaluates parsed SELECT queries over in-memory rows, renders their plans as text and converts
 * values for the columns they are written to. A relation is first resolved into a SourceRelation;
 * evaluate_select then filters, sorts, cuts and projects its rows, in that order. A FROM subquery
 * is either folded, so that it produces just the rows its outer query keeps, or materialised into
 * the source rows when a filter or a sort must see them all. Column names are checked before any
 * row is tested, since matching treats an absent column as NULL or as no match.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "agentdata/agentdata/sqlish.hpp"
#include "agentdata/agentdata/unicode_text.hpp"
#include "base/unicode.hpp"

namespace velmar::agentdata::sqlish {
namespace {

DataError not_found(std::string message) { return {std::move(message), DataErrorKind::kNotFound}; }

std::vector<ResultColumn> result_columns(const std::vector<ColumnDesc>& columns) {
    std::vector<ResultColumn> out;
    out.reserve(columns.size());
    for (const ColumnDesc& column : columns) out.push_back({column.name, column.type});
    return out;
}

// Stored rows keep their table's column order, so a column's position is a good first guess.
const Cell* find_cell(const Row& row, std::string_view column, std::size_t hint) {
    // The name is checked before the guess is used, so a wrong hint costs only the linear search.
    // Hints come from position_of, which takes the first match just as Row::find does, so both
    // paths agree on duplicate names.
    if (hint < row.cells.size() && row.cells[hint].column == column) return &row.cells[hint];
    return row.find(column);
}

// Returns columns.size() when the name is absent; callers must test for that before indexing.
std::size_t position_of(const std::vector<ResultColumn>& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return i;
    return columns.size();
}

}  // namespace

std::expected<SourceRelation, DataError> resolve_relation(const MockSeed& seed,
                                                          const std::optional<std::string>& schema,
                                                          const std::string& name) {
    // A name without a schema skips this test and is looked up in the seed's listing directly.
    if (schema && *schema != seed.listing.name)
        return std::unexpected(not_found(fmt::format("relation \"{}.{}\" does not exist", *schema, name)));
    SourceRelation source;
    source.name = name;
    if (const TableDesc* table = seed.listing.find_table(name)) {
        source.columns = result_columns(table->columns);
        // The span points into the seed, so the seed must outlive the SourceRelation. A listed
        // table without an entry in seed.rows keeps an empty span and reads as an empty table.
        if (auto rows = seed.rows.find(name); rows != seed.rows.end()) source.rows = rows->second;
        return source;
    }
    // Tables were searched first, so a table hides a view of the same name.
    for (const ViewDesc& view : seed.listing.views) {
        if (view.name != name) continue;
        auto rows = mock::view_rows(seed.rows, name);
        // A listed view whose rows cannot be produced is refused with a message, so it cannot be
        // mistaken for an empty one.
        if (!rows) return std::unexpected(not_evaluated(fmt::format("the view \"{}\"", name)));
        source.columns = result_columns(view.columns);
        source.owned = std::move(*rows);
        // The span is taken after the move, once owned holds its final buffer. A copied
        // SourceRelation would still point at the buffer of the one it was copied from, so pass
        // these on by move.
        source.rows = source.owned;
        return source;
    }
    return std::unexpected(not_found(fmt::format("relation \"{}\" does not exist", name)));
}

std::expected<SourceRelation, DataError> check_write_target(
    const MockSeed& seed, const std::optional<std::string>& schema, const std::string& name) {
    // The system table and the views are tested by bare name before the schema is looked at, so
    // _audit under an unknown schema is reported as refused and not as missing.
    if (name == "_audit")
        return std::unexpected(DataError{
            fmt::format("relation \"{}\" is a system table and cannot be written", name),
            DataErrorKind::kRefused});
    for (const ViewDesc& view : seed.listing.views)
        if (view.name == name)
            return std::unexpected(
                DataError{fmt::format("cannot write to view \"{}\"", name), DataErrorKind::kRefused});
    return resolve_relation(seed, schema, name);
}

std::expected<void, DataError> Condition::check_columns(std::span<const std::string> names) const {
    auto known = [&](std::string_view column) {
        return std::find(names.begin(), names.end(), column) != names.end();
    };
    switch (kind) {
        case Kind::kCompare:
        case Kind::kIsNull:
        case Kind::kLike:
            if (!known(column))
                return std::unexpected(not_found(fmt::format("column \"{}\" does not exist", column)));
            return {};
        case Kind::kIn:
            for (const std::string& item : columns)
                if (!known(item))
                    return std::unexpected(not_found(fmt::format("column \"{}\" does not exist", item)));
            return {};
        case Kind::kAnd:
        case Kind::kOr:
            // Terms are visited left to right and the first error ends the walk. Unlike matches,
            // this never stops early on a truth value, so a bad column in a later term is found
            // even when an earlier one would settle the result.
            for (const auto& term : terms)
                if (auto ok = term->check_columns(names); !ok) return ok;
            return {};
    }
    return {};
}

bool like_matches(std::u32string_view text, std::u32string_view pattern) {
    // Greedy scan that remembers only the last "%": on a mismatch the last "%" takes one more
    // character. Same answers as trying every split, without the exponential blow-up.
    std::size_t t = 0, p = 0;
    std::size_t star = std::u32string_view::npos, mark = 0;
    while (t < text.size()) {
        // A percent sign in the pattern is excluded even when the text holds one at the same
        // place; matched as a literal it would lose its meaning as a run.
        if (p < pattern.size() && pattern[p] != U'%' && (pattern[p] == U'_' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'%') {
            // The run starts out empty: mark is the text position where the rest of the pattern is
            // tried first.
            star = p++;
            mark = t;
        } else if (star != std::u32string_view::npos) {
            // For "aab" against "%ab", the first try matches "a" and then fails on the second "a".
            // The run grows to one character, mark moves to 1, and "ab" matches from there.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'%') ++p;
    // The text is used up, so whatever remains of the pattern would need a character: "ab" fails
    // against "ab_" but matches "ab%".
    return p == pattern.size();
}

bool like_matches(std::string_view text, std::string_view pattern) {
    // Working on code points and not on bytes lets one underscore take a whole multi-byte
    // character.
    return like_matches(code_points(text), code_points(pattern));
}

bool Condition::matches(const Row& row) const {
    switch (kind) {
        case Kind::kCompare: {
            const Cell* cell = row.find(column);
            // SQL's unknown is folded into false, so a row whose column is NULL fails every
            // operator, including <>.
            if (!cell || cell->value.is_null() || value.is_null()) return false;
            const auto c = Value::compare(cell->value, value);
            if (op == "=") return c == 0;
            if (op == "<>" || op == "!=") return c != 0;
            if (op == "<") return c < 0;
            if (op == "<=") return c <= 0;
            if (op == ">") return c > 0;
            if (op == ">=") return c >= 0;
            return false;
        }
        case Kind::kIsNull: {
            const Cell* cell = row.find(column);
            // A row without the column counts as NULL here, whereas a comparison on it is simply
            // false.
            const bool null = !cell || cell->value.is_null();
            return negated ? !null : null;
        }
        case Kind::kLike: {
            const Cell* cell = row.find(column);
            if (!cell) return false;
            // The pattern is matched against what the user would see, so numbers and other kinds
            // can be searched as text too.
            const std::string shown = cell->value.to_display_text();
            // Only the text is lower-cased here, because pattern_points already was for ILIKE.
            // Doing the pattern once spares that work for each row.
            return like_matches(code_points(case_insensitive ? unicode::to_lower_simple(shown) : shown),
                                pattern_points);
        }
        case Kind::kIn: {
            // Up to eight columns live on the stack: this runs once per stored row.
            std::array<const Value*, 8> small{};
            std::vector<const Value*> large;
            const Value** values = small.data();
            if (columns.size() > small.size()) {
                large.resize(columns.size());
                values = large.data();
            }
            // The row's cells are looked up once, before the candidates are walked. A missing or
            // NULL cell can equal no candidate, so it ends the test at once.
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const Cell* cell = row.find(columns[i]);
                if (!cell || cell->value.is_null()) return false;
                values[i] = &cell->value;
            }
            for (const std::vector<Value>& candidate : rows) {
                // A candidate of another length is never equal, and starting from false also keeps
                // the loop below from indexing past its end.
                bool equal = candidate.size() == columns.size();
                for (std::size_t i = 0; equal && i < columns.size(); ++i)
                    equal = !candidate[i].is_null() && Value::compare(*values[i], candidate[i]) == 0;
                if (equal) return true;
            }
            return false;
        }
        case Kind::kAnd:
            return std::all_of(terms.begin(), terms.end(), [&](const auto& term) { return term->matches(row); });
        case Kind::kOr:
            return std::any_of(terms.begin(), terms.end(), [&](const auto& term) { return term->matches(row); });
    }
    return false;
}

std::string Condition::describe() const {
    switch (kind) {
        case Kind::kCompare: return fmt::format("({} {} {})", column, op, value.to_sql_literal());
        case Kind::kIsNull: return fmt::format("({} IS {}NULL)", column, negated ? "NOT " : "");
        case Kind::kLike:
            // ~~ and ~~* are PostgreSQL's operator names for LIKE and ILIKE, as its own plans
            // print them.
            return fmt::format("({} {} '{}')", column, case_insensitive ? "~~*" : "~~", pattern);
        case Kind::kIn:
            return fmt::format("(({}) = ANY ({} rows))", fmt::join(columns, ", "), rows.size());
        case Kind::kAnd:
        case Kind::kOr: {
            // Written as the pairs a left-leaning parse makes: "((a AND b) AND c)".
            const std::string_view word = kind == Kind::kAnd ? " AND " : " OR ";
            // All opening parentheses come first, one fewer than the terms, and each later term
            // closes one: three terms start with "((". The chain must not be empty, since both
            // size() - 1 and front() rely on a first term.
            std::string text(terms.size() - 1, '(');
            text += terms.front()->describe();
            for (std::size_t at = 1; at < terms.size(); ++at) {
                text += word;
                text += terms[at]->describe();
                text += ')';
            }
            return text;
        }
    }
    return {};
}

namespace {

// A row window laid over a query's own OFFSET and LIMIT by an enclosing query.
struct Window {
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> limit;
};

// Declared ahead because evaluate_folded and evaluate_windowed call each other, going one level
// deeper for each nested subquery.
std::expected<QueryPage, DataError> evaluate_windowed(SelectQuery query, Window outer);

std::vector<std::string> column_names(const std::vector<ResultColumn>& columns) {
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const ResultColumn& column : columns) names.push_back(column.name);
    return names;
}

// Positions of the select items among the source columns, and the result columns.
std::expected<std::pair<std::vector<std::size_t>, std::vector<ResultColumn>>, DataError> projection(
    const SelectQuery& query) {
    std::vector<std::size_t> positions;
    std::vector<ResultColumn> columns;
    // Callers make sure that items is set; a query for * has no projection. Listing a column twice
    // is fine and gives two result columns.
    for (const SelectItem& item : *query.items) {
        const std::size_t at = position_of(query.source.columns, item.column);
        if (at == query.source.columns.size())
            return std::unexpected(not_found(fmt::format("column \"{}\" does not exist", item.column)));
        positions.push_back(at);
        // An alias changes only the name, and the type stays that of the source column. The
        // recorded position later indexes the row's cells directly, so cells must be in the order
        // of source.columns.
        columns.push_back({item.alias ? *item.alias : item.column, query.source.columns[at].type});
    }
    return std::pair{std::move(positions), std::move(columns)};
}

// Serves two ends: it rejects unknown ORDER BY columns and gives find_cell its first guess, with
// hints[k] belonging to query.order[k]. Names are looked up among the source columns, so an alias
// from the select list is not found unless a source column has that name too.
std::expected<std::vector<std::size_t>, DataError> order_hints(const SelectQuery& query) {
    std::vector<std::size_t> hints;
    for (const OrderKey& key : query.order) {
        const std::size_t at = position_of(query.source.columns, key.column);
        if (at == query.source.columns.size())
            return std::unexpected(not_found(fmt::format("column \"{}\" does not exist", key.column)));
        hints.push_back(at);
    }
    return hints;
}

// The subquery answers only the rows the enclosing window keeps; nothing else is copied.
std::expected<QueryPage, DataError> evaluate_folded(SelectQuery query, Window outer) {
    // Offsets add up, while the limits shrink to what both levels keep. OFFSET 5 LIMIT 10 under an
    // outer offset of 3 and limit of 20 becomes offset 8, limit 7: the query keeps rows 5 to 14
    // and the outer window drops the first three.
    Window inner{query.offset + outer.offset, outer.limit};
    if (query.limit) {
        // The comparison comes before the subtraction because the numbers are unsigned: an outer
        // offset past the limit must leave 0 and not wrap around.
        const std::uint64_t left = *query.limit > outer.offset ? *query.limit - outer.offset : 0;
        inner.limit = outer.limit ? std::min(left, *outer.limit) : left;
    }
    // The subquery applies its own filter, order and limits before this window, so folding does
    // not change which rows come out.
    auto page = evaluate_windowed(std::move(*query.subquery), inner);
    if (!page) return page;
    if (!query.items) return page;
    auto picked = projection(query);
    if (!picked) return std::unexpected(picked.error());
    QueryPage out;
    out.columns = std::move(picked->second);
    out.rows.reserve(page->rows.size());
    for (const ValueRow& row : page->rows) {
        ValueRow values;
        values.reserve(picked->first.size());
        // Positions were found in source.columns, which describe the subquery's result, so they
        // fit its rows. A row that is too short gives NULL.
        for (std::size_t at : picked->first) values.push_back(at < row.size() ? row[at] : Value());
        out.rows.push_back(std::move(values));
    }
    return out;
}

std::expected<QueryPage, DataError> evaluate_windowed(SelectQuery query, Window outer) {
    // A filter or a sort has to see the subquery's full result. Cutting it to the window first
    // would drop rows that belong in the answer.
    if (query.subquery && !query.filter && query.order.empty())
        return evaluate_folded(std::move(query), outer);
    materialise_source(query);

    const SourceRelation& source = query.source;
    // Checked ahead of the row loop, so an unknown column is an error even when the relation is
    // empty.
    if (query.filter)
        if (auto ok = query.filter->check_columns(column_names(source.columns)); !ok)
            return std::unexpected(ok.error());
    auto hints = order_hints(query);
    if (!hints) return std::unexpected(hints.error());

    // Work on pointers to the rows: filtering and sorting never copy a row.
    std::vector<const Row*> kept;
    // The pointers aim into source.rows, which must not be reassigned until the page is built.
    // That is why materialise_source runs first.
    kept.reserve(source.rows.size());
    for (const Row& row : source.rows)
        if (!query.filter || query.filter->matches(row)) kept.push_back(&row);

    if (!query.order.empty()) {
        // Row::compare_by's rule over cells looked up once: a lookup per comparison doubles the
        // sort's time (bench/agentdata BM_Order). One stable sort over the keys in order equals one
        // stable sort per key, last key first.
        const std::size_t key_count = query.order.size();
        // One flat table, row by row: the cell for key k of row r is at r * key_count + k, so with
        // two keys, row 3 and key 1 are at index 7.
        std::vector<const Value*> cells(kept.size() * key_count);
        for (std::size_t row = 0; row < kept.size(); ++row)
            for (std::size_t k = 0; k < key_count; ++k) {
                const Cell* cell = find_cell(*kept[row], query.order[k].column, (*hints)[k]);
                cells[row * key_count + k] = cell ? &cell->value : nullptr;
            }
        std::vector<std::size_t> order(kept.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Row indices are sorted instead of the row pointers, because an index is also what finds
        // a row's keys in cells. Being stable, the sort leaves rows that tie on every key in their
        // stored order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < key_count; ++k) {
                const Value* x = cells[a * key_count + k];
                const Value* y = cells[b * key_count + k];
                if (!x || !y) continue;  // a row without the column ties
                const auto c = Value::compare(*x, *y);
                if (c == 0) continue;
                // The first key that differs decides. Descending swaps the test and does not
                // negate it, so ties stay ties.
                return query.order[k].ascending ? c < 0 : c > 0;
            }
            return false;
        });
        std::vector<const Row*> sorted(kept.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = kept[order[i]];
        kept = std::move(sorted);
    }

    // This query's OFFSET and LIMIT, then the enclosing window inside what they keep.
    auto cut = [](std::size_t& begin, std::size_t& end, std::uint64_t offset,
                  const std::optional<std::uint64_t>& limit) {
        // Begin is clamped to end, so an offset past the last row leaves an empty range and end -
        // begin cannot go below zero.
        begin = static_cast<std::size_t>(std::min<std::uint64_t>(begin + offset, end));
        // The limit is compared with the rows left before it is added, so a huge limit cannot
        // overflow the sum.
        if (limit && *limit < end - begin) end = begin + static_cast<std::size_t>(*limit);
    };
    std::size_t begin = 0, end = kept.size();
    // The order matters, as each cut works inside the previous one. Of 10 rows, OFFSET 4 LIMIT 5
    // keeps 4 to 8; an outer offset of 2 with limit 10 then keeps 6 to 8.
    cut(begin, end, query.offset, query.limit);
    cut(begin, end, outer.offset, outer.limit);

    QueryPage page;
    if (!query.items) {
        page.columns = source.columns;
        page.rows.reserve(end - begin);
        // Cell values are copied for the first time here, and only for rows inside the window.
        for (std::size_t i = begin; i < end; ++i) page.rows.push_back(kept[i]->values());
        return page;
    }
    auto picked = projection(query);
    if (!picked) return std::unexpected(picked.error());
    page.columns = std::move(picked->second);
    page.rows.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) page.rows.push_back(kept[i]->pick(picked->first));
    return page;
}

}  // namespace

// Needs only the source's column descriptions, so it works while a FROM subquery is still pending.
// Filter, order and select items are checked in the same sequence as in evaluate_windowed, so both
// report the same error first.
std::expected<std::vector<ResultColumn>, DataError> check_select(const SelectQuery& query) {
    if (query.filter)
        if (auto ok = query.filter->check_columns(column_names(query.source.columns)); !ok)
            return std::unexpected(ok.error());
    if (auto hints = order_hints(query); !hints) return std::unexpected(hints.error());
    if (!query.items) return query.source.columns;
    auto picked = projection(query);
    if (!picked) return std::unexpected(picked.error());
    return std::move(picked->second);
}

void materialise_source(SelectQuery& query) {
    // A query over a stored relation, or one already materialised, is left as it is, so calling
    // this again is harmless.
    if (!query.subquery) return;
    auto page = evaluate_windowed(std::move(*query.subquery), {});
    // The evaluation consumed the subquery. Clearing the pointer marks the rows as present and
    // keeps evaluate_windowed from taking the folding path with an emptied query.
    query.subquery.reset();
    // check_select already vetted the subquery, so its evaluation cannot fail.
    if (!page) return;
    const std::vector<std::string> names = column_names(query.source.columns);
    query.source.owned.clear();
    query.source.owned.reserve(page->rows.size());
    // Cells are built in the order of source.columns, which the positions from projection and
    // order_hints depend on.
    for (const ValueRow& row : page->rows)
        query.source.owned.push_back(Row::from_pairs(names, row, 0, names.size()));
    // Taken last, since filling owned may have given it a new buffer.
    query.source.rows = query.source.owned;
}

std::expected<QueryPage, DataError> evaluate_select(SelectQuery query) {
    return evaluate_windowed(std::move(query), {});
}

std::string render_plan(const SelectQuery& query) {
    const std::string& name = query.source.name;
    // The estimate counts source.rows and ignores the filter. A FROM subquery adds its rows to the
    // count only once it has been materialised.
    const std::size_t rows = query.source.rows.size();
    // Only a filter that is a single equality on id counts as an index scan. With a further
    // condition joined by AND the top node is kAnd, and the plan shows a sequential scan. For 200
    // rows that scan costs 200 * 0.0125 + 1 = 3.50.
    const bool index_scan = query.filter && query.filter->kind == Condition::Kind::kCompare &&
                            query.filter->column == "id" && query.filter->op == "=";
    std::string text =
        index_scan
            ? fmt::format("Index Scan using {}_pkey on {}  (cost=0.15..8.17 rows=1 width=64)", name, name)
            : fmt::format("Seq Scan on {}  (cost=0.00..{:.2f} rows={} width=64)", name,
                          static_cast<double>(rows) * 0.0125 + 1.0, rows);
    if (query.limit) {
        const std::uint64_t limit = *query.limit;
        // Rows is the smaller of the limit and the row count, while the cost follows the limit
        // alone: LIMIT 40 over 25 rows prints cost 0.50 and rows=25.
        text = fmt::format("Limit  (cost=0.00..{:.2f} rows={} width=64)\n  ->  {}",
                           static_cast<double>(limit) * 0.0125,
                           std::min<std::uint64_t>(rows, limit), text);
    }
    // The filter belongs to the scan, which a Limit line pushes six columns to the right; eight
    // spaces put it two columns inside the scan's text.
    if (query.filter)
        text += fmt::format("\n{}Filter: {}", query.limit ? "        " : "  ", query.filter->describe());
    if (!query.order.empty()) {
        std::string indented;
        // Lines after the first move two columns to the right, so nested nodes stay deeper than
        // the Sort line now above them.
        for (char c : text) {
            indented.push_back(c);
            if (c == '\n') indented += "  ";
        }
        std::vector<std::string> keys;
        for (const OrderKey& key : query.order)
            keys.push_back(key.ascending ? key.column : key.column + " DESC");
        text = fmt::format("Sort  (cost=..)\n  Sort Key: {}\n  ->  {}", fmt::join(keys, ", "), indented);
    }
    return text;
}

namespace {

// Accepts one optional minus sign and then at least one digit, so an empty text and a lone "-" are
// not integers. A plus sign is left to the caller.
bool is_integer_text(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Converts texts for integer and float columns, and integers for float columns. Other
// combinations, NULL included, come back unchanged, and so does a text that cannot be read as a
// number.
Value coerce_for_column(const Value& value, const ColumnType& type) {
    using K = ColumnType::Kind;
    const bool integer_column = type.kind == K::kInt || type.kind == K::kBigInt;
    const bool float_column = type.kind == K::kFloat || type.kind == K::kNumeric;
    if (const std::string* text = value.as_text(); text && (integer_column || float_column)) {
        if (integer_column) {
            // Whole-number texts are read exactly: a trip through a double would round them.
            std::string_view body(*text);
            // std::from_chars does not accept a leading plus sign, so it is removed first.
            if (!body.empty() && body[0] == '+') body.remove_prefix(1);
            if (is_integer_text(body)) {
                std::int64_t exact = 0;
                const auto [stop, error] = std::from_chars(body.data(), body.data() + body.size(), exact);
                if (error == std::errc{}) return Value::integer(exact);
                // The text is known to be an integer, so from_chars can fail only because it is
                // out of range. The result then saturates toward its sign: twenty nines give the
                // largest 64-bit value.
                return Value::integer(body[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                                                     : std::numeric_limits<std::int64_t>::max());
            }
        }
        // Reached by float columns, and by integer columns whose text is not a plain whole number.
        const std::optional<double> number = read_float_literal(*text);
        if (!number) return value;
        if (float_column) return Value::floating(*number);
        // Converting NaN or an out-of-range double to an integer is undefined in C++, so these
        // cases are settled before the cast.
        if (std::isnan(*number)) return Value::integer(0);
        // The bound is 2^63, because the largest 64-bit integer has no exact double. The lower
        // bound, -2^63, is itself a valid integer, so that test is strict.
        if (*number >= 9223372036854775808.0) return Value::integer(std::numeric_limits<std::int64_t>::max());
        if (*number < -9223372036854775808.0) return Value::integer(std::numeric_limits<std::int64_t>::min());
        // Fractions are cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        return Value::integer(static_cast<std::int64_t>(std::trunc(*number)));
    }
    if (auto integer = value.as_int(); integer && float_column)
        return Value::floating(static_cast<double>(*integer));
    return value;
}

}  // namespace velmar::agentdata::sqlish
