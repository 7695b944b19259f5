// The frame thread and the render thread share the process clock and the rasters of published
// scenes. Run under -fsanitize=thread or address to check the sharing, not just the results.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard/scene/scene.hpp"

namespace velmar::dashboard {
namespace {

// Number of TrackedContent objects alive, raised by the constructor and lowered by the destructor.
// It is atomic because rasters are made on the frame thread while the last reference may go on
// either thread. A leak leaves it above 0 at the end of the test, a double destruction below 0.
std::atomic<int> g_live_contents{0};

// Content that knows whether the viewer has let go of it.
struct TrackedContent final : RasterContent {
    TrackedContent() { g_live_contents.fetch_add(1); }
    ~TrackedContent() override { g_live_contents.fetch_sub(1); }
    const void* buffer() const override { return pixels.data(); }
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(64, 0xff00ff00u);
    bool viewer_dropped = false;  // written by the frame thread before its last reference goes
};

// Single-consumer queue of published scenes; the frame thread waits while it is full.
class SceneChannel {
public:
    // Blocks the frame thread while four scenes are waiting, so a slow render thread holds back
    // the producer instead of letting the queue grow. The scene is moved in, which leaves the
    // publisher without its copy.
    void publish(Scene scene) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < 4; });
        queue_.push_back(std::move(scene));
        ready_.notify_one();
    }
    // Closing discards nothing: scenes already queued are still handed out by take, which reports
    // the end once the queue is empty.
    void close() {
        const std::scoped_lock lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }
    std::optional<Scene> take() {
        std::unique_lock lock(mutex_);
        // Wakes for a scene or for the close. The predicate is checked again under the lock, so a
        // spurious wakeup does no harm, and an empty queue after the wait can then mean one thing:
        // closed and drained.
        ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
        if (queue_.empty()) return std::nullopt;
        Scene scene = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
        return scene;
    }

private:
    // Guards queue_ and closed_; both condition variables wait on it.
    std::mutex mutex_;
    // The consumer waits on ready_ and the publisher on room_. With one thread on each side,
    // notify_one is enough.
    std::condition_variable ready_, room_;
    std::deque<Scene> queue_;
    bool closed_ = false;
};

TEST(SceneThreads, FrameAndRenderThreadsShareClockAndRasters) {
    ManualClock source;
    ProcessClock clock(source);
    ASSERT_TRUE(clock.set_fixed(16.5));
    constexpr int kFrames = 400;
    constexpr int kPanels = 6;

    // The channel and the flags are captured by reference in the render thread, so they are
    // declared before it and must outlive the join.
    SceneChannel channel;
    std::atomic<std::size_t> released{0};
    std::atomic<bool> recycled_a_held_raster{false};
    std::atomic<bool> time_went_back{false};

    std::thread render([&] {
        std::optional<Scene> previous;
        double last_time = -1.0;
        // Gives up one scene in favour of the next and inspects the rasters that
        // scene_release_rasters hands back. A null incoming means that no scene follows.
        auto release = [&](Scene outgoing, const Scene* incoming) {
            ReleasedRasters result = scene_release_rasters(std::move(outgoing), incoming);
            for (const auto& content : result.released) {
                // A raster handed back while its flag is still false is one the viewer holds, so
                // reusing it would overwrite a live panel. The cast is valid because the rasters
                // in this test are all made from TrackedContent.
                if (!static_cast<const TrackedContent&>(*content).viewer_dropped) recycled_a_held_raster = true;
            }
            released += result.released.size();
        };
        while (std::optional<Scene> scene = channel.take()) {
            const double now = clock.now_ms();
            if (now < last_time) time_went_back = true;
            last_time = now;
            (void)camera_rig_at(scene->motion, now);
            (void)scene_live_channel(*scene, now);
            for (std::size_t index = 0; index < scene->panels.size(); ++index) {
                (void)panel_pose_at(scene->motion, index, now);
                // Reading a pixel gives the sanitizers a real access to catch if the raster were
                // freed while the scene still refers to it.
                if (const RasterContent* content = scene->panels[index].content_raster.content()) {
                    (void)static_cast<const TrackedContent*>(content)->pixels.front();
                }
            }
            // Must come before the move below, since the release needs the incoming scene intact
            // to compare against.
            if (previous) release(std::move(*previous), &*scene);
            previous = std::move(scene);
        }
        if (previous) release(std::move(*previous), nullptr);
    });

    // Frame thread: the viewer's live panels hold their rasters and replace one each frame.
    std::vector<RasterHandle> live(kPanels);
    std::vector<TrackedContent*> live_content(kPanels);
    // The raw pointer is taken before ownership moves into the handle. It stays usable while
    // live[panel] holds its reference; the assignment to live[panel] drops the viewer's reference
    // to the previous raster.
    auto fresh = [&](int panel) {
        auto content = std::make_unique<TrackedContent>();
        live_content[panel] = content.get();
        live[panel] = RasterHandle::make(std::move(content));
    };
    for (int panel = 0; panel < kPanels; ++panel) fresh(panel);
    SceneSignature last_signature;
    for (int frame = 0; frame < kFrames; ++frame) {
        const double now = clock.advance_frame();
        // Panels are replaced in turn: frame 7 replaces panel 7 % 6 = 1, and the other five keep
        // the rasters that earlier scenes also share.
        const int replaced = frame % kPanels;
        live_content[replaced]->viewer_dropped = true;  // before the viewer's reference goes
        fresh(replaced);

        Scene scene;
        scene.motion.orbit = Orbit{.start_ms = now, .velocity = 1, .steady = 0.1f, .friction = 2, .epsilon = 0.001f};
        scene.motion.poses.resize(kPanels);
        for (int panel = 0; panel < kPanels; ++panel) {
            ScenePanel p;
            p.id = static_cast<std::uint64_t>(panel);
            p.content_raster = live[panel];
            scene.panels.push_back(std::move(p));
        }
        SceneSignature signature = scene_signature(scene);
        EXPECT_FALSE(scene_part_eq(signature, last_signature));
        last_signature = std::move(signature);
        channel.publish(std::move(scene));
    }
    for (int panel = 0; panel < kPanels; ++panel) live_content[panel]->viewer_dropped = true;
    live.clear();
    // The close lets the render loop drain the queue and end; without it the join would wait
    // forever. The results are read after the join, when no other thread can change them.
    channel.close();
    render.join();

    EXPECT_FALSE(recycled_a_held_raster);
    EXPECT_FALSE(time_went_back);
    // Keeps the held-raster check from passing emptily: with nothing released, its loop body would
    // never have run.
    EXPECT_GT(released.load(), 0u);
    EXPECT_EQ(clock.frame_count(), static_cast<std::uint64_t>(kFrames));
    EXPECT_EQ(g_live_contents.load(), 0);  // every raster freed exactly once: by its last owner
}

}  // namespace
}  // namespace velmar::dashboard
