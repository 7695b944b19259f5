/*
 * Pins the contents of the mock seed, the times and rows of its audit table, and the helpers that
 * build and order rows. Expected values are written out as literals, so a change to the seed data
 * or to a text format fails here. Tests that alter rows work on their own result of mock::seed()
 * or on an empty RowMap, so no state passes between them. Audit times are milliseconds since the
 * start of 1970, turned into text and back.
 */
#include <gtest/gtest.h>

#include "agentdata/agentdata/audit.hpp"
#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/agentdata/row.hpp"

namespace velmar::agentdata {
namespace {

TEST(MockSeed, DescribesTheTimelogSchema) {
    const MockSeed seed = mock::seed();
    std::vector<std::string> tables;
    for (const TableDesc& table : seed.listing.tables) tables.push_back(table.name);
    EXPECT_EQ(tables, (std::vector<std::string>{"_audit", "entry", "person", "project", "task"}));
    EXPECT_EQ(seed.listing.primary_key_of("entry"), (std::vector<std::string>{"id"}));
    EXPECT_EQ(seed.listing.primary_key_of("nope"), std::nullopt);
    // The size must hold before versions[0] and versions[1] are read, so this check stops the
    // test. The script sizes below are exact: one added space in either script breaks them.
    ASSERT_EQ(seed.listing.versions.size(), 3u);
    EXPECT_EQ(seed.listing.versions[0].script.size(), 1146u);
    EXPECT_EQ(seed.listing.versions[1].script.size(), 139u);
    EXPECT_EQ(seed.level, SchemaAccess::kEditor);

    const auto& entries = seed.rows.at("entry");
    EXPECT_EQ(entries[0], (Row{{{"id", Value::integer(1)}, {"person_id", Value::integer(1)},
                               {"task_id", Value::integer(1)}, {"day", Value::text("2026-07-01")},
                               {"hours", Value::floating(0.5)}, {"note", Value()}}}));
    EXPECT_EQ(entries[1].get("task_id"), Value::integer(8));
    EXPECT_EQ(entries[1].get("day"), Value::text("2026-07-04"));
    EXPECT_EQ(entries[1].get("note"), Value::text("pairing"));
    EXPECT_EQ(entries[200].get("day"), Value::text("2026-08-13"));
    const auto& tasks = seed.rows.at("task");
    EXPECT_EQ(tasks[0].get("title"), Value::text("Design ALPHA"));
    EXPECT_EQ(tasks[8].get("title"), Value::text("Review ALPHA"));
    EXPECT_EQ(tasks[1].get("default_unit"), Value::text("hours"));
    EXPECT_EQ(tasks[4].get("created_at"), Value::text("2026-06-01 09:00:00"));
    EXPECT_EQ(seed.rows.at("_audit")[2].get("before"), Value::text(R"({"id":7,"default_unit":null})"));
}

TEST(MockSeed, ReportMonthFollowsTheTables) {
    MockSeed seed = mock::seed();
    EXPECT_FALSE(mock::view_rows(seed.rows, "other"));
    // An emptied table and a missing one differ. Without project rows the view still yields its
    // rows, with "" as the project, while erasing task further down leaves it with no result at
    // all.
    seed.rows["project"].clear();
    const auto rows = mock::view_rows(seed.rows, "report_month");
    ASSERT_TRUE(rows);
    for (const Row& row : *rows) EXPECT_EQ(row.get("project"), Value::text(""));
    EXPECT_EQ(rows->front().get("month"), Value::text("2026-07"));
    seed.rows.erase("task");
    EXPECT_FALSE(mock::view_rows(seed.rows, "report_month"));
}

TEST(AuditTime, FormatsAndParses) {
    EXPECT_EQ(mock::format_audit_time(0), "1970-01-01 00:00:00");
    // The division has to round down, not toward zero: -1 ms belongs to the last second of 1969,
    // and truncation would give 1970-01-01 00:00:00.
    EXPECT_EQ(mock::format_audit_time(-1), "1969-12-31 23:59:59");
    EXPECT_EQ(mock::format_audit_time(1756857600000), "2025-09-03 00:00:00");
    // A missing day counts as 1 and a missing time as midnight. February 2024 has 29 days, so day
    // 30 becomes March 1, and hour 25 then makes it March 2 at 01:00:00.
    const std::pair<const char*, std::int64_t> kCases[] = {
        {"2025-09-03", 1756857600000},
        {"2025-09-03T00:00:01", 1756857601000},
        {"2025-13-01 00:00:00", 1767225600000},  // month 13: January of the next year
        {"2024-02-30 25:00:00", 1709341200000},  // day and hour carry over
        {"x", -62167219200000},                  // unreadable year 0, January 1st
        {"x-y", -62169897600000},                // month 0 carries back to December
    };
    for (const auto& [text, ms] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(mock::parse_audit_time(text), ms);
    }
    // The text has no milliseconds, so these are whole seconds; a fraction would be lost on the
    // way. The last one is 9999-12-31 23:59:59.
    for (std::int64_t ms : {0LL, -86401000LL, 1789045200000LL, 253402300799000LL})
        EXPECT_EQ(mock::parse_audit_time(mock::format_audit_time(ms)), ms);
}

TEST(AuditTable, IdsAndImages) {
    RowMap rows;
    const Row image{{{"b", Value::integer(1)}, {"a", Value::text("x")}, {"c", Value()}}};
    // The image sorts its keys: the cells b, a, c come out as a, b, c.
    EXPECT_EQ(mock::row_image(image), R"({"a":"x","b":1,"c":null})");
    mock::append_audit_row(rows, 0, "you", AuditOp::kInsert, "t", "1", nullptr, &image);
    EXPECT_EQ(rows.at("_audit")[0].get("id"), Value::integer(1));
    // The next id is 8: a numeric 7 counts as a number, and the text 99 is passed over.
    rows["_audit"].push_back(Row{{{"id", Value::numeric("7")}}});
    rows["_audit"].push_back(Row{{{"id", Value::text("99")}}});
    mock::append_audit_row(rows, 0, "you", AuditOp::kDelete, "t", "1", &image, nullptr);
    EXPECT_EQ(rows.at("_audit").back().get("id"), Value::integer(8));
    EXPECT_TRUE(rows.at("_audit").back().get("after").is_null());
}

TEST(RowGrid, CellHelpers) {
    const std::vector<std::string> table{"id", "name", "email"};
    const std::vector<std::string> listed{"name"};
    const std::vector<Value> tuple{Value::text("x")};
    EXPECT_EQ(Row::fill_columns(table, listed, tuple),
              (Row{{{"id", Value()}, {"name", Value::text("x")}, {"email", Value()}}}));
    const std::vector<std::string> names{"a", "b", "c"};
    const std::vector<Value> values{Value::integer(1), Value::integer(2), Value::integer(3)};
    // The range is half open: 1 to 3 takes indexes 1 and 2.
    EXPECT_EQ(Row::from_pairs(names, values, 1, 3),
              (Row{{{"b", Value::integer(2)}, {"c", Value::integer(3)}}}));
    // With a duplicate name get returns the first cell. An unknown name gives null, so a missing
    // column and a null cell look alike through get.
    const Row twice{{{"a", Value::integer(1)}, {"a", Value::integer(2)}}};
    EXPECT_EQ(twice.get("a"), Value::integer(1));
    EXPECT_TRUE(twice.get("z").is_null());
    const Row null_row{{{"a", Value()}}};
    // With true the value goes ahead of null, with false null goes ahead of the value.
    EXPECT_TRUE(Row::compare_by(twice, null_row, "a", true));
    EXPECT_TRUE(Row::compare_by(null_row, twice, "a", false));
}

}  // namespace
}  // namespace velmar::agentdata
