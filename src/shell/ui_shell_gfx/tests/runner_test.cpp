/*
 * Drives the runner one step at a time with a fake app and a fake renderer, and checks what each
 * step asks for. A step takes an event and a time chosen by the test; the runner calls the fakes,
 * which record the calls and answer from fields the test has set. A frame goes from the app
 * through publish to the renderer and comes back as a notice. The first two tests exercise the
 * show guard and the slot clock without a runner; the others must call make() before any step.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/ui_shell_gfx/runner.hpp"

using namespace velmar::ui_shell_gfx;
using namespace std::chrono_literals;

namespace {

// Carries no picture: the tests care only whether the app returned a frame, and the fake renderer
// discards it.
struct FakeFrame final : RenderFrame {};

// Records what the runner asks of the App; frames when told to, animating when told to.
class FakeApp final : public ShellApp {
public:
    RunnerSeed init(InitContext) override { return {}; }
    bool initialised() const override { return true; }
    // Hands the asks over once and leaves the list empty, so what a test sets reaches a single
    // tick and is not repeated on the next.
    std::vector<std::pair<WindowId, std::string>> tick(Instant, bool) override { return std::exchange(asks, {}); }
    void input(WindowId window, const RunnerEvent& event) override { inputs.emplace_back(window, event.kind); }
    FrameAnswer frame(WindowId window, std::uint32_t, std::uint32_t, float, float dt) override {
        frames.push_back(window);
        dts.push_back(dt);
        FrameAnswer answer;
        if (produce) answer.frame = std::make_unique<FakeFrame>();
        // The serial rises even when no frame is produced, so app.serial names the latest answer.
        // Tests use it to build the notice that completes that frame.
        answer.serial = ++serial;
        answer.animating = animating;
        return answer;
    }
    // Copies the notice into the answer, so a test controls the outcome through the notice it
    // queues. An unpresented one comes back as kNone with its serial kept.
    NoticeAnswer frame_main(WindowId, const RenderNotice& notice) override {
        NoticeAnswer answer;
        answer.present = notice.presented ? PresentState::kPresented : PresentState::kNone;
        answer.serial = notice.serial;
        answer.time_ms = notice.presented_ms;
        answer.visible = notice.visible;
        answer.wake_mode = wake_mode;
        return answer;
    }
    void frame_tail(WindowId, std::uint8_t mode) override { tails.push_back(mode); }
    WakeAnswer user_event(UserWake, std::uint64_t) override { return {}; }
    void pump() override {}
    void close_window(WindowId) override {}
    void windows(std::uint64_t, std::shared_ptr<velmar::platform::Window>) override {}
    std::optional<Instant> next_deadline() const override { return own_deadline; }
    std::vector<WindowCommand> take_window_commands() override { return {}; }
    void set_window_flags(WindowId, bool, bool) override {}
    void set_modifiers(std::uint32_t) override {}

    bool produce = true;
    bool animating = false;
    std::uint8_t wake_mode = 0;
    std::uint64_t serial = 0;
    std::optional<Instant> own_deadline;
    std::vector<std::pair<WindowId, std::string>> asks;
    std::vector<WindowId> frames;
    std::vector<float> dts;
    std::vector<std::uint8_t> tails;
    std::vector<std::pair<WindowId, RunnerKind>> inputs;
};

// An inline or threaded renderer whose presents happen only when the test says so.
class FakeRender final : public RenderHandle {
public:
    bool is_threaded() const override { return threaded; }
    void mark_target(WindowId window, TargetState state) override { marks.emplace_back(window, state); }
    // Repeats the runner's animating flag, unless flag_always forces a yes for a window that is
    // not animating.
    bool target_flag(WindowId, bool animating) override { return flag_always || animating; }
    void resize_target(WindowId window, std::uint32_t width, std::uint32_t height) override {
        resizes.push_back({window, width, height});
    }
    std::optional<Instant> target_frame_time(WindowId) override { return std::nullopt; }
    std::vector<RenderNotice> take_notices() override { return std::exchange(notices, {}); }
    // Drops the frame and, when allowed, queues a presented notice that the next take_notices
    // hands over. The notice's serial is this renderer's own count; it matches the app's while
    // both start from zero and every answer is published.
    void publish(WindowId window, std::unique_ptr<RenderFrame>) override {
        published.push_back(window);
        if (present_on_publish) notices.push_back({window, ++presented, 0.0, true, true, 0});
    }

    bool threaded = false;
    bool flag_always = false;
    bool present_on_publish = true;
    std::uint64_t presented = 0;
    std::vector<RenderNotice> notices;
    std::vector<WindowId> published;
    std::vector<std::pair<WindowId, TargetState>> marks;
    struct Resize { WindowId window; std::uint32_t width, height; };
    std::vector<Resize> resizes;
};

// Sets up one app, one renderer and window 1. Settings and threading are chosen before make(),
// which hands them to a new runner; calling it again replaces the runner.
struct RunnerFixture : testing::Test {
    FakeApp app;
    FakeRender render;
    Instant t0 = std::chrono::steady_clock::now();
    RunnerSettings settings;
    // Declared last, so it is destroyed before the app and the renderer it works with.
    std::unique_ptr<Runner> runner;

    void make(SlotParams params = {}) {
        runner = std::make_unique<Runner>(app, render, settings, t0);
        runner->add_window(1, params, 800, 600, 1.0f, t0);
    }
    StepOutcome resized(std::uint32_t width, std::uint32_t height, Instant at) {
        return runner->step(RunnerEvent{.kind = RunnerKind::kResized, .window = 1, .width = width, .height = height}, at);
    }
    StepOutcome wait(Instant at) { return runner->step(RunnerEvent{.kind = RunnerKind::kWait}, at); }
};

bool has_redraw(const StepOutcome& out, WindowId window, const std::string& reason) {
    return std::find(out.redraws.begin(), out.redraws.end(), std::pair<WindowId, std::string>{window, reason}) != out.redraws.end();
}

}  // namespace

TEST(ShowGuardRules, ArmReleaseAndOverdue) {
    ShowGuard guard;
    const Instant t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(guard.arm(1, 1, 5, 2, t0));   // mode 2 releases at once
    // Mode 2 left nothing armed, so there is nothing to release.
    EXPECT_FALSE(guard.release(1));
    EXPECT_FALSE(guard.arm(2, 1, 5, 0, t0));  // modes 0 and 4 only record
    EXPECT_FALSE(guard.release_if_presented(2, 4));  // state 1: an older frame does not count
    EXPECT_TRUE(guard.release_if_presented(2, 5));
    EXPECT_TRUE(guard.arm(3, 0, 0, 3, t0));
    guard.arm(9, 0, 0, 4, t0);
    guard.arm(7, 0, 0, 4, t0 + 100ms);
    // Window 9 was armed first and falls due at 500 ms, window 7 at 600 ms; the earlier of the two
    // is what the wait needs.
    EXPECT_EQ(guard.next_due(t0), t0 + 500ms);
    EXPECT_EQ(guard.next_due(t0 + 2s), t0 + 2s);  // never earlier than now
    EXPECT_TRUE(guard.take_overdue(t0 + 499ms).empty());
    // Both are past due by now. They come back ordered by id, not by age, and are removed, so no
    // due time remains.
    EXPECT_EQ(guard.take_overdue(t0 + 700ms), (std::vector<WindowId>{7, 9}));
    EXPECT_FALSE(guard.next_due(t0 + 700ms).has_value());
}

TEST(SlotClocks, PacedForgivesStallsAndSnapsToPeriods) {
    const Instant t0 = std::chrono::steady_clock::now();
    constexpr float kPeriod = 1.0f / 60.0f;
    struct Case {
        bool snap;
        double lag_seconds;
        double step;
        double forgiven;
        std::uint32_t multi;
    };
    // The 0.1 s limit is applied first: one second of lag leaves 0.1 s to advance. Snapping then
    // cuts the step to whole periods, and what it holds back is not counted as forgiven: the
    // second row steps 5 / 60 = 0.083 s while forgiven stays at 0.9. Only a snapped step of more
    // than one period counts as multi-pulse; the plain 0.1 s step does not.
    const Case kCases[] = {
        {false, 1.0, 0.1, 0.9, 0},                 // a stall: 0.9 s forgiven
        {true, 1.0, 5 * kPeriod, 0.9, 1},          // snapped: five periods
        {true, 2 * kPeriod, 1 * kPeriod, 0.0, 0},  // two periods of lag: one period
        {true, 3 * kPeriod, 2 * kPeriod, 0.0, 1},  // three: two, a multi-pulse frame
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "snap=" << c.snap << " lag=" << c.lag_seconds);
        SlotClock clock;
        EXPECT_EQ(paced_advance(clock, t0, true, c.snap, kPeriod), 0.0);  // never started: restarts
        // The cast truncates to the clock's tick, so a lag written as whole periods can arrive
        // slightly short of them.
        const auto later = t0 + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(c.lag_seconds));
        EXPECT_NEAR(paced_advance(clock, later, true, c.snap, kPeriod), c.step, 1e-6);
        EXPECT_NEAR(clock.forgiven, c.forgiven, 1e-6);
        EXPECT_EQ(clock.multi_pulse_frames, c.multi);
    }
    // The same 0.1 s limit holds here, and without an earlier time the step is zero.
    EXPECT_EQ(wall_clock_dt(t0, t0 + 1s, true), 0.1);
    EXPECT_EQ(wall_clock_dt(std::nullopt, t0, true), 0.0);
}

TEST_F(RunnerFixture, ZeroSizeParksAndTheNextSizeFramesAtOnce) {
    make();
    StepOutcome out = resized(0, 0, t0);
    EXPECT_TRUE(app.frames.empty());
    // A zero size asks the app for no frame and parks the target instead.
    ASSERT_EQ(render.marks.size(), 1u);
    EXPECT_EQ(render.marks[0].second, TargetState::kParked);
    // All the work happens within this step: the target is resized, the app receives a logical
    // resize and its frame is made, with no redraw event in between.
    out = resized(640, 480, t0 + 1ms);
    EXPECT_EQ(app.frames, std::vector<WindowId>{1});
    ASSERT_EQ(render.resizes.size(), 1u);
    EXPECT_EQ(render.resizes[0].width, 640u);
    ASSERT_FALSE(app.inputs.empty());
    EXPECT_EQ(app.inputs.back().second, RunnerKind::kLogicalResize);
    EXPECT_EQ(out.frame_tail_mode, 2);  // inline renderer, presented
    // The same size again on a visible window whose target answers yes: nothing happens.
    render.flag_always = true;
    resized(640, 480, t0 + 2ms);
    EXPECT_EQ(app.frames.size(), 1u);
}

TEST_F(RunnerFixture, HiddenBirthIsForcedVisibleAfterHalfASecond) {
    // With no present ever reported, nothing releases the guard and only its time limit can show
    // the window.
    render.present_on_publish = false;
    make(SlotParams{.hidden_birth = true});
    runner->step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = 1}, t0 + 10ms);
    const StepOutcome early = wait(t0 + 100ms);
    // The outer optional tells whether the step set a wait at all; the inner one is the time, and
    // empty means no time limit. Both must be checked before reading it.
    ASSERT_TRUE(early.wait_deadline.has_value() && early.wait_deadline->has_value());
    EXPECT_LE(**early.wait_deadline, t0 + 10ms + kShowGuardDelay);
    EXPECT_TRUE(early.forced_shows.empty());
    const StepOutcome late = wait(t0 + 600ms);
    EXPECT_EQ(late.forced_shows, std::vector<WindowId>{1});
    EXPECT_EQ(late.to_show, std::vector<WindowId>{1});
    EXPECT_TRUE(has_redraw(late, 1, "show"));
}

TEST_F(RunnerFixture, WakesDuringAThreadedFrameCollapseIntoOne) {
    render.threaded = true;
    render.present_on_publish = false;
    make();
    runner->step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = 1}, t0);
    // The frame is published but no notice has come back, so it stays in flight and wakes cannot
    // start another.
    ASSERT_TRUE(runner->slot(1)->in_flight);
    for (int wake = 0; wake < 2; ++wake) {
        const StepOutcome out = runner->step(RunnerEvent{.kind = RunnerKind::kWake, .window = 1}, t0 + 1ms);
        EXPECT_EQ(out.deferred, 1u);
        EXPECT_TRUE(out.redraws.empty());
    }
    // Completes the frame under its own serial. The two deferred wakes were kept as one flag, so a
    // single redraw follows and the flag is cleared.
    render.notices.push_back({1, app.serial, 5.0, true, true, 0});
    const StepOutcome done = runner->step(RunnerEvent{.kind = RunnerKind::kNotice}, t0 + 5ms);
    EXPECT_EQ(std::count(done.redraws.begin(), done.redraws.end(), std::pair<WindowId, std::string>{1, "wake"}), 1);
    EXPECT_FALSE(runner->slot(1)->in_flight);
    EXPECT_FALSE(runner->slot(1)->deferred_wake);
}

TEST_F(RunnerFixture, AnimationSummaryNeedsThreeFrames) {
    for (int frames : {2, 3}) {
        SCOPED_TRACE(frames);
        // Resets the records and the serial in place; the old runner is replaced by make() before
        // the next step.
        app = FakeApp{};
        make();
        app.animating = true;
        for (int frame = 0; frame < frames; ++frame)
            runner->step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = 1}, t0 + frame * 16ms);
        app.animating = false;
        // The first frame that no longer animates closes the animation and decides on the summary:
        // after two animating frames there is none, after three there is one.
        const StepOutcome end = runner->step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = 1}, t0 + frames * 16ms);
        EXPECT_EQ(end.summaries.size(), frames >= 3 ? 1u : 0u);
    }
}

TEST_F(RunnerFixture, NoticesForUnknownWindowsAreStale) {
    make();
    // make() adds only window 1, so 42 has no slot and its id is handed back.
    render.notices.push_back({42, 1, 0.0, true, true, 0});
    const StepOutcome out = runner->step(RunnerEvent{.kind = RunnerKind::kNotice}, t0);
    EXPECT_EQ(out.stale_notices, std::vector<WindowId>{42});
}

TEST_F(RunnerFixture, IdleWaitHasNoDeadlineAndAnUnrepresentableOneIsIgnored) {
    make();
    StepOutcome idle = wait(t0 + 1ms);
    ASSERT_TRUE(idle.wait_deadline.has_value());
    EXPECT_FALSE(idle.wait_deadline->has_value());  // nothing asks: sleep until an event
    EXPECT_FALSE(idle.requested);
    runner->slot(1)->deadline_armed = true;
    // Far beyond what the clock can hold. The wait treats it as no deadline and disarms it, so it
    // does not return on the next wait.
    runner->slot(1)->deadline = 1e300;
    StepOutcome out = wait(t0 + 2ms);
    EXPECT_FALSE(out.wait_deadline->has_value());
    EXPECT_FALSE(runner->slot(1)->deadline_armed);
    app.own_deadline = t0 + 40ms;
    out = wait(t0 + 3ms);
    // With the slot disarmed, the app's own deadline is the only one left and is passed on
    // unchanged.
    EXPECT_EQ(*out.wait_deadline, std::optional<Instant>(t0 + 40ms));
}

TEST_F(RunnerFixture, DeferrableAsksWaitForTheFrameInFlight) {
    // Has to be filled before make() passes the settings to the runner.
    settings.deferrable_labels = {"sweep"};
    render.threaded = true;
    render.present_on_publish = false;
    make();
    runner->step(RunnerEvent{.kind = RunnerKind::kRedraw, .window = 1}, t0);
    // Both asks are for the window whose frame is in flight. Only the listed label is held back
    // and counted as deferred; "input" gets its redraw at once.
    app.asks = {{1, "sweep"}, {1, "input"}};
    const StepOutcome out = wait(t0 + 1ms);
    EXPECT_EQ(out.deferred, 1u);
    EXPECT_TRUE(has_redraw(out, 1, "input"));
    EXPECT_FALSE(has_redraw(out, 1, "sweep"));
}
