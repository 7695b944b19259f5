#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "app/velmar_client/app/tick.hpp"
#include "base/clock.hpp"
#include "tests/support/frame_fakes.hpp"

// Counts allocations on this thread while a test asks for it. GCC pairs the inlined free with
// the replaced new and warns; the pair is malloc and free underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace
// Every form is replaced, so whatever the program or a library it loads allocates is paired with
// the matching free: left to the sanitizer's allocator, one form freed through another is a mismatch.
namespace {
void* counting_new(std::size_t size, std::size_t align) noexcept {
    if (counting) ++allocations;
    if (align <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
void* counting_new_or_throw(std::size_t size, std::size_t align) {
    if (void* block = counting_new(size, align)) return block;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size) { return counting_new_or_throw(size, 0); }
void* operator new[](std::size_t size) { return counting_new_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) { return counting_new_or_throw(size, std::size_t(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return counting_new_or_throw(size, std::size_t(align)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counting_new(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counting_new(size, 0); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return counting_new(size, std::size_t(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return counting_new(size, std::size_t(align));
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using test_support::FakeTickPorts;

constexpr auto kWall = std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}};
constexpr std::int64_t kWallMs = 1'800'000'000'000;

struct TickFixture : testing::Test {
    ManualClock clock{kWall};
    FrameTicker ticker{clock};
    FakeTickPorts ports;
    Instant at(std::chrono::nanoseconds offset) const { return Instant{} + offset; }
    OptionalInstant tick(bool animating = false) { return ticker.tick(clock.now(), animating, ports); }
};

TEST(DeadlineFold, EarliestWinsAndNoneIsIdle) {
    const Instant base{};
    struct Case {
        FoldCandidates candidates;
        OptionalInstant expected;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{std::nullopt, base + 5ms, std::nullopt, base + 3ms}, base + 3ms},
        {{base + 7ms, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, base + 2ms}, base + 2ms},
        {{base + 4ms, base + 4ms}, base + 4ms},
    };
    for (const Case& one : cases) EXPECT_EQ(fold_deadline(one.candidates), one.expected);
}

TEST_F(TickFixture, IdleSchedulesNoWakeAndNeverPumps) {
    for (int wake = 0; wake < 3; ++wake) {
        EXPECT_FALSE(tick().has_value());
        clock.advance(1s);
    }
    EXPECT_EQ(ports.pumps, 0);
    EXPECT_FALSE(ticker.pump_due());
    EXPECT_TRUE(ports.redraws.empty());
}

TEST_F(TickFixture, ASourceArmsThePumpForTheNextFrame) {
    struct Case {
        std::chrono::nanoseconds period;
        std::chrono::nanoseconds expected;
    };
    for (const Case one : {Case{0ns, 16'667'000ns}, Case{8'333'333ns, 8'333'333ns}}) {
        SCOPED_TRACE(one.period.count());
        ManualClock fresh{kWall};
        FrameTicker ticker{fresh};
        FakeTickPorts ports;
        ticker.set_frame_period(one.period);
        ports.pump_clears = true;
        const Instant start = fresh.now();
        ports.candidates[static_cast<std::size_t>(FoldSource::kData)] = start + effective_frame_period(one.period);
        EXPECT_EQ(ticker.tick(start, false, ports), start + one.expected);
        EXPECT_EQ(ports.pumps, 0) << "the pump never runs in the tick that armed it";
        fresh.advance(one.expected - 1ns);
        ticker.tick(fresh.now(), false, ports);
        EXPECT_EQ(ports.pumps, 0);
        fresh.advance(1ns);
        EXPECT_FALSE(ticker.tick(fresh.now(), false, ports).has_value()) << "the pump drained the only source";
        EXPECT_EQ(ports.pumps, 1);
        EXPECT_FALSE(ticker.pump_due());
    }
}

// A settling window folds its end into the wake, and the first tick at or past that end draws
// it again once; a window that keeps settling, or never did, asks for nothing.
TEST_F(TickFixture, AViewerSettleWakesAtItsEndAndDrawsItsWindowOnce) {
    ports.settle_ends = {100.0, std::nullopt, 400.0};
    ports.process_ms = 50.0;
    EXPECT_EQ(tick(), Instant{} + 100ms) << "the earlier end wins, here even while animating";
    EXPECT_EQ(ticker.tick(clock.now(), true, ports), Instant{} + 100ms);
    EXPECT_TRUE(ports.settled.empty());
    ports.settle_ends = {std::nullopt, std::nullopt, 400.0};
    ports.process_ms = 100.0;
    EXPECT_EQ(tick(), Instant{} + 400ms);
    EXPECT_EQ(ports.settled, (std::vector<std::size_t>{0})) << "window 0 came to rest";
    ports.process_ms = 399.0;
    tick();
    EXPECT_EQ(ports.settled, (std::vector<std::size_t>{0})) << "once, and window 2 is not there yet";
    ports.settle_ends = {std::nullopt, std::nullopt, std::nullopt};
    ports.process_ms = 400.0;
    EXPECT_FALSE(tick().has_value());
    EXPECT_EQ(ports.settled, (std::vector<std::size_t>{0, 2}));
}

TEST_F(TickFixture, AnimationSuppressesTimersThatTheLoopCoversAnyway) {
    ports.unix_dues = {kWallMs + 200, kWallMs + 300, kWallMs + 400};
    ports.pulse_wanted = true;
    ports.owners[0] = 7;
    const Instant start = clock.now();
    // Not animating: the caret's first toggle (530 ms) loses to the hub's 200 ms.
    EXPECT_EQ(tick(false), start + 200ms);
    EXPECT_TRUE(ticker.pulse_due());

    ports.minute = kWallMs / 60'000;  // the clocks' boundary: 60 s ahead, after the team job
    ports.job_dues[static_cast<std::size_t>(ServiceJob::kTeam)] = kWallMs + 40'000;
    EXPECT_EQ(tick(true), start + 40s) << "only the clocks and the service jobs count while animating";
    EXPECT_FALSE(ticker.pulse_due());

    // Due timers still fire while animating.
    clock.advance(500ms);
    ports.redraws.clear();
    tick(true);
    EXPECT_EQ(ports.redraws.size(), 3u);  // hub, run and wire, each a root "deadline"
}

// A golden step still to come keeps the loop awake like an animation: the pulse and the blinks
// ask for no wake of their own, while the other timers keep theirs.
TEST_F(TickFixture, AGoldenRunStillRunningLeavesThePulseAndTheBlinksOut) {
    ports.pulse_wanted = true;
    ports.owners[0] = 7;
    ports.golden = true;
    const Instant start = clock.now();
    EXPECT_FALSE(tick().has_value());
    EXPECT_FALSE(ticker.pulse_due());
    EXPECT_EQ(ports.pulses, 0);
    ports.unix_dues = {kWallMs + 200, std::nullopt, std::nullopt};
    EXPECT_EQ(tick(), start + 200ms);
    ports.golden = false;
    EXPECT_EQ(tick(), start + 200ms) << "the hub still wins over the pulse's 530 ms";
    EXPECT_TRUE(ticker.pulse_due());
    EXPECT_EQ(ports.pulses, 1);
}

// The inspector's busy indicator steps on the process clock: its next step is folded into the
// wake, and the first tick at or past it draws the inspector window once.
TEST_F(TickFixture, TheInspectorPulseDrawsItsWindowAtEachVisibleStep) {
    ports.process_ms = 1000.0;
    ports.inspector_wait = 0.1;
    EXPECT_EQ(tick(), Instant{} + 1100ms);
    EXPECT_TRUE(ticker.inspector_pulse_pending());
    ports.process_ms = 1099.0;
    EXPECT_EQ(tick(), Instant{} + 1199ms) << "not yet due: the step is asked again from now";
    ports.redraws.clear();
    ports.process_ms = 1300.0;
    EXPECT_FALSE(tick().has_value()) << "the due step is drawn, and asked again at the next tick";
    EXPECT_FALSE(ticker.inspector_pulse_pending());
    ASSERT_EQ(ports.redraws.size(), 1u);
    EXPECT_EQ(ports.redraws.front().first, RedrawTarget::kInspector);
    EXPECT_EQ(ports.redraws.front().second, "deadline");
    ports.inspector_wait = -2.0;  // late: at once
    EXPECT_EQ(tick(), Instant{} + 1300ms);
    ports.inspector_wait.reset();
    EXPECT_FALSE(tick().has_value()) << "a resting indicator asks for nothing";
    EXPECT_FALSE(ticker.inspector_pulse_pending());
}

TEST_F(TickFixture, ServiceJobStartsOncePerDueTime) {
    auto& due = ports.job_dues[static_cast<std::size_t>(ServiceJob::kAgent)];
    const auto& started = ports.jobs_scheduled[static_cast<std::size_t>(ServiceJob::kAgent)];
    due = kWallMs - 5;
    tick();
    tick();
    EXPECT_EQ(started, 1);
    due = kWallMs - 1;
    tick();
    EXPECT_EQ(started, 2);
    due = kWallMs + 1000;  // in the future: the memo clears and the same time may start again later
    EXPECT_EQ(tick(), clock.now() + 1000ms);
    due = kWallMs - 1;
    tick();
    EXPECT_EQ(started, 3);
}

// The frame of a new minute is the pump's, once it has rebuilt the rows; the boundary itself
// draws nothing (it would show the old minute once more).
TEST_F(TickFixture, ClocksAtTheMinuteBoundaryOweThePump) {
    ports.minute = kWallMs / 60'000;
    EXPECT_EQ(tick(), clock.now() + 60s);  // kWall starts a minute
    clock.advance(60s);
    EXPECT_EQ(tick(), clock.now() + kDefaultFramePeriod);
    EXPECT_TRUE(ports.redraws.empty());
}

// The minute's deadline arms the pump that rebuilds the clocks; a redraw alone left the minute
// behind, and an idle client drew a frame at every wake from then on.
TEST_F(TickFixture, APassedMinuteRunsThePumpOnceAndTheLoopSleepsAgain) {
    const std::uint64_t minute = kWallMs / 60'000;
    ports.minute = minute;
    ports.minute_after_pump = minute + 1;
    tick();
    clock.advance(60s);
    const OptionalInstant armed = tick();
    ASSERT_TRUE(armed);
    EXPECT_EQ(ports.pumps, 0) << "the pump runs at a later wake, never in the tick that armed it";
    int wakes = 0;
    // Follow the frame-period wakes; the next minute's is the loop asleep.
    for (OptionalInstant wake = armed; wake && *wake - clock.now() < 1s && wakes < 10; ++wakes) {
        clock.advance(*wake - clock.now());
        wake = tick();
    }
    EXPECT_EQ(ports.pumps, 1);
    EXPECT_LE(wakes, 2);
    EXPECT_TRUE(ports.redraws.empty()) << "the frame for the new minute is the pump's";
    ASSERT_TRUE(ticker.next_wake());
    EXPECT_GT(*ticker.next_wake() - clock.now(), 59s) << "asleep until the next minute";
}

// Every frame brings a tick: the ticks between a passed minute (or a due publication) and the
// pump that moves it ask for no further frame, or an idle client spins until the pump runs.
TEST(PumpOwedTimers, TicksBeforeThePumpAskForNoMoreFrames) {
    struct Case {
        const char* name;
        bool clocks;
        std::size_t frames;  // asked for by the tick; the clocks' frame is the pump's
    };
    for (const Case& one : {Case{"clocks", true, 0}, Case{"wire", false, 1}}) {
        SCOPED_TRACE(one.name);
        ManualClock clock{kWall};
        FrameTicker ticker{clock};
        FakeTickPorts ports;
        if (one.clocks) {
            ports.minute = kWallMs / 60'000;
            ports.minute_after_pump = kWallMs / 60'000 + 1;
        } else {
            ports.unix_dues[static_cast<std::size_t>(UnixTimer::kWire)] = kWallMs + 60'000;
            ports.wire_due_after_pump = kWallMs + 120'000;
        }
        ticker.tick(clock.now(), false, ports);
        clock.advance(60s);
        OptionalInstant wake = ticker.tick(clock.now(), false, ports);
        for (int frame = 0; frame < 20; ++frame) wake = ticker.tick(clock.now(), false, ports);
        EXPECT_EQ(ports.redraws.size(), one.frames);
        EXPECT_EQ(ports.pumps, 0);
        for (int wakes = 0; wake && *wake - clock.now() < 1s && wakes < 10; ++wakes) {
            clock.advance(*wake - clock.now());
            wake = ticker.tick(clock.now(), false, ports);
        }
        EXPECT_EQ(ports.pumps, 1) << "the pump still runs once";
        EXPECT_EQ(ports.redraws.size(), one.frames);
        ASSERT_TRUE(wake);
        EXPECT_GT(*wake - clock.now(), 59s) << "asleep until the next one";
    }
}

// The offline feed publishes when the pump steps it: its due time arms the pump, which runs once,
// and the loop sleeps until the next publication. The hub's and the Run section's timers only
// ask for a frame.
TEST(UnixTimers, OnlyTheOfflineFeedsPublicationRunsThePump) {
    struct Case {
        UnixTimer timer;
        int pumps;
        std::optional<std::chrono::milliseconds> asleep_until;  // from the start
    };
    const Case cases[] = {
        {UnixTimer::kHub, 0, std::nullopt},
        {UnixTimer::kRun, 0, std::nullopt},
        {UnixTimer::kWire, 1, 8000ms},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(static_cast<int>(one.timer));
        ManualClock clock{kWall};
        FrameTicker ticker{clock};
        FakeTickPorts ports;
        const Instant start = clock.now();
        ports.unix_dues[static_cast<std::size_t>(one.timer)] = kWallMs + 4000;
        ports.wire_due_after_pump = kWallMs + 8000;
        EXPECT_EQ(ticker.tick(start, false, ports), start + 4000ms);
        clock.advance(4000ms);
        OptionalInstant wake = ticker.tick(clock.now(), false, ports);
        ASSERT_EQ(ports.redraws.size(), 1u);
        EXPECT_EQ(ports.redraws[0], std::pair(RedrawTarget::kRoot, std::string_view("deadline")));
        for (int wakes = 0; wake && *wake - clock.now() < 1s && wakes < 10; ++wakes) {
            clock.advance(*wake - clock.now());
            wake = ticker.tick(clock.now(), false, ports);
        }
        EXPECT_EQ(ports.pumps, one.pumps);
        ASSERT_EQ(wake.has_value(), one.asleep_until.has_value());
        // The wall clock's whole milliseconds carry the frame period's fraction.
        if (wake) EXPECT_LT(std::chrono::abs(*wake - (start + *one.asleep_until)), 1ms);
    }
}

TEST_F(TickFixture, CaretBlinksForSixSecondsThenStaysVisible) {
    ports.owners[static_cast<std::size_t>(CaretField::kEditor)] = 42;
    const Instant start = clock.now();
    tick();
    EXPECT_TRUE(ticker.caret(CaretField::kEditor).visible());
    struct Case {
        std::chrono::milliseconds at;
        bool visible;
        std::optional<std::chrono::milliseconds> next;
    };
    const Case cases[] = {
        {530ms, false, 1060ms}, {1060ms, true, 1590ms}, {5830ms, false, 6360ms}, {6360ms, true, std::nullopt},
        {9000ms, true, std::nullopt},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.at.count());
        clock.advance(start + one.at - clock.now());
        const OptionalInstant wake = tick();
        EXPECT_EQ(ticker.caret(CaretField::kEditor).visible(), one.visible);
        EXPECT_EQ(wake, one.next ? OptionalInstant(start + *one.next) : std::nullopt);
    }
    EXPECT_EQ(ports.caret_shown[static_cast<std::size_t>(CaretField::kEditor)], true);
}

TEST_F(TickFixture, NewCaretOwnerRestartsThePhaseVisible) {
    auto& owner = ports.owners[static_cast<std::size_t>(CaretField::kAssistant)];
    owner = 1;
    tick();
    clock.advance(600ms);
    tick();
    ASSERT_FALSE(ticker.caret(CaretField::kAssistant).visible());
    owner = 2;
    EXPECT_EQ(tick(), clock.now() + 530ms);
    EXPECT_TRUE(ticker.caret(CaretField::kAssistant).visible());
    EXPECT_EQ(ports.caret_shown[0], true);
    // Focus leaves while hidden: the caret shows and no blink wake follows.
    clock.advance(600ms);
    tick();
    owner.reset();
    EXPECT_FALSE(tick().has_value());
    EXPECT_TRUE(ticker.caret(CaretField::kAssistant).visible());
}

TEST_F(TickFixture, StickyRepaintHoldsForHalfASecond) {
    const Instant start = clock.now();
    ports.sticky = {{true, start}, {true, std::nullopt}, {false, start}};
    clock.advance(499ms + 999'999ns);
    tick();
    EXPECT_TRUE(ports.sticky[0].set) << "499 whole milliseconds keep it";
    clock.advance(1ns);
    tick();
    EXPECT_FALSE(ports.sticky[0].set);
    EXPECT_TRUE(ports.sticky[1].set) << "a flag without an instant is left alone";
}

TEST_F(TickFixture, WarmTickAllocatesNothing) {
    ports.candidates[0] = clock.now() + 1ms;
    ports.pulse_wanted = true;
    ports.owners = {1, 2, 3, 4};
    ports.unix_dues = {kWallMs - 1, kWallMs + 10, kWallMs + 20};
    ports.minute = kWallMs / 60'000;
    ports.job_dues = {kWallMs - 1, kWallMs + 1, std::nullopt, kWallMs + 3};
    ports.sticky = {{true, clock.now()}};
    tick();
    allocations = 0;
    counting = true;
    for (int wake = 0; wake < 100; ++wake) {
        ports.redraws.clear();
        clock.advance(7ms);
        tick(wake % 2 == 0);
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(ports.pumps, 0);
}

}  // namespace
}  // namespace velmar::velmar_client
