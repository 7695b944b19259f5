/*
 * Runs the mock's small SQL dialect against the seeded tables, from parsing through filtering,
 * ordering and paging to the returned page or error, and checks its plan text as well. The fixture
 * holds a seed and hands it to sqlish::query through one helper for statements that must succeed
 * and another for those that must not. Expected rows follow from the seed data, so a changed seed
 * can break these tests while the dialect stays the same. The plain tests further down call the
 * helpers for LIKE matching, value coercion and row image decoding directly.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "agentdata/agentdata/sqlish.hpp"

namespace velmar::agentdata {
namespace {

// GoogleTest builds a new fixture object for each test, so a test may change seed without
// affecting the others. The plan test relies on this when it resizes a table.
class SqlishTest : public ::testing::Test {
protected:
    MockSeed seed = mock::seed();

    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. After
    // a failure the statement and its error are reported, an empty page comes back and the test
    // goes on.
    QueryPage run(std::string_view sql) {
        auto page = sqlish::query(seed, sql);
        EXPECT_TRUE(page.has_value()) << sql << ": " << (page ? "" : page.error().message);
        return page ? *page : QueryPage{};
    }
    // The counterpart of run: an unexpected success is recorded as a failure, and a default error
    // is returned so that the caller still has something to compare.
    DataError fail(std::string_view sql) {
        auto page = sqlish::query(seed, sql);
        EXPECT_FALSE(page.has_value()) << sql;
        return page ? DataError{} : page.error();
    }
    // A cell that gives no integer becomes -1, so a null or a wrong column shows up as a mismatch
    // in the compared list. The column index must exist in each row.
    static std::vector<std::int64_t> ints(const QueryPage& page, std::size_t column = 0) {
        std::vector<std::int64_t> out;
        for (const auto& row : page.rows) out.push_back(row[column].as_int().value_or(-1));
        return out;
    }
};

// In the nested query hours is 7.5 at ids 8, 16, 24, 32, 40 and so on, because 7.5 ends a cycle of
// eight values. OFFSET 2 drops 8 and 16, and LIMIT 3 keeps 24, 32 and 40, which also needs the
// inner order to survive the outer query.
TEST_F(SqlishTest, FiltersOrdersAndPagesTheSeed) {
    EXPECT_EQ(ints(run("select id from person where team = 'Risk' order by id desc")),
              (std::vector<std::int64_t>{8, 4}));
    EXPECT_EQ(ints(run("SELECT id FROM project WHERE client IS NULL OR code IN ('ALPHA', 'ETA')")),
              (std::vector<std::int64_t>{1, 4, 6, 7}));
    // The tuples compare as pairs: task 9 belongs to project 1 and matches, while task 1 is not in
    // project 2 and does not.
    EXPECT_EQ(ints(run("SELECT id FROM timelog.task WHERE (project_id, id) IN ((1, 9), (2, 1)) ")),
              (std::vector<std::int64_t>{9}));
    // DESC applies to id alone; default_unit stays ascending. Sorting comes first, then OFFSET
    // skips one row, then LIMIT takes three.
    EXPECT_EQ(ints(run("SELECT id FROM task t ORDER BY default_unit, id DESC LIMIT 3 OFFSET 1")),
              (std::vector<std::int64_t>{25, 22, 19}));
    EXPECT_EQ(run("SELECT * FROM entry LIMIT 0").rows.size(), 0u);
    // The table has 400 rows. An offset past the end gives an empty page, not an error.
    EXPECT_EQ(run("SELECT * FROM entry OFFSET 500").rows.size(), 0u);
    // The paging wrapper's shape: a nested query named q with an outer LIMIT and OFFSET.
    EXPECT_EQ(ints(run("SELECT * FROM (\nSELECT id FROM entry WHERE hours >= 7 ORDER BY id\n) q LIMIT 3 OFFSET 2")),
              (std::vector<std::int64_t>{24, 32, 40}));
}

TEST_F(SqlishTest, NullsAndComparisonsAcrossKinds) {
    // NULL notes: LIKE '%' matches them (as empty text); = and <> never do.
    EXPECT_EQ(run("SELECT id FROM entry WHERE note LIKE '%'").rows.size(), 400u);
    EXPECT_EQ(run("SELECT id FROM entry WHERE note = NULL").rows.size(), 0u);
    EXPECT_EQ(run("SELECT id FROM entry WHERE note <> 'x'").rows.size(), 250u);
    // The hours repeat in a cycle of eight values that contains 2.0 once, so 400 / 8 = 50 rows
    // match.
    EXPECT_EQ(run("SELECT id FROM entry WHERE hours = 2").rows.size(), 50u);   // Float 2.0 = Int 2
    // NULL in the list matches no row, and it does not hide the match on 1 either.
    EXPECT_EQ(run("SELECT id FROM entry WHERE id IN (1, NULL)").rows.size(), 1u);
    // LIKE works on the text form of a boolean, so 'tr%' finds the rows where active is true.
    EXPECT_EQ(run("SELECT id FROM person WHERE active LIKE 'tr%'").rows.size(), 11u);
    // Nulls sort above texts, so DESC puts the two projects without a client ahead of Vandelay.
    const QueryPage nulls_first = run("SELECT client FROM project ORDER BY client DESC");
    EXPECT_TRUE(nulls_first.rows[0][0].is_null());
    EXPECT_TRUE(nulls_first.rows[1][0].is_null());
    EXPECT_EQ(nulls_first.rows[2][0], Value::text("Vandelay"));
}

TEST_F(SqlishTest, ProjectsAliasesAndReadsTheView) {
    const QueryPage page = run("SELECT code AS c, code FROM project WHERE id = 2");
    ASSERT_EQ(page.columns.size(), 2u);
    EXPECT_EQ(page.columns[0].name, "c");
    EXPECT_EQ(page.columns[1].name, "code");
    EXPECT_EQ(page.rows[0][0], page.rows[0][1]);

    const QueryPage view = run("SELECT * FROM report_month WHERE person = 'Ada Lindqvist' ORDER BY month, project");
    ASSERT_FALSE(view.rows.empty());
    // The sum below reads cells by position and dereferences as_float, so column 3 has to be the
    // hours.
    EXPECT_EQ(view.columns[3].name, "hours");
    double total = 0;
    for (const auto& row : view.rows) total += *row[3].as_float();
    // Ada logs entries 1, 13, 25, ...: 34 of them, hours cycling with period 8 from 0.5.
    double expected = 0;
    const double kHours[] = {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 7.5};
    // Steps of 12 move the cycle on by 12 % 8 = 4 places, so the hours alternate between 0.5 and
    // 3.0: 17 of each, 59.5 in total. The sum does not depend on how the view groups the entries.
    for (int k = 1; k <= 400; k += 12) expected += kHours[(k - 1) % 8];
    EXPECT_DOUBLE_EQ(total, expected);
}

TEST_F(SqlishTest, RefusesAndReportsErrors) {
    // kRefused marks SQL that the dialect recognises but does not evaluate, kSyntax malformed
    // text, and kNotFound an unknown relation or column. In id == 5 the first = is taken as the
    // operator and the second is reported. Names in WHERE are checked ahead of the select list, so
    // also_missing is reported and not nosuch. The number 9223372036854775808 is one more than
    // int64 can hold.
    const std::pair<const char*, DataError> kCases[] = {
        {"", {"empty statement", DataErrorKind::kSyntax}},
        {"SELECT count(*) FROM task",
         {"the mock's toy dialect does not evaluate functions and aggregates (count(\u2026)); the live "
          "data service runs it", DataErrorKind::kRefused}},
        {"SELECT * FROM task JOIN project ON 1 = 1",
         {"the mock's toy dialect does not evaluate joins; the live data service runs it", DataErrorKind::kRefused}},
        {"SELECT * FROM task, project",
         {"the mock's toy dialect does not evaluate joins; the live data service runs it", DataErrorKind::kRefused}},
        {"SELECT * FROM task GROUP BY id",
         {"the mock's toy dialect does not evaluate GROUP BY; the live data service runs it", DataErrorKind::kRefused}},
        {"EXPLAIN SELECT * FROM task",
         {"the mock's toy dialect does not evaluate EXPLAIN as a read \u2014 use the Explain door; the live data "
          "service runs it", DataErrorKind::kRefused}},
        {"SELECT a b FROM task", {"syntax error at or near \"b\"", DataErrorKind::kSyntax}},
        {"SELECT comment FROM task", {"syntax error at or near \"comment\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task OFFSET 5 LIMIT 10", {"syntax error at or near \"LIMIT\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task LIMIT -1", {"syntax error at end of input", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE id == 5", {"syntax error at or near \"=\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE id ! 5", {"syntax error at end of input", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE (id) = 1", {"syntax error at or near \")\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE title LIKE 5", {"syntax error at end of input", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE id = - 'x'", {"syntax error at or near \"-\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task WHERE id = 9223372036854775808",
         {"syntax error at or near \"9223372036854775808\"", DataErrorKind::kSyntax}},
        {"SELECT * FROM task; x", {"syntax error at or near \"x\"", DataErrorKind::kSyntax}},
        {"SELECT nosuch FROM task WHERE also_missing = 1",
         {"column \"also_missing\" does not exist", DataErrorKind::kNotFound}},
        {"SELECT * FROM other.task", {"relation \"other.task\" does not exist", DataErrorKind::kNotFound}},
        {"SELECT * FROM tasks", {"relation \"tasks\" does not exist", DataErrorKind::kNotFound}},
    };
    for (const auto& [sql, expected] : kCases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(fail(sql), expected);
    }
    // The space between the signs matters, since -- would start a comment. The two minus signs
    // cancel out.
    EXPECT_EQ(ints(run("SELECT id FROM task WHERE id = - -5")), (std::vector<std::int64_t>{5}));
    // The two characters are joined into <= in spite of the space, and a single trailing semicolon
    // is accepted.
    EXPECT_EQ(ints(run("SELECT id FROM task WHERE id < = 2;")), (std::vector<std::int64_t>{1, 2}));
}

// Deep nesting must be refused with a message, not overflow the stack: each input here is far
// past what the recursive descent could survive without the limit.
TEST_F(SqlishTest, RefusesNestingPastTheLimit) {
    auto repeat = [](std::string_view piece, int times) {
        std::string out;
        for (int time = 0; time < times; ++time) out += piece;
        return out;
    };
    // This statement is well formed apart from its depth. The next one never closes its
    // parentheses, so getting the same message for it shows that the limit is reported before the
    // missing ends are noticed.
    const std::string closed_where = "SELECT id FROM person WHERE " + repeat("(", 20000) +
                                     "id = 1" + repeat(")", 20000);
    const std::string open_where = "SELECT id FROM person WHERE " + repeat("(", 20000);
    const std::string subqueries = repeat("SELECT * FROM (", 10000) + "SELECT * FROM person" +
                                   repeat(")", 10000);
    for (const std::string& sql : {closed_where, open_where, subqueries}) {
        // The statements are tens of thousands of characters long or more, so the trace keeps just
        // the start.
        SCOPED_TRACE(sql.substr(0, 40));
        const DataError error = fail(sql);
        EXPECT_EQ(error.message, "statement nests deeper than 100 levels");
        EXPECT_EQ(error.kind, DataErrorKind::kRefused);
    }
    // Up to the limit the statement still runs.
    EXPECT_EQ(ints(run("SELECT id FROM person WHERE " + repeat("(", 100) + "id = 3" +
                       repeat(")", 100))),
              (std::vector<std::int64_t>{3}));
    // The 99 wrappers around the innermost query make 100 nested SELECTs.
    EXPECT_EQ(ints(run(repeat("SELECT id FROM (", 99) + "SELECT id FROM person WHERE id = 2" +
                       repeat(")", 99))),
              (std::vector<std::int64_t>{2}));
}

TEST_F(SqlishTest, ConditionTreeAndDescription) {
    // AND binds tighter than OR, which the parentheses added in the plan make visible.
    auto explained = sqlish::explain(seed, "SELECT * FROM task WHERE a = 1 OR b = 2 AND c = 3");
    ASSERT_TRUE(explained);
    EXPECT_NE(explained->find("Filter: ((a = 1) OR ((b = 2) AND (c = 3)))"), std::string::npos);
}

TEST_F(SqlishTest, ExplainImitatesAPlan) {
    // Filling the table to exactly 120 copies of its first row gives the plans a known size, the
    // rows=120 in the expected texts.
    seed.rows["task"].resize(120, seed.rows["task"].front());
    // explain accepts input that query rejects: a leading EXPLAIN, the unknown column nosuch, and
    // junk after the semicolon. An equality on id alone gives the index scan with rows=1; joined
    // by OR to another condition it becomes a sequential scan. Names keep the case they were
    // written in, as ID shows.
    const std::pair<const char*, const char*> kCases[] = {
        {"SELECT * FROM task", "Seq Scan on task  (cost=0.00..2.50 rows=120 width=64)"},
        {"EXPLAIN SELECT * FROM task WHERE id = 7",
         "Index Scan using task_pkey on task  (cost=0.15..8.17 rows=1 width=64)\n  Filter: (id = 7)"},
        {"SELECT * FROM task WHERE ID = 1 OR nosuch IN (1, 2)",
         "Seq Scan on task  (cost=0.00..2.50 rows=120 width=64)\n  Filter: ((ID = 1) OR ((nosuch) = ANY (2 rows)))"},
        {"SELECT * FROM task WHERE done = false ORDER BY due DESC, id LIMIT 20",
         "Sort  (cost=..)\n  Sort Key: due DESC, id\n  ->  Limit  (cost=0.00..0.25 rows=20 width=64)\n"
         "    ->  Seq Scan on task  (cost=0.00..2.50 rows=120 width=64)\n          Filter: (done = false)"},
        {"SELECT * FROM task WHERE title ILIKE 'it''s%' AND note IS NOT NULL; junk",
         "Seq Scan on task  (cost=0.00..2.50 rows=120 width=64)\n  Filter: ((title ~~* 'it's%') AND (note IS NOT NULL))"},
    };
    for (const auto& [sql, expected] : kCases) {
        SCOPED_TRACE(sql);
        auto plan = sqlish::explain(seed, sql);
        ASSERT_TRUE(plan) << plan.error().message;
        EXPECT_EQ(*plan, expected);
    }
}

TEST(LikeMatches, CharactersNotBytes) {
    // The é takes two bytes in UTF-8 but must count as one character for _. With abcabd and %ab_,
    // the ab at index 0 leaves text over after _, so the matcher has to move on to the ab at index
    // 3.
    const std::tuple<const char*, const char*, bool> kCases[] = {
        {"abc", "a_c", true},   {"aéc", "a_c", true},   {"ac", "a_c", false},
        {"", "", true},         {"x", "", false},       {"", "%%", true},
        {"abcabd", "%ab_", true}, {"mississippi", "m%iss%pi", true}, {"abc", "%b", false},
    };
    for (const auto& [text, pattern, expected] : kCases) {
        SCOPED_TRACE(std::string(text) + " LIKE " + pattern);
        EXPECT_EQ(sqlish::like_matches(std::string_view(text), std::string_view(pattern)), expected);
    }
    MockSeed seed = mock::seed();
    // The name cell is addressed by its position in the row. ILIKE then has to fold case beyond
    // ASCII, matching Ä with ä.
    seed.rows["person"][0].cells[1].value = Value::text("äbc");
    auto page = sqlish::query(seed, "SELECT id FROM person WHERE name ILIKE 'ÄB%'");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->rows.size(), 1u);
}

TEST(LikeMatches, ManyPercentSignsEndWithTheRightAnswer) {
    // Trying every split would take about 4000^12 steps here: a backtracking matcher never ends
    // (its speed is measured in bench/agentdata).
    const std::string text(4000, 'a');
    // The text has no b, so the match must fail, and proving a failure is what would drive a
    // backtracking matcher through the splits. The second pattern ends in % and succeeds.
    EXPECT_FALSE(sqlish::like_matches(std::string_view(text), std::string_view("%a%a%a%a%a%a%a%a%a%a%a%a%b")));
    EXPECT_TRUE(sqlish::like_matches(std::string_view(text), std::string_view("%a%a%a%a%a%a%a%a%a%a%a%a%")));
}

TEST(CoerceForColumn, ConvertsWrittenTexts) {
    const ColumnType kInt = ColumnType::of(ColumnType::Kind::kInt);
    const ColumnType kNumeric = ColumnType::of(ColumnType::Kind::kNumeric);
    // For an int column a numeric text is cut toward zero (-42.9 gives -42), capped at the int64
    // maximum (1e30), and nan becomes 0. Text that is not a number as a whole, such as abc or a 5
    // after a space, stays text. A float is left alone for an int column, but an integer becomes a
    // float for a numeric one. The value 9007199254740993 is 2^53 + 1, which a double cannot hold.
    const std::tuple<Value, ColumnType, Value> kCases[] = {
        {Value::text("42.9"), kInt, Value::integer(42)},
        {Value::text("-42.9"), kInt, Value::integer(-42)},
        {Value::text("1e30"), kInt, Value::integer(INT64_MAX)},
        {Value::text("nan"), kInt, Value::integer(0)},
        {Value::text("abc"), kInt, Value::text("abc")},
        {Value::text(" 5"), kInt, Value::text(" 5")},
        // Whole numbers are read exactly, without rounding through a double.
        {Value::text("9007199254740993"), kInt, Value::integer(9007199254740993)},
        {Value::text("-9223372036854775808"), kInt, Value::integer(INT64_MIN)},
        {Value::text("+7"), kInt, Value::integer(7)},
        {Value::text("5"), kNumeric, Value::floating(5)},
        {Value::integer(3), kNumeric, Value::floating(3)},
        {Value::floating(2.5), kInt, Value::floating(2.5)},
        {Value::text("true"), ColumnType::of(ColumnType::Kind::kBool), Value::text("true")},
    };
    for (const auto& [value, type, expected] : kCases) {
        SCOPED_TRACE(value.to_display_text());
        EXPECT_EQ(sqlish::coerce_for_column(value, type), expected);
    }
}

TEST(DecodeRowImage, ColumnsFirstThenOtherKeysByBytes) {
    const std::vector<std::string> columns{"a", "b"};
    // The image lists b, z, a, c. Known columns come first in the given order, a and b, and the
    // others follow sorted, c and z. The number 1.50 keeps its trailing zero because it stays
    // numeric text.
    auto cells = sqlish::decode_row_image(Value::text(R"({"b": 1, "z": true, "a": "x", "c": 1.50})"), columns);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->size(), 4u);
    EXPECT_EQ((*cells)[0], (Cell{"a", Value::text("x")}));
    EXPECT_EQ((*cells)[1], (Cell{"b", Value::integer(1)}));
    EXPECT_EQ((*cells)[2], (Cell{"c", Value::numeric("1.50")}));
    EXPECT_EQ((*cells)[3], (Cell{"z", Value::boolean(true)}));
    // There is no result for JSON that is not an object, nor for a value that is not text.
    EXPECT_FALSE(sqlish::decode_row_image(Value::text("[1, 2]"), columns));
    EXPECT_FALSE(sqlish::decode_row_image(Value::integer(1), columns));
}

}  // namespace
}  // namespace velmar::agentdata
