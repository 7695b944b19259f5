/*
 * Exercises the performance registry through its public calls, then the parsing of thread counts.
 * The registry's lists outlive a test, so the fixture empties them first, and a check takes the
 * list it inspects, which also clears it for the next case. Span durations are passed in, not
 * measured, so the limits at 2 ms and 17 ms can be hit exactly. The record slots need no fixture,
 * as they ignore the recording flag.
 */
#include "shell/ui_shell/perf.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "shell/ui_shell/thread_counts.hpp"

namespace velmar::ui_shell {
namespace {

using namespace std::chrono_literals;

// The registry is process-wide: each test starts from empty lists with recording on.
class Perf : public testing::Test {
protected:
    void SetUp() override {
        perf_set_recording(true);
        perf_take_marks();
        perf_take_counts();
        perf_take_spans();
        perf_take_slow_spans();
    }
    // Leaves the flag off, its initial state, for tests outside this fixture.
    void TearDown() override { perf_set_recording(false); }
};

// Gives 0 for a missing name as well as for a zero total.
std::uint64_t mark_total(const std::vector<PerfMark>& marks, std::string_view name) {
    for (const PerfMark& mark : marks)
        if (mark.name == name) return mark.total;
    return 0;
}

TEST_F(Perf, MarkNamesAreCappedAt64BetweenTakes) {
    static std::vector<std::string> names;  // the registry keeps views: the texts must live on
    // All 65 texts exist before the first mark, since a growing vector moves its strings and could
    // leave the registry's views dangling. On a repeated run the list is already full and does not
    // grow.
    for (int n = names.size(); n < 65; ++n) names.push_back("mark." + std::to_string(n));
    for (int n = 0; n < 65; ++n) perf_mark(names[n], 1);
    // The list is full by now, yet a known name still adds up: 1 + 2 = 3.
    perf_mark(names[0], 2);
    std::vector<PerfMark> marks = perf_take_marks();
    EXPECT_EQ(marks.size(), 64u);
    EXPECT_EQ(mark_total(marks, "mark.0"), 3u);
    EXPECT_EQ(mark_total(marks, "mark.64"), 0u);
    EXPECT_TRUE(perf_take_marks().empty());  // a take empties the list
}

TEST_F(Perf, SlowSpansAndFrameThreadMarks) {
    struct Case {
        std::chrono::nanoseconds duration;
        bool slow;
        std::uint64_t mark;  // added to the span's mark on the frame thread
    };
    // The third case falls between the limits: 16.999 ms is cut to 16, which marks 16 but is not
    // above 16, so it is not slow.
    const Case cases[] = {
        {1999us, false, 0}, {2ms, false, 2}, {16ms + 999us, false, 16}, {17ms, true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration.count());
        perf_span_accumulate("table.rows-paint", c.duration);
        EXPECT_EQ(perf_take_slow_spans().size(), c.slow ? 1u : 0u);
        EXPECT_EQ(mark_total(perf_take_marks(), "table.rows-paint"), c.mark);
        const std::vector<PerfSpanTotal> spans = perf_take_spans();
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].samples, 1u);
        EXPECT_EQ(spans[0].total, c.duration);
    }
    for (int n = 0; n < 33; ++n) perf_span_accumulate("slow", 20ms);
    EXPECT_EQ(perf_take_slow_spans().size(), 32u);  // the 33rd since the take is dropped
    // Totals have no such cap: all 33 spans are counted, though the slow list kept 32.
    const std::vector<PerfSpanTotal> spans = perf_take_spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].samples, 33u);
    EXPECT_EQ(spans[0].longest, 20ms);
}

