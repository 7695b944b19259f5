/*
 * Pins the fixed answers of the demo fixtures: the catalogue of types, the word parsers, the
 * property checks, the default views and the generated rows. A spec flows from demo_data_spec or
 * default_views through check_properties, which turns it into funds and days. generate_rows takes
 * that same shape of funds and days and derives its numbers from unit_value, so a change to that
 * function shifts the figures in the rows too. Nothing here reads the clock: wherever today
 * matters it is passed in as a day text.
 */
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/fixtures.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::PropertyValue;
namespace fx = fixtures;

// These are golden values. The row test recomputes its figures with unit_value itself, so it would
// still pass if the function changed; only these two literals hold its output in place.
TEST(Fixtures, UnitValueIsTheWorkedExample) {
    EXPECT_DOUBLE_EQ(fx::unit_value("abc"), 0.39596574888435465);
    EXPECT_DOUBLE_EQ(fx::unit_value(""), -0.649080499193085);
}

TEST(Fixtures, CatalogueSelectsByTheExactTypeWord) {
    EXPECT_EQ(fx::data_types().size(), 2u);
    EXPECT_EQ(fx::type_fields("Position").size(), 31u);
    EXPECT_EQ(fx::type_fields("DailyPnl").size(), 6u);
    EXPECT_EQ(fx::type_properties("Position").size(), 21u);
    EXPECT_EQ(fx::type_properties("DailyPnl").size(), 2u);
    EXPECT_EQ(fx::type_roles("DailyPnl").size(), 2u);
    // Each word misses a real type by one detail: a plural, a lower-case letter, a trailing space,
    // an unknown name, nothing at all. Lookup neither trims nor folds case, and a miss gives empty
    // lists rather than an error.
    for (const char* other : {"Positions", "position", "Position ", "Instrument", ""}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(fx::type_fields(other).empty());
        EXPECT_TRUE(fx::type_properties(other).empty());
        EXPECT_TRUE(fx::type_roles(other).empty());
    }

    // Counts, over both types together, the fields that carry an explicit type. A field with one
    // must also have a return_type, because that is dereferenced without a check of its own.
    int dated = 0;
    for (const char* type : {"Position", "DailyPnl"}) {
        for (const FieldSpec& field : fx::type_fields(type)) {
            EXPECT_FALSE(field.format || field.cell_type || field.aggregation_type) << field.id;
            if (field.type) {
                ++dated;
                EXPECT_EQ(*field.type, "date");
                EXPECT_EQ(field.return_type->word(), "STRING");
            }
        }
    }
    EXPECT_EQ(dated, 2);

    // Properties are checked by position as well as by id, so inserting or reordering catalogue
    // entries breaks these lines even when the content is unchanged.
    const auto properties = fx::type_properties("Position");
    EXPECT_EQ(properties[0].id, "fundIds");
    EXPECT_EQ(properties[0].values.size(), 20u);
    EXPECT_EQ(properties[0].description, "REQUIRED — funds to include");
    EXPECT_EQ(properties[3].id, "pricingSource");
    EXPECT_FALSE(properties[3].description.has_value());
    EXPECT_EQ(properties[17].values[0], "0.9937185");
    EXPECT_EQ(fx::type_properties("DailyPnl")[1].id, "dateRange");
}

TEST(Fixtures, AssetClassByFirstSegment) {
    // Only the text before the first bar decides, matched with case: "Macro|Rates|US" is judged by
    // "Macro" and gives "Rates & FX". "|Equity" has an empty first segment, so it falls to "Cash"
    // like any unmatched word.
    const std::tuple<const char*, const char*> kCases[] = {
        {"Equity|Tech", "Equities"}, {"Equity", "Equities"},   {"Macro|Rates|US", "Rates & FX"},
        {"Macro|FX", "Rates & FX"},  {"Credit|IG", "Credit"},  {"equity", "Cash"},
        {"Cash", "Cash"},            {"|Equity", "Cash"},      {"", "Cash"},
    };
    for (auto [path, expected] : kCases) EXPECT_EQ(fx::asset_class_of(path), expected) << path;
}

