/*
 * Pins the cron checker, the wording of cron descriptions and the rule for schedule-only
 * subscriptions. Most tests walk a table of input and exact expected text, with a scoped trace
 * naming the row that failed. Parsing and describing are tested apart because they differ on
 * purpose in what they accept: some expressions that the checker refuses still get a description.
 * The smaller wording helpers are also called directly, to reach fields that are awkward to place
 * in a whole expression.
 */
#include "feeds/feed_service/cron_expr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "feeds/feed_service/publication.hpp"

namespace velmar::feed_service {
namespace {

constexpr std::string_view kBothDays = "Day-of-month and day-of-week cannot both be specified (one must be '?')";

// The rows fix the order of the checks: emptiness, then the field count, then the two day fields.
// Fields are split at runs of blanks, tabs and newlines, and blanks at either end add no field.
TEST(CronParse, AnswersTheFirstFailingCheck) {
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        // text                              error ("" = accepted)
        {"", "Expression is empty"},
        {" \t \n", "Expression is empty"},
        {"\u3000\u00a0", "Expression is empty"},  // Unicode blanks count as white space
        {"0 0 0 * *", "Expected at least 6 fields"},
        {"0", "Expected at least 6 fields"},
        {"0 0 0 * * ? 2030 x", "Expected at most 7 fields"},
        {"0 0 0 1 * MON x y", "Expected at most 7 fields"},  // the count is checked before the days
        {"0 0 0 1 * MON", kBothDays},
        {"0 0 0 1 * MON 2030", kBothDays},
        {"0 0 0 ?? * ??", kBothDays},  // only a lone "?" or "*" leaves a day open
        {"0 0 0 * * *", ""},
        {"0 0 0 ? * ?", ""},
        {"0 0 0 1 * ?", ""},
        {"0 0 0 ? * MON", ""},
        {"0 99 abc * * ?", ""},  // field contents are the backend's business
        {"0 0 0 * * ? 2030", ""},
        {"  0\t0\n0  ?   *   MON  ", ""},
    };
    for (const auto& [text, error] : kCases) {
        SCOPED_TRACE(testing::Message() << "text=\"" << text << "\"");
        const std::expected<void, std::string> checked = CronExpr::parse(text);
        if (error.empty()) {
            // The streamed error is evaluated only when the expectation fails, which is the only
            // time the result holds one.
            EXPECT_TRUE(checked.has_value()) << checked.error();
        } else {
            // Has to be an ASSERT, since reading the error of an accepted expression is undefined;
            // a failure here also ends the test before the later rows.
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error(), error);
        }
    }
}

