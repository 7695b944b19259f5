// The dashboard renderer on this machine's GL (llvmpipe under SDL_VIDEODRIVER=offscreen): a
// 12-panel frame published to the threaded executor and waited for until presented, with vsync
// off so the figure is the renderer's own cost; and what `publish` alone costs the frame thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"
#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"
#include "bench_window.hpp"
#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace {

using namespace velmar;
using namespace velmar::dashboard_gfx;

constexpr TargetId kRoot{1};
constexpr std::uint32_t kWidth = 1280, kHeight = 800;

// A 4 by 3 grid: panel 7 lands in column 3, row 1, at x = 965, y = 280, and panel 11 ends at 1260
// by 780, which leaves a 20 pixel margin inside the 1280 x 800 target. The colour step adds up to
// 0x6e6e00 by the last panel without carrying into the top byte, so the panels differ in colour
// while that byte stays 0xff.
PublishedFrame twelve_panels(std::uint64_t identity) {
    PublishedFrame frame;
    frame.kind = FrameKind::kSheet;
    frame.identity = identity;
    frame.size = {kWidth, kHeight};
    frame.background = 0xff101418;
    for (std::uint64_t panel = 0; panel < 12; ++panel) {
        const float column = static_cast<float>(panel % 4), row = static_cast<float>(panel / 4);
        frame.panels.push_back({.id = panel + 1, .x = 20 + column * 315, .y = 20 + row * 260, .width = 295,
                                .height = 240, .colour = 0xff2a3038 + static_cast<std::uint32_t>(panel) * 0x0a0a00});
    }
    return frame;
}

// Members are destroyed in reverse order, so `lock` and `woken` go before the executor whose
// callback uses them. Both benchmarks call `shutdown()` while the rig is still whole.
struct Rig {
    std::unique_ptr<platform::EventLoop> loop;
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<ThreadedExecutor> executor;
    std::mutex lock;
    std::condition_variable woken;
    // Latches a wake-up that comes before the wait begins, so it is not lost. Several wake-ups in
    // a row merge into one, which is why `present` goes through every pending event after each
    // wait.
    bool wake = false;

    // False leaves `executor` null, so callers must return before they use it.
    bool open() {
        window = bench_render::bench_window(loop, "dashboard bench", kWidth, kHeight);
        if (!window) return false;
        auto host = boot_gl_host({{kRoot, window}}, HostOptions{.vsync = false});
        if (!host) return false;
        // The callback captures `this`, so the rig has to stay where it is for as long as the
        // executor can call back.
        executor = ThreadedExecutor::spawn(std::move(*host), {{kRoot, window}}, [this] {
            std::lock_guard guard(lock);
            wake = true;
            woken.notify_one();
        }, false);
        return true;
    }

    // Publishes and waits for the frame report that says it was presented.
    void present(std::uint64_t identity) {
        executor->publish(kRoot, twelve_panels(identity));
        for (;;) {
            {
                // The guard covers only the flag. It is released before the events are taken, so
                // the callback can set `wake` again meanwhile and the next pass sees it.
                std::unique_lock guard(lock);
                woken.wait(guard, [&] { return wake; });
                wake = false;
            }
            // A wake-up may carry other events or an older frame's stamp, so only a stamp equal to
            // this identity ends the wait. Identities must therefore not repeat within a rig.
            for (const RenderEvent& event : executor->take_pending_events())
                if (const auto* report = std::get_if<dashboard::PerfStamp>(&event.body); report && report->value == identity)
                    return;
        }
    }
};

void BM_ThreadedHostFrame12Panels(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    std::uint64_t identity = 0;
    // Ten untimed frames use identities 1 to 10 and keep first-use costs out of the figure; the
    // timed frames carry on from 11.
    for (int warm = 0; warm < 10; ++warm) rig.present(++identity);
    for (auto _ : state) rig.present(++identity);
    state.SetItemsProcessed(state.iterations());  // frames presented
    rig.executor->shutdown();
}
// The calling thread mostly sleeps in `present`, so wall time sets the iteration count and CPU
// time is taken over the whole process, the executor's threads included.
BENCHMARK(BM_ThreadedHostFrame12Panels)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PublishOnTheFrameThread(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    std::uint64_t identity = 0;
    // Building the twelve-panel frame is part of the timed cost. Nothing waits for presentation
    // here, so publishes can follow each other faster than frames are drawn.
    for (auto _ : state) rig.executor->publish(kRoot, twelve_panels(++identity));
    rig.executor->shutdown();
}
BENCHMARK(BM_PublishOnTheFrameThread)->Unit(benchmark::kMicrosecond);

}  // namespace
