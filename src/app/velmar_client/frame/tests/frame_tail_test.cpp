/*
 * Checks how a frame's record and its present code settle into an outcome, and how that outcome
 * reaches the perf marks. The first test feeds hand-made records and a fixed time to
 * settle_frame_tail and compares the result field by field. The second passes a settled outcome on
 * to mark_frame_tail and reads the mark back from the perf recorder, which is shared state and is
 * therefore emptied before use and switched off after.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/frame/frame_tail.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

TEST(FrameTail, PresentCodeDecidesWhatTheFrameCounts) {
    const auto start = std::chrono::steady_clock::time_point{} + 1s;
    // Fixed instants 12 ms apart, which is where the expected frame_ms of 12.0 comes from; a
    // record without a start has no frame time.
    const auto now = start + 12ms;
    struct Case {
        const char* what;
        FrameRecord record;
        std::uint8_t code;
        bool has_deck, backlog;
        FrameTailOutcome expected;
    };
    const Case cases[] = {
        {"presented, timed, no deck", {start, true, true, 0}, 2, false, false, {true, true, 12.0f, 0, false, false, false}},
        {"presented with a deck: the deck counts its own", {std::nullopt, true, true, 0}, 2, true, false, {false, true, std::nullopt}},
        {"answered, not presented: acquire failed", {start, true, true, 3}, 0, false, false, {.acquire_failed = 3, .discard_picture = true}},
        {"answered without a report", {start, true, true, std::nullopt}, 1, false, false, {.acquire_failed = 0, .discard_picture = true}},
        {"submitted, no answer yet", {start, true, false, std::nullopt}, 0, false, false, {}},
        {"nothing submitted", {start, false, true, 2}, 0, false, false, {.unsubmitted_frame = true}},
        {"handed to the threaded executor", {start, true, false, 0}, 4, false, true, {.stamp_tail = true, .frame_ms = 12.0f, .backlog_mark = true}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const FrameTailOutcome got = settle_frame_tail(one.record, one.code, now, one.has_deck, one.backlog);
        EXPECT_EQ(got.hud_frame, one.expected.hud_frame);
        EXPECT_EQ(got.stamp_tail, one.expected.stamp_tail);
        // Presence is compared first, so when only one side has a time this line fails and the
        // next, which reads both values, is skipped.
        EXPECT_EQ(got.frame_ms.has_value(), one.expected.frame_ms.has_value());
        if (got.frame_ms && one.expected.frame_ms) EXPECT_NEAR(*got.frame_ms, *one.expected.frame_ms, 1e-3);
        EXPECT_EQ(got.acquire_failed, one.expected.acquire_failed);
        EXPECT_EQ(got.discard_picture, one.expected.discard_picture);
        EXPECT_EQ(got.unsubmitted_frame, one.expected.unsubmitted_frame);
        EXPECT_EQ(got.backlog_mark, one.expected.backlog_mark);
    }
}

TEST(FrameTail, AcquireFailuresRaiseTheMarkByTheReportedCount) {
    ui_shell::perf_set_recording(true);
    // Throws away marks left from earlier, so the loop below sees only what this test raises.
    ui_shell::perf_take_marks();
    mark_frame_tail(settle_frame_tail({std::nullopt, true, true, 3}, 0, {}, false, false));
    // Stays 0 if the mark is never raised, which fails the check just as a count of 1 for the
    // whole frame would.
    std::uint64_t failed = 0;
    for (const auto& mark : ui_shell::perf_take_marks())
        if (mark.name == "acquire.failed") failed = mark.total;
    ui_shell::perf_set_recording(false);
    EXPECT_EQ(failed, 3u);
}

}  // namespace
}  // namespace velmar::velmar_client
