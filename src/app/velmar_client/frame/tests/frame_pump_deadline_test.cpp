// The pump's deadline as the tick arms it: a far deadline armed first (a live command's time-out)
// must not hold back a nearer one asked for later (the persistence host's deferred walk), and a
// source asking for the next frame on every tick still gets its pump.
#include <gtest/gtest.h>

#include "app/velmar_client/app/tick.hpp"
#include "base/clock.hpp"
#include "tests/support/frame_fakes.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using test_support::FakeTickPorts;

constexpr auto kWall = std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}};

TEST(PumpDeadline, ANearerDeadlineAskedLaterIsArmedInPlaceOfAFarOne) {
    ManualClock clock{kWall};
    FrameTicker ticker{clock};
    FakeTickPorts ports;
    constexpr auto kHub = static_cast<std::size_t>(FoldSource::kHub);
    constexpr auto kPersist = static_cast<std::size_t>(FoldSource::kPersist);
    const Instant start = clock.now();
    ports.candidates[kHub] = start + 15s;
    EXPECT_EQ(ticker.tick(clock.now(), false, ports), start + 15s);

    clock.advance(50ms);
    ports.candidates[kPersist] = clock.now() + 100ms;
    EXPECT_EQ(ticker.tick(clock.now(), false, ports), start + 150ms) << "the walk's deadline replaces the time-out";
    EXPECT_EQ(ports.pumps, 0) << "armed in this tick, so not pumped in it";

    clock.advance(100ms);
    ports.candidates[kPersist].reset();  // the pump ran the walk
    ticker.tick(clock.now(), false, ports);
    EXPECT_EQ(ports.pumps, 1);
    EXPECT_EQ(ticker.pump_due(), start + 15s) << "the time-out is armed again";
}

TEST(PumpDeadline, ASourceAskingForTheNextFrameEveryTickIsNotPushedAway) {
    ManualClock clock{kWall};
    FrameTicker ticker{clock};
    FakeTickPorts ports;
    constexpr auto kData = static_cast<std::size_t>(FoldSource::kData);
    constexpr auto kPeriod = 16'667'000ns;
    // Ticks come faster than the frame period, each asking for a frame period from its own now.
    for (int tick = 0; tick < 6 && ports.pumps == 0; ++tick) {
        ports.candidates[kData] = clock.now() + kPeriod;
        ticker.tick(clock.now(), false, ports);
        clock.advance(5ms);
    }
    EXPECT_EQ(ports.pumps, 1) << "the deadline armed first passes and the pump runs";
}

}  // namespace
}  // namespace velmar::velmar_client
