/*
 * Pins the exact text shown for feeds and the rules for looking them up. Tables of specs and
 * schedules are run through dataview_summary_line and schedule_label, and one vector of entries is
 * searched with find_feed_row and signals_on_channel. The helpers fill just the members these
 * functions are tested on and leave the others at their defaults.
 */
#include "feeds/feed_service/feed_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmar::feed_service {
namespace {

// The id is built from the name, so an empty name still yields the non-empty id "id.", which the
// unnamed spec below relies on.
std::vector<dataview::FieldSpec> fields(std::initializer_list<std::string_view> names) {
    std::vector<dataview::FieldSpec> out;
    for (std::string_view name : names) {
        dataview::FieldSpec field;
        field.id = "id." + std::string(name);
        field.name = std::string(name);
        out.push_back(std::move(field));
    }
    return out;
}

TEST(DataviewSummaryLine, NamesKindGroupingsAndValues) {
    struct Case {
        // These lists only refer to their arrays. The arrays live as long as kCases because the
        // cases are brace-initialized in place; a Case copied elsewhere would not keep them alive.
        std::initializer_list<std::string_view> rows, pivots, columns, pivot_columns;
        std::string_view line;
    };
    // A column grouping turns the line from Tree into Pivot and switches the listed values from
    // columns to pivot_columns, so the "Ignored" names must not appear. An empty part loses its
    // separator, but the × stays even without row groupings.
    const Case kCases[] = {
        {{}, {}, {"A", "B"}, {}, "Tree · A, B"},
        {{"Fund", "Book"}, {}, {"Exposure"}, {}, "Tree · Fund › Book · Exposure"},
        {{"Fund"}, {"Month"}, {"Ignored"}, {"PnL", "Risk"}, "Pivot · Fund × Month · PnL, Risk"},
        {{}, {"Month", "Day"}, {}, {"PnL"}, "Pivot · × Month › Day · PnL"},
        {{"Fund"}, {"Month"}, {"A"}, {}, "Pivot · Fund × Month"},
        {{}, {}, {}, {"Ignored"}, "Tree"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        DataViewSpec spec;
        spec.row_groupings = fields(c.rows);
        spec.column_groupings = fields(c.pivots);
        spec.columns = fields(c.columns);
        spec.pivot_columns = fields(c.pivot_columns);
        EXPECT_EQ(dataview_summary_line(spec), c.line);
    }
    // A field with no name falls back to its id: the first column prints "id." and the last prints
    // "raw.id".
    DataViewSpec unnamed;
    unnamed.columns = fields({"", "Named"});
    unnamed.columns.push_back(dataview::FieldSpec{});
    unnamed.columns.back().id = "raw.id";
    EXPECT_EQ(dataview_summary_line(unnamed), "Tree · id., Named, raw.id");
}

TEST(ScheduleLabel, DescribesCronsAndKeepsWhatItCannot) {
    // The six-field cron is described in words, while the five-field one and "x" come back
    // unchanged.
    const std::pair<FeedSchedule, std::string_view> kCases[] = {
        {{FeedSchedule::Live{}}, "live"},
        {{FeedSchedule::Once{}}, "once"},
        {{FeedSchedule::Other{"HOURLY"}}, "HOURLY"},
        {{FeedSchedule::Cron{"0 0 9 ? * MON-FRI"}}, "At 9 AM, on MON through FRI"},
        {{FeedSchedule::Cron{"0 0 9 * *"}}, "0 0 9 * *"},
        {{FeedSchedule::Cron{"x"}}, "x"},
        {{FeedSchedule::Cron{""}}, ""},
    };
    for (const auto& [schedule, label] : kCases) EXPECT_EQ(schedule_label(schedule), label);
}

FeedEntry entry(std::string_view id, std::string_view channel, std::string_view topic, FeedStatus status,
                bool signal = false) {
    FeedEntry out;
    out.id = id;
    out.address = FeedAddress::make(channel, topic);
    out.status = std::move(status);
    out.signal = signal;
    return out;
}

TEST(FeedLookups, FindOnlyHealthyEntriesAtTheExactAddress) {
    // Order matters here. "broken" and "odd" come before "good" at the same address, so a lookup
    // that ignored status would return them, and "later" shows that the first healthy match wins.
    const std::vector<FeedEntry> entries = {
        entry("broken", "c1", "t", {FeedStatus::Error{"x"}}),
        entry("odd", "c1", "t", {FeedStatus::Other{"PAUSED"}}),
        entry("upper", "c1", "T", {FeedStatus::Ok{}}),
        entry("good", "c1", "t", {FeedStatus::Pending{}}),
        entry("later", "c1", "t", {FeedStatus::Ok{}}),
        entry("sig-a", "c1", "", {FeedStatus::Ok{}}, true),
        entry("sig-err", "c1", "", {FeedStatus::Error{"x"}}, true),
        entry("sig-b", "c1", "other", {FeedStatus::Pending{}}, true),
        entry("sig-c2", "c2", "", {FeedStatus::Ok{}}, true),
    };
    const FeedEntry* found = find_feed_row(entries, "c1", "t");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, "good");
    EXPECT_EQ(find_feed_row(entries, "c1", "T")->id, "upper");
    EXPECT_EQ(find_feed_row(entries, "c1", "")->id, "sig-a");  // signals are searched too
    EXPECT_EQ(find_feed_row(entries, "c3", "t"), nullptr);

    std::vector<std::string> ids;
    // The topic plays no part here: "sig-b" is found under "other", while the failed signal and
    // the one on c2 are left out.
    for (const FeedEntry& signal : signals_on_channel(entries, "c1")) ids.push_back(signal.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"sig-a", "sig-b"}));
    EXPECT_TRUE(signals_on_channel(entries, "C1").empty());
}

}  // namespace
}  // namespace velmar::feed_service