// Seconds of 0 are left out, and so are minutes of 0 when an hour follows: "0 0 9" gives "9 AM"
// and "0 30 9" gives "minute 30 past 9 AM". Once the seconds are spoken, each part is listed, so
// "30 0 0" keeps its "minute 0". Days of the week precede the day of the month, then come the
// month and the year. Fewer than six fields give "Invalid expression", but surplus fields are
// ignored.
TEST(CronDescribe, GivesTheWordsOfEachShape) {
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"0 * * * * ?", "At minute every minute"},
        {"0 0 * * * ?", "At every hour"},
        {"0 0 0 * * ?", "At midnight"},
        {"0 0 9 ? * MON-FRI", "At 9 AM, on MON through FRI"},
        {"0 0 0 1 * ?", "At midnight, on day 1"},
        {"0 0 12 * * ?", "At noon"},
        {"0 0 14 * * ?", "At 2 PM"},
        {"0 0 00 * * ?", "At midnight"},
        {"0 0 */2 * * ?", "At every 2 hours"},
        {"0 30 9 * * ?", "At minute 30 past 9 AM"},
        {"0 0-30/5 * * * ?", "At minute 0-30 (every 5)"},
        {"15 30 10 * * ?", "At 15 seconds, minute 30, 10 AM"},
        {"30 0 0 * * ?", "At 30 seconds, minute 0, midnight"},
        {"5 * 3 * * ?", "At 5 seconds, minute every minute, 3 AM"},
        {"* * * * * ?", "At every second"},
        {"*/10 * * * * ?", "At every 10 seconds"},
        {"0 15 10 ? * 6L", "At minute 15 past 10 AM, on last FRI"},
        {"0 15 10 ? * MON#2", "At minute 15 past 10 AM, on second MON"},
        {"0 0 0 ? * 1,3,5", "At midnight, on SUN, TUE, THU"},
        {"0 0 0 ? * mon", "At midnight, on mon"},
        {"0 0 0 ? * 0", "At midnight, on 0"},
        {"0 0 0 L * ?", "At midnight, on day the last day"},
        {"0 0 0 LW * ?", "At midnight, on day the last weekday"},
        {"0 0 0 15W * ?", "At midnight, on day the weekday nearest to day 15"},
        {"0 0 0 1 1-3 ?", "At midnight, on day 1 of JAN through MAR"},
        {"0 0 0 1 1,7 ? 2027", "At midnight, on day 1 of JAN, JUL in 2027"},
        {"0 0 0 ? 13 ?", "At midnight of 13"},
        {"0 0 0 ? ? ?", "At midnight of ?"},
        {"0 0 24 * * ?", "At 12 PM"},
        {"0 0 -3 * * ?", "At -3 AM"},
        {"0 0 2147483648 * * ?", "At hour 2147483648"},
        // Blank, short and long texts; a refused text is still described.
        {"", ""},
        {" \t ", ""},
        {"0 0 0 * *", "Invalid expression"},
        {"0 0 0 * * ? 2030 x", "At midnight"},
        {"0 0 0 1 * MON", "At midnight, on MON, on day 1"},
        {"0\t0\t0 * * ?", "At midnight"},
        {"0 99 abc * * ?", "At minute 99 past hour abc"},
        // Further shapes: the year, steps that leave the minutes open, ranges with steps.
        {"0 0 0 * * ? *", "At midnight"},
        {"0 0 9-17 * * ?", "At hour 9-17"},
        {"0 */15 * * * ?", "At minute every 15 minutes"},
        {"10-20/5 5 * * * ?", "At 10-20 (every 5) seconds, minute 5"},
        {"5/15 * * * * ?", "At 5/15 seconds"},
        {"0 0 0 ? * 2-6/2", "At midnight, on MON through 6/2"},
    };
    for (const auto& [text, words] : kCases) {
        SCOPED_TRACE(testing::Message() << "text=\"" << text << "\"");
        EXPECT_EQ(CronExpr::describe(text), words);
    }
}

