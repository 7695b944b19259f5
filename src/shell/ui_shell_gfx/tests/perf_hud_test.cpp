/*
 * Checks how frame timings are classified and how the performance texts come out, from single-line
 * formatters up to the HUD that gathers frames into periodic reports. The HUD tests pass a
 * callback that appends each line to a vector, feed in frames with end_frame or counts of their
 * own, then look for exact prefixes, endings or fragments. Toggle and resolve records, and the
 * recording flag, go through free functions and so live outside any one HUD. The tests that set
 * the flag turn it off again before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/perf_hud.hpp"
#include "shell/ui_shell_gfx/report_texts.hpp"

using namespace velmar::ui_shell_gfx;

TEST(FrameClassification, PeriodsDecideOnTimeLateLostHeld) {
    constexpr float kP = 16.666666f;
    struct Case {
        float interval, period;
        bool idle;
        std::optional<float> request;
        FrameClass want;
    };
    // The rows bracket the limits without pinning them: on time becomes late somewhere between 1.5
    // and 2 periods (25 and 33.3 ms), and late becomes lost between 2 and 2.6 (33.3 and 43.3 ms).
    // Idle turns both long intervals into held, unless a request time is given that is itself
    // slow.
    const Case kCases[] = {
        {1.5f * kP, kP, false, std::nullopt, FrameClass::kOnTime},
        {2.0f * kP, kP, false, std::nullopt, FrameClass::kLate},
        {2.6f * kP, kP, false, std::nullopt, FrameClass::kLost},
        {2.0f * kP, kP, true, std::nullopt, FrameClass::kHeld},
        {2.6f * kP, kP, true, std::nullopt, FrameClass::kHeld},
        {2.0f * kP, 0.0f, false, std::nullopt, FrameClass::kLate},  // a period of 0 means 16.67 ms
        {2.0f * kP, kP, true, 1.0f * kP, FrameClass::kHeld},         // a quick request on an idle frame
        {2.0f * kP, kP, true, 2.0f * kP, FrameClass::kLate},         // a slow request is late
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.interval << " idle=" << c.idle);
        EXPECT_EQ(classify_frame(c.interval, c.period, c.idle, c.request), c.want);
    }
}

TEST(AnimationSummaryLine, ForgivenAndFixedParts) {
    AnimationSummary summary{.frames = 10, .wall = 0.2, .advanced = 0.15, .forgiven = 0.0,
                             .mean_interval = 0.02, .longest_interval = 0.05, .multi_pulse_frames = 2};
    EXPECT_EQ(animation_summary_line(summary, 1.0f / 60.0f),
              "[perf] animation: 10 frames, wall 200 ms, advanced 150 ms (lag 50 ms) | interval mean 20.0 max 50.0 ms "
              "(pulse 16.7) | 2 multi-pulse frames");
    summary.fixed = true;
    // Lag is wall time less the advanced and the forgiven time: 200 - 150 = 50 ms above, and 200 -
    // 150 - 30 = 20 ms here. The forgiven part is left out of the text while it is zero.
    summary.forgiven = 0.03;
    const std::string fixed = animation_summary_line(summary, 1.0f / 60.0f);
    EXPECT_TRUE(fixed.starts_with("[perf] animation: FIXED (a golden run: not the R11 gate's number) 10 frames")) << fixed;
    EXPECT_NE(fixed.find("(lag 20 ms, FORGAVE 30 ms of stall)"), std::string::npos) << fixed;
}

TEST(PerfReport, ReportsEvery120FramesAndFollowsAToggleFor30) {
    std::vector<std::string> lines;
    PerfHud hud(false, nullptr, [&](const std::string& line) { lines.push_back(line); });
    velmar::ui_shell::perf_put_toggle_record(
        {"expand_level", std::chrono::microseconds(3500), std::chrono::microseconds(1250)});
    velmar::ui_shell::perf_put_resolve_record({std::chrono::microseconds(20400), 5000, 12, 731});
    // The constructor has written its banner, and nothing else is out yet: the two records put
    // above wait until frames end.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[perf] DASH_PERF=1: frame-thread CPU every 120 frames; level toggles + 30 frames after");
    FrameTimingRecord record;
    // CPU time is the sum of the three stages, 1.0 + 2.0 + 0.5 = 3.5 ms. It is the same on every
    // frame, so the report's mean and maximum are both 3.50. The 16 ms interval stays under one
    // period, which keeps LATE lines away.
    record.prepare = 1.0f;
    record.raster = 2.0f;
    record.present = 0.5f;
    record.interval = 16.0f;
    record.frame_period = 16.666666f;
    // Exactly one report's worth of frames; the first 30 of them also serve as the follow-up to
    // the toggle.
    for (int frame = 0; frame < 120; ++frame) hud.end_frame(record, true, 2);
    // Counts by prefix, so the bare "toggle+" catches every follow-up line whatever its number.
    // Numbers are padded to two places, hence the space in "toggle+ 1".
    const auto count = [&](std::string_view prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    };
    EXPECT_EQ(count("[perf] SLOW resolve (F2): 20.4 ms for 5000 nodes, 12 collapsed paths -> 731 rows"), 1);
    EXPECT_EQ(count("[perf] expand_level: 3.50 ms (animate_rows total 1.25 ms); next 30 frames follow"), 1);
    EXPECT_EQ(count("[perf]   toggle+"), 30);
    EXPECT_EQ(count("[perf]   toggle+ 1: cpu    3.50 ms = prepare    1.00 + raster   2.00 + present  0.50"), 1);
    EXPECT_EQ(count("[perf]   toggle+30:"), 1);
    EXPECT_EQ(count("[perf] 120 frames (flat, 2 dashboards): cpu/frame mean 3.50 max 3.50 ms"), 1);
    EXPECT_EQ(count("[perf] LATE"), 0);
    // 40 ms is 2.4 periods, enough for a LATE line. It is written as the frame ends and does not
    // wait for the next 120-frame report.
    record.interval = 40.0f;
    hud.end_frame(record, true, 2);
    EXPECT_EQ(count("[perf] LATE frame: interval 40.0 ms"), 1);
}

TEST(PerfReport, IdleTextCountsTheLateFramesOwnWakes) {
    std::vector<std::string> lines;
    ShellTally tallies;
    PerfHud hud(false, &tallies, [&](const std::string& line) { lines.push_back(line); });
    FrameTimingRecord record;
    record.frame_period = 16.666666f;
    // One call raises three tables: the named wake by the given amount, and one redraw and one
    // cursor event whatever that amount is. The printed event name drops its "evt." prefix.
    const auto wake = [&](const char* name, int times) {
        tallies.count_event(name, static_cast<std::uint64_t>(times));
        tallies.count_anim("anim");
        tallies.count_wait("evt.cursor");
    };
    // Wakes of an on-time frame belong to that frame and do not reach a later late frame.
    wake("data", 5);
    record.interval = 16.0f;
    hud.end_frame(record, false, 0);
    wake("pump", 1);
    // These two counts belong to the report rather than to a frame: they outlast the end_frame
    // below and appear in the line that report() writes.
    hud.count_show_forced();
    hud.count_occluded_birth();
    record.interval = 40.0f;
    hud.end_frame(record, false, 0);
    const auto late = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[perf] LATE"); });
    ASSERT_NE(late, lines.end());
    // The five data wakes were dropped when the on-time frame ended, so data reads 0 and only the
    // single pump wake is left.
    EXPECT_NE(late->find("| wake: data 0 pump 1 "), std::string::npos) << *late;
    EXPECT_NE(late->find("| redraw: anim 1 "), std::string::npos) << *late;
    EXPECT_NE(late->find("| evt: cursor 1 "), std::string::npos) << *late;
    // Ending the late frame must empty the tallies as well, or its wakes would show up again in
    // the next late line.
    const bool cleared = tallies.read([](const ShellTally::View& view) {
        return view.wakes.at(1) == 0 && view.redraws.at(0) == 0 && view.events.at(0) == 0;
    });
    EXPECT_TRUE(cleared);
    hud.report();
    EXPECT_NE(lines.back().find("| show.forced 1 | show.occluded 1 |"), std::string::npos) << lines.back();
}

// Names outside a table's list: the redraw table has an "other" entry, the wake table has not
// and counts them apart; nothing counts while performance is not recorded.
TEST(ShellTallies, NamesOutsideTheListsAndRecordingOff) {
    velmar::ui_shell::perf_set_recording(true);
    ShellTally tally;
    tally.count_anim("caret");
    tally.count_anim("other");
    tally.count_event("later");
    tally.count_event("deferred", 3);
    tally.count_state(ShellTally::Start::kResumed);
    const std::string text = idle_text(tally, 0, 1000.0f);
    EXPECT_NE(text.find("start: init 0 poll 0 cancelled 0 resumed 1 |"), std::string::npos) << text;
    // The unlisted "caret" lands in the same entry as the explicit "other", which makes 2. The
    // unlisted wake "later" gives the separate count of 1 beside deferred 3.
    EXPECT_NE(text.find("damage 0 other 2 |"), std::string::npos) << text;
    EXPECT_NE(text.find("deferred 3 other 1 |"), std::string::npos) << text;

    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::seconds(10);
    tally.mark_first_anim(t0);
    tally.mark_first_anim(t0 + std::chrono::milliseconds(5));  // a later redraw keeps the first stamp
    // Measured from the first stamp, 20 ms, and not from the second, which would give 15. Taking
    // the stamp also clears it, so the next take finds nothing.
    EXPECT_EQ(tally.take_first_anim(t0 + std::chrono::milliseconds(20)), 20.0f);
    EXPECT_FALSE(tally.take_first_anim(t0 + std::chrono::milliseconds(30)).has_value());

    velmar::ui_shell::perf_set_recording(false);
    tally.count_event("pump");
    tally.count_pulse();
    tally.mark_first_anim(t0);
    // Recording is on again before anything is read, so the zeros show that the calls above were
    // dropped, not that reading was switched off.
    velmar::ui_shell::perf_set_recording(true);
    EXPECT_NE(idle_text(tally, 0, 1000.0f).find("| wake: data 0 pump 0 "), std::string::npos);
    EXPECT_FALSE(tally.take_first_anim(t0).has_value());
    velmar::ui_shell::perf_set_recording(false);
}

// Each idle account starts from zero: its per-minute figure is the waits since the previous
// account over this frame's between time, not a total that grows with the process.
TEST(ShellTallies, EachIdleAccountCountsSinceThePreviousOne) {
    velmar::ui_shell::perf_set_recording(true);
    ShellTally tally;
    tally.count_state(ShellTally::Start::kPoll);
    for (int wait = 0; wait < 3; ++wait) tally.count_pulse();
    const std::string first = idle_text(tally, 2, 1000.0f);
    EXPECT_NE(first.find("start: init 0 poll 1 cancelled 0 resumed 0 |"), std::string::npos) << first;
    // Three waits in 1000 ms scale to 3 x 60000 / 1000 = 180 a minute. The 2 after guard.refused
    // is the argument passed to idle_text, not something the tally counted.
    EXPECT_NE(first.find("| guard.refused 2 | evt.wait 3 over between 1000 ms = 180 /min"), std::string::npos) << first;

    tally.count_pulse();
    const std::string second = idle_text(tally, 2, 1000.0f);
    EXPECT_NE(second.find("start: init 0 poll 0 cancelled 0 resumed 0 |"), std::string::npos) << second;
    // One new wait gives 60 a minute; a running total would have been 4 waits and 240. The poll
    // start counted before the first account is gone too.
    EXPECT_NE(second.find("| evt.wait 1 over between 1000 ms = 60 /min"), std::string::npos) << second;
    velmar::ui_shell::perf_set_recording(false);
}

TEST(PerfReport, GpuFiguresAreSummedEachOverTheFramesThatCarryThem) {
    std::vector<std::string> lines;
    PerfHud hud(false, nullptr, [&](const std::string& line) { lines.push_back(line); });
    FrameTimingRecord record;
    record.interval = 16.0f;
    record.frame_period = 16.666666f;
    for (int frame = 0; frame < 120; ++frame) {
        // Every reading has the GPU time; only every other one the first extra figure.
        record.gpu = GpuTimes{.gpu_ms = frame % 2 == 0 ? 2.0f : 4.0f,
                              .extra = {frame % 2 == 0 ? std::optional<float>(1.0f) : std::nullopt, std::nullopt, std::nullopt},
                              .frames_back = 0};
        hud.end_frame(record, false, 1);
    }
    const auto report = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[perf] 120 frames"); });
    ASSERT_NE(report, lines.end());
    // Sixty frames at 2 ms and sixty at 4 ms give a mean of 3.00 and a maximum of 4.00. The first
    // extra figure is divided by the 60 frames that carry it, 60 / 60 = 1.00; dividing by all 120
    // would print 0.50. A figure no frame carries prints as a dash, not as zero.
    EXPECT_NE(report->find("| gpu 3.00/4.00 (1.00/1.00, -, -) |"), std::string::npos) << *report;
}

TEST(PerfReport, ScarceFramesReportAfterTwoSecondsOfNotices) {
    using namespace std::chrono_literals;
    std::vector<std::string> lines;
    auto now = std::chrono::steady_clock::time_point{};
    // The last argument replaces the clock, so time moves only when the test changes now, and the
    // two-second limit can be hit exactly.
    PerfHud hud(true, nullptr, [&](const std::string& line) { lines.push_back(line); }, [&] { return now; });
    const auto reports = [&] {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[perf] ui "); });
    };
    FrameTimingRecord record;
    record.interval = 50.0f;
    record.frame_period = 50.0f;
    // Frames every 50 ms, each with a notice of another window: 40 frames make the 2 s.
    for (int frame = 0; frame < 39; ++frame) {
        now += 50ms;
        hud.end_frame(record, false, 3);
        hud.frame();
    }
    EXPECT_EQ(reports(), 0);
    // The loop stopped at 39 x 50 = 1950 ms, just short of the limit; this step makes it 2000 ms,
    // and the frame that ends next brings the report.
    now += 50ms;
    hud.end_frame(record, false, 3);
    ASSERT_EQ(reports(), 1);
    const std::string report = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[perf] ui "); });
    EXPECT_TRUE(report.starts_with("[perf] ui 40 turns (3D, 3 dashboards)")) << report;
    // The fortieth frame reports before any notice follows it, so there are 40 root frames but
    // only 39 notices of the other window.
    EXPECT_TRUE(report.ends_with("targets: root 40, +39 other")) << report;
    // Notices alone report once 2 s have passed since the window began.
    now += 2s;
    hud.frame();
    EXPECT_EQ(reports(), 2);
}

TEST(ReportTexts, FrameReportCountersAndMarks) {
    EXPECT_EQ(perf_counter_line({}), "");
    // Names lose the part before the dot, and a listed name is printed even at zero. The unlisted
    // count is different: it appears as "other" only when it is not zero, as the next case shows.
    EXPECT_EQ(perf_counter_line({{{"input.key", 3}, {"input.wheel", 0}}, 5}), "key 3 wheel 0 other 5");
    EXPECT_EQ(perf_counter_line({{{"resize", 2}}, 0}), "resize 2");
    NamedCounters many;
    // Thirteen names go in and twelve come out: n12 is cut without being added to "other".
    for (int index = 0; index < 13; ++index) many.names.push_back({"n" + std::to_string(index), 1});
    EXPECT_EQ(perf_counter_line(many), "n0 1 n1 1 n2 1 n3 1 n4 1 n5 1 n6 1 n7 1 n8 1 n9 1 n10 1 n11 1");

    using Marks = std::vector<std::pair<std::string_view, std::uint64_t>>;
    // Unlike the counters, marks keep their full dotted names, and an empty list gets a text of
    // its own instead of an empty string.
    EXPECT_EQ(marks_line(Marks{}), "(nothing marked)");
    EXPECT_EQ(marks_line(Marks{{"frame.paint", 2}}), "frame.paint=2");
    EXPECT_EQ(marks_line(Marks{{"frame.paint", 2}, {"wire.ask", 1}}), "frame.paint=2, wire.ask=1");
}

TEST(PerfReport, RenderReportsAndFramesWithoutANewPictureCloseTheTargetsList) {
    std::vector<std::string> lines;
    PerfHud hud(false, nullptr, [&](const std::string& line) { lines.push_back(line); });
    lines.clear();  // the banner
    // The samples 4 and 8 ms give the mean 6.00 and the maximum 8.00 over 2.
    hud.sample_frame_time(4.0f);
    hud.sample_frame_time(8.0f);
    hud.count_unsubmitted();
    hud.count_unchanged();
    hud.count_unchanged();
    // Called without any frame having ended: the root count is 0, yet the line must still be
    // written because it carries the figures counted above.
    hud.report();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().ends_with("| targets: root 0, +0 other, render frame 6.00/8.00 ms (mean/max) over 2, "
                                        "frames without a new picture 1, tool frames unchanged 2"))
        << lines.front();
    // They are part of the report line, not lines of their own.
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("[perf]   render") || line.starts_with("[perf]   frames"));
    // The next report starts from nothing and, with nothing to say, says neither.
    EXPECT_EQ(hud.frame_time().count, 0u);
    EXPECT_EQ(hud.unsubmitted(), 0u);
    lines.clear();
    hud.report();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().ends_with("| targets: root 0, +0 other")) << lines.front();
}