TEST(Fixtures, DayAndPeriodWords) {
    // Days are counted from 1 January 1970, which is day 0.
    EXPECT_EQ(fx::parse_day("19700101"), 0);
    // Days and months out of range roll over instead of failing. February 2026 has 28 days, so its
    // 30th becomes 2 March; month 13 of 2026 is January 2027, whose 40th day is 9 February.
    EXPECT_EQ(fx::day_text(*fx::parse_day("20260230")), "20260302");
    EXPECT_EQ(fx::day_text(*fx::parse_day("20261340")), "20270209");
    EXPECT_FALSE(fx::parse_day("2026081"));
    EXPECT_FALSE(fx::parse_day("2026-08-16"));

    // A period is P, an optional single sign, digits, then D or W, where a week counts seven days.
    // The most negative 64-bit value must parse although its digits alone exceed the positive
    // maximum, so the sign has to take part in the conversion rather than be applied afterwards.
    const std::tuple<const char*, std::optional<std::int64_t>> kPeriods[] = {
        {"P7D", 7},   {"P2W", 14}, {"P-3D", -3}, {"P+4D", 4}, {"p7d", std::nullopt},
        {"PD", std::nullopt}, {"PW", std::nullopt}, {"P+D", std::nullopt}, {"P-W", std::nullopt},
        {"P+-3D", std::nullopt}, {"P3", std::nullopt}, {"P3DD", std::nullopt},
        {"P-9223372036854775808D", INT64_MIN},
        {"P9223372036854775808D", std::nullopt},     // does not fit 64 bits
        {"P2000000000000000000W", std::nullopt},     // its seven-fold does not
    };
    for (auto [text, days] : kPeriods) EXPECT_EQ(fx::parse_period(text), days) << text;
}

// Keeps the demo funds and replaces only the date range, so a failure in a case built with this
// comes from the dates.
DataSpec daily(const char* from, const char* to) {
    DataSpec spec = fx::demo_data_spec("DailyPnl");
    spec.properties.insert_or_assign("dateRange", PropertyValue::DateRange{from, to});
    return spec;
}

TEST(Fixtures, PropertyChecks) {
    constexpr const char* kToday = "20260913";
    const char* const kInvalid = "property 'dateRange' has invalid dates";
    // The day count includes both ends of the range. It stays 0 for cases without resolved days,
    // and first_day is then not compared.
    struct Case {
        DataSpec spec;
        std::vector<std::string> messages;  // empty: passes
        std::size_t days = 0;
        const char* first_day = "";
    };
    DataSpec bare_position{.type = "Position"};
    DataSpec bare_daily{.type = "DailyPnl"};
    DataSpec plain_funds = fx::demo_data_spec("Position");
    plain_funds.properties.insert_or_assign("fundIds", PropertyValue::Vanilla{"QEN Keystone Core"});
    DataSpec empty_funds = fx::demo_data_spec("Position");
    // An empty list is reported with the same message as a value that is no list at all.
    empty_funds.properties.insert_or_assign("fundIds", PropertyValue::List{});
    DataSpec outsider = fx::demo_data_spec("Position");
    // A fund that the catalogue does not offer still passes: the check looks at the shape of the
    // value, not at membership.
    outsider.properties.insert_or_assign("fundIds", PropertyValue::List{{"Somebody Else"}});
    DataSpec single_date = fx::demo_data_spec("DailyPnl");
    single_date.properties.insert_or_assign("dateRange", PropertyValue::Date{"20260913"});
    DataSpec position_bad_range = fx::demo_data_spec("Position");
    // Position does not take a dateRange, so even an unreadable one is ignored and no days are
    // resolved.
    position_bad_range.properties.insert_or_assign("dateRange", PropertyValue::Date{"x"});

    // Periods count back from today, 13 September 2026: P5D starts on the 8th and gives 6 days
    // with both ends, P1W starts on the 6th and gives 8. A negative period runs forward, so today
    // to P-3D covers the 13th to the 16th, while today to P5D ends before it starts and is
    // invalid. 1 August to 1 September is 31 + 1 = 32 days, one over the limit. The two far-future
    // ends are in order and only 6 days apart, so their year alone makes them fail.
    const Case kCases[] = {
        {bare_position, {"required property 'fundIds' is not set"}},
        {bare_daily, {"required property 'fundIds' is not set", "required property 'dateRange' is not set"}},
        {plain_funds, {R"(property 'fundIds' has the wrong shape (expected {"values": [...]}))"}},
        {empty_funds, {R"(property 'fundIds' has the wrong shape (expected {"values": [...]}))"}},
        {outsider, {}},
        {single_date, {R"(property 'dateRange' has the wrong shape (expected {"dateFrom", "dateTo"}))"}},
        {position_bad_range, {}},
        {daily("P5D", "today"), {}, 6, "20260908"},
        {daily("P1W", "today"), {}, 8, "20260906"},
        {daily("today", "P5D"), {kInvalid}},
        {daily("today", "P-3D"), {}, 4, "20260913"},
        {daily("p7d", "today"), {kInvalid}},
        {daily("2026-09-13", "today"), {kInvalid}},
        {daily("20260801", "20260831"), {}, 31, "20260801"},
        {daily("20260801", "20260901"), {"date range spans 32 days; the maximum is 31"}},
        // Periods are checked: the largest negative count would overflow today's day number.
        {daily("P-9223372036854775808D", "today"), {kInvalid}},
        {daily("today", "P-9223372036854775808D"), {kInvalid}},
        // A day whose year needs five digits cannot be written as a day text.
        {daily("P-2920000D", "P-2920005D"), {kInvalid}},
    };
    for (const Case& c : kCases) {
        // Used only to label a failing case. The property may be absent or hold another shape, and
        // get then yields null, so both are handled before the dates are read.
        const auto* range = c.spec.properties.contains("dateRange")
                                ? c.spec.properties.at("dateRange").get<PropertyValue::DateRange>()
                                : nullptr;
        SCOPED_TRACE(testing::Message() << c.spec.type << " " << (range ? range->date_from + ".." + range->date_to : ""));
        const auto checked = fx::check_properties(c.spec, kToday);
        // Messages are compared as a whole list, so their order counts: the missing funds are
        // reported before the missing date range.
        if (!c.messages.empty()) {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error(), c.messages);
            continue;
        }
        ASSERT_TRUE(checked) << checked.error().front();
        EXPECT_EQ(checked->days.size(), c.days);
        if (c.days > 0) {
            EXPECT_EQ(checked->days.front(), c.first_day);
        }
        EXPECT_FALSE(checked->funds.empty());
    }
    // An unreadable today only matters where an end needs it.
    EXPECT_FALSE(fx::check_properties(daily("P5D", "today"), "2026-09-13"));
    // Both ends are plain days here, so the malformed today is never needed and the check passes.
    EXPECT_TRUE(fx::check_properties(daily("20260901", "20260902"), "2026-09-13"));
}

