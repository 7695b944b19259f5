/*
 * Checks the SQL text that the edit builders return for deleting, changing and restoring rows. The
 * output is a one-line comment header followed by a statement whose WHERE part is built from the
 * key columns and the RowKeys. Values in the body are written as SQL literals, while the header is
 * meant for reading. The last test feeds the result back to the statement tokenizer and classifier
 * to show that names stay inside the comment.
 */
#include <gtest/gtest.h>

#include "agentdata/agentdata/sql_edit.hpp"
#include "agentdata/agentdata/statement.hpp"

namespace velmar::agentdata {
namespace {

const std::vector<std::string> kId{"id"};

TEST(SqlEdit, DeletesEditsAndRestores) {
    const std::vector<RowKey> one{{{Value::integer(4)}}};
    EXPECT_EQ(sql_edit::delete_rows("tl", "entry", kId, one),
              "-- Authored by the Data panel: delete 1 row in tl.entry \u2014 review, then Run.\n"
              "DELETE FROM \"tl\".\"entry\"\nWHERE \"id\" IN (4);\n");

    const std::vector<RowKey> three{{{Value::text("O'Brien")}}, {{Value()}}, {{Value::floating(7.0)}}};
    EXPECT_EQ(sql_edit::delete_rows("tl", "entry", kId, three),
              "-- Authored by the Data panel: delete 3 rows in tl.entry \u2014 review, then Run.\n"
              "DELETE FROM \"tl\".\"entry\"\nWHERE \"id\" IN ('O''Brien', NULL, 7);\n");

    // The same key appears in two forms: display text 7.0 in the header, SQL literal 7 in the
    // body. The quote in the column name is doubled in both.
    EXPECT_EQ(sql_edit::edit_cell("tl", "entry", kId, {{Value::floating(7.0)}}, "no\"te",
                                  Value::floating(7.0)),
              "-- Authored by the Data panel: edit \"no\"\"te\" of row 7.0 in tl.entry \u2014 review, then Run.\n"
              "UPDATE \"tl\".\"entry\"\nSET \"no\"\"te\" = 7\nWHERE \"id\" IN (7);\n");

    // The image includes the key column, which is left out of SET; the remaining pairs keep their
    // order.
    const ImagePairs previous{{"id", Value::integer(12)}, {"hours", Value::floating(7.5)},
                              {"note", Value::text("late")}};
    EXPECT_EQ(sql_edit::restore_row("tl", "entry", kId, {{Value::integer(12)}}, previous),
              "-- Authored by the Data panel: restore row 12 to its previous values in tl.entry \u2014 review, then Run.\n"
              "UPDATE \"tl\".\"entry\"\nSET\n    \"hours\" = 7.5,\n    \"note\" = 'late'\nWHERE \"id\" IN (12);\n");
    // An image with just the key column leaves nothing to set. This rules out an empty SET block
    // without fixing which text comes instead.
    EXPECT_NE(sql_edit::restore_row("s", "t", kId, {{Value::integer(1)}}, {{"id", Value::integer(1)}})
                  .find("SET\n\nWHERE"),
              std::string::npos);
}

TEST(SqlEdit, CompositeKeysBecomeTuples) {
    const std::vector<std::string> columns{"a", "b"};
    const std::vector<RowKey> keys{{{Value::integer(1), Value::text("x")}},
                                   {{Value::integer(2), Value::text("y")}}};
    EXPECT_EQ(sql_edit::where_keys(columns, keys), "(\"a\", \"b\") IN ((1, 'x'), (2, 'y'))");
}

TEST(SqlEdit, HeaderCannotBeBrokenOutOf) {
    // A name with a line break would end the header comment and run the rest as SQL.
    const std::vector<RowKey> keys{{{Value::text("1\nDROP TABLE x;--")}}};
    const std::string text = sql_edit::delete_rows("s\r\nDROP SCHEMA s;--", "t\u2028x", kId, keys);
    // The cut is at the first line feed. Had the \r\n of the schema name leaked into the header,
    // the slice would end in \r and the next check would fail.
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_EQ(header.find('\r'), std::string::npos);
    EXPECT_EQ(header.find("\u2028"), std::string::npos);
    EXPECT_EQ(statement::tokens(header).size(), 0u);  // all of it is still the comment
    EXPECT_EQ(statement::classify(text), StatementKind::kWrite);
    // The body keeps the real names, quoted.
    EXPECT_NE(text.find("\"s\r\nDROP SCHEMA s;--\""), std::string::npos);
    // The cut is at UPDATE, not at the first line break, so anything pushed onto a second line
    // would stay in the slice and show up as tokens.
    const std::string edit = sql_edit::edit_cell("s", "t", kId, {{Value::text("k")}}, "c\nx", Value());
    EXPECT_EQ(statement::tokens(edit.substr(0, edit.find("\nUPDATE"))).size(), 0u);
}

}  // namespace
}  // namespace velmar::agentdata
