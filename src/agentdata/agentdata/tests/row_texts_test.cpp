/*
 * Checks the functions that turn audit rows, catalogs and result rows into display text. Most
 * cases sit in tables of input and expected output, and the loops compare one entry at a time, so
 * a new case is usually one more line. Expected values that depend on how a value is displayed are
 * built with the same display function, which leaves that format free to change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/core.h>

#include "agentdata/agentdata/row_texts.hpp"

namespace velmar::agentdata {
namespace {

TEST(RowTexts, HistoryHeadingsShowTheUtcTimeOfDayFlooredBeforeTheEpoch) {
    constexpr std::pair<std::int64_t, std::string_view> kCases[] = {
        {0, "00:00:00"},
        {-1, "23:59:59"},
        {-1000, "23:59:59"},
        {-1001, "23:59:58"},
        {86'399'999, "23:59:59"},
        {86'400'000, "00:00:00"},
        {1'700'000'000'123, "22:13:20"},
    };
    for (const auto& [at, time] : kCases) {
        SCOPED_TRACE(at);
        const AuditRow entry{.author = "ann", .at = at, .op = AuditOp::kDelete};
        EXPECT_EQ(history_heading(entry), fmt::format("{} · delete · ann", time));
    }
}

TEST(RowTexts, HistoryDetailsNameInsertsDeletesAndChangedColumns) {
    // Which images exist decides the text: only `after` is an insert, only `before` a delete, both
    // a list of changed columns. Neither, or two equal images, gives an empty text.
    const ImagePairs row{{"id", Value::integer(1)}, {"name", Value::text("a")}};
    const ImagePairs renamed{{"id", Value::integer(1)}, {"name", Value::text("b")}, {"extra", Value()}};
    const std::pair<AuditRow, std::string_view> kCases[] = {
        {AuditRow{}, ""},
        {AuditRow{.after = row}, "row inserted"},
        {AuditRow{.before = row}, "row deleted"},
        {AuditRow{.before = row, .after = row}, ""},
        // the surplus "extra" pair has nothing to compare with
        {AuditRow{.before = row, .after = renamed}, "name: a → b"},
    };
    for (const auto& [entry, detail] : kCases) {
        EXPECT_EQ(history_detail(entry), detail);
    }
}

TEST(RowTexts, ChangeLinesCompareKindAndPayload) {
    // NaN is not equal to itself, so a NaN left in place is still reported as a change.
    const double nan = std::nan("");
    struct Case {
        Value before;
        Value after;
        bool changed;
    };
    const Case kCases[] = {
        {Value::integer(1), Value::floating(1.0), true},
        {Value::floating(nan), Value::floating(nan), true},
        {Value::floating(0.5), Value::floating(0.5), false},
        {Value(), Value(), false},
        {Value(), Value::text(""), true},
        {Value::numeric("1.50"), Value::numeric("1.5"), true},
        {Value::text("x"), Value::text("x"), false},
        {Value::boolean(true), Value::boolean(false), true},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.before.to_display_text() + " / " + test.after.to_display_text());
        // The two sides have different names on purpose: pairs are matched by position, and the
        // label comes from the `before` side.
        const auto lines = change_lines({{"c", test.before}}, {{"other name", test.after}});
        // Must be an ASSERT, as `lines[0]` below would read past the end of an empty list.
        ASSERT_EQ(lines.size(), test.changed ? 1u : 0u);
        if (test.changed) {
            EXPECT_EQ(lines[0], fmt::format("c: {} → {}", test.before.to_display_text(), test.after.to_display_text()));
        }
    }
}

TEST(RowTexts, SchemaSummariesCountViewsApart) {
    Catalog catalog;
    catalog.schemas.push_back(CatalogSchema{.name = "empty", .version = 0});
    catalog.schemas.push_back(CatalogSchema{
        .name = "sales",
        .relations = {{.name = "a", .kind = SqlRelationKind::kTable},
                      {.name = "b", .kind = SqlRelationKind::kView},
                      {.name = "c", .kind = SqlRelationKind::kSystem}},
        .version = 12});
    // The number before the plus covers what is not a view: in sales, table a and system relation
    // c make 2, and view b makes the 1. Schemas keep the catalog's order.
    const std::vector<std::pair<std::string, std::string>> expected{{"empty", "v0 · 0 + 0"},
                                                                    {"sales", "v12 · 2 + 1"}};
    EXPECT_EQ(schema_summaries(catalog), expected);
}

TEST(RowTexts, CopiedLinesFollowTheSelectionAndBlankRowsPastThePage) {
    const std::vector<ValueRow> rows{{Value::integer(1), Value::text("a"), Value()},
                                     {Value::boolean(true)}};
    // Lines come out in selection order, not row order. Index 5 lies past the two rows and still
    // yields an empty line, so the result has one line per selected index.
    const std::vector<std::string> lines = copied_row_lines(rows, {1, 5, 0});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Value::boolean(true).to_display_text());
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "1\ta\t" + Value().to_display_text());
    EXPECT_TRUE(copied_row_lines(rows, {}).empty());
}

TEST(RowTexts, DockPairsStopAtTheShorterList) {
    const std::vector<ResultColumn> columns{{"id", {}}, {"name", {}}};
    // A missing value drops its column instead of showing a null, and in the second call the third
    // value, which has no column, is dropped.
    EXPECT_EQ(row_dock_pairs(columns, {Value::integer(3)}), (ImagePairs{{"id", Value::integer(3)}}));
    EXPECT_EQ(row_dock_pairs(columns, {Value::integer(3), Value::text("x"), Value::text("y")}),
              (ImagePairs{{"id", Value::integer(3)}, {"name", Value::text("x")}}));
}

}  // namespace
}  // namespace velmar::agentdata
