#include "dashboard/dashboard/scene/process_clock.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/clock.hpp"

namespace velmar::dashboard {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kStraddle =
    "the process clock was already read on the wall arm -- a fixed grid set now would straddle two domains";

TEST(ProcessClock, RefusesStepsThatAreNotFinitePositive) {
    ManualClock source;
    ProcessClock clock(source);
    for (double step : {0.0, -16.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(step);
        const auto refused = clock.set_fixed(step);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "the fixed clock's dt must be finite and positive");
    }
    EXPECT_FALSE(clock.is_fixed());
    EXPECT_TRUE(clock.set_fixed(std::numeric_limits<double>::denorm_min()));  // subnormals are accepted
}

TEST(ProcessClock, WallArmReadsElapsedTimeSinceFirstUse) {
    ManualClock source;
    source.advance(5s);  // before the epoch: not part of any reading
    ProcessClock clock(source);
    EXPECT_DOUBLE_EQ(clock.now_ms(), 0.0);
    source.advance(250ms);
    EXPECT_DOUBLE_EQ(clock.now_ms(), 250.0);
    source.advance(1500us);
    EXPECT_DOUBLE_EQ(clock.advance_frame(), 251.5);  // the same as a reading on the wall arm
    EXPECT_FALSE(clock.is_fixed());
    EXPECT_EQ(clock.frame_count(), std::nullopt);
}

TEST(ProcessClock, AnyReadingBeforeSetFixedStraddles) {
    for (bool advance : {false, true}) {
        ManualClock source;
        ProcessClock clock(source);
        // Neither of these is a reading.
        (void)clock.is_fixed();
        (void)clock.frame_count();
        (void)clock.at(10.0);
        if (advance) {
            (void)clock.advance_frame();
        } else {
            (void)clock.now_ms();
        }
        const auto refused = clock.set_fixed(16.0);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), kStraddle);
        EXPECT_FALSE(clock.is_fixed());
    }
}

TEST(ProcessClock, FixedArmStepsOnItsGrid) {
    ManualClock source;
    ProcessClock clock(source);
    (void)clock.at(0.0);  // takes the epoch without reading
    source.advance(100ms);
    ASSERT_TRUE(clock.set_fixed(16.5));
    EXPECT_TRUE(clock.is_fixed());
    EXPECT_EQ(clock.frame_count(), 0u);

    source.advance(3s);  // real time does not move the grid
    EXPECT_DOUBLE_EQ(clock.now_ms(), 100.0);
    EXPECT_DOUBLE_EQ(clock.advance_frame(), 116.5);
    EXPECT_DOUBLE_EQ(clock.now_ms(), 116.5);
    EXPECT_EQ(clock.frame_count(), 1u);

    // A second grid after a reading reports the straddle first; before any reading, "already set".
    EXPECT_EQ(clock.set_fixed(10.0).error(), kStraddle);
    ManualClock other_source;
    ProcessClock other(other_source);
    ASSERT_TRUE(other.set_fixed(10.0));
    EXPECT_EQ(other.set_fixed(20.0).error(), "the fixed clock was already set");
}

TEST(ProcessClock, AtTurnsClockTimesIntoInstants) {
    ManualClock source;
    source.advance(1s);
    ProcessClock wall(source);
    const auto epoch = wall.at(0.0);
    EXPECT_EQ(epoch, std::chrono::steady_clock::time_point(1s));
    EXPECT_EQ(wall.at(-50.0), epoch);  // never before the epoch
    EXPECT_EQ(wall.at(std::nan("")), epoch);
    EXPECT_EQ(wall.at(250.0), epoch + 250ms);

    ProcessClock fixed(source);
    ASSERT_TRUE(fixed.set_fixed(20.0));
    (void)fixed.advance_frame();  // grid time 20
    source.advance(7s);
    const auto real_now = source.now();
    EXPECT_EQ(fixed.at(5.0), real_now);            // already past: now
    EXPECT_EQ(fixed.at(70.0), real_now + 50ms);    // the grid time left, waited from now
}

TEST(ProcessClock, ProcessWideClockRefusalsLeaveItUntouched) {
    // The process clock is shared by the whole test binary: only refusals are safe to try.
    EXPECT_FALSE(clock_set_fixed(-1.0));
    (void)clock_now_ms();
    EXPECT_EQ(clock_set_fixed(16.0).error(), kStraddle);
    EXPECT_FALSE(clock_is_fixed());
    EXPECT_EQ(clock_frame_count(), std::nullopt);
}

}  // namespace
}  // namespace velmar::dashboard
