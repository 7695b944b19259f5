#include <charconv>

#include <fmt/format.h>

#include "agentdata/agentdata/sqlish.hpp"
#include "agentdata/agentdata/statement.hpp"
#include "agentdata/agentdata/unicode_text.hpp"
#include "base/unicode.hpp"

namespace velmar::agentdata::sqlish {

DataError not_evaluated(std::string_view what) {
    return {fmt::format("the mock's toy dialect does not evaluate {}; the live data service runs it",
                        what),
            DataErrorKind::kRefused};
}

namespace {

using sql_lexer::TokenKind;
using statement::equals_ignore_case;

template <class T>
using Parsed = std::expected<T, DataError>;

// Nested parentheses and subqueries together.
constexpr int kMaxNesting = 100;

DataError not_found_column(std::string_view column) {
    return {fmt::format("column \"{}\" does not exist", column), DataErrorKind::kNotFound};
}

class TokenCursor {
public:
    explicit TokenCursor(std::string_view text) : tokens_(statement::tokens(text)) {}

    bool at_end() const { return index_ >= tokens_.size(); }
    const StatementToken* current() const { return at_end() ? nullptr : &tokens_[index_]; }
    std::size_t position() const { return index_; }
    void reset(std::size_t position) { index_ = position; }
    void advance() { ++index_; }
    bool empty() const { return tokens_.empty(); }

    bool peek_keyword(std::string_view word) const {
        return !at_end() && equals_ignore_case(tokens_[index_].text, word);
    }
    bool eat_keyword(std::string_view word) {
        if (!peek_keyword(word)) return false;
        ++index_;
        return true;
    }
    bool peek_char(char c) const { return !at_end() && tokens_[index_].is(c); }
    bool eat_char(char c) {
        if (!peek_char(c)) return false;
        ++index_;
        return true;
    }

    // Parentheses and subqueries each hold a level of the recursive descent; past the limit the
    // statement is refused before the stack runs out.
    Parsed<void> enter_nesting() {
        if (nesting_ >= kMaxNesting) {
            return std::unexpected(DataError{
                fmt::format("statement nests deeper than {} levels", kMaxNesting),
                DataErrorKind::kRefused});
        }
        ++nesting_;
        return {};
    }
    void leave_nesting() { --nesting_; }

    DataError error_at_current() const {
        if (at_end()) return {"syntax error at end of input", DataErrorKind::kSyntax};
        return {fmt::format("syntax error at or near \"{}\"", tokens_[index_].text),
                DataErrorKind::kSyntax};
    }
    Parsed<void> expect_keyword(std::string_view word) {
        if (eat_keyword(word)) return {};
        return std::unexpected(error_at_current());
    }
    Parsed<void> expect_char(char c) {
        if (eat_char(c)) return {};
        return std::unexpected(error_at_current());
    }

    Parsed<std::string> identifier() {
        const StatementToken* token = current();
        if (!token || token->kind || token->text == "*") return std::unexpected(error_at_current());
        ++index_;
        return statement::unquote_ident(token->text);
    }

    Parsed<std::string> column_ref() {
        auto first = identifier();
        if (!first) return first;
        if (!eat_char('.')) return first;
        return identifier();
    }

    Parsed<std::pair<std::optional<std::string>, std::string>> qualified_name() {
        auto first = identifier();
        if (!first) return std::unexpected(first.error());
        if (!eat_char('.')) return std::pair{std::optional<std::string>{}, std::move(*first)};
        auto second = identifier();
        if (!second) return std::unexpected(second.error());
        return std::pair{std::optional<std::string>(std::move(*first)), std::move(*second)};
    }