TEST(CronDescribe, FieldStepsRepeatWhatTheyDoNotRead) {
    // A whole number with an optional sign is read as an hour, so "+9" and "09" both give 9 AM,
    // and 13 becomes 13 - 12 = 1 PM. Text that is no such number, including "9 " with its trailing
    // blank, comes back after the word "hour".
    constexpr std::pair<std::string_view, std::string_view> kHours[] = {
        {"*", "every hour"}, {"*/3", "every 3 hours"}, {"0", "midnight"},   {"+0", "midnight"},
        {"-0", "midnight"},  {"12", "noon"},           {"13", "1 PM"},      {"09", "9 AM"},
        {"+9", "9 AM"},      {"-2147483648", "-2147483648 AM"},             {"+", "hour +"},
        {"-", "hour -"},     {"12,18", "hour 12,18"},  {"9 ", "hour 9 "},   {"", "hour "},
    };
    for (const auto& [field, words] : kHours) {
        SCOPED_TRACE(testing::Message() << "hours=\"" << field << "\"");
        EXPECT_EQ(CronExpr::hour_words(field), words);
    }
    // Months count from 1, and a leading zero is decimal, so "012" is 12 and gives DEC. Numbers
    // outside 1 to 12 and names come back as written, without a change of case.
    constexpr std::pair<std::string_view, std::string_view> kMonths[] = {
        {"1", "JAN"}, {"012", "DEC"}, {"+7", "JUL"}, {"0", "0"}, {"13", "13"}, {"jan", "jan"}, {"-1", "-1"},
        {"18446744073709551617", "18446744073709551617"},  // overflows: not a number
    };
    for (const auto& [field, words] : kMonths) {
        SCOPED_TRACE(testing::Message() << "month=\"" << field << "\"");
        EXPECT_EQ(CronExpr::month_name(field), words);
    }
    // Days count from SUN = 1 to SAT = 7, so 0 and 8 are the nearest values that have no name and
    // are repeated.
    constexpr std::pair<std::string_view, std::string_view> kDays[] = {
        {"1", "SUN"}, {"2", "MON"}, {"7", "SAT"}, {"0", "0"}, {"8", "8"}, {"SUN", "SUN"}, {"", ""},
    };
    for (const auto& [field, words] : kDays) {
        SCOPED_TRACE(testing::Message() << "day=\"" << field << "\"");
        EXPECT_EQ(CronExpr::day_name(field), words);
    }
    EXPECT_EQ(CronExpr::unit_words("*", "minute"), "every minute");
    EXPECT_EQ(CronExpr::unit_words("*/15", "minute"), "every 15 minutes");
    EXPECT_EQ(CronExpr::unit_words("0-30/5", "second"), "0-30 (every 5)");
    // Only the first slash splits the field, so all that follows it, "5/2", is taken as the step.
    EXPECT_EQ(CronExpr::unit_words("0-30/5/2", "second"), "0-30 (every 5/2)");
    // These forms have neither a star nor a range with a step, so they must come back untouched;
    // "5/15" has a step but starts from a single number.
    for (std::string_view kept : {"30", "0,15,30,45", "10-20", "5/15"}) EXPECT_EQ(CronExpr::unit_words(kept, "minute"), kept);
}

// Ordinals up to fifth have words, a larger number such as 7 is printed as digits, and 0, a
// missing number or a letter gives nothing. A lone "L" leaves an empty day name after "last",
// hence the trailing blank in its expected text.
TEST(CronDescribe, DayOfWeekOrdinalsAndOddForms) {
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"0 0 0 ? * 2#3", "At midnight, on third MON"},
        {"0 0 0 ? * MON#5", "At midnight, on fifth MON"},
        {"0 0 0 ? * MON#7", "At midnight, on 7 MON"},
        {"0 0 0 ? * MON#0", "At midnight, on  MON"},  // no ordinal word: the blank stays
        {"0 0 0 ? * MON#", "At midnight, on  MON"},
        {"0 0 0 ? * MON#x", "At midnight, on  MON"},
        {"0 0 0 ? * L", "At midnight, on last "},
        {"0 0 0 15WW * ?", "At midnight, on day the weekday nearest to day 15"},
        {"0 0 0 1-15 * ?", "At midnight, on day 1-15"},
    };
    for (const auto& [text, words] : kCases) {
        SCOPED_TRACE(testing::Message() << "text=\"" << text << "\"");
        EXPECT_EQ(CronExpr::describe(text), words);
    }
}

TEST(CheckScheduleOnly, RefusesOnlyALiveScheduleOnlySubscription) {
    constexpr std::string_view kError = "this type publishes on a schedule only -- choose a cron, not live";
    // One request is changed step by step through the four pairings of flag and cron, so each
    // check depends on the assignments before it. An absent cron means live, and only that
    // together with the flag is refused.
    NewSubscription request;
    request.schedule_only = true;
    ASSERT_FALSE(check_schedule_only(request).has_value());
    EXPECT_EQ(check_schedule_only(request).error(), kError);
    // The optional now holds a value, and that alone decides; the text inside is not judged here.
    request.cron = "";  // an empty cron text still asks for a schedule
    EXPECT_TRUE(check_schedule_only(request).has_value());
    request.schedule_only = false;
    EXPECT_TRUE(check_schedule_only(request).has_value());
    // Back to live, this time with the flag off, which shows that the refusal above did not come
    // from the missing cron alone.
    request.cron.reset();
    EXPECT_TRUE(check_schedule_only(request).has_value());
}

}  // namespace
}  // namespace velmar::feed_service