TEST_F(Perf, OffThreadNamesGetTheSuffixOnce) {
    // A thread of its own, because the off-thread mark cannot be cleared and would add the suffix
    // to names in later tests.
    std::thread worker([] {
        mark_off_thread();
        perf_span_accumulate("wire.decode", 5ms);
        perf_span_accumulate("wire.decode", 5ms);
        perf_span_accumulate("hub.feed-index (off-thread)", 5ms);
        perf_mark_count("rows", 10);
        perf_mark_count("rows", 4);
    });
    worker.join();
    // The same plain name on this thread gets its own entry. At 1 ms it is too short to add a
    // mark, so the empty mark list below speaks for the worker's spans.
    perf_span_accumulate("wire.decode", 1ms);
    std::vector<std::string> names;
    for (const PerfSpanTotal& span : perf_take_spans()) names.push_back(std::string(span.name) + "#" + std::to_string(span.samples));
    // Entries stand in the order in which their names were first recorded.
    EXPECT_EQ(names, (std::vector<std::string>{"wire.decode (off-thread)#2", "hub.feed-index (off-thread)#1", "wire.decode#1"}));
    EXPECT_TRUE(perf_take_marks().empty());  // off the frame thread a 5 ms span marks nothing
    const std::vector<PerfCount> counts = perf_take_counts();
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].name, "rows (off-thread)");
    EXPECT_EQ(counts[0].total, 14u);
    EXPECT_EQ(counts[0].samples, 2u);
    EXPECT_EQ(counts[0].largest, 10u);
}

TEST_F(Perf, RecordingOffRecordsNothingAndAnInertSpanStaysInert) {
    perf_set_recording(false);
    const PerfSpan span = perf_span_start("pipeline.build");
    perf_mark("x", 1);
    // On again before the span ends, so only its missing start can keep it out of the totals.
    perf_set_recording(true);
    perf_span_end(span);
    EXPECT_TRUE(perf_take_spans().empty());
    EXPECT_TRUE(perf_take_marks().empty());
}

TEST(PerfRecordSlots, EachSlotKeepsItsLatestRecordUntilTaken) {
    EXPECT_FALSE(perf_take_record("test.never_filled").has_value());
    perf_put_record("test.a", 1);
    // Stored as a std::string on purpose: a bare literal would be held as a const char*, and the
    // any_cast below would throw.
    perf_put_record("test.b", std::string("b"));
    perf_put_record("test.a", 2);  // replaces
    const auto a = perf_take_record("test.a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(std::any_cast<int>(*a), 2);
    EXPECT_FALSE(perf_take_record("test.a").has_value());  // a take empties the slot
    const auto b = perf_take_record("test.b");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(std::any_cast<std::string>(*b), "b");
}

TEST(ThreadCounts, ParseClampAndDefault) {
    struct Case {
        std::optional<std::string_view> value;
        std::size_t ctl;
        std::size_t build;  // with 16 processors
    };
    // Numbers out of range are clamped: "0" gives 1, and 40 gives 8 and 32. Text that is no
    // unsigned number gives the defaults 2 and 8. The largest 64-bit value still parses and is
    // clamped, while the longer row of nines overflows and gets the defaults.
    const Case cases[] = {
        {std::nullopt, 2, 8}, {"0", 1, 1},      {" +40 ", 8, 32}, {"3", 3, 3},  {"abc", 2, 8},
        {"+", 2, 8},          {"-", 2, 8},      {"-3", 2, 8},     {"", 2, 8},   {"99999999999999999999999", 2, 8},
        {"18446744073709551615", 8, 32}, {" 4 ", 4, 4},   {"two", 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.value_or("<unset>")));
        EXPECT_EQ(ctl_thread_count(c.value).count, c.ctl);
        EXPECT_EQ(build_thread_count(c.value, 16).count, c.build);
    }
    // The defaults fit half the processors with a floor of 2: 16 gives 8, 4 gives 2, and 1 or an
    // unknown number also gives 2.
    EXPECT_EQ(build_thread_count(std::nullopt, 4).count, 2u);
    EXPECT_EQ(build_thread_count(std::nullopt, 1).count, 2u);
    EXPECT_EQ(build_thread_count(std::nullopt, std::nullopt).count, 2u);
    EXPECT_EQ(ctl_thread_count("4").start_line,
              "[ctl] 4 control-plane thread(s) (the fed shells' pump jobs; DASH_CTL_THREADS=n, 1..=8)");
    EXPECT_EQ(build_thread_count("5", 16).start_line, "[pipeline] 5 build thread(s)");
}

}  // namespace
}  // namespace velmar::ui_shell