    Parsed<Value> literal() {
        const StatementToken* token = current();
        if (!token) return std::unexpected(error_at_current());
        if (token->kind == TokenKind::kString) {
            const std::string_view inner = token->text.substr(1, token->text.size() - 2);
            std::string text;
            for (std::size_t i = 0; i < inner.size(); ++i) {
                text.push_back(inner[i]);
                if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
            }
            ++index_;
            return Value::text(std::move(text));
        }
        if (token->kind == TokenKind::kNumber) {
            const std::string_view text = token->text;
            const char* begin = text.data();
            const char* end = begin + text.size();
            if (text.find_first_of(".eE") != std::string_view::npos) {
                double number = 0;
                const auto [stop, error] = std::from_chars(begin, end, number);
                if (error != std::errc{} || stop != end) return std::unexpected(error_at_current());
                ++index_;
                return Value::floating(number);
            }
            std::int64_t number = 0;
            const auto [stop, error] = std::from_chars(begin, end, number);
            if (error != std::errc{} || stop != end) return std::unexpected(error_at_current());
            ++index_;
            return Value::integer(number);
        }
        if (token->kind == TokenKind::kLiteral) {
            ++index_;
            if (equals_ignore_case(token->text, "TRUE")) return Value::boolean(true);
            if (equals_ignore_case(token->text, "FALSE")) return Value::boolean(false);
            return Value();
        }
        if (token->kind == TokenKind::kPunctuation && token->is('-')) {
            const DataError at_minus = error_at_current();
            ++index_;
            auto inner = literal();
            if (!inner) return inner;
            if (auto number = inner->as_int()) {
                // -(-2^63) does not fit; refuse it like any integer out of range.
                if (*number == INT64_MIN) return std::unexpected(at_minus);
                return Value::integer(-*number);
            }
            if (auto number = inner->as_float()) return Value::floating(-*number);
            return std::unexpected(at_minus);
        }
        return std::unexpected(error_at_current());
    }

private:
    int nesting_ = 0;
    std::vector<StatementToken> tokens_;
    std::size_t index_ = 0;
};

// Gives back a level taken by enter_nesting() when its scope ends.
struct NestingLevel {
    TokenCursor& cursor;
    ~NestingLevel() { cursor.leave_nesting(); }
};

// ---- conditions ----

Parsed<std::unique_ptr<Condition>> condition(TokenCursor& cursor);

Parsed<std::unique_ptr<Condition>> in_list(TokenCursor& cursor, std::vector<std::string> columns) {
    if (auto ok = cursor.expect_char('('); !ok) return std::unexpected(ok.error());
    auto node = std::make_unique<Condition>();
    node->kind = Condition::Kind::kIn;
    do {
        std::vector<Value> row;
        if (columns.size() == 1) {
            auto value = cursor.literal();
            if (!value) return std::unexpected(value.error());
            row.push_back(std::move(*value));
        } else {
            if (auto ok = cursor.expect_char('('); !ok) return std::unexpected(ok.error());
            do {
                auto value = cursor.literal();
                if (!value) return std::unexpected(value.error());
                row.push_back(std::move(*value));
            } while (cursor.eat_char(','));
            if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
            if (row.size() != columns.size()) return std::unexpected(cursor.error_at_current());
        }
        node->rows.push_back(std::move(row));
    } while (cursor.eat_char(','));
    if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
    node->columns = std::move(columns);
    return node;
}

Parsed<std::unique_ptr<Condition>> comparison(TokenCursor& cursor, std::string column,
                                              std::string op) {
    auto value = cursor.literal();
    if (!value) return std::unexpected(value.error());
    if (op != "<>" && op != "!=" && op != "<=" && op != ">=" && op != "<" && op != "=" && op != ">")
        return std::unexpected(cursor.error_at_current());
    auto node = std::make_unique<Condition>();
    node->kind = Condition::Kind::kCompare;
    node->column = std::move(column);
    node->op = std::move(op);
    node->value = std::move(*value);
    return node;
}

Parsed<std::unique_ptr<Condition>> atom(TokenCursor& cursor) {
    if (cursor.peek_char('(')) {
        cursor.advance();
        if (auto ok = cursor.enter_nesting(); !ok) return std::unexpected(ok.error());
        const NestingLevel level{cursor};
        const std::size_t start = cursor.position();
        if (auto first = cursor.column_ref(); first && (cursor.peek_char(')') || cursor.peek_char(','))) {
            std::vector<std::string> columns{std::move(*first)};
            while (cursor.eat_char(',')) {
                auto next = cursor.column_ref();
                if (!next) return std::unexpected(next.error());
                columns.push_back(std::move(*next));
            }
            if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
            if (cursor.eat_keyword("IN")) return in_list(cursor, std::move(columns));
        }
        cursor.reset(start);
        auto inner = condition(cursor);
        if (!inner) return inner;
        if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
        return inner;
    }

    auto column = cursor.column_ref();
    if (!column) return std::unexpected(column.error());
    if (cursor.peek_keyword("LIKE") || cursor.peek_keyword("ILIKE")) {
        const bool insensitive = cursor.peek_keyword("ILIKE");
        cursor.advance();
        auto pattern = cursor.literal();
        if (!pattern) return std::unexpected(pattern.error());
        const std::string* text = pattern->as_text();
        if (!text) return std::unexpected(cursor.error_at_current());
        auto node = std::make_unique<Condition>();
        node->kind = Condition::Kind::kLike;
        node->column = std::move(*column);
        node->pattern = *text;
        node->case_insensitive = insensitive;
        node->pattern_points = code_points(insensitive ? unicode::to_lower_simple(*text) : *text);
        return node;
    }
    if (cursor.eat_keyword("IS")) {
        const bool negated = cursor.eat_keyword("NOT");
        if (auto ok = cursor.expect_keyword("NULL"); !ok) return std::unexpected(ok.error());
        auto node = std::make_unique<Condition>();
        node->kind = Condition::Kind::kIsNull;
        node->column = std::move(*column);
        node->negated = negated;
        return node;
    }
    if (cursor.eat_keyword("IN")) return in_list(cursor, {std::move(*column)});
    if (cursor.peek_char('!') || cursor.peek_char('<') || cursor.peek_char('>')) {
        std::string op(cursor.current()->text);
        cursor.advance();
        if (cursor.peek_char('=') || cursor.peek_char('>')) {
            op += cursor.current()->text;
            cursor.advance();
        }
        return comparison(cursor, std::move(*column), std::move(op));
    }
    if (cursor.eat_char('=')) return comparison(cursor, std::move(*column), "=");
    return std::unexpected(cursor.error_at_current());
}

// A chain "a AND b AND c" becomes one node holding its terms, read in a loop: a chain of any
// length costs no stack.
Parsed<std::unique_ptr<Condition>> chain(TokenCursor& cursor, std::string_view keyword, Condition::Kind kind,
                                         Parsed<std::unique_ptr<Condition>> (*term)(TokenCursor&)) {
    auto first = term(cursor);
    if (!first) return first;
    if (!cursor.eat_keyword(keyword)) return first;
    auto node = std::make_unique<Condition>();
    node->kind = kind;
    node->terms.push_back(std::move(*first));
    do {
        auto next = term(cursor);
        if (!next) return next;
        node->terms.push_back(std::move(*next));
    } while (cursor.eat_keyword(keyword));
    return node;
}

Parsed<std::unique_ptr<Condition>> and_condition(TokenCursor& cursor) {
    return chain(cursor, "AND", Condition::Kind::kAnd, &atom);
}

Parsed<std::unique_ptr<Condition>> condition(TokenCursor& cursor) {
    return chain(cursor, "OR", Condition::Kind::kOr, &and_condition);
}

Parsed<std::uint64_t> count_literal(TokenCursor& cursor) {
    auto value = cursor.literal();
    if (!value) return std::unexpected(value.error());
    const auto number = value->as_int();
    if (!number || *number < 0) return std::unexpected(cursor.error_at_current());
    return static_cast<std::uint64_t>(*number);
}

// ---- SELECT ----

Parsed<SelectQuery> select_query(TokenCursor& cursor, const MockSeed& seed) {
    if (auto ok = cursor.expect_keyword("SELECT"); !ok) return std::unexpected(ok.error());
    SelectQuery query;
    if (!cursor.eat_char('*')) {
        std::vector<SelectItem> items;
        do {
            const std::string_view first_text = cursor.current() ? cursor.current()->text : "";
            auto column = cursor.column_ref();
            if (!column) return std::unexpected(column.error());
            if (cursor.peek_char('('))
                return std::unexpected(
                    not_evaluated(fmt::format("functions and aggregates ({}(\u2026))", first_text)));
            SelectItem item{std::move(*column), std::nullopt};
            if (cursor.eat_keyword("AS")) {
                auto alias = cursor.identifier();
                if (!alias) return std::unexpected(alias.error());
                item.alias = std::move(*alias);
            }
            items.push_back(std::move(item));
        } while (cursor.eat_char(','));
        query.items = std::move(items);
    }
    if (auto ok = cursor.expect_keyword("FROM"); !ok) return std::unexpected(ok.error());

    if (cursor.eat_char('(')) {
        if (auto ok = cursor.enter_nesting(); !ok) return std::unexpected(ok.error());
        const NestingLevel level{cursor};
        auto nested = select_query(cursor, seed);
        if (!nested) return nested;
        if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
        if (cursor.current() && !cursor.current()->kind) (void)cursor.identifier();  // alias
        // Its column errors come now, in grammar order; its rows when they are needed.
        auto columns = check_select(*nested);
        if (!columns) return std::unexpected(columns.error());
        query.source.name = "q";
        query.source.columns = std::move(*columns);
        query.subquery = std::make_unique<SelectQuery>(std::move(*nested));
    } else {
        auto name = cursor.qualified_name();
        if (!name) return std::unexpected(name.error());
        auto source = resolve_relation(seed, name->first, name->second);
        if (!source) return std::unexpected(source.error());
        query.source = std::move(*source);
        if (cursor.current() && !cursor.current()->kind && !equals_ignore_case(cursor.current()->text, "as")) {
            cursor.advance();
        } else if (cursor.eat_keyword("AS")) {
            auto alias = cursor.identifier();
            if (!alias) return std::unexpected(alias.error());
        }
    }

    if (cursor.peek_keyword("JOIN") || cursor.peek_keyword("INNER") || cursor.peek_keyword("LEFT") ||
        cursor.peek_keyword("RIGHT") || cursor.peek_keyword("CROSS") || cursor.peek_char(','))
        return std::unexpected(not_evaluated("joins"));
    if (cursor.eat_keyword("WHERE")) {
        auto filter = condition(cursor);
        if (!filter) return std::unexpected(filter.error());
        query.filter = std::move(*filter);
    }
    if (cursor.peek_keyword("GROUP")) return std::unexpected(not_evaluated("GROUP BY"));
    if (cursor.eat_keyword("ORDER")) {
        if (auto ok = cursor.expect_keyword("BY"); !ok) return std::unexpected(ok.error());
        do {
            auto column = cursor.column_ref();
            if (!column) return std::unexpected(column.error());
            bool ascending = true;
            if (cursor.eat_keyword("DESC")) ascending = false;
            else (void)cursor.eat_keyword("ASC");
            query.order.push_back({std::move(*column), ascending});
        } while (cursor.eat_char(','));
    }
    if (cursor.eat_keyword("LIMIT")) {
        auto count = count_literal(cursor);
        if (!count) return std::unexpected(count.error());
        query.limit = *count;
    }
    if (cursor.eat_keyword("OFFSET")) {
        auto count = count_literal(cursor);
        if (!count) return std::unexpected(count.error());
        query.offset = *count;
    }
    return query;
}

Parsed<void> finish(TokenCursor& cursor) {
    (void)cursor.eat_char(';');
    if (!cursor.at_end()) return std::unexpected(cursor.error_at_current());
    return {};
}

Parsed<std::vector<std::size_t>> matched_rows(TokenCursor& cursor, const SourceRelation& target) {
    std::vector<std::size_t> matched;
    std::unique_ptr<Condition> filter;
    if (cursor.eat_keyword("WHERE")) {
        auto parsed = condition(cursor);
        if (!parsed) return std::unexpected(parsed.error());
        std::vector<std::string> names;
        for (const ResultColumn& column : target.columns) names.push_back(column.name);
        if (auto ok = (*parsed)->check_columns(names); !ok) return std::unexpected(ok.error());
        filter = std::move(*parsed);
    }
    for (std::size_t i = 0; i < target.rows.size(); ++i)
        if (!filter || filter->matches(target.rows[i])) matched.push_back(i);
    return matched;
}

bool has_column(const SourceRelation& source, std::string_view name) {
    for (const ResultColumn& column : source.columns)
        if (column.name == name) return true;
    return false;
}

}  // namespace

std::expected<QueryPage, DataError> query(const MockSeed& seed, std::string_view statement) {
    TokenCursor cursor(statement);
    if (cursor.empty()) return std::unexpected(DataError{"empty statement", DataErrorKind::kSyntax});
    if (cursor.peek_keyword("EXPLAIN"))
        return std::unexpected(not_evaluated("EXPLAIN as a read \u2014 use the Explain door"));
    auto parsed = select_query(cursor, seed);
    if (!parsed) return std::unexpected(parsed.error());
    if (auto ok = finish(cursor); !ok) return std::unexpected(ok.error());
    return evaluate_select(std::move(*parsed));
}

std::expected<std::string, DataError> explain(const MockSeed& seed, std::string_view statement) {
    TokenCursor cursor(statement);
    (void)cursor.eat_keyword("EXPLAIN");
    auto parsed = select_query(cursor, seed);
    if (!parsed) return std::unexpected(parsed.error());
    materialise_source(*parsed);  // the plan counts a subquery's rows
    return render_plan(*parsed);
}

std::expected<WritePlan, DataError> plan_write(const MockSeed& seed, std::string_view statement) {
    TokenCursor cursor(statement);
    if (cursor.empty()) return std::unexpected(DataError{"empty statement", DataErrorKind::kSyntax});
    const std::string_view first = cursor.current()->text;
    WritePlan plan;
    if (equals_ignore_case(first, "INSERT")) plan.kind = WritePlan::Kind::kInsert;
    else if (equals_ignore_case(first, "UPDATE")) plan.kind = WritePlan::Kind::kUpdate;
    else if (equals_ignore_case(first, "DELETE")) plan.kind = WritePlan::Kind::kDelete;
    else return std::unexpected(not_evaluated(fmt::format("`{}` statements", first)));
    cursor.advance();

    if (plan.kind == WritePlan::Kind::kInsert) {
        if (auto ok = cursor.expect_keyword("INTO"); !ok) return std::unexpected(ok.error());
    } else if (plan.kind == WritePlan::Kind::kDelete) {
        if (auto ok = cursor.expect_keyword("FROM"); !ok) return std::unexpected(ok.error());
    }
    auto name = cursor.qualified_name();
    if (!name) return std::unexpected(name.error());
    auto target = check_write_target(seed, name->first, name->second);
    if (!target) return std::unexpected(target.error());
    plan.relation = name->second;
    std::vector<std::string> table_columns;
    for (const ResultColumn& column : target->columns) table_columns.push_back(column.name);

    if (plan.kind == WritePlan::Kind::kInsert) {
        std::vector<std::string> listed;
        if (cursor.eat_char('(')) {
            do {
                auto column = cursor.column_ref();
                if (!column) return std::unexpected(column.error());
                listed.push_back(std::move(*column));
            } while (cursor.eat_char(','));
            if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
        } else {
            listed = table_columns;
        }
        for (const std::string& column : listed)
            if (!has_column(*target, column)) return std::unexpected(not_found_column(column));
        if (auto ok = cursor.expect_keyword("VALUES"); !ok) return std::unexpected(ok.error());
        do {
            if (auto ok = cursor.expect_char('('); !ok) return std::unexpected(ok.error());
            std::vector<Value> tuple;
            do {
                auto value = cursor.literal();
                if (!value) return std::unexpected(value.error());
                tuple.push_back(std::move(*value));
            } while (cursor.eat_char(','));
            if (auto ok = cursor.expect_char(')'); !ok) return std::unexpected(ok.error());
            if (tuple.size() > listed.size())
                return std::unexpected(DataError{"INSERT has more expressions than target columns",
                                                 DataErrorKind::kSyntax});
            if (tuple.size() < listed.size())
                return std::unexpected(DataError{"INSERT has more target columns than expressions",
                                                 DataErrorKind::kSyntax});
            plan.rows.push_back(Row::fill_columns(table_columns, listed, tuple));
        } while (cursor.eat_char(','));
    } else {
        if (plan.kind == WritePlan::Kind::kUpdate) {
            if (auto ok = cursor.expect_keyword("SET"); !ok) return std::unexpected(ok.error());
            do {
                auto column = cursor.column_ref();
                if (!column) return std::unexpected(column.error());
                if (!has_column(*target, *column)) return std::unexpected(not_found_column(*column));
                if (auto ok = cursor.expect_char('='); !ok) return std::unexpected(ok.error());
                auto value = cursor.literal();
                if (!value) return std::unexpected(value.error());
                plan.assignments.emplace_back(std::move(*column), std::move(*value));
            } while (cursor.eat_char(','));
        }
        auto matched = matched_rows(cursor, *target);
        if (!matched) return std::unexpected(matched.error());
        plan.matched = std::move(*matched);
    }
    if (auto ok = finish(cursor); !ok) return std::unexpected(ok.error());
    return plan;
}

}  // namespace velmar::agentdata::sqlish
