#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <ctime>
#include <thread>

#include <sys/resource.h>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"

using namespace velmar::platform;
using namespace std::chrono_literals;

// CPU time of the calling thread alone: other threads of the test program do not count.
double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs under SDL's offscreen driver (set by ctest); one loop for the whole suite, as in the client.
class EventLoopTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto created = EventLoop::create();
        ASSERT_TRUE(created) << created.error().message;
        loop_ = created->release();
    }
    static void TearDownTestSuite() { delete loop_; }
    static EventLoop* loop_;
};
EventLoop* EventLoopTest::loop_ = nullptr;

TEST_F(EventLoopTest, WakeFromAnotherThreadEndsTheWait) {
    std::vector<Event> events;
    loop_->poll(events);
    events.clear();
    std::thread poster([waker = loop_->waker()] {
        std::this_thread::sleep_for(50ms);
        waker.post(7, 42);
    });
    // A deadline no run reaches: the wait ends before it only through the wake.
    const auto deadline = EventLoop::Clock::now() + 60s;
    ASSERT_TRUE(loop_->wait(deadline, events));
    poster.join();
    EXPECT_LT(EventLoop::Clock::now(), deadline);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::kWake);
    EXPECT_EQ(events[0].code, 7u);
    EXPECT_EQ(events[0].value, 42u);
}

TEST_F(EventLoopTest, IdleWaitSleepsUntilTheDeadline) {
    std::vector<Event> events;
    loop_->poll(events);
    events.clear();
    const auto start = EventLoop::Clock::now();
    const double before = thread_cpu_seconds();
    ASSERT_TRUE(loop_->wait(start + 200ms, events));
    const auto waited = EventLoop::Clock::now() - start;
    EXPECT_TRUE(events.empty());
    EXPECT_GE(waited, 200ms);
    // A polling wait would burn most of those 200 ms of CPU.
    EXPECT_LT(thread_cpu_seconds() - before, 0.05);
}

TEST_F(EventLoopTest, TerminationSignalArrivesAsAnEvent) {
    std::vector<Event> events;
    loop_->poll(events);
    events.clear();
    ASSERT_EQ(::raise(SIGTERM), 0);  // handled: the process goes on
    ASSERT_TRUE(loop_->wait(EventLoop::Clock::now() + 5s, events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::kQuitSignal);
}

// A wait the system refuses outright ends with its reason instead of retrying at once forever.
// A descriptor limit below the one the wait watches makes the system refuse it.
TEST_F(EventLoopTest, RefusedWaitEndsWithTheSystemsReason) {
    std::vector<Event> events;
    loop_->poll(events);
    events.clear();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const auto waited = loop_->wait(EventLoop::Clock::now() + 5s, events);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().message, std::string("poll: ") + std::strerror(EINVAL));
    EXPECT_TRUE(events.empty());
}

TEST_F(EventLoopTest, WindowReportsItsSizeAndId) {
    WindowAttributes attributes;
    attributes.title = "probe";
    attributes.width = 320;
    attributes.height = 200;
    attributes.decorations = false;
    auto window = Window::create(attributes);
    ASSERT_TRUE(window) << window.error().message;
    EXPECT_NE((*window)->id(), 0u);
    EXPECT_EQ((*window)->logical_size().width, 320u);
    EXPECT_EQ((*window)->logical_size().height, 200u);
    EXPECT_GT(monitor_frame_period(**window), 0.0f);
}

TEST(FramePeriod, RefreshRateOrSixtyHertz) {
    EXPECT_NEAR(frame_period_for_rate(144), 0.0069444f, 1e-6f);
    EXPECT_FLOAT_EQ(frame_period_for_rate(0), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(frame_period_for_rate(60), 1.0f / 60.0f);
}

TEST(DragEdge, SignsNameTheEdge) {
    constexpr std::tuple<bool, int, int, DragEdge> kCases[] = {
        {false, 1, 1, DragEdge::kMove},       {true, 1, 0, DragEdge::kEast},       {true, 0, -1, DragEdge::kNorth},
        {true, 1, -1, DragEdge::kNorthEast},  {true, -1, -1, DragEdge::kNorthWest}, {true, 0, 1, DragEdge::kSouth},
        {true, 1, 1, DragEdge::kSouthEast},   {true, -1, 1, DragEdge::kSouthWest},  {true, -1, 0, DragEdge::kWest},
        {true, 0, 0, DragEdge::kSouth},       {true, 2, 0, DragEdge::kSouth},       {true, 1, 5, DragEdge::kSouth},
    };
    for (auto [resize, h, v, edge] : kCases) {
        SCOPED_TRACE(testing::Message() << resize << " " << h << "," << v);
        EXPECT_EQ(drag_edge({resize, static_cast<std::int8_t>(h), static_cast<std::int8_t>(v)}), edge);
    }
}