TEST(Fixtures, DefaultViewsByTypeAndRole) {
    // The role is matched with case: "pm" gets the same view as no role, and only "PM" gets the
    // daily pivot. Position gives one view for either role.
    const std::tuple<const char*, const char*, const char*> kCases[] = {
        {"Position", "PM", "Positions by strategy"},
        {"Position", "", "Positions by strategy"},
        {"DailyPnl", "", "P&L by strategy"},
        {"DailyPnl", "pm", "P&L by strategy"},
        {"DailyPnl", "PM", "P&L — daily pivot"},
    };
    for (auto [type, role, name] : kCases) {
        const auto views = fx::default_views(type, role);
        ASSERT_EQ(views.size(), 1u) << type << "/" << role;
        EXPECT_EQ(views[0].name, name);
        EXPECT_TRUE(views[0].include_leaves && views[0].show_totals);
        EXPECT_FALSE(views[0].data_spec.user_id);
        const auto* funds = views[0].data_spec.properties.at("fundIds").get<PropertyValue::List>();
        ASSERT_NE(funds, nullptr);
        EXPECT_EQ(funds->values, std::vector<std::string>{"QEN Keystone Core"});
        // Every default view passes the checks it is meant to demonstrate.
        EXPECT_TRUE(fx::check_properties(views[0].data_spec, "20260913"));
    }
    EXPECT_TRUE(fx::default_views("Instrument", "PM").empty());
    // auto copies the view out of the returned list, so it stays valid after that temporary is
    // gone.
    const auto pivot = fx::default_views("DailyPnl", "PM")[0];
    EXPECT_TRUE(pivot.columns.empty());
    ASSERT_EQ(pivot.column_groupings.size(), 1u);
    EXPECT_EQ(pivot.pivot_columns[0].cell_type, fx::signed_bar_cell());
}

TEST(Fixtures, MonthKeysAndValuationDates) {
    std::vector<std::string> keys;
    fx::month_keys(0, 3, 2025, 3, 1, keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"20250101", "20250201", "20250301"}));
    // The dates are the given month and the two before it, oldest first, crossing the year where
    // needed. The 31st is brought down to the 28th, a day that exists in every month.
    EXPECT_EQ(fx::valuation_dates("20260131"),
              (std::array<std::string, 3>{"20251128", "20251228", "20260128"}));
    // Dashes and short texts fall back to 2026-08-16.
    EXPECT_EQ(fx::valuation_dates("2026-09-13"),
              (std::array<std::string, 3>{"20260616", "20260716", "20260816"}));
    // Month 13 gives the same dates as a short text here, unlike parse_day, which rolls it into
    // the next year.
    EXPECT_EQ(fx::valuation_dates("2026"), fx::valuation_dates("20261316"));
}

