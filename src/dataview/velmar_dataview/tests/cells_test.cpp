/*
 * Pins down the mock's rules for cells: how a number or a missing cell becomes text, how cells of
 * unlike kinds are ordered, where rows without a value go in a sort, and which texts a filter
 * keeps. The rules are given as small cases with their results. filter_keep also adds to a list of
 * warnings its caller owns, so one test passes the same list through several calls to see what is
 * repeated.
 */
#include <cmath>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/cells.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::SortOrder;
using dataview::WildcardExpr;
using dataview::WireFilter;

TEST(CellText, NumbersAndTexts) {
    // Whole numbers have neither fraction nor exponent, and -0.0 loses its sign. 1e20 is past the
    // range of a 64-bit integer (about 9.2e18), so a conversion by way of one would give a wrong
    // text.
    const std::tuple<double, const char*> kCases[] = {
        {3.0, "3"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {-7.0, "-7"},
        {0.1, "0.1"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (auto [number, text] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(number_text(number), text);
    }
    const DataRow row{{"a", CellValue{std::string("Macro")}}};
    EXPECT_EQ(cell_text(row, "a"), "Macro");
    // A field the row lacks reads as empty text, not as an error.
    EXPECT_EQ(cell_text(row, "missing"), "");
}

TEST(CompareCells, IsATotalOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CellValue two{2.0}, ten{10.0}, one{1.0}, not_a_number{nan}, text_two{std::string("2")},
        text_nine{std::string("9")};
    EXPECT_EQ(compare_cells(nullptr, nullptr), std::weak_ordering::equivalent);
    // A null pointer is a missing cell and comes before a number.
    EXPECT_EQ(compare_cells(nullptr, &one), std::weak_ordering::less);
    EXPECT_EQ(compare_cells(&two, &ten), std::weak_ordering::less);
    // NaN after every other number and equal to itself, so sorting stays well defined.
    EXPECT_EQ(compare_cells(&one, &not_a_number), std::weak_ordering::less);
    EXPECT_EQ(compare_cells(&not_a_number, &ten), std::weak_ordering::greater);
    EXPECT_EQ(compare_cells(&not_a_number, &not_a_number), std::weak_ordering::equivalent);
    // Text is not read as a number here: "2" comes after the number 10, and 10 comes before "9".
    EXPECT_EQ(compare_cells(&text_two, &ten), std::weak_ordering::greater);
    EXPECT_EQ(compare_cells(&ten, &text_nine), std::weak_ordering::less);

    // Transitivity over a mixed set: the sorted order has no inversions anywhere.
    std::vector<CellValue> values{text_nine, not_a_number, ten, text_two, two, one, not_a_number};
    std::sort(values.begin(), values.end(),
              [](const CellValue& a, const CellValue& b) { return compare_cells(&a, &b) < 0; });
    // Every pair is compared and not just neighbours, as an order that is not transitive can look
    // right from one value to the next and still be inverted further apart.
    for (std::size_t a = 0; a < values.size(); ++a) {
        for (std::size_t b = a + 1; b < values.size(); ++b) {
            EXPECT_NE(compare_cells(&values[a], &values[b]), std::weak_ordering::greater) << a << " " << b;
        }
    }
}

TEST(SortRowsBy, StableWithMissingValuesAtTheEnds) {
    auto make = [] {
        return std::vector<DataRow>{
            {{"k", CellValue{std::string("a")}}, {"v", CellValue{2.0}}},
            {{"k", CellValue{std::string("b")}}},
            {{"k", CellValue{std::string("c")}}, {"v", CellValue{1.0}}},
            {{"k", CellValue{std::string("d")}}, {"v", CellValue{2.0}}},
        };
    };
    auto keys = [](const std::vector<DataRow>& rows) {
        std::string out;
        for (const DataRow& row : rows) out += cell_text(row, "k");
        return out;
    };
    auto rows = make();
    sort_rows_by(rows, "v", SortOrder::Known::kAscending);
    // b has no v and comes first, then c with 1; a and d tie at 2 and keep their order.
    EXPECT_EQ(keys(rows), "bcad");
    rows = make();
    sort_rows_by(rows, "v", SortOrder::Known::kDescending);
    // Ties keep their order here too: a before d, where reversing the ascending result would give
    // "dacb".
    EXPECT_EQ(keys(rows), "adcb");
    rows = make();
    sort_rows_by(rows, "v", SortOrder::from_wire("sideways"));
    // An order word that is not known leaves the rows as they were.
    EXPECT_EQ(keys(rows), "abcd");
}

WireFilter filter(const char* wildcards, std::vector<std::string> values = {},
                  dataview::ValuesBoundary boundary = dataview::ValuesBoundary::kInclusive,
                  dataview::FilterLogical logical = dataview::FilterLogical::kAnd) {
    WireFilter out;
    if (wildcards != nullptr) out.wildcards = WildcardExpr::parse(wildcards);
    out.values = std::move(values);
    out.values_boundary = boundary;
    out.logical = logical;
    return out;
}

TEST(FilterKeep, WildcardsValuesAndTheirCombination) {
    using dataview::FilterLogical;
    using dataview::ValuesBoundary;
    struct Case {
        WireFilter filter;
        const char* text;
        bool keep;
    };
    // In wildcards | separates alternatives, & joins terms that must all hold, and ! turns round
    // its own term, so "!^Eq&Tech" keeps "Macro Tech" and drops "Equity|Tech". Values compare
    // exactly, case and trailing space included; exclusive drops the listed ones. With "^Eq" and
    // {"Cash"} together, kOr keeps "Cash", while kAnd drops "Equity", which only the wildcards
    // match.
    const Case kCases[] = {
        {filter("^Eq|^Cr"), "Equity", true},
        {filter("^Eq|^Cr"), "Credit|IG", true},
        {filter("^Eq|^Cr"), "Macro", false},
        {filter("!^Eq&Tech"), "Macro Tech", true},
        {filter("!^Eq&Tech"), "Equity|Tech", false},
        {filter("^Cash$"), "Cash", true},
        {filter("^Cash$"), "Cash2", false},
        {filter("Rates$"), "Macro|Rates", true},
        {filter(nullptr, {"Macro"}), "Macro", true},
        {filter(nullptr, {"Macro"}), "macro", false},
        {filter(nullptr, {"Macro"}), "Macro ", false},
        {filter(nullptr, {"Macro"}, ValuesBoundary::kExclusive), "Equity", true},
        {filter(nullptr, {"Macro"}, ValuesBoundary::kExclusive), "", true},
        {filter(nullptr, {"Macro"}, ValuesBoundary::kExclusive), "Macro", false},
        {filter("^Eq", {"Cash"}, ValuesBoundary::kInclusive, FilterLogical::kOr), "Cash", true},
        {filter("^Eq", {"Cash"}, ValuesBoundary::kInclusive, FilterLogical::kOr), "Equity", true},
        {filter("^Eq", {"Cash"}, ValuesBoundary::kInclusive, FilterLogical::kAnd), "Equity", false},
        {filter("^Eq", {"Equity"}, ValuesBoundary::kInclusive, FilterLogical::kAnd), "Equity", true},
        {filter(nullptr), "anything", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.filter.wildcards_text() << " on " << c.text);
        std::vector<std::string> warnings;
        EXPECT_EQ(filter_keep(c.filter, c.text, "f", warnings), c.keep);
        EXPECT_TRUE(warnings.empty());
    }
}

TEST(FilterKeep, UninterpretableWildcardsWarnOnceAndLeaveTheValuesToDecide) {
    std::vector<std::string> warnings;
    const WireFilter odd = filter("a|b&c");
    // With the wildcards ignored and no values, nothing is left to refuse a text.
    EXPECT_TRUE(filter_keep(odd, "x", "Position.strategy", warnings));
    EXPECT_TRUE(filter_keep(odd, "y", "Position.strategy", warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "uninterpretable wildcards 'a|b&c' on 'Position.strategy' ignored by the mock");

    const WireFilter with_values = filter("a|b&c", {"x"});
    // The list of values now decides: x is in it, y is not. The same wildcards and field give the
    // same warning, so none is added.
    EXPECT_TRUE(filter_keep(with_values, "x", "Position.strategy", warnings));
    EXPECT_FALSE(filter_keep(with_values, "y", "Position.strategy", warnings));
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace velmar::velmar_dataview
