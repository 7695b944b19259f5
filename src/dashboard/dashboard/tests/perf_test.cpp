/*
 * Checks the performance figures on their way from single frame records to text and packets.
 * Records are added to a RenderPerfWindow until it holds 120 frames; the call that fills it
 * returns one line and clears the window for the next round. The formatter tests pin the cells of
 * that line, down to the marks for missing data. PerfLedger is the other path: it merges repeated
 * pieces for a frame by a rule per type, then gives them out as packets in a fixed order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "dashboard/dashboard/scene/perf_ledger.hpp"
#include "dashboard/dashboard/scene/perf_summary.hpp"

namespace velmar::dashboard {
namespace {

RenderFrameStats one_frame() {
    RenderFrameStats s;
    s.frames = 1;
    s.encode_ms = 1.0f;
    return s;
}

// Feeds the same record repeatedly and returns the last call's result. A line from an earlier call
// fails the test, so a window that fills too soon is caught.
std::optional<std::string> feed(RenderPerfWindow& window, const RenderFrameStats& stats, int times) {
    std::optional<std::string> line;
    for (int frame = 0; frame < times; ++frame) {
        line = render_perf_summary(window, stats, false);
        if (frame + 1 < times) {
            EXPECT_FALSE(line) << "frame " << frame;
        }
    }
    return line;
}

TEST(RenderPerfSummary, OneLineEvery120Frames) {
    RenderPerfWindow window;
    RenderFrameStats stats = one_frame();
    // The counters are running totals, and the line prints their growth since fence_base. That
    // base starts at zero here, so the first window shows 4, 5 and 6 in full; the summary then
    // moves it up to the last values seen.
    stats.fence_counters = {4, 5, 6};
    const auto line = feed(window, stats, 120);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "[perf] render 120 frames (0 presented, 0 unseen): interval 0.0/0.0 ms, 0 lost, 0 late | "
              "encode 1.00/1.00 | acquire 0.00/0.00 | present 0.00/0.00 (mean/max ms) | gpu - [4 skipped, 5 "
              "refused, 6 inverted] | input.to_present - | packet.age - | packet.wait - | phase.missed -- | "
              "phase.budget - | edge.wait - | phase.anchor.jitter - | timer.slop max - | gpu.frame - | "
              "pose.lead - | wake a 0 b 0 c 0 d 0 | bodies 0 returned 0 dropped | frames.own 0 | "
              "frames.parked 0 | pulses --");
    EXPECT_EQ(window.frames, 0u);
    EXPECT_EQ(window.fence_base, (FenceCounters{4, 5, 6}));
    EXPECT_EQ(window.fence_now, (FenceCounters{4, 5, 6}));

    // Unchanged fences print nothing; counters going backwards count as 0.
    window.fence_base = {9, 9, 9};
    const auto next = feed(window, stats, 120);
    ASSERT_TRUE(next);
    EXPECT_NE(next->find("| gpu - | input"), std::string::npos);
}

// A record with zero frames counts as one, which keeps the per-frame division valid. The max is
// taken per frame but the total adds whole intervals: 20 + 40 = 60.
TEST(RenderPerfSummary, ZeroFrameRecordsCountAsOne) {
    RenderPerfWindow window;
    RenderFrameStats stats;
    stats.frames = 0;
    stats.interval_ms = 20.0f;
    render_perf_accumulate(window, stats);
    EXPECT_EQ(window.frames, 1u);
    EXPECT_FLOAT_EQ(window.interval.max, 20.0f);
    stats.frames = 4;
    stats.interval_ms = 40.0f;
    render_perf_accumulate(window, stats);
    EXPECT_FLOAT_EQ(window.interval.max, 20.0f);  // 40 over four frames is 10 a frame
    EXPECT_FLOAT_EQ(window.interval.total, 60.0f);
    stats.interval_ms = std::nanf("");
    stats.encode_ms = std::nanf("");
    render_perf_accumulate(window, stats);
    EXPECT_FLOAT_EQ(window.encode.max, 0.0f);  // NaN never replaces a max
}

// A readable GPU without any sample prints "(no readings)", unlike the "-" of a GPU that cannot be
// read.
TEST(RenderPerfSummary, GpuCellAndBudgetCell) {
    RenderPerfWindow window;
    window.gpu_readable = true;
    window.phase_tracked = true;
    RenderFrameStats stats = one_frame();
    stats.phase_budget_ms = 3.0924370f;  // 119 of these and one 4 average 3.1
    stats.phase_missed = 1;
    // Stops one frame short of 120, so the last record can differ and still land in the same
    // window. The budget mean is then (119 * 3.092437 + 4) / 120 = 3.10, with a max of 4.
    feed(window, stats, 119);
    stats.phase_budget_ms = 4.0f;
    // Set in just one of the 120 frames, which is enough to mark the whole window as SATURATED.
    stats.budget_saturated = 1;
    stats.live_channels[0] = 57;
    const auto line = render_perf_summary(window, stats, true);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("(0 presented, 0 unseen, clock: FIXED)"), std::string::npos) << *line;
    EXPECT_NE(line->find("| gpu (no readings) | "), std::string::npos) << *line;
    EXPECT_NE(line->find("| phase.missed 120 | phase.budget 3.10/4.00 (120) SATURATED | "), std::string::npos) << *line;
    EXPECT_TRUE(line->ends_with("| pulses -- | live.desc.spin 57")) << *line;
    EXPECT_FALSE(window.budget_saturated);  // cleared by the summary
    EXPECT_TRUE(window.gpu_readable);       // kept
}

TEST(RenderPerfSummary, FullWindowCells) {
    RenderPerfWindow window;
    window.gpu_readable = true;
    RenderFrameStats stats = one_frame();
    // Each record stands for 60 frames, so two of them fill the window and its counts double: own
    // 2 becomes 4, pulses 3/4 become 6/8. GPU times are averaged per sample instead, hence the
    // count of 2 and the undivided 2.00.
    stats.frames = 60;
    stats.own = 2;
    stats.own_timer = 1;
    stats.gpu = GpuSample{.gpu_ms = 2.0f, .cyl_ms = 1.0f, .lead_ms = 0.5f};
    stats.anchor_jitter_ms = 1.0f;
    stats.timer_slop_ms = 0.25f;
    stats.pulses = {3, 4};
    stats.pulses_byte = 1;
    stats.frozen = 2;
    render_perf_accumulate(window, stats);
    // With jitter samples of 1 and 3 the cell prints 1.00, so it is not their mean of 2.
    stats.anchor_jitter_ms = 3.0f;
    const auto line = render_perf_summary(window, stats, false);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("| gpu 2.00/2.00 ms (2) cyl 1.00/1.00 (2) lead 0.50/0.50 (2) | "), std::string::npos) << *line;
    EXPECT_NE(line->find("| phase.anchor.jitter 1.00 (2) | timer.slop max 0.25 | "), std::string::npos) << *line;
    EXPECT_NE(line->find("| frames.own 4 (timer 2 landed 0 retry 0) | "), std::string::npos) << *line;
    EXPECT_TRUE(line->ends_with("| pulses 6/8 | frozen 4")) << *line;
}

TEST(PerfFormatters, EmptyAndFilledCells) {
    EXPECT_EQ(format_mean_max(0, 0, 0), "-");
    EXPECT_EQ(format_mean_max_or_empty(0, 0, 0), "");
    // The arguments are total, max and count: 6 / 3 gives the mean of 2.00.
    EXPECT_EQ(format_mean_max(6, 4, 3), "2.00/4.00 (3)");
    EXPECT_EQ(format_gpu_cell(false, 1, 1, 1), "-");
    EXPECT_EQ(format_pass_times({}, {}), "");
    EXPECT_EQ(format_pass_times({}, {2, 2, 1}), " ovl 2.00/2.00 (1)");
    // The base comes first, then the current values: 6 - 5 = 1, while 4 - 5 is held at 0 instead
    // of wrapping round.
    EXPECT_EQ(format_fence_deltas({5, 5, 5}, {6, 4, 5}), " [1 skipped, 0 refused, 0 inverted]");
    // Without samples the cell stays "-", even when the saturated flag is set.
    EXPECT_EQ(format_budget(0, 0, 0, true), "-");
    std::array<std::uint64_t, kChannelCount> counts{};
    counts[1] = 2;
    counts[9] = 1;
    EXPECT_EQ(format_live_channels(counts, 10), " | live.desc.poses 2 | live.desc.flight 1");
    // The second argument limits how many channels are looked at, so flight at index 9 drops out.
    // Channels with a zero count are not printed in either call.
    EXPECT_EQ(format_live_channels(counts, 5), " | live.desc.poses 2");
}

TEST(PerfLedger, MergesRepeatedPieces) {
    PerfLedger ledger;
    RenderFrameStats zero;
    ledger.apply({7, zero});
    ledger.apply({7, zero});
    ASSERT_TRUE(ledger.stats);
    EXPECT_EQ(ledger.stats->frames, 2u);

    ledger.apply({7, true});
    ledger.apply({7, false});
    // A later false does not clear a flag that is already true.
    EXPECT_EQ(ledger.flag, true);

    ledger.apply({7, PerfStamp{.data = 1, .start_ms = 10.0, .end_ms = 12.0, .value = 2, .flag = true}});
    ledger.apply({7, PerfStamp{.data = 3, .start_ms = 20.0, .end_ms = 25.0, .value = 4, .flag = false}});
    // The later report's values replace the earlier ones; the first-report flag is kept.
    EXPECT_EQ(ledger.stamp, (PerfStamp{.data = 3, .start_ms = 20.0, .end_ms = 25.0, .value = 4, .flag = true}));

    RenderFrameStats slow;
    slow.timer_slop_ms = 2.0f;
    // Not a usable reading, so the 3 in the next record must take its place instead of turning
    // into NaN.
    slow.gpu_frame_ms = std::nanf("");
    ledger.apply({7, slow});
    RenderFrameStats fast;
    fast.timer_slop_ms = 1.0f;
    fast.gpu_frame_ms = 3.0f;
    fast.fence_counters = {1, 1, 1};
    ledger.apply({7, fast});
    // The slop keeps the larger value, although the smaller one arrived later.
    EXPECT_EQ(ledger.stats->timer_slop_ms, 2.0f);
    EXPECT_EQ(ledger.stats->gpu_frame_ms, 3.0f);
    EXPECT_EQ(ledger.stats->fence_counters, (FenceCounters{1, 1, 1}));
}

// Lists are merged slot by slot. The marker ends only its own list, so items[1] and the remaining
// fields of the same record are still merged.
TEST(PerfLedger, FrameRecordMergeStopsAtTheEndMarker) {
    PerfLedger ledger;
    PerfFrameRecord first;
    first.items[0] = {{1, 10, 0, 100}, {2, 20, 0, 200}};
    first.larger = {{1, 1}};
    first.flags = 1;
    ledger.apply({3, first});

    PerfFrameRecord second;
    // The marker sits on the first item, so neither that item nor the one after it gets in: item 1
    // keeps its 10, and item 5 is not added.
    second.items[0] = {{PerfItem{1, 99, PerfItem::kEndOfList, 9}}, {PerfItem{5, 50, 0, 500}}};
    second.items[1] = {{PerfItem{2, 77, 1, 7}}};
    second.larger = {{2, 2}};
    second.smaller = {3};
    second.flags = 4;
    ledger.apply({3, second});

    const PerfFrameRecord& merged = *ledger.frame_record;
    EXPECT_EQ(merged.items[0], (std::vector<PerfItem>{{1, 10, 0, 100}, {2, 20, 0, 200}}));  // unchanged
    EXPECT_EQ(merged.items[1], (std::vector<PerfItem>{{2, 77, 1, 7}}));
    EXPECT_EQ(merged.larger.size(), 2u);
    EXPECT_EQ(merged.smaller, std::vector<std::uint64_t>{3});
    // Flags accumulate: 1 and 4 together give 5.
    EXPECT_EQ(merged.flags, 5);
}

TEST(PerfLedger, IntoPacketsInFixedOrder) {
    PerfLedger ledger;
    ledger.apply({1, std::uint64_t{42}});
    ledger.apply({1, std::string("frame")});
    // Called on an rvalue, so the ledger must not be used afterwards. The string comes out first
    // although the number was applied first, and both packets carry the 9 passed here, not the 1
    // they were applied with.
    const auto packets = std::move(ledger).into_packets(9);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], (PerfPacket{9, std::string("frame")}));
    EXPECT_EQ(packets[1], (PerfPacket{9, std::uint64_t{42}}));

    FramePerfState frame;
    EXPECT_EQ(frame_packets(frame, 4).size(), 2u);
    frame.gpu_time = 5;
    const auto with_gpu = frame_packets(frame, 4);
    ASSERT_EQ(with_gpu.size(), 3u);
    // The GPU time goes between the two packets that are there without it, so a reader cannot rely
    // on the last packet's index.
    EXPECT_EQ(with_gpu[1], (PerfPacket{4, std::uint64_t{5}}));
}

}  // namespace
}  // namespace velmar::dashboard
