/*
 * Checks the plain data types that carry query results and the catalog: sorting, appending and CSV
 * export of a page, filtering of the catalog tree, and the link from an outcome to its job. Values
 * are built by hand, so no database or clock is involved.
 */
#include <gtest/gtest.h>

#include "agentdata/agentdata/page.hpp"
#include "agentdata/agentdata/records.hpp"

namespace velmar::agentdata {
namespace {

using K = ColumnType::Kind;

TEST(ResultPage, SortsWithNullsLastBothWays) {
    // The fourth row has no cells at all; sorting treats its missing value as null.
    QueryPage query{{{"n", ColumnType::of(K::kInt)}},
                    {{Value::integer(2)}, {Value()}, {Value::integer(1)}, {}, {Value::integer(2)}},
                    "", 0, false};
    const ResultPage page = ResultPage::from_query_page(query);
    EXPECT_EQ(page.columns[0].display_class, DisplayClass::kNumber);
    EXPECT_EQ(page.sorted_order(0, true), (std::vector<std::size_t>{2, 0, 4, 1, 3}));
    // Descending is not the ascending order reversed: the equal rows 0 and 4 keep their order, and
    // the nulls in rows 1 and 3 stay last.
    EXPECT_EQ(page.sorted_order(0, false), (std::vector<std::size_t>{0, 4, 2, 1, 3}));
    // A column index out of range leaves the rows in their original order.
    EXPECT_EQ(page.sorted_order(7, true), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(page.row(9).empty());
}

TEST(ResultPage, AppendNeedsTheSameColumns) {
    ResultPage page = ResultPage::from_query_page({{{"n", ColumnType::of(K::kInt)}}, {{Value::integer(1)}}, "", 0, true});
    // The name matches but the type does not. A refused append leaves both the rows and `more` as
    // they were; an accepted one takes `more` from the new page.
    EXPECT_FALSE(page.append({{{"n", ColumnType::of(K::kBigInt)}}, {{Value::integer(2)}}, "", 0, false}));
    EXPECT_EQ(page.rows.size(), 1u);
    EXPECT_TRUE(page.more);
    EXPECT_TRUE(page.append({{{"n", ColumnType::of(K::kInt)}}, {{Value::integer(2)}}, "", 0, false}));
    EXPECT_EQ(page.rows.size(), 2u);
    EXPECT_FALSE(page.more);
}

TEST(ResultPage, WritesCsv) {
    ResultPage page;
    page.columns = {{"a", ColumnType::of(K::kInt), DisplayClass::kNumber},
                    {"b,c", ColumnType::of(K::kText), DisplayClass::kPlain}};
    page.rows = {{Value::integer(1), Value()},
                 {Value::floating(2.0), Value::text("say \"hi\"\nthen go")},
                 {Value::boolean(true), Value::text(" spaced ")}};
    // Null becomes an empty cell. Commas, quotes and line breaks force quoting, outer spaces do
    // not, and the header follows the same rules.
    EXPECT_EQ(page.to_csv(),
              "a,\"b,c\"\n1,\n2.0,\"say \"\"hi\"\"\nthen go\"\ntrue, spaced \n");
    // Texts a spreadsheet would evaluate are defused; negative numbers stay numbers.
    ResultPage formulas;
    formulas.columns = {{"=x", ColumnType::of(K::kText), DisplayClass::kPlain},
                        {"n", ColumnType::of(K::kInt), DisplayClass::kNumber}};
    formulas.rows = {{Value::text("=HYPERLINK(\"http://x\")"), Value::integer(-3)},
                     {Value::text("+1"), Value::floating(-0.5)},
                     {Value::text("-2"), Value::numeric("-7.25")},
                     {Value::text("@SUM(A1)"), Value()},
                     {Value::text("a=b"), Value::integer(1)}};
    // The apostrophe goes before a leading =, +, - or @ in text cells and headers alike. `a=b` is
    // untouched because only the first character counts.
    EXPECT_EQ(formulas.to_csv(), "'=x,n\n\"'=HYPERLINK(\"\"http://x\"\")\",-3\n'+1,-0.5\n'-2,-7.25\n'@SUM(A1),\na=b,1\n");
    ResultPage empty;
    empty.rows = {{}, {}};
    // One newline for the empty header and one for each of the two empty rows.
    EXPECT_EQ(empty.to_csv(), "\n\n\n");
}

TEST(Catalog, BrowseRowsFiltersAndPutsSystemLast) {
    Catalog catalog;
    catalog.schemas = {
        {50, "zeta", "", "", {{1, "other", SqlRelationKind::kTable}}, 1, false, SchemaAccess::kViewer},
        {50, "alpha", "", "", {{3, "_audit_entry", SqlRelationKind::kSystem},
                               {std::nullopt, "Entries", SqlRelationKind::kView},
                               {5, "entry", SqlRelationKind::kTable}}, 2, true, SchemaAccess::kOwner},
    };
    catalog.sort();
    EXPECT_EQ(catalog.schemas[0].name, "alpha");
    EXPECT_EQ(catalog.schemas[0].relations[0].name, "Entries");
    // The filter is trimmed and ignores case. It gives the heading of alpha and its three matches;
    // zeta has none, so its heading is left out too.
    const auto lines = catalog.browse_rows("  ENT ");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0].relation.has_value());
    EXPECT_EQ(lines[1].relation, "Entries");
    EXPECT_EQ(lines[2].relation, "entry");
    EXPECT_EQ(lines[3].relation, "_audit_entry");
    EXPECT_EQ(lines[3].level, SchemaAccess::kOwner);
    // An empty filter keeps everything: two headings and four relations.
    EXPECT_EQ(catalog.browse_rows("").size(), 6u);
    EXPECT_EQ(catalog.may_write("nope"), SchemaAccess::kViewer);
    // Sorting puts the view Entries first in alpha, but a view is not a table and is passed over.
    EXPECT_EQ(catalog.first_table(), (std::pair<std::string, std::string>{"alpha", "entry"}));
}

TEST(Outcomes, NoticesCarryNoJob) {
    EXPECT_EQ(job_of(outcome::Plan{"p", 7}), 7u);
    EXPECT_EQ(job_of(outcome::Session{1}), std::nullopt);
    EXPECT_EQ(job_of(outcome::Changed{"s", std::nullopt}), std::nullopt);
}

}  // namespace
}  // namespace velmar::agentdata
