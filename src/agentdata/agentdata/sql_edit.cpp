/*
 * Composes DELETE and UPDATE statements as text; nothing is executed here. Each of the three
 * statement builders describes its action in a one-line comment, names the target through
 * qualified_name and takes its WHERE clause from where_keys. Identifiers in the SQL go through
 * quote_ident and values through to_sql_literal, while the comment line goes through one_line.
 */
#include "agentdata/agentdata/sql_edit.hpp"

#include <fmt/format.h>

namespace velmar::agentdata::sql_edit {
namespace {

// The header is a line comment: a line terminator inside a name would end it and let the rest
// of the name run as SQL, so every terminator becomes a space.
std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            out.push_back(' ');
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\x85') {  // U+0085
            out.push_back(' ');
            ++i;
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {  // U+2028, U+2029
            out.push_back(' ');
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string header(std::string_view action, std::string_view schema, std::string_view relation) {
    // one_line runs over the finished text, so it also covers column names and key texts that
    // callers put into the action. The caller's format string supplies the one newline that ends
    // the comment.
    return one_line(fmt::format("-- Authored by the Data panel: {} in {}.{} \u2014 review, then Run.",
                                action, schema, relation));
}

// Renders one key as a parenthesised row value, such as (1, 2), with the literals in the order of
// key.values.
std::string tuple_of(const RowKey& key) {
    std::vector<std::string> literals;
    for (const Value& value : key.values) literals.push_back(value.to_sql_literal());
    return fmt::format("({})", fmt::join(literals, ", "));
}

}  // namespace

// A double quote inside the name is doubled, as SQL requires: a"b becomes "a""b". Other characters
// are kept as they are, so upper case and spaces survive.
std::string quote_ident(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string qualified_name(std::string_view schema, std::string_view relation) {
    return quote_ident(schema) + "." + quote_ident(relation);
}

std::vector<std::string> key_literals(std::span<const RowKey> keys) {
    std::vector<std::string> out;
    // Only the first value of a key is used, which fits single-column keys. A key without values
    // becomes NULL, and IN never finds a row equal to NULL, so it selects nothing.
    for (const RowKey& key : keys)
        out.push_back(key.values.empty() ? "NULL" : key.values.front().to_sql_literal());
    return out;
}

// One key column gives "id" IN (1, 2); several give ("a", "b") IN ((1, 2), (3, 4)). The values of
// each RowKey must be in the order of key_columns, because they are matched by position alone.
std::string where_keys(std::span<const std::string> key_columns, std::span<const RowKey> keys) {
    if (key_columns.size() == 1)
        return fmt::format("{} IN ({})", quote_ident(key_columns[0]),
                           fmt::join(key_literals(keys), ", "));
    std::vector<std::string> columns, tuples;
    for (const std::string& column : key_columns) columns.push_back(quote_ident(column));
    for (const RowKey& key : keys) tuples.push_back(tuple_of(key));
    return fmt::format("({}) IN ({})", fmt::join(columns, ", "), fmt::join(tuples, ", "));
}

std::string delete_rows(std::string_view schema, std::string_view relation,
                        std::span<const std::string> key_columns, std::span<const RowKey> keys) {
    const std::string action =
        keys.size() == 1 ? std::string("delete 1 row") : fmt::format("delete {} rows", keys.size());
    return fmt::format("{}\nDELETE FROM {}\nWHERE {};\n", header(action, schema, relation),
                       qualified_name(schema, relation), where_keys(key_columns, keys));
}

std::string edit_cell(std::string_view schema, std::string_view relation,
                      std::span<const std::string> key_columns, const RowKey& key,
                      std::string_view column, const Value& value) {
    // The key's plain text goes only into the header comment; the WHERE clause renders the same
    // key again as SQL literals.
    const std::string action = fmt::format("edit {} of row {}", quote_ident(column), key.to_text());
    return fmt::format("{}\nUPDATE {}\nSET {} = {}\nWHERE {};\n", header(action, schema, relation),
                       qualified_name(schema, relation), quote_ident(column),
                       value.to_sql_literal(), where_keys(key_columns, std::span(&key, 1)));
}

std::string restore_row(std::string_view schema, std::string_view relation,
                        std::span<const std::string> key_columns, const RowKey& key,
                        const ImagePairs& previous) {
    std::vector<std::string> assignments;
    for (const auto& [column, value] : previous) {
        bool is_key = false;
        // Key columns stay out of the SET list, because the WHERE clause already pins the row by
        // those values. Names are compared exactly, including case.
        for (const std::string& key_column : key_columns) is_key = is_key || key_column == column;
        if (!is_key)
            assignments.push_back(fmt::format("    {} = {}", quote_ident(column), value.to_sql_literal()));
    }
    const std::string action = fmt::format("restore row {} to its previous values", key.to_text());
    // The span views the caller's key as a list of one, so where_keys serves one row and many
    // alike without a copy.
    return fmt::format("{}\nUPDATE {}\nSET\n{}\nWHERE {};\n", header(action, schema, relation),
                       qualified_name(schema, relation), fmt::join(assignments, ",\n"),
                       where_keys(key_columns, std::span(&key, 1)));
}

}  // namespace velmar::agentdata::sql_edit
