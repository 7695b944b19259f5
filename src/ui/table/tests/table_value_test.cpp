/*
 * Checks how a table cell's value prints, orders, compares for equality and keeps its text. The
 * printing tests run tables of cases, so a new case there is one more entry. Ordering and equality
 * are separate rules: compare ranks integers and floats on one scale, while the equality operator
 * also tells their kinds apart. The last test takes short and long texts through copy, move and
 * assignment.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/table_value.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::table {
namespace {

using test_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CellText, PlainTextOfEveryVariant) {
    const std::pair<TableValue, std::string> kCases[] = {
        {TableValue::empty(), ""},
        {TableValue::text("abc"), "abc"},
        {TableValue::integer(-5), "-5"},
        {TableValue::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {TableValue::real(2.0), "2"},
        {TableValue::real(0.1), "0.1"},
        {TableValue::real(-1.25), "-1.25"},
        {TableValue::real(1e21), "1000000000000000000000"},
        {TableValue::real(1.5e-7), "0.00000015"},
        {TableValue::real(kNaN), "NaN"},
        {TableValue::real(kInf), "inf"},
        {TableValue::real(-kInf), "-inf"},
        {TableValue::boolean(true), "true"},
        {TableValue::not_available(), "n/a"},
    };
    // equals_text must agree with the text that table_value_text builds. The added x makes sure
    // that a match on the beginning alone is refused; for the empty value this means "x" does not
    // match.
    for (const auto& [value, text] : kCases) {
        EXPECT_EQ(table_value_text(value), text);
        EXPECT_TRUE(value.equals_text(text)) << text;
        EXPECT_FALSE(value.equals_text(text + "x")) << text;
    }
    EXPECT_FALSE(TableValue::empty().equals_text("n/a"));
    // The match is with the printed text, not the number: 2.0 prints as "2", so "2.0" is refused
    // although it reads as the same number.
    EXPECT_FALSE(TableValue::real(2.0).equals_text("2.0"));
}

TEST(NumberFormat, ParsesOnlyTwoLettersAndADigit) {
    using Kind = NumberFormat::Kind;
    // A code that is too short, signed, lower-case or unknown gives the default format. One digit
    // is read and the rest is ignored: PC25 is a percent with 2 decimals, not 25.
    const std::pair<const char*, NumberFormat> kCases[] = {
        {"", {}},     {"P", {}},        {"PC", {}},  {"PCx", {}}, {"PC+2", {}},
        {"PC-2", {}}, {"XY2", {}},      {"pc2", {}}, {"PC25", {Kind::kPercent, 2}},
        {"DP0", {Kind::kFixed, 0}},     {"DP9", {Kind::kFixed, 9}},
    };
    for (const auto& [code, format] : kCases) EXPECT_EQ(parse_number_format(code), format) << code;
}

TEST(NumberFormat, FormatsNumbersOnly) {
    // A percent code scales by 100 before it rounds: 0.1234 becomes 12.34, and PC1 leaves 12.3%.
    // An empty code falls back to the plain text of the number.
    const std::tuple<TableValue, const char*, std::string> kCases[] = {
        {TableValue::real(0.1234), "PC1", "12.3%"},
        {TableValue::integer(3), "DP2", "3.00"},
        {TableValue::integer(-5), "DP1", "-5.0"},
        {TableValue::real(2.5), "DP0", "2"},  // round half to even, as decimal formatting does
        {TableValue::text("abc"), "PC2", "abc"},
        {TableValue::not_available(), "DP2", "n/a"},
        {TableValue::real(1.5), "", "1.5"},
    };
    for (const auto& [value, code, text] : kCases) {
        EXPECT_EQ(cell_number_text(value, parse_number_format(code)), text) << code;
    }
}

TEST(TableValueCompare, NumbersThenTextsByBytes) {
    const auto less = [](const TableValue& a, const TableValue& b) { return TableValue::compare(a, b) < 0; };
    // By their texts "10" would come before "2"; numbers have to rank by value.
    EXPECT_TRUE(less(TableValue::integer(2), TableValue::integer(10)));
    EXPECT_TRUE(less(TableValue::integer(10), TableValue::text("a")));
    EXPECT_TRUE(less(TableValue::text("a"), TableValue::text("ab")));
    EXPECT_TRUE(less(TableValue::real(1.5), TableValue::integer(2)));
    // The first byte, 0xc3, is 195 unsigned and so above Z at 90. Read as a signed char it would
    // be negative and the order would flip.
    EXPECT_TRUE(less(TableValue::text("Z"), TableValue::text("\xc3\xa9")));  // bytes, unsigned
    EXPECT_TRUE(less(TableValue::empty(), TableValue::boolean(false)));      // "" before "false"
    EXPECT_TRUE(TableValue::compare(TableValue::integer(2), TableValue::real(2.0)) == 0);
}

// NaN sorts after every number and ties with NaN, and an integer against a float compares
// exactly, so equivalence stays transitive and std::sort is well defined.
TEST(TableValueCompare, IsAStrictWeakOrdering) {
    EXPECT_TRUE(TableValue::compare(TableValue::real(kNaN), TableValue::integer(5)) > 0);
    EXPECT_TRUE(TableValue::compare(TableValue::real(kNaN), TableValue::real(kInf)) > 0);
    // NaN still ranks as a number, so it stays ahead of even the empty text.
    EXPECT_TRUE(TableValue::compare(TableValue::real(kNaN), TableValue::text("")) < 0);
    // Above 2^53 a double cannot hold every integer: 2^53 + 1 converts to 2^53. Comparing through
    // double would tie both integers with the float although they differ from each other, and
    // equivalence would no longer be transitive.
    const std::int64_t big = std::int64_t{1} << 53;
    EXPECT_TRUE(TableValue::compare(TableValue::integer(big + 1), TableValue::real(static_cast<double>(big))) > 0);

    std::vector<TableValue> values = {TableValue::integer(big),     TableValue::integer(big + 1),
                                      TableValue::real(double(big)), TableValue::real(kNaN),
                                      TableValue::real(-kInf),       TableValue::text("b"),
                                      TableValue::empty(),           TableValue::not_available(),
                                      TableValue::boolean(true),     TableValue::integer(-3),
                                      TableValue::real(0.5),         TableValue::real(kNaN)};
    // Every triple: irreflexive, and equivalence is transitive.
    const auto cmp = [](const TableValue& a, const TableValue& b) { return TableValue::compare(a, b); };
    for (const auto& a : values) {
        EXPECT_FALSE(cmp(a, a) < 0);
        for (const auto& b : values) {
            // Swapping the arguments must flip the sign, or the result of a sort would depend on
            // which side a value happened to be passed.
            EXPECT_EQ(cmp(a, b) < 0, cmp(b, a) > 0);
            for (const auto& c : values) {
                if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                    EXPECT_TRUE(cmp(a, c) == 0);
                }
                if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                    EXPECT_TRUE(cmp(a, c) < 0);
                }
            }
        }
    }
    // The fixed seed keeps runs repeatable. The checks below hold for any starting order, since
    // they look at no position where an unstable sort could swap two distinguishable ties.
    std::mt19937 random(7);
    std::shuffle(values.begin(), values.end(), random);
    std::sort(values.begin(), values.end(), [&](const auto& a, const auto& b) { return cmp(a, b) < 0; });
    EXPECT_EQ(table_value_text(values[0]), "-inf");
    // Sorted, the numbers are -inf, -3, 0.5, the three around 2^53 and two NaN, which fill places
    // 0 to 7. The first text, the empty one, therefore lands at 8.
    EXPECT_TRUE(std::isnan(values[6].as_float()));
    EXPECT_TRUE(std::isnan(values[7].as_float()));
    EXPECT_EQ(values[8], TableValue::empty());
}

TEST(TableValueEquality, KindsDifferAndFloatsCompareByBits) {
    // compare ranks an integer and a float of the same value as a tie, so a tie there does not
    // imply equality here.
    EXPECT_NE(TableValue::integer(1), TableValue::real(1.0));
    EXPECT_EQ(TableValue::real(kNaN), TableValue::real(kNaN));  // keys compare by bits
}

// Short texts sit in the value and longer ones in a block of their own: both must keep their
// bytes through copies, moves and assignments over either form.
TEST(TableValueText, KeepsItsBytesEitherSideOfTheInlineSize) {
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after 8 bytes. The lengths 14 and 15 stand next to each other to catch a slip at the
    // boundary.
    const std::string kTexts[] = {"", "a", std::string("14 bytes\0 here", 14), "fifteen bytes!!",
                                  std::string(1000, 'x'), "Instrument 199"};
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        const TableValue value = TableValue::text(text);
        EXPECT_EQ(value.as_text(), text);
        TableValue copy = value;
        EXPECT_EQ(copy, value);
        EXPECT_EQ(hash_value(copy), hash_value(value));
        TableValue moved = std::move(copy);
        EXPECT_EQ(moved.as_text(), text);
        for (const std::string& other : kTexts) {
            TableValue target = TableValue::text(other);
            // Each text is assigned over each other one, so short replaces long and long replaces
            // short. The number assigned last checks that a text can also give way to another
            // kind.
            target = value;
            EXPECT_EQ(target.as_text(), text);
            target = TableValue::text(other);
            EXPECT_EQ(target.as_text(), other);
            target = TableValue::real(1.5);
            EXPECT_EQ(target.as_float(), 1.5);
        }
        // An assignment that dropped its own block before reading the source would lose the text
        // here.
        moved = moved;
        EXPECT_EQ(moved.as_text(), text);
    }
    std::vector<TableValue> grown;
    // Growing the vector relocates the values already in it, with lengths from 0 to 99 covering
    // both forms.
    for (int at = 0; at < 100; ++at) grown.push_back(TableValue::text(std::string(at, 'a' + at % 26)));
    for (int at = 0; at < 100; ++at) EXPECT_EQ(grown[at].as_text(), std::string(at, 'a' + at % 26));
    // Equal lengths and a difference in the last byte alone: a comparison that stopped early would
    // call these equal.
    EXPECT_NE(TableValue::text("fifteen bytes!!"), TableValue::text("fifteen bytes!?"));
    EXPECT_EQ(TableValue::compare(TableValue::text("fifteen bytes!!"), TableValue::text("fifteen bytes!")),
              std::weak_ordering::greater);
}

}  // namespace
}  // namespace velmar::table
