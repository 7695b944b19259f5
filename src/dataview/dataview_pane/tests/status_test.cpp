/*
 * Pins the words and numbers that the pane shows about its data: status line, failure lines,
 * notices, footer, labels and clock time. A FeedSnapshot is first reduced to one StatusKind by
 * status_kind_for, and status_text then turns that kind into a sentence with the time and failure
 * detail. The notice and footer functions take the snapshot or plain flags and give nothing when
 * there is nothing to say. Expected texts spell their non-ASCII characters as UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <tuple>

#include "dataview/dataview_pane/status.hpp"

namespace velmar::dataview_pane {
namespace {

TEST(StatusText, EachKindReadsItsText) {
    // Passed with every kind, yet only the kFailed row shows it, so the other rows also prove that
    // the detail is left out.
    const std::optional<std::string> detail = "timeout";
    // An empty time is shown as a dash (\xE2\x80\x94). The source matters for kIdle: kWaiting
    // gives the text about the first event, while kLive reads like no source. The space after each
    // \xB7 also ends the escape, which would otherwise swallow a following hex digit.
    const std::tuple<StatusKind, std::string, std::optional<SourceKind>, std::string> kCases[] = {
        {StatusKind::kIdle, "", std::nullopt, "No data loaded"},
        {StatusKind::kIdle, "", SourceKind::kWaiting, "Following \xC2\xB7 awaiting the first event"},
        {StatusKind::kIdle, "", SourceKind::kLive, "No data loaded"},
        {StatusKind::kRequesting, "", std::nullopt, "Requesting data\xE2\x80\xA6"},
        {StatusKind::kCached, "10:00:00", std::nullopt, "Cached \xC2\xB7 not refreshed since 10:00:00"},
        {StatusKind::kRefreshing, "", std::nullopt, "Refreshing \xC2\xB7 showing data as of \xE2\x80\x94"},
        {StatusKind::kFailed, "10:00:00", std::nullopt,
         "Refresh failed \xC2\xB7 showing data as of 10:00:00 \xC2\xB7 timeout"},
        {StatusKind::kLive, "09:15:02", SourceKind::kLive, "Live \xC2\xB7 last push 09:15:02"},
        {StatusKind::kDataAsOf, "", std::nullopt, "Data as of \xE2\x80\x94"},
    };
    for (const auto& [kind, as_of, source, expected] : kCases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(status_text(kind, as_of, source, detail), expected);
    }
    EXPECT_EQ(status_text(StatusKind::kFailed, "", std::nullopt, std::nullopt),
              "Refresh failed \xC2\xB7 showing data as of \xE2\x80\x94");
}

TEST(StatusKindFor, FollowsRequestFailureCacheAndLiveness) {
    const auto snapshot = [](bool spec, bool requesting, bool refreshing, bool errors, bool messages, bool cached,
                             bool live, int count) {
        FeedSnapshot s;
        // A default spec is enough, since what counts here is that an answer exists and not what
        // it contains.
        if (spec) s.answer_spec = dataview::DataViewSpec{};
        s.requesting = requesting;
        s.refreshing = refreshing;
        if (errors) s.errors = {"boom"};
        if (messages) s.error_messages = {"bad field"};
        s.cached = cached;
        s.live = live;
        s.count = count;
        return s;
    };
    // The rows fix the precedence: a request in flight beats errors, and cached beats live even
    // with live set and a count of 3. Live alone is not enough for kLive; with a count of 0 it
    // falls back to kDataAsOf.
    const std::tuple<FeedSnapshot, StatusKind> kCases[] = {
        {snapshot(false, false, false, false, false, false, false, 0), StatusKind::kIdle},
        {snapshot(false, true, false, false, false, false, false, 0), StatusKind::kRequesting},
        {snapshot(true, false, true, true, false, false, false, 0), StatusKind::kRefreshing},  // in flight wins
        {snapshot(true, false, false, true, false, false, false, 0), StatusKind::kFailed},
        {snapshot(true, false, false, false, true, false, false, 0), StatusKind::kFailed},
        {snapshot(true, false, false, false, false, true, true, 3), StatusKind::kCached},
        {snapshot(true, false, false, false, false, false, true, 3), StatusKind::kLive},
        {snapshot(true, false, false, false, false, false, true, 0), StatusKind::kDataAsOf},
    };
    for (std::size_t at = 0; at < std::size(kCases); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(status_kind_for(std::get<0>(kCases[at])), std::get<1>(kCases[at]));
    }
}

TEST(FailedReply, NoticeLinesAndDetail) {
    FeedSnapshot snapshot;
    snapshot.errors = {"first", "second"};
    snapshot.error_messages = {"unknown field"};
    // The order is heading, request errors, field messages with a "metadata: " prefix, then the
    // retry hint.
    EXPECT_EQ(notice_lines(snapshot), (std::vector<std::string>{"Submit failed", "first", "second",
                                                                 "metadata: unknown field",
                                                                 "(right-click \xE2\x86\x92 Refresh to retry)"}));
    // Only the first error becomes the detail. Field messages are used once there are no errors,
    // with the same prefix as in the lines.
    EXPECT_EQ(failure_detail(snapshot), "first");
    snapshot.errors.clear();
    EXPECT_EQ(failure_detail(snapshot), "metadata: unknown field");
    snapshot.error_messages.clear();
    // The heading and the retry hint go away too, so a reply without failures gives no lines at
    // all.
    EXPECT_TRUE(notice_lines(snapshot).empty());
    EXPECT_EQ(failure_detail(snapshot), std::nullopt);
}

TEST(Notice, EmptyResultsAndRequests) {
    FeedSnapshot own;  // no source, no answer yet
    EXPECT_EQ(notice_for(own, false, false, false, false), std::nullopt);
    own.requesting = true;
    EXPECT_EQ(notice_for(own, false, false, false, false), "Requesting data");
    EXPECT_EQ(notice_for(own, true, false, false, false), std::nullopt);  // the failure lines speak instead

    FeedSnapshot answered;
    answered.answer_spec = dataview::DataViewSpec{};
    // As these checks use them, the four flags say in turn that the failure lines are showing,
    // that the result is empty, that a build is awaited and that a filter may be the cause. The
    // last one swaps the "no rows" text for the "no match" text.
    EXPECT_EQ(notice_for(answered, false, true, false, false), kNoRowsText);
    EXPECT_EQ(notice_for(answered, false, true, false, true), kNoMatchText);
    EXPECT_EQ(notice_for(answered, false, true, true, false), std::nullopt);  // a new spec's build is awaited
    EXPECT_EQ(notice_for(answered, false, false, false, false), std::nullopt);
}

TEST(FooterText, FilterAndSortOverrides) {
    EXPECT_EQ(footer_text(true, 12, false, {}), "filtered: 12 cut");
    EXPECT_EQ(footer_text(true, 12, true, {}), "filtered: 12 cut (some totals n/a)");
    EXPECT_EQ(footer_text(true, 12, false, {"A", "B"}), "filtered: 12 cut \xC2\xB7 sort override: A, B");
    // Without a filter both the count of 12 and the flag for missing totals are ignored, so only
    // the sort part remains, with no separator before it.
    EXPECT_EQ(footer_text(false, 12, true, {"A"}), "sort override: A");
    EXPECT_EQ(footer_text(false, 0, false, {}), "");
}

TEST(NumberLabels, GroupsCapsAndPercent) {
    EXPECT_EQ(rows_text(1234567), "1,234,567 rows");
    EXPECT_EQ(rows_text(999), "999 rows");
    EXPECT_EQ(rows_text(1000), "1,000 rows");
    EXPECT_EQ(rows_text(0), "0 rows");
    EXPECT_EQ(zoom_text(1.25f), "125%");
    EXPECT_EQ(zoom_text(0.5f), "50%");
    // The second argument is the cap: 12 is above 9 and reads "9+", while exactly 9 is still shown
    // as itself. Zero gives no badge rather than "0".
    EXPECT_EQ(badge_text(12, 9), "9+");
    EXPECT_EQ(badge_text(9, 9), "9");
    EXPECT_EQ(badge_text(0, 9), std::nullopt);
}

TEST(AsOfText, LocalClockTime) {
    // The result is local time, so the zone is fixed first; tzset makes the C library read the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // The input is in milliseconds: 1,700,000,000 s leaves 80,000 s after whole days, which is
    // 22:13:20.
    EXPECT_EQ(as_of_text(1'700'000'000'000), "22:13:20");
    // One second before the epoch falls on the evening of the previous day, so negative times must
    // wrap backwards and not give a negative clock.
    EXPECT_EQ(as_of_text(-1'000), "23:59:59");
    // The calendar's years end at 32767 (31 Dec 32767 23:59:59 UTC is 971890963199 s).
    EXPECT_EQ(as_of_text(971'890'963'199'000), "23:59:59");
    EXPECT_EQ(as_of_text(971'890'963'200'000), "") << "past the calendar's years";
    // The extremes of the type lie far outside the calendar's years in both directions and give an
    // empty text as well.
    EXPECT_EQ(as_of_text(std::numeric_limits<std::int64_t>::max()), "");
    EXPECT_EQ(as_of_text(std::numeric_limits<std::int64_t>::min()), "");
}

}  // namespace
}  // namespace velmar::dataview_pane
