#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/exec/frame_summary.hpp"
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"
#include "dashboard/dashboard_gfx/exec/start.hpp"
#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"
#include "dashboard/dashboard_gfx/tests/fake_host.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::dashboard_gfx {
namespace {

constexpr TargetId kRoot{1};
constexpr TargetId kSecond{2};

PublishedFrame sheet(std::uint64_t identity) {
    PublishedFrame frame;
    frame.kind = FrameKind::kSheet;
    frame.identity = identity;
    frame.size = {64, 48};
    return frame;
}

std::string panic_text(const std::function<void()>& call) {
    try {
        call();
    } catch (const Panic& failure) {
        return failure.what();
    }
    return "(no panic)";
}

const dashboard::PerfStamp* report_of(const RenderEvent& event) { return std::get_if<dashboard::PerfStamp>(&event.body); }

TEST(EnvFlag, OnFormsAndOffForms) {
    constexpr std::pair<const char*, bool> kCases[] = {
        {"1", true}, {"yes", true}, {"TRUE", true}, {" 1 ", true}, {"anything", true},
        {"", false}, {"0", false},  {"No", false},  {" OFF ", false}, {"false", false},
    };
    for (auto [value, on] : kCases) {
        SCOPED_TRACE(value);
        setenv("VELMAR_TEST_FLAG", value, 1);
        EXPECT_EQ(env_flag("VELMAR_TEST_FLAG"), on);
    }
    unsetenv("VELMAR_TEST_FLAG");
    EXPECT_FALSE(env_flag("VELMAR_TEST_FLAG"));
}

TEST(StartRenderer, ExecutorLineFollowsTheSwitch) {
    constexpr const char* kThreadedLine =
        "[render] executor: THREADED (M4b S1b -- the host on the `dashboard-render` thread at normal priority; "
        "DASH_RENDER_INLINE=1 reverts to the inline arm)\n";
    constexpr const char* kInlineLine =
        "[render] executor: INLINE (DASH_RENDER_INLINE=1 -- the loop body runs inside publish on the UI thread; unset "
        "it for the render thread)\n";
    constexpr std::pair<const char*, const char*> kCases[] = {
        {nullptr, kThreadedLine}, {"TRUE", kInlineLine}, {" 1 ", kInlineLine}, {"off", kThreadedLine}};
    for (auto [value, line] : kCases) {
        SCOPED_TRACE(value ? value : "(unset)");
        if (value) {
            setenv("DASH_RENDER_INLINE", value, 1);
        } else {
            unsetenv("DASH_RENDER_INLINE");
        }
        testing::internal::CaptureStderr();
        {
            auto state = std::make_shared<test::FakeState>();
            RenderHandle handle = start_renderer(std::make_unique<test::FakeHost>(state, std::vector{kRoot}),
                                                 {{kRoot, nullptr}}, RenderOptions{}, [] {});
            EXPECT_EQ(handle.is_threaded(), std::string_view(line).find("THREADED") != std::string_view::npos);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    unsetenv("DASH_RENDER_INLINE");
}

TEST(StartRendererDeathTest, GoldenRunsFixTheClock) {
    // The process clock can be fixed only once, so this runs in a child process.
    EXPECT_EXIT(
        {
            setenv("DASH_GOLDEN", "1", 1);
            auto state = std::make_shared<test::FakeState>();
            start_renderer(std::make_unique<test::FakeHost>(state, std::vector{kRoot}), {{kRoot, nullptr}},
                           render_options_from_env(), [] {});
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[render\\] clock: FIXED 16\\.67 ms \\(");
}

struct Threaded : testing::Test {
    std::shared_ptr<test::FakeState> state = std::make_shared<test::FakeState>();
    std::atomic<int> wakes{0};
    std::unique_ptr<ThreadedExecutor> executor = ThreadedExecutor::spawn(
        std::make_unique<test::FakeHost>(state, std::vector{kRoot, kSecond}), {{kRoot, nullptr}, {kSecond, nullptr}},
        [this] { ++wakes; }, false);

    void close_gate() {
        std::lock_guard guard(state->lock);
        state->gate_closed = true;
    }
    void open_gate() {
        std::lock_guard guard(state->lock);
        state->gate_closed = false;
        state->changed.notify_all();
    }
    bool drawn_count(std::size_t count) {
        return state->wait_for([&] { return state->drawn.size() >= count; });
    }
};

TEST_F(Threaded, FramesCoalesceInTheMailboxAndReportsReachTheFrameThread) {
    close_gate();
    executor->publish(kRoot, sheet(1));
    ASSERT_TRUE(state->wait_for([&] { return state->in_frame; }));  // the loop holds frame 1
    executor->publish(kRoot, sheet(2));
    executor->publish(kRoot, sheet(3));  // replaces the untaken frame 2
    EXPECT_EQ(executor->superseded_frames(), 1u);
    open_gate();
    ASSERT_TRUE(drawn_count(2));
    ASSERT_TRUE(state->wait_for([&] { return wakes.load() > 0; }));
    executor->shutdown();
    const std::vector<std::pair<TargetId, std::uint64_t>> want{{kRoot, 1}, {kRoot, 3}};
    EXPECT_EQ(state->drawn, want);

    const std::vector<RenderEvent> events = executor->take_pending_events();
    // Two frame reports, merged; the two frames' residency reports, merged; their packets, merged.
    ASSERT_EQ(events.size(), 3u);
    ASSERT_NE(report_of(events[0]), nullptr);
    EXPECT_EQ(report_of(events[0])->value, 3u);
    EXPECT_TRUE(report_of(events[0])->flag);  // the first report is still in the merge
    EXPECT_NE(std::get_if<dashboard::PerfFrameRecord>(&events[1].body), nullptr);
    const auto* stats = std::get_if<dashboard::RenderFrameStats>(&events[2].body);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->frames, 2u);
    EXPECT_EQ(stats->presented, 2u);
}

// The host's deferred work (a window's targets made after its first frames) waits for a
// present, then runs a piece at a time while nothing is to draw; a frame published meanwhile is
// drawn before the next piece.
TEST_F(Threaded, IdleWorkWaitsForAPresentAndGivesWayToFrames) {
    {
        std::lock_guard guard(state->lock);
        state->idle_pieces = 3;
        state->idle_gate_closed = true;
    }
    close_gate();
    executor->publish(kRoot, sheet(1));
    ASSERT_TRUE(state->wait_for([&] { return state->in_frame; }));
    {
        std::lock_guard guard(state->lock);
        EXPECT_FALSE(state->in_idle) << "nothing deferred runs before the first present";
    }
    open_gate();
    ASSERT_TRUE(state->wait_for([&] { return state->in_idle; }));  // inside the first piece
    executor->publish(kRoot, sheet(2));
    {
        std::lock_guard guard(state->lock);
        state->idle_gate_closed = false;
        state->changed.notify_all();
    }
    ASSERT_TRUE(state->wait_for([&] { return state->idle_pieces == 0 && state->drawn.size() == 2; }));
    executor->shutdown();
    const std::vector<std::string> want{"frame 1", "idle", "frame 2", "idle", "idle"};
    EXPECT_EQ(state->sequence, want);
}

// A turning ring: a stage frame whose scene spins at a steady speed.
PublishedFrame turning(std::uint64_t identity) {
    PublishedFrame frame;
    frame.identity = identity;
    frame.size = {64, 48};
    auto scene = std::make_shared<dashboard::Scene>();
    scene->motion.orbit.steady = 0.25f;
    scene->motion.orbit.velocity = 0.25f;
    scene->motion.orbit.friction = 6.0f;
    frame.scene = std::move(scene);
    return frame;
}

// The frame packets of the events that reached the frame thread, summed.
dashboard::RenderFrameStats packets_of(std::vector<RenderEvent> events) {
    dashboard::RenderFrameStats sum;
    for (RenderEvent& event : events)
        if (auto* stats = std::get_if<dashboard::RenderFrameStats>(&event.body)) {
            sum.frames += stats->frames;
            sum.lost += stats->lost;
            for (std::size_t kind = 0; kind < sum.wakes.size(); ++kind) sum.wakes[kind] += stats->wakes[kind];
        }
    return sum;
}

// A scene that moves by itself is drawn again each period with nothing published, with vsync or
// without; a frame that comes long after one of continuous drawing is marked in its packet, one
// after an idle frame is not.
TEST_F(Threaded, ATurningRingIsRedrawnByTheLoopAndLateFramesAreMarked) {
    for (bool vsync : {true, false}) {
        SCOPED_TRACE(vsync ? "vsync" : "no vsync");
        executor->set_vsync(vsync);
        executor->set_frame_period(std::chrono::milliseconds(10));
        const std::size_t before = state->drawn.size();
        executor->publish(kRoot, turning(vsync ? 1 : 11));
        ASSERT_TRUE(drawn_count(before + 4));
    }
    close_gate();
    ASSERT_TRUE(state->wait_for([&] { return state->in_frame; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    open_gate();
    executor->publish(kRoot, sheet(2));  // the ring stops
    ASSERT_TRUE(state->wait_for([&] { return !state->drawn.empty() && state->drawn.back().second == 2; }));
    std::vector<RenderEvent> events;
    ASSERT_TRUE(state->wait_for([&] {
        for (RenderEvent& event : executor->take_pending_events()) events.push_back(std::move(event));
        return packets_of(events).lost >= 1;
    }));  // the frame after the held one is more than 2.5 periods late
    const std::size_t drawn = state->drawn.size();
    // That the still sheet is not drawn again shows only against later frames: a ring turning on
    // the second target is drawn once a period, so by its fourth frame the loop has had three
    // periods in which it would have drawn the sheet again.
    const auto drawn_since = [&](TargetId target) {
        return std::count_if(state->drawn.begin() + static_cast<std::ptrdiff_t>(drawn), state->drawn.end(),
                             [&](const auto& frame) { return frame.first == target; });
    };
    executor->publish(kSecond, turning(21));
    ASSERT_TRUE(state->wait_for([&] { return drawn_since(kSecond) >= 4; }))
        << "the second target's turning ring was not drawn four times";
    executor->publish(kSecond, sheet(22));  // it stops too
    ASSERT_TRUE(state->wait_for([&] { return state->drawn.back() == std::pair{kSecond, std::uint64_t{22}}; }))
        << "the second target's still sheet was not drawn";
    {
        std::lock_guard guard(state->lock);
        EXPECT_EQ(drawn_since(kRoot), 0);  // a still sheet is not drawn again
    }
    executor->take_pending_events();
    // A still sheet is published once and left: a frame long after it is not late.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    executor->publish(kRoot, sheet(3));
    ASSERT_TRUE(state->wait_for([&] { return state->drawn.back() == std::pair{kRoot, std::uint64_t{3}}; }));
    executor->shutdown();
    EXPECT_EQ(packets_of(executor->take_pending_events()).lost, 0u);  // the frame before it was idle
}

// The "[perf] render" line counts the frames each scene channel ran in: a turning ring's are
// "spin" frames, a sheet's none.
// The loop republishes a target's records only when their signature moves, so every field the
// frame thread reads must move it.
TEST(RecordsSignature, MovesWithEveryReportedField) {
    EXPECT_EQ(records_signature({}), 0xaf63bc4c8601b62cull);
    const RecordSummary base{.panel_id = 3, .generation = 1, .width = 640, .height = 400, .density = 1.0f};
    const std::uint64_t signed_base = records_signature(std::vector{base});
    const auto changed = [&](auto change) {
        RecordSummary record = base;
        change(record);
        return records_signature(std::vector{record});
    };
    const std::uint64_t variants[] = {
        changed([](RecordSummary& r) { r.panel_id = 4; }),        changed([](RecordSummary& r) { r.generation = 2; }),
        changed([](RecordSummary& r) { r.width = 641; }),         changed([](RecordSummary& r) { r.height = 401; }),
        changed([](RecordSummary& r) { r.density = 2.0f; }),     changed([](RecordSummary& r) { r.picture = true; }),
        changed([](RecordSummary& r) { r.retarget_pending = true; }), changed([](RecordSummary& r) { r.glass = true; }),
        changed([](RecordSummary& r) { r.next_width = 9; }),      changed([](RecordSummary& r) { r.raster_ms = 1.5f; }),
    };
    for (const std::uint64_t variant : variants) EXPECT_NE(variant, signed_base);
    EXPECT_NE(records_signature(std::vector{base, base}), signed_base) << "a second entry";
    test::FakeHost host(std::make_shared<test::FakeState>(), {kRoot});
    EXPECT_EQ(host.records_signature(kRoot), 0xaf63bc4c8601b62cull) << "a target without records";
    EXPECT_EQ(host.records_signature(TargetId{9}), 0u) << "an unknown window";
}

TEST(FrameSummaryLine, CountsTheFramesOfEachChannel) {
    FrameResult spinning{.presented = true}, still{.presented = true};
    note_live_channel(spinning, turning(1), 0.0);
    note_live_channel(still, sheet(2), 0.0);
    EXPECT_EQ(spinning.live_channel, std::optional<std::uint8_t>(0));
    EXPECT_EQ(still.live_channel, std::nullopt);
    FrameSummary summary(false, false, false);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> line;
    for (int frame = 0; frame < 120 && !line; ++frame)
        line = frame_summary_feed(summary, frame < 90 ? spinning : still, start + std::chrono::milliseconds(16 * frame), {});
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" | live.desc.spin 90"), std::string::npos) << *line;
    EXPECT_EQ(line->find("live.desc.poses"), std::string::npos) << *line;
}

// A drawn frame's packets carry the loop's counters since the frame before: here one published
// frame each.
TEST(ThreadedPackets, CarryTheFramesPublishedSinceTheLastDrawnFrame) {
    auto state = std::make_shared<test::FakeState>();
    auto executor = ThreadedExecutor::spawn(std::make_unique<test::FakeHost>(state, std::vector{kRoot}),
                                            {{kRoot, nullptr}}, [] {}, false, true);
    executor->take_pending_events();
    for (std::uint64_t identity = 1; identity <= 3; ++identity) executor->publish(kRoot, sheet(identity));
    std::vector<RenderEvent> events;
    ASSERT_TRUE(state->wait_for([&] {
        for (RenderEvent& event : executor->take_pending_events()) events.push_back(std::move(event));
        return packets_of(events).frames >= 3;
    }));
    const dashboard::RenderFrameStats packets = packets_of(events);
    EXPECT_EQ(packets.wakes[0], 3u) << "frames published";
    executor->shutdown();
}

// A window given up is out of the render thread's hands when the call returns (its window may go
// right after), and a run that waits for its frames finds each drawn when publish returns.
TEST(ThreadedWaits, RemoveAndAWaitingPublishReturnOnceTheLoopIsDone) {
    auto state = std::make_shared<test::FakeState>();
    auto executor = ThreadedExecutor::spawn(std::make_unique<test::FakeHost>(state, std::vector{kRoot, kSecond}),
                                            {{kRoot, nullptr}, {kSecond, nullptr}}, [] {}, false, true);
    for (std::uint64_t identity = 1; identity <= 3; ++identity) {
        executor->publish(kRoot, sheet(identity));
        std::lock_guard guard(state->lock);
        ASSERT_EQ(state->drawn.size(), identity);
        EXPECT_EQ(state->drawn.back().second, identity);
    }
    executor->remove_target(kSecond);
    {
        std::lock_guard guard(state->lock);
        EXPECT_EQ(state->removed, std::vector{kSecond});
    }
    executor->shutdown();
    executor->publish(kRoot, sheet(4));  // nobody draws any more: the publish does not wait
    executor->remove_target(kRoot);
}

TEST(ThreadedPhase, AFrameAfterABlockedAcquireIsHeldUntilItsDueInstant) {
    setenv("DASH_PHASE_OFF", "0", 1);
    auto state = std::make_shared<test::FakeState>();
    state->acquire_cost_ms = 5.0f;  // every acquire waited for a refresh
    testing::internal::CaptureStderr();
    auto executor = ThreadedExecutor::spawn(std::make_unique<test::FakeHost>(state, std::vector{kRoot}),
                                            {{kRoot, nullptr}}, [] {}, false);
    // A long period makes the hold plain: half a period of lead until costs are measured.
    executor->set_frame_period(std::chrono::milliseconds(100));
    executor->publish(kRoot, sheet(1));
    ASSERT_TRUE(state->wait_for([&] { return !state->acquires.empty(); }));
    executor->publish(kRoot, sheet(2));
    ASSERT_TRUE(state->wait_for([&] { return state->draw_times.size() >= 2; }));
    executor->shutdown();
    unsetenv("DASH_PHASE_OFF");  // read by the render thread as it starts
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("[render] phase: ON, acquire-first-and-hold"), std::string::npos) << lines;
    std::lock_guard guard(state->lock);
    EXPECT_EQ(state->draw_times[1].second, 2u);
    EXPECT_GE(state->draw_times[1].first - state->acquires[0], std::chrono::milliseconds(45));
}

TEST_F(Threaded, ResizesCoalesceWhileTheLoopIsBusy) {
    close_gate();
    executor->publish(kRoot, sheet(1));
    ASSERT_TRUE(state->wait_for([&] { return state->in_frame; }));
    executor->resize_target(kRoot, 100, 80);
    executor->resize_target(kSecond, 30, 30);
    executor->resize_target(kRoot, 120, 90);  // folds into the first, past the other window's
    executor->resize_target(kRoot, 120, 90);  // same as last sent: nothing
    executor->resize_target(kRoot, 0, 90);    // a zero side: nothing
    executor->set_occluded(kSecond, true);
    EXPECT_TRUE(executor->target_blocked(kSecond));  // at once, before the loop ran the command
    EXPECT_FALSE(executor->target_live(kSecond, true));
    open_gate();
    // A shutdown is honoured before commands queued with it, so let the loop run these first.
    ASSERT_TRUE(state->wait_for([&] { return state->resizes.size() >= 2; }));
    executor->shutdown();
    const std::vector<std::string> want{"30x30", "120x90"};  // the newer resize goes to the back
    EXPECT_EQ(state->resizes, want);
}

TEST_F(Threaded, UnknownTargetsAndAFatalRenderThreadLeaveNoRenderLine) {
    testing::internal::CaptureStderr();
    executor->publish(TargetId{9}, sheet(1));
    executor->set_occluded(TargetId{9}, true);  // the loop stops on a window it has no target for
    test_support::wait_until([&] {
        std::lock_guard guard(executor->shared()->lock);
        return executor->shared()->ended;
    });
    executor->shutdown();
    executor->shutdown();  // a second shutdown does nothing
    const std::string err = testing::internal::GetCapturedStderr();
    // The window is named once, by the panic: the drop is silent and the join wordless.
    const std::size_t named = err.find("TargetId(9)");
    ASSERT_NE(named, std::string::npos) << err;
    EXPECT_NE(err.find("no target TargetId(9) on this host"), std::string::npos) << err;
    EXPECT_EQ(err.find("TargetId(9)", named + 1), std::string::npos) << err;
    EXPECT_EQ(executor->superseded_frames(), 0u);
}

TEST_F(Threaded, ReadbackOfAnUnknownWindowAnswersEmptyAndAKnownOneAfterItsFrame) {
    executor->post_stage_update({kUpdateReadback, 9});
    executor->post_stage_update({kUpdateReadback, kRoot.value});
    executor->publish(kRoot, sheet(5));
    ASSERT_TRUE(drawn_count(1));
    executor->shutdown();
    std::map<std::uint64_t, std::string> readbacks;
    for (const RenderEvent& event : executor->take_pending_events())
        if (const auto* pixels = std::get_if<std::string>(&event.body)) readbacks[event.window.value] = *pixels;
    EXPECT_EQ(readbacks, (std::map<std::uint64_t, std::string>{{1, "rgba"}, {9, ""}}));
    EXPECT_EQ(executor->target_size(TargetId{9}), PixelSize{});
    EXPECT_TRUE(executor->target_records(TargetId{9}).empty());
}

struct Inline : testing::Test {
    std::shared_ptr<test::FakeState> state = std::make_shared<test::FakeState>();
    InlineExecutor executor{std::make_unique<test::FakeHost>(state, std::vector{kRoot}), {{kRoot, nullptr}}};
};

TEST_F(Inline, SurfaceStateEventsFollowTheTargetsAcquireState) {
    // Each frame is new; the flag is the surface-state event it leaves, if any.
    constexpr std::pair<test::Outcome, std::optional<bool>> kCases[] = {
        {test::Outcome::kPresent, std::nullopt},
        {test::Outcome::kOccluded, true},
        {test::Outcome::kOccluded, true},  // withdrawn already, but the frame changed
        {test::Outcome::kPresent, std::nullopt},
        {test::Outcome::kAcquireFails, false},
    };
    std::uint64_t identity = 0;
    for (auto [outcome, flag] : kCases) {
        SCOPED_TRACE(identity);
        state->next = outcome;
        executor.publish(kRoot, sheet(++identity));
        std::optional<bool> got;
        for (const RenderEvent& event : executor.take_pending_events())
            if (const bool* occluded = std::get_if<bool>(&event.body)) got = *occluded;
        EXPECT_EQ(got, flag);
    }
    EXPECT_TRUE(executor.target_retry_at(kRoot).has_value());
    EXPECT_TRUE(executor.target_blocked(kRoot));
}

TEST_F(Inline, EachPresentedFrameReportsItsTimesAndItsPhaseRecord) {
    const auto drain = [&] {
        std::optional<dashboard::PerfStamp> report;
        std::optional<dashboard::RenderFrameStats> stats;
        for (const RenderEvent& event : executor.take_pending_events()) {
            if (const auto* stamp = report_of(event)) report = *stamp;
            if (const auto* packet = std::get_if<dashboard::RenderFrameStats>(&event.body)) stats = *packet;
        }
        return std::pair{report, stats};
    };
    const double before = dashboard::clock_now_ms();
    executor.publish(kRoot, sheet(1));
    executor.publish(kRoot, sheet(2));
    const double after = dashboard::clock_now_ms();
    auto [first, first_stats] = drain();
    ASSERT_TRUE(first && first_stats);
    EXPECT_TRUE(first->flag);  // the first presented frame's flag stays in the merge
    EXPECT_EQ(first->value, 2u);
    EXPECT_LE(before, first->start_ms);
    EXPECT_LE(first->start_ms, first->end_ms);
    EXPECT_LE(first->end_ms, after);
    EXPECT_EQ(first_stats->frames, 2u);  // two frames merged into one record
    EXPECT_EQ(first_stats->presented, 2u);

    executor.publish(kRoot, sheet(3));
    auto [later, later_stats] = drain();
    ASSERT_TRUE(later && later_stats);
    EXPECT_FALSE(later->flag);
    EXPECT_EQ(later_stats->frames, 1u);
}

TEST_F(Inline, UnknownWindowsAndShutdown) {
    EXPECT_EQ(panic_text([&] { executor.publish(TargetId{9}, sheet(1)); }), "no target TargetId(9) on this host");
    EXPECT_EQ(panic_text([&] { executor.add_target(kRoot, nullptr); }), "target TargetId(1) already exists");
    EXPECT_EQ(executor.target_size(TargetId{9}), PixelSize{});
    EXPECT_TRUE(executor.target_records(TargetId{9}).empty());
    EXPECT_EQ(executor.status(), (ExecutorStatus{4, 8192, true, false}));
    EXPECT_EQ(executor.recycle_counts(), RecycleCounts{});

    executor.post_stage_update({kUpdateReadback, 9});
    auto events = executor.take_pending_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(events[0].body), "");

    executor.shutdown();
    EXPECT_EQ(panic_text([&] { executor.sample_count(); }), "the inline executor is shut down");
    EXPECT_TRUE(executor.take_pending_events().empty());
    EXPECT_FALSE(executor.is_threaded());
    executor.shutdown();
}

}  // namespace
}  // namespace velmar::dashboard_gfx
