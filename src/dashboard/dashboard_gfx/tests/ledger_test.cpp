/*
 * Checks the bookkeeping around drawn frames with plain values, so no window or GPU is opened.
 * Events go into a ledger that merges them until they are taken, and some of them are marked
 * urgent. Replaced frames hand their records back to a pool from which later records are refilled,
 * provided no other owner is left. The pacing tests feed made-up instants to the period estimate,
 * and the last test turns one frame's result into events and decodes it again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"
#include "dashboard/dashboard_gfx/exec/pacing.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace std::chrono_literals;

// Fourteen calls to extend leave three events. They come out grouped by window, in the order the
// windows were first seen, so b's surface state precedes a's read-back although it was added after
// it.
TEST(EventLedger, CoalescesPerWindowInFirstSeenOrder) {
    EventLedger ledger;
    const TargetId a{1}, b{2};
    // The flag is set on identity 3 alone. The merged report takes its value and times from
    // identity 10 (16 * 10 = 160 to 164), yet must still carry that flag, so merging cannot simply
    // keep the last report.
    for (std::uint64_t identity = 1; identity <= 10; ++identity) ledger.extend(frame_report(b, 16.0 * static_cast<double>(identity), 16.0 * static_cast<double>(identity) + 4.0,
                                   identity, identity == 3));
    ledger.extend(readback_event(a, ""));      // no frame yet ...
    ledger.extend(readback_event(a, "rgba"));  // ... replaced by the read-back itself
    ledger.extend(surface_state_event(b, false));
    ledger.extend(surface_state_event(b, true));

    const std::vector<RenderEvent> events = take_events(ledger);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].window, b);
    const auto& report = std::get<dashboard::PerfStamp>(events[0].body);
    EXPECT_EQ(report.value, 10u);
    EXPECT_EQ(report.start_ms, 160.0);
    EXPECT_EQ(report.end_ms, 164.0);
    EXPECT_TRUE(report.flag);
    EXPECT_TRUE(std::get<bool>(events[1].body));
    EXPECT_EQ(events[2].window, a);
    EXPECT_EQ(std::get<std::string>(events[2].body), "rgba");
    // Taking the events empties the ledger, so a second take returns nothing rather than the same
    // events again.
    EXPECT_TRUE(ledger.empty());
    EXPECT_TRUE(take_events(ledger).empty());
}

// A frame report is urgent even with its flag unset, while a surface state is urgent only when
// true. Statistics and a default-built phase record can wait; a filled phase record is urgent, as
// the last test here shows.
TEST(EventLedger, OnlyUrgentEventsWakeTheFrameThread) {
    EXPECT_TRUE(frame_report(TargetId{1}, 0.0, 0.0, 1, false).urgent());
    EXPECT_TRUE(surface_state_event(TargetId{1}, true).urgent());
    EXPECT_FALSE(surface_state_event(TargetId{1}, false).urgent());
    EXPECT_FALSE((RenderEvent{TargetId{1}, dashboard::RenderFrameStats{}}.urgent()));
    EXPECT_FALSE((RenderEvent{TargetId{1}, dashboard::PerfFrameRecord{}}.urgent()));
}

// The vector is taken by value so that its pointers can be moved into the panels. The copies in
// the caller's braced list die with the full statement, and from then on the frame may be a
// record's sole owner.
PublishedFrame frame_with(std::vector<std::pair<std::uint64_t, std::shared_ptr<Retained>>> bodies) {
    PublishedFrame frame;
    for (auto& [id, body] : bodies) frame.panels.push_back(PanelEntry{.id = id, .body = std::move(body)});
    return frame;
}

// The two counts are the records given to the pool and the records let go without being pooled. A
// record carried over into the new frame is in neither, which is why three old panels give {1, 1}.
TEST(ReplaceFrame, RecyclesOnlyRecordsNobodyElseHolds) {
    CurrentFrames frames;
    const TargetId window{1};
    auto kept = std::make_shared<Retained>();
    auto viewer_holds = std::make_shared<Retained>();
    auto alone = std::make_shared<Retained>();
    // These sizes leave a trace in the vector's capacity, by which the spare taken below is
    // recognised as this very record.
    alone->ops.resize(3);
    alone->glyphs.resize(2);
    EXPECT_EQ(replace_frame(frames, window, frame_with({{1, kept}, {2, viewer_holds}, {3, std::move(alone)}})),
              RecycleCounts{});
    // The new frame shares panel 1's record; the viewer still holds panel 2's.
    EXPECT_EQ(replace_frame(frames, window, frame_with({{1, kept}})), (RecycleCounts{1, 1}));
    ASSERT_EQ(frames.pool->spare_count(), 1u);
    std::vector<Retained> no_local;
    std::uint32_t misses = 0;
    // The local list is empty, so the spare has to come from the shared pool; a miss would mean
    // that neither had one.
    const Retained spare = RetainedPool::take_spare(no_local, *frames.pool, misses);
    EXPECT_EQ(misses, 0u);
    EXPECT_TRUE(spare.ops.empty() && spare.glyphs.empty());
    EXPECT_GE(spare.ops.capacity(), 3u);  // emptied, not freed: the viewer refills it without allocating
    // Removing the window lets its last frame go: panel 1's record is still held here.
    EXPECT_EQ(replace_frame(frames, window, std::nullopt), (RecycleCounts{0, 1}));
    EXPECT_FALSE(frames.frames.contains(window));
}

TEST(ReplaceFrame, AFullPoolDropsFurtherRecords) {
    CurrentFrames frames;
    for (std::size_t spare = 0; spare < RetainedPool::kCapacity; ++spare) frames.pool->give_back(Retained{});
    // Nobody else holds this record once the statement ends, so the full pool is the one reason it
    // is not recycled below.
    replace_frame(frames, TargetId{1}, frame_with({{1, std::make_shared<Retained>()}}));
    EXPECT_EQ(replace_frame(frames, TargetId{1}, frame_with({})), (RecycleCounts{0, 1}));
}

// Sums and products past either end of the range stop at that end, because signed overflow would
// be undefined. Ordinary values, negative factors included, come out exact.
TEST(Pacing, DeadlinesSaturate) {
    const Instant far = Instant::max() - 1ms;
    EXPECT_EQ(saturating_add(far, 1h), Instant::max());
    EXPECT_EQ(saturating_add(Instant::min() + 1ms, -1h), Instant::min());
    EXPECT_EQ(saturating_add(Instant{} + 1s, 1ms), Instant{} + 1001ms);
    EXPECT_EQ(saturating_mul(Duration::max() / 2, 3), Duration::max());
    EXPECT_EQ(saturating_mul(10ms, -2), -20ms);
}

// Zero is a usable duration. 1e300 is finite but far beyond what the duration type can hold, so
// testing for NaN and infinity alone would not be enough.
TEST(Pacing, UnusableMillisecondsAreNoDuration) {
    constexpr std::pair<double, bool> kCases[] = {
        {16.5, true}, {0.0, true}, {-1.0, false}, {NAN, false}, {INFINITY, false}, {1e300, false},
    };
    for (auto [ms, usable] : kCases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(duration_from_ms(ms).has_value(), usable);
    }
}

// A gap between blocked acquires may span several refreshes, so it is divided by the whole number
// that fits: 50 ms over three gives 16.667 ms. The third acquire comes 60 ms after the second, too
// long a gap to count.
TEST(Pacing, MeasuredPeriodFromBlockedAcquires) {
    const Duration loop_period = kDefaultFramePeriod;
    const Instant start{};
    TargetPacing pacing;
    note_blocked_acquire(pacing, start, loop_period);
    note_blocked_acquire(pacing, start + 50ms, loop_period);  // three refreshes
    ASSERT_TRUE(pacing.measured_period);
    const double period_ms = std::chrono::duration<double, std::milli>(*pacing.measured_period).count();
    EXPECT_NEAR(period_ms, 16.667, 0.001);
    note_blocked_acquire(pacing, start + 110ms, loop_period);  // beyond three periods: ignored
    EXPECT_EQ(pacing.intervals.median(), std::optional<float>(50.0f / 3.0f));

    TargetPacing steady;
    // Gaps of 16.7 ms are slightly longer than the loop's period, so the estimate is held at that
    // period.
    for (int pulse = 0; pulse < 20; ++pulse) note_blocked_acquire(steady, start + pulse * 16'700us, loop_period);
    EXPECT_EQ(steady.measured_period, loop_period);  // never above the loop's period
}

TEST(Pacing, AnOutOfRangeMedianKeepsThePeriod) {
    // A period of days gives intervals no duration holds; the loop keeps what it had.
    const Duration loop_period = std::chrono::duration_cast<Duration>(std::chrono::hours(24 * 400));
    TargetPacing pacing;
    const Instant start{};
    note_blocked_acquire(pacing, start, loop_period);
    note_blocked_acquire(pacing, start + std::chrono::hours(24 * 200), loop_period);
    EXPECT_TRUE(pacing.intervals.median().has_value());
    EXPECT_FALSE(pacing.measured_period.has_value());
    // The acquire time moves on even when the period could not be used, so the next gap is
    // measured from here.
    EXPECT_EQ(pacing.last_acquire, start + std::chrono::hours(24 * 200));
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

// The event order is fixed: phase record, packed deck size, statistics. The differing widths and
// heights make a swapped pair show up when the values are decoded.
TEST(FrameResultEvents, ReportThenDeckValueThenPhaseRecordAndResidencyRoundTrips) {
    FrameResult result;
    result.pending_work = true;
    result.panels = {{.panel_id = 7, .width = 640, .height = 480, .picture = true, .retarget_pending = true,
                      .next_width = 800, .next_height = 600, .raster_ms = 2.5f},
                     {.panel_id = 9, .width = 1, .height = 1, .glass = true}};
    result.previews = {{.panel_id = 31, .width = 256, .height = 160, .picture = true}};
    result.image_misses = {{44, 64}};
    result.preview_ids = {31, 32};
    result.deck_snapshot = PixelSize{300, 200};
    dashboard::RenderFrameStats stats;
    stats.frames = 1;

    const std::vector<RenderEvent> events = frame_result_events(result, TargetId{3}, stats);
    ASSERT_EQ(events.size(), 3u);
    const auto* report = std::get_if<dashboard::PerfFrameRecord>(&events[0].body);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(events[0].urgent());
    EXPECT_EQ(residency(report->items[0]), result.panels);
    EXPECT_EQ(residency(report->items[1]), result.previews);
    EXPECT_EQ(report->larger, (std::vector<std::array<std::uint64_t, 2>>{{44, 64}}));
    EXPECT_EQ(report->smaller, (std::vector<std::uint64_t>{31, 32}));
    // Pending work is the one condition set on this result, and it shows as the value 1.
    EXPECT_EQ(report->flags, 1);
    ASSERT_NE(std::get_if<std::uint64_t>(&events[1].body), nullptr);
    EXPECT_EQ(deck_snapshot_size(std::get<std::uint64_t>(events[1].body)), (PixelSize{300, 200}));
    EXPECT_NE(std::get_if<dashboard::RenderFrameStats>(&events[2].body), nullptr);
    for (const RenderEvent& event : events) EXPECT_EQ(event.window, TargetId{3});
}

}  // namespace
}  // namespace velmar::dashboard_gfx