TEST(Fixtures, StripWhitespaceDropsEveryUnicodeSpace) {
    // The non-ASCII spaces take two or three bytes in UTF-8, and their trailing bytes also occur
    // inside ordinary letters. Stripping must therefore work on whole code points, never on single
    // bytes.
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"Kestrel Grid Systems", "KestrelGridSystems"},
        {" a\tb\nc\vd\fe\rf ", "abcdef"},
        {"a\u0085b\u00A0c\u1680d", "abcd"},                         // next line, no-break, ogham
        {"a\u2000b\u200Ac\u2028d\u2029e", "abcde"},                // the space block's ends, separators
        {"a\u202Fb\u205Fc\u3000d", "abcd"},                         // narrow, math, ideographic
        {"Zo\u00EB\u200B\u2060\u00A0Fund", "Zo\u00EB\u200B\u2060Fund"},  // zero widths are no White_Space
    };
    for (const auto& [text, stripped] : kCases) EXPECT_EQ(fx::strip_whitespace(text), stripped) << text;
}

TEST(Fixtures, GeneratedRowsAreFixedFunctionsOfTheirKeys) {
    // The days are left empty because Position rows take their date from the today argument
    // instead.
    const fx::ResolvedProperties two_funds{{"QEN Keystone Core", "QEN Green Shift"}, {}};
    const auto rows = fx::generate_rows("Position", two_funds, "20260913");
    // Two funds times eight instruments, with all rows of the first fund before those of the
    // second; row 8 therefore opens the second fund.
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows, fx::generate_rows("Position", two_funds, "20260913"));
    for (const DataRow& row : rows) EXPECT_EQ(row.size(), 33u);

    const std::vector<std::string> tickers{"UST10Y", "BUND", "EURUSD", "AAPL", "NVDA", "XOM", "CDXIG", "USD"};
    for (std::size_t k = 0; k < 8; ++k) {
        const DataRow& row = rows[k];
        EXPECT_EQ(cell_text(row, "Instrument.ticker"), tickers[k]);
        // The three valuation dates are dealt out in turn, so rows 0, 3 and 6 share the oldest.
        EXPECT_EQ(cell_text(row, "Instance.valuationDate"), fx::valuation_dates("20260913")[k % 3]);
        // The formulas, recomputed from the unit values of the row's keys.
        const std::string base = "QEN Keystone Core/" + std::string(fx::kInstruments[k].name) + "/20260913";
        // The row key is fund, instrument name and day, with a suffix for each figure. Exact
        // comparison of doubles works because the same operations run in the same order. The
        // benchmark is taken from the exposure after rounding; using the raw product could differ
        // by one.
        const double exposure = std::round(fx::unit_value(base + "/exp") * 1000000);
        EXPECT_EQ(std::get<double>(row.at("Position.exposure")), exposure);
        EXPECT_EQ(std::get<double>(row.at("Position.marketValue")), std::fabs(exposure));
        EXPECT_EQ(std::get<double>(row.at("Benchmark.msciWorld")), std::round(exposure * 0.8));
    }
    EXPECT_EQ(cell_text(rows[1], "Instrument.currency"), "EUR");
    EXPECT_EQ(cell_text(rows[0], "Instrument.currency"), "USD");
    EXPECT_EQ(cell_text(rows[6], "Position.assetClass"), "Credit");
    EXPECT_EQ(cell_text(rows[8], "Position.fundId"), "QEN Green Shift");

    const fx::ResolvedProperties daily{{"QEN Keystone Core"}, {"20260912", "20260913"}};
    const auto pnl = fx::generate_rows("DailyPnl", daily, "ignored");
    ASSERT_EQ(pnl.size(), 16u);
    EXPECT_EQ(pnl, fx::generate_rows("DailyPnl", daily, "20991231"));  // today plays no part
    // One fund over two days gives eight rows a day, so row 8 is the first instrument on the
    // second day, keyed by that day and not by today.
    const double p = std::round(fx::unit_value("QEN Keystone Core/UST 10Y/20260913/pnl") * 250000);
    EXPECT_EQ(std::get<double>(pnl[8].at("DailyPnl.totalPnl")), p);
    EXPECT_EQ(std::get<double>(pnl[8].at("DailyPnl.navContrib")), std::round(p / 10));
    EXPECT_TRUE(fx::generate_rows("Instrument", daily, "20260913").empty());
}

}  // namespace
}  // namespace velmar::velmar_dataview
