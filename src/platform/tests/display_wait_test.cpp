// The loop's wait on a real X display, while another thread of the process talks over the same
// display connection, as the render thread's GL calls do.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_loop.hpp"
#include "platform/gl_context.hpp"
#include "platform/window.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/virtual_display.hpp"

namespace {

using namespace std::chrono_literals;
using velmar::platform::Event;
using velmar::platform::EventKind;
using velmar::platform::EventLoop;
using velmar::platform::GlContext;
using velmar::platform::Window;
using velmar::platform::WindowAttributes;
using velmar::platform::end_gl_thread;


// Each wake a thread posts ends the loop's wait, on a real X display whose connection a GL
// thread shares (it swaps frames all the while and posts, as the render thread posts its frame
// reports). SDL's own wait heard such a wake only as a message over that connection, and a
// client under load saw one go unheard until the wait's deadline.
TEST(DisplayWait, EveryWakeEndsTheWaitWhileAGlThreadSharesTheDisplay) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "the process already runs a video driver";
    velmar::test_support::VirtualDisplay server("640x480x24");
    if (server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    const velmar::test_support::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const velmar::test_support::ScopedEnv display("DISPLAY", server.name());
    auto created = EventLoop::create();
    ASSERT_TRUE(created) << created.error().message;
    std::unique_ptr<EventLoop> loop = std::move(*created);
    ASSERT_EQ(loop->driver(), "x11");
    auto window = Window::create(WindowAttributes{.title = "wait", .width = 200, .height = 100});
    ASSERT_TRUE(window) << window.error().message;
    auto context = GlContext::create(**window);
    ASSERT_TRUE(context) << context.error().message;
    (*context)->release_current();

    std::vector<Event> events;
    loop->poll(events);
    std::atomic<bool> done{false};
    std::atomic<int> asked{-1};
    std::thread drawer([&, waker = loop->waker()] {
        (void)(*context)->make_current(**window);
        while (!done.load()) {
            (*context)->swap(**window);
            // Posted a little after the wait began, at a different moment each round.
            if (const int round = asked.exchange(-1); round >= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(round * 37 % 400));
                waker.post(3, static_cast<std::uint64_t>(round));
            }
        }
        (*context)->release_current();
        end_gl_thread();
    });
    for (int round = 0; round < 300; ++round) {
        events.clear();
        // A deadline no run reaches: a wait that lasts it has missed its wake.
        const auto deadline = EventLoop::Clock::now() + 60s;
        asked = round;
        bool woken = false;
        bool refused = false;
        while (!woken && !refused && EventLoop::Clock::now() < deadline) {
            refused = !loop->wait(deadline, events);
            for (const Event& event : events) woken = woken || (event.kind == EventKind::kWake && event.code == 3);
        }
        if (!woken) {
            ADD_FAILURE() << "round " << round
                          << (refused ? ": the wait was refused" : ": the wake went unheard until the deadline");
            break;
        }
    }
    done = true;
    drawer.join();
}

}  // namespace
