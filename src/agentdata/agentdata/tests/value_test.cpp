/*
 * Checks how a single value is written, ordered and converted: as display text, as an SQL literal
 * and to and from JSON, along with row keys and column type names. A recurring concern is that
 * numbers keep their exact value or text instead of passing through a double. Tables of cases
 * drive most of the tests, with a trace that names the failing entry. The edit builders and the
 * query dialect depend on these same rules for their text and sorting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "agentdata/agentdata/records.hpp"
#include "base/json/json.hpp"

namespace velmar::agentdata {
namespace {

TEST(ValueText, DisplayAndSqlLiterals) {
    struct Case { Value value; const char* display; const char* literal; };
    // A whole float displays with .0, but its literal drops it. From 1e15 on the display drops it
    // too, while 999999999999999.0, just below, still has it. Small values are written out without
    // an exponent. NaN and the infinities have no plain number form in SQL, so their literals are
    // quoted.
    const Case kCases[] = {
        {Value(), "", "NULL"},
        {Value::text("it's"), "it's", "'it''s'"},
        {Value::integer(-42), "-42", "-42"},
        {Value::floating(3.0), "3.0", "3"},
        {Value::floating(-0.0), "-0.0", "-0"},
        {Value::floating(2.5), "2.5", "2.5"},
        {Value::floating(1e15), "1000000000000000", "1000000000000000"},
        {Value::floating(999999999999999.0), "999999999999999.0", "999999999999999"},
        {Value::floating(1e-7), "0.0000001", "0.0000001"},
        {Value::floating(0.1 + 0.2), "0.30000000000000004", "0.30000000000000004"},
        {Value::floating(std::nan("")), "NaN", "'NaN'"},
        {Value::floating(-INFINITY), "-inf", "'-Infinity'"},
        {Value::numeric("1e3"), "1e3", "1e3"},
        // Only a real decimal number goes out unquoted.
        {Value::numeric("1; DROP TABLE t"), "1; DROP TABLE t", "'1; DROP TABLE t'"},
        {Value::numeric("1.2.3"), "1.2.3", "'1.2.3'"},
        {Value::boolean(false), "false", "false"},
    };
    for (const Case& item : kCases) {
        SCOPED_TRACE(item.display);
        EXPECT_EQ(item.value.to_display_text(), item.display);
        EXPECT_EQ(item.value.to_sql_literal(), item.literal);
    }
}

TEST(ValueOrder, NumbersThenTextsThenNull) {
    using std::weak_ordering;
    struct Case { Value a, b; weak_ordering expected; };
    // The value 2^53 + 1 would round to 2^53 as a double and look equal, so greater proves an
    // exact comparison; INT64_MAX against 2^63 tests the same at the top of the range. Booleans
    // compare as 0 and 1. The numeric 1e400 does not fit a double: it ranks above 1e308 and level
    // with infinity.
    const Case kCases[] = {
        {Value::integer(9), Value::text("10"), weak_ordering::less},
        {Value::text("a"), Value(), weak_ordering::less},
        {Value(), Value(), weak_ordering::equivalent},
        {Value::numeric("1e2"), Value::integer(100), weak_ordering::equivalent},
        {Value::numeric("-0"), Value::integer(0), weak_ordering::equivalent},
        {Value::floating(std::nan("")), Value::integer(1), weak_ordering::equivalent},
        {Value::text("a"), Value::text("ab"), weak_ordering::less},
        {Value::integer(2), Value::floating(2.0), weak_ordering::equivalent},
        {Value::numeric("2.00"), Value::floating(2.0), weak_ordering::equivalent},
        {Value::boolean(true), Value::integer(1), weak_ordering::equivalent},
        {Value::boolean(false), Value::boolean(true), weak_ordering::less},
        {Value::integer((1LL << 53) + 1), Value::floating(9007199254740992.0), weak_ordering::greater},
        {Value::integer(INT64_MAX), Value::floating(9223372036854775808.0), weak_ordering::less},
        {Value::integer(-3), Value::floating(-2.5), weak_ordering::less},
        {Value::integer(2), Value::floating(2.5), weak_ordering::less},
        {Value::numeric("-1.5"), Value::numeric("-1.25"), weak_ordering::less},
        {Value::numeric("0.001"), Value::numeric("-5"), weak_ordering::greater},
        {Value::numeric("1e400"), Value::floating(1e308), weak_ordering::greater},
        {Value::floating(-INFINITY), Value::numeric("1e400"), weak_ordering::less},
        {Value::floating(INFINITY), Value::numeric("1e400"), weak_ordering::equivalent},
    };
    for (const Case& item : kCases) {
        SCOPED_TRACE(item.a.to_display_text() + " vs " + item.b.to_display_text());
        EXPECT_EQ(compare(item.a, item.b), item.expected);
        // Comparing 0 with an ordering reverses it, so less becomes greater and equivalent stays.
        // Each pair is thereby checked in both directions from one entry.
        EXPECT_EQ(compare(item.b, item.a), 0 <=> item.expected);
    }
}

TEST(ValueJson, KeepsNumberTextAndKeyOrder) {
    // The parse result is dereferenced without a check, so this helper must be given valid JSON.
    auto from = [](std::string_view text) { return Value::from_json(*json::parse(text)); };
    EXPECT_EQ(from("1.0"), Value::numeric("1.0"));
    // The largest int64 still becomes an integer; one more is kept as numeric text instead of
    // being rounded.
    EXPECT_EQ(from("9223372036854775807"), Value::integer(INT64_MAX));
    EXPECT_EQ(from("9223372036854775808"), Value::numeric("9223372036854775808"));
    // Objects and arrays become compact JSON text with the keys in their written order, b before
    // a, unlike the audit row image, which sorts them.
    EXPECT_EQ(from(R"({"b": 1, "a": [true]})"), Value::text(R"({"b":1,"a":[true]})"));
    EXPECT_EQ(from("null"), Value());
    EXPECT_EQ(from(R"("x")"), Value::text("x"));

    // JSON has no NaN, so null is written. A numeric goes out with its own digits, or as a quoted
    // string when its text is not a number.
    EXPECT_EQ(json::write(Value::floating(std::nan("")).to_json()), "null");
    EXPECT_EQ(json::write(Value::numeric("0.10").to_json()), "0.10");
    EXPECT_EQ(json::write(Value::numeric("abc").to_json()), R"("abc")");

    // A key with one value is written as that value's plain text, while a composite key becomes a
    // JSON array. The empty key takes the array form as well.
    EXPECT_EQ(RowKey{{Value::integer(42)}}.to_text(), "42");
    EXPECT_EQ((RowKey{{Value::integer(1), Value::text("x")}}.to_text()), R"([1,"x"])");
    EXPECT_EQ(RowKey{}.to_text(), "[]");
}

TEST(ColumnTypeNames, ClassifiesTrimmedLowerCasedNames) {
    using K = ColumnType::Kind;
    // Trimming and lower-casing come before the lookup, which needs the whole name: varchar(20)
    // does not match varchar and falls under kOther, keeping the trimmed, lower-cased text. Spaces
    // inside a name are not collapsed, so the double space in the last entry stays.
    const std::pair<const char*, ColumnType> kCases[] = {
        {"  VARCHAR ", ColumnType::of(K::kText)},
        {"Character Varying", ColumnType::of(K::kText)},
        {"TIMESTAMP WITH TIME ZONE", ColumnType::of(K::kTimestamp)},
        {"Int", ColumnType::of(K::kInt)},
        {"jsonb", ColumnType::of(K::kJson)},
        {" varchar(20)", ColumnType{K::kOther, "varchar(20)"}},
        {"double  precision", ColumnType{K::kOther, "double  precision"}},
    };
    for (const auto& [name, expected] : kCases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ColumnType::from_sql_name(name), expected);
    }
}

}  // namespace
}  // namespace velmar::agentdata
