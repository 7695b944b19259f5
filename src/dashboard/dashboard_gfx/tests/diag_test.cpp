// Renderer diagnostics: the pacing trace's window and file, the gpu.frame poller's samples and
// thread, and the GPU clock's ring of timestamp slots.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/files.hpp"
#include "dashboard/dashboard_gfx/diag/gpu_clock.hpp"
#include "dashboard/dashboard_gfx/diag/gpu_frame_poller.hpp"
#include "dashboard/dashboard_gfx/diag/pacing_trace.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace std::chrono_literals;

// Builds the sample that counts toward warm-up: presented, with "spin" as its live channel.
// Passing false gives an attempt that was not presented but still belongs to the spin.
TraceSample spin_frame(bool presented = true) {
    TraceSample sample;
    sample.presented = presented;
    sample.live = "spin";
    sample.reason = "fresh";
    return sample;
}

// A file that cannot be opened gives an empty string, so a trace that was not written shows up in
// the tests as a wrong line count.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line here, so the size is the number of lines written and can be
// compared with header lines plus rows.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts separators, so blank cells count too: "a,,b" is 3. Quotes are not understood, and an
// empty line still counts as one cell.
std::size_t cells_in(const std::string& line) { return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

// A folder of its own for each test: runs side by side never share one.
struct TraceDir : ::testing::Test {
    // Must stay declared before dir, because members are initialised in order of declaration and
    // dir is read from this one.
    test_support::TempDir folder;
    std::filesystem::path dir = folder.path();
};

// A missing path and an empty path both leave the trace unarmed. The trigger is compared with its
// case: "Phase" gets the warm-up limit, "phase" the phase limit.
TEST_F(TraceDir, ArmingReadsThePathAndAnExactPhaseTrigger) {
    EXPECT_FALSE(PacingTrace::arm("d", std::nullopt, std::nullopt).armed());
    EXPECT_FALSE(PacingTrace::arm("d", std::string{}, std::nullopt).armed());
    EXPECT_EQ(PacingTrace::arm("d", (dir / "a.csv").string(), std::string("Phase")).limit(), PacingTrace::kWarmupLimit);
    EXPECT_EQ(PacingTrace::arm("d", (dir / "b.csv").string(), std::string("phase")).limit(), PacingTrace::kPhaseLimit);
}

TEST_F(TraceDir, WarmupEngagesAfter120SpinFramesAndSavesAtTheLimit) {
    const auto path = dir / "warm.csv";
    {
        PacingTrace trace = PacingTrace::arm("adapter", path.string(), std::nullopt);
        // One short of the 120 that engage. Were the count kept across the next frame, the first
        // frame of the second loop would engage the trace and the other 119 would be kept, so the
        // zero from kept() below also proves the restart.
        for (int frame = 0; frame < 119; ++frame) trace.offer(spin_frame());
        trace.offer(TraceSample{.presented = true});  // no live channel: the count starts over
        EXPECT_FALSE(trace.engaged());
        EXPECT_EQ(trace.kept(), 0u);
        for (int frame = 0; frame < 120; ++frame) trace.offer(spin_frame());
        EXPECT_TRUE(trace.engaged());
        EXPECT_EQ(trace.kept(), 0u) << "the engaging frame is not kept";
        // Fills the window exactly, since the engaging frame took no place in it. The extra offer
        // after done() would show as one line too many in the file.
        for (std::size_t frame = 0; frame < PacingTrace::kWarmupLimit; ++frame) trace.offer(spin_frame());
        EXPECT_TRUE(trace.done());
        trace.offer(spin_frame());  // ignored once done
        // The file is written apart from offer, so the test waits here before it reads the result.
        trace.wait_for_writer();
    }
    const std::vector<std::string> lines = lines_of(read_text(path));
    // Three lines come before the rows: the trace's identity, a note on how to read it, and the
    // column names. Row 0 is therefore lines[3].
    ASSERT_EQ(lines.size(), 3 + PacingTrace::kWarmupLimit);
    EXPECT_EQ(lines[0], "# pacing-trace-v1; adapter; trigger=120 warm-up spin frames; end=limit; "
                        "timestamps=monotonic_us; pose=scene_ms");
    EXPECT_EQ(cells_in(lines[2]), 50u);
    EXPECT_TRUE(lines[3].starts_with("0,")) << "the first kept frame is row 0";
    // Looks through the whole folder, not just at the trace, because a temporary left from
    // replacing the file would lie beside it under another name.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_FALSE(is_replace_temporary(entry.path().filename().string())) << entry.path();
}

// The window may close before its limit. A presented frame whose live channel is no longer "spin"
// ends it, while a spin frame that was not presented does not.
TEST_F(TraceDir, ASpinThatEndsClosesTheWindow) {
    const auto path = dir / "ended.csv";
    PacingTrace trace = PacingTrace::arm("d", path.string(), std::nullopt);
    for (int frame = 0; frame < 120; ++frame) trace.offer(spin_frame());
    trace.offer(spin_frame(false));  // not presented: kept, the window goes on
    TraceSample still;
    still.presented = true;
    still.live = "poses";
    // The closing frame is kept as well: the two rows expected below are the unpresented spin
    // frame and this one. The 120th spin frame engaged the trace and has no row.
    trace.offer(still);
    // The trace is still alive when the file is read, so the save must come from the window
    // closing and not from the destructor.
    trace.wait_for_writer();
    const std::vector<std::string> lines = lines_of(read_text(path));
    ASSERT_EQ(lines.size(), 3u + 2u);
    EXPECT_NE(lines[0].find("end=spin-ended"), std::string::npos);
}

// Checks the text builder directly, without arming a trace or touching a file, so that one row can
// be compared cell by cell.
TEST_F(TraceDir, RowsWriteRelativeInstantsAndBlankAbsentParts) {
    const auto origin = std::chrono::steady_clock::now();
    TraceSample sample;
    sample.serial = 9;
    sample.seq = 4;
    sample.reason = "timer";
    // Instants are written in microseconds from the origin and may be negative: this one becomes
    // -250 and the draw instant 1500.
    sample.wake = origin - 250us;
    sample.draw = origin + 1500us;
    sample.pulse_ms = 16.5;
    sample.width = 800;
    sample.height = 600;
    const std::string text = pacing_trace_text({sample}, "d", "limit", origin);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "# Root only; frame is capture index, seq is submission identity; blanks mean unavailable. "
                        "next_acquire belongs to the following drawable. No GPU callback or scanout timestamps. "
                        "Instrumentation adds CPU clock reads.");
    EXPECT_EQ(cells_in(lines[3]), 50u);
    // Row index 0 comes first, then serial 9, seq 4 and the reason. Instants that were not set
    // leave empty cells, while plain numbers left at their default still print as 0.000000, so a
    // blank and a zero mean different things. A new column changes this string, the count of 50
    // and the header together.
    EXPECT_EQ(lines[3], "0,9,4,timer,,false,false,false,false,false,16.500000,0.000000,-250,1500,,,,0.000000,,,,,,,,,,,,,"
                        ",800,600,,false,0.000000,,,,,,,,,,,,,,");
}

// Until a phase frame arrives, the trace holds a sliding window of attempts. Of 130 offered the
// first 10 fall out and 120 remain, and these are still written when the trace is destroyed
// untriggered.
TEST_F(TraceDir, PhaseTriggerKeepsThePrecedingAttemptsAtShutdown) {
    const auto path = dir / "phase.csv";
    {
        PacingTrace trace = PacingTrace::arm("d", path.string(), std::string("phase"));
        for (int frame = 0; frame < 130; ++frame) trace.offer(spin_frame());
        EXPECT_FALSE(trace.engaged()) << "no frame was flying";
        EXPECT_EQ(trace.kept(), 120u) << "only the 120 latest attempts wait";
    }
    // Read straight after the scope closes with no wait_for_writer, so the destructor has to
    // finish the write before it returns.
    const std::vector<std::string> lines = lines_of(read_text(path));
    ASSERT_EQ(lines.size(), 3u + 120u);
    EXPECT_NE(lines[0].find("end=shutdown-before-phase"), std::string::npos);
}

TEST_F(TraceDir, AnUnwritableFileLeavesNothingBehind) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // trace tries to use the file as a folder.
    std::ofstream(dir / "blocker") << "a file where the folder would be";
    const auto path = dir / "blocker" / "t.csv";
    {
        PacingTrace trace = PacingTrace::arm("d", path.string(), std::string("phase"));
        // One waiting attempt gives the destructor something to write. The write then fails, and
        // the failure must neither escape the scope nor alter the blocking file.
        trace.offer(spin_frame());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(read_text(dir / "blocker"), "a file where the folder would be");
}

// A device whose completions wait for `finish` and whose poll may run on any thread.
class FakeCompletions final : public GpuCompletions {
public:
    // off_thread decides whether the poller may start a thread of its own for this device; noop
    // makes it report a backend that measures nothing.
    explicit FakeCompletions(bool off_thread, bool noop = false) : off_thread_(off_thread), noop_(noop) {}
    std::string backend_name() const override { return noop_ ? "Noop" : "Fake"; }
    bool noop() const override { return noop_; }
    bool polls_off_thread() const override { return off_thread_; }
    // Just queues the completion. The test's thread submits while the poller's thread may be
    // inside poll, so the queue is changed under the lock.
    void on_work_done(Completion completion) override {
        std::lock_guard guard(lock_);
        waiting_.push_back(std::move(completion));
        ++registered;
    }
    // Calls are counted even before finish, which lets a test see that polling goes on while
    // nothing completes.
    std::optional<std::string> poll() override {
        ++polls;
        std::vector<Completion> due;
        {
            std::lock_guard guard(lock_);
            if (!finished_) return std::nullopt;
            // Swapping empties the queue, so a completion runs once. The calls happen after the
            // lock is released: a completion that registered more work would otherwise block on
            // this non-recursive mutex.
            due.swap(waiting_);
        }
        // Each completion is handed 2.5 as the device's own measure, the value the samples are
        // expected to carry as gpu_ms.
        for (Completion& completion : due) completion(2.5f);
        return std::nullopt;
    }
    void finish() {
        std::lock_guard guard(lock_);
        finished_ = true;
    }
    // Atomic because the test reads them while the poller's thread may be counting.
    std::atomic<int> registered{0}, polls{0};

private:
    bool off_thread_, noop_;
    std::mutex lock_;
    std::vector<Completion> waiting_;
    bool finished_ = false;
};

// Submission numbers start at 1 and go on rising with the meter off, but no completion is
// registered with the device.
TEST(GpuFramePoller, TheNoopBackendCountsSubmissionsButMeasuresNothing) {
    auto device = std::make_shared<FakeCompletions>(true, true);
    GpuFramePoller poller;
    poller.start(device);
    EXPECT_EQ(poller.meter_kind(), GpuFramePoller::MeterKind::kOff);
    EXPECT_EQ(poller.on_submit(std::chrono::steady_clock::now()), 1u);
    EXPECT_EQ(poller.on_submit(std::chrono::steady_clock::now()), 2u);
    EXPECT_EQ(device->registered, 0);
}

TEST(GpuFramePoller, KeepsTheNewest64SamplesAndHandsEachOutOnce) {
    auto device = std::make_shared<FakeCompletions>(false);
    // Finished before anything is submitted, so the single poll_here below delivers all the
    // completions at once.
    device->finish();
    GpuFramePoller poller;
    poller.start(device);
    poller.start(device);  // a second start changes nothing
    EXPECT_FALSE(poller.threaded()) << "a device polled on its own thread gets no poller thread";
    // One more than the poller holds: submission 1 is pushed out and 2 to 65 remain, while
    // completed() still counts all 65.
    for (int frame = 0; frame < 65; ++frame) poller.on_submit(std::chrono::steady_clock::now());
    poller.poll_here();
    const std::vector<GpuFrameSample> samples = poller.take_samples();
    ASSERT_EQ(samples.size(), 64u);
    EXPECT_EQ(samples.front().submission, 2u);
    EXPECT_EQ(samples.back().submission, 65u);
    EXPECT_FLOAT_EQ(samples.back().gpu_ms, 2.5f) << "the device's own measure wins";
    EXPECT_EQ(poller.completed(), 65u);
    EXPECT_TRUE(poller.take_samples().empty());
}

// Completion arrives on the poller's thread, so the test waits on conditions instead of reading
// results straight after a call.
TEST(GpuFramePoller, ItsThreadPollsUntilTheSubmissionCompletes) {
    auto device = std::make_shared<FakeCompletions>(true);
    GpuFramePoller poller;
    poller.start(device);
    ASSERT_TRUE(poller.threaded());
    EXPECT_STREQ(poller.meter_name(), "Poller");
    poller.on_submit(std::chrono::steady_clock::now());
    // Three polls must pass before finish. The zero that follows then shows that polling alone
    // completes nothing.
    ASSERT_TRUE(test_support::wait_until([&] { return device->polls >= 3; })) << "the poller's thread never polled";
    EXPECT_EQ(poller.completed(), 0u);
    device->finish();
    EXPECT_TRUE(test_support::wait_until([&] { return poller.completed() >= 1; }));
    EXPECT_EQ(poller.completed(), 1u);
    EXPECT_EQ(poller.take_samples().size(), 1u);
}

// Stamps written in order with ticks the test sets.
class FakeQueries final : public TimestampQueries {
public:
    // Notes that a stamp was asked for but leaves its ticks alone. Ticks a test does not set again
    // stay as they were, which is how a stale pair comes about.
    void write(std::uint32_t index) override { written[index] = true; }
    // One flag answers for any range, so stamps of all slots land or are held back together.
    bool ready(std::uint32_t, std::uint32_t) override { return landed; }
    std::uint64_t ticks(std::uint32_t index) override { return values[index]; }
    float period_ns() const override { return 1000.0f; }  // a tick a microsecond
    // Room for 4 slots of 8 stamps, matching the 8 * slot offset used by the fixture's stamps
    // helper.
    std::array<bool, 32> written{};
    std::array<std::uint64_t, 32> values{};
    bool landed = true;
};

struct ClockFixture : ::testing::Test {
    // Borrowed: the clock owns the object, and this pointer is good only while the clock keeps it.
    FakeQueries* queries = nullptr;
    GpuClock clock;
    void SetUp() override {
        auto owned = std::make_unique<FakeQueries>();
        // Taken before the move, since owned is null afterwards.
        queries = owned.get();
        clock = GpuClock::create(std::move(owned), false);
    }
    // One presented frame; its slot's ticks are set before the frame that reads it back.
    std::optional<GpuReading> frame(bool presented = true) {
        // The clock is driven in this order for each frame. A frame that is not presented skips
        // read_back, so its empty result says nothing about the slots.
        clock.begin_frame();
        clock.end_frame(presented);
        clock.arm_readbacks();
        return presented ? clock.read_back() : std::nullopt;
    }
    // Ticks are in pairs: bracket open and close, cylinder begin and end, overlay begin and end.
    // Slot 1 starts at index 8, and the last two places of a slot are left alone.
    void stamps(std::uint32_t slot, std::array<std::uint64_t, 6> ticks) {
        for (std::uint32_t index = 0; index < 6; ++index) queries->values[8 * slot + index] = ticks[index];
    }
};

// A null query object turns the clock off. The frame calls may still be made, but they start no
// frame and give no reading.
TEST(GpuClockOff, WithoutQueriesNothingIsMeasured) {
    GpuClock clock = GpuClock::create(nullptr, false);
    EXPECT_TRUE(clock.off());
    clock.begin_frame();
    EXPECT_FALSE(clock.pass_stamps());
    clock.end_frame(true);
    EXPECT_FALSE(clock.read_back());
    EXPECT_EQ(clock.frames_begun(), 0u);
}

TEST_F(ClockFixture, AFrameIsReadBackOneFrameLaterWithItsPasses) {
    EXPECT_FALSE(frame()) << "frame 0 is written, not resolved yet";
    EXPECT_EQ(clock.slot_state(0), GpuClock::SlotState::kWritten);
    // At 1000 ns a tick, 5000 - 1000 is 4000 ticks or 4 ms, and 3500 - 1500 is 2 ms. The cylinder
    // starts after the bracket opens at 1000, so there is no lead.
    stamps(0, {1000, 5000, 1500, 3500, 0, 0});  // cylinder 2 ms of a 4 ms bracket; no overlay
    const std::optional<GpuReading> reading = frame();
    ASSERT_TRUE(reading);
    EXPECT_FLOAT_EQ(reading->bracket_ms, 4.0f);
    EXPECT_FLOAT_EQ(reading->cylinder_ms.value_or(-1), 2.0f);
    EXPECT_FALSE(reading->overlay_ms) << "a pass that never ran";
    EXPECT_FALSE(reading->lead_ms);
    EXPECT_EQ(reading->frames_behind, 1u);
    EXPECT_EQ(clock.slot_state(0), GpuClock::SlotState::kFree);
}

TEST_F(ClockFixture, StalePairsInvertedBracketsAndOverlongPasses) {
    // Frames 0..7 use slots 0,1,2,3,0,1,2,3; a frame's slot is read back by the next frame.
    stamps(0, {1000, 5000, 500, 3500, 0, 0});
    frame();
    // Reads frame 0: the cylinder began at 500 and the bracket at 1000, a lead of 500 ticks or 0.5
    // ms. The cylinder itself ran 3000 ticks.
    std::optional<GpuReading> reading = frame();
    ASSERT_TRUE(reading);
    EXPECT_FLOAT_EQ(reading->lead_ms.value_or(-1), 0.5f) << "the cylinder began before the bracket opened";
    EXPECT_FLOAT_EQ(reading->cylinder_ms.value_or(-1), 3.0f);

    frame();
    frame();
    frame();  // frame 4 in slot 0 again; its pass wrote nothing new
    // Frame 5 reads slot 0, whose cylinder ticks are the same 500 and 3500 as last time. The
    // reading still stands; just the pass and its lead are withheld.
    reading = frame();
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->cylinder_ms) << "a stale pair is not this frame's";
    EXPECT_FALSE(reading->lead_ms);

    stamps(1, {9000, 8000, 0, 0, 0, 0});  // frame 5: a closing stamp older than the opening one
    EXPECT_FALSE(frame());
    EXPECT_EQ(clock.invalid_readings, 1u);

    stamps(2, {1000, 2000, 1000, 1900, 100, 1900});  // frame 6: an overlay longer than the bracket
    // The bracket is 1 ms and the overlay 1900 - 100 ticks, 1.8 ms, so the overlay is dropped and
    // counted. The cylinder's 0.9 ms fits and stays.
    reading = frame();
    ASSERT_TRUE(reading);
    EXPECT_EQ(clock.overlong_passes, 1u);
    EXPECT_FALSE(reading->overlay_ms);
    EXPECT_FLOAT_EQ(reading->cylinder_ms.value_or(-1), 0.9f);
    // The dropped overlay still sets the lead: it began at 100, 900 ticks before the bracket
    // opened, while the cylinder began exactly with it.
    EXPECT_FLOAT_EQ(reading->lead_ms.value_or(-1), 0.9f);
}

TEST_F(ClockFixture, ABusySlotLeavesTheFrameUnmeasured) {
    queries->landed = false;  // the GPU runs late: nothing lands
    // Four slots take four frames, so nothing is skipped until the ring comes round to slot 0.
    for (int frame_number = 0; frame_number < 4; ++frame_number) frame();
    EXPECT_EQ(clock.frames_skipped, 0u);
    frame();
    EXPECT_EQ(clock.frames_skipped, 1u) << "the fifth frame finds slot 0 in flight";
    queries->landed = true;
    frame();
    frame();
    EXPECT_EQ(clock.slot_state(0), GpuClock::SlotState::kFree);
}

TEST_F(ClockFixture, APassesModeFrameThatDoesNotPresentIsDropped) {
    // No stamps are awaited for a frame that was not presented: it counts as skipped and its slot
    // is free again at once.
    frame(false);
    EXPECT_EQ(clock.frames_skipped, 1u);
    EXPECT_EQ(clock.slot_state(0), GpuClock::SlotState::kFree);
    // Surrounding whitespace and letter case are ignored here, unlike the pacing trace's trigger.
    // Another word or no value at all gives false.
    EXPECT_TRUE(gpu_bracket_scratch(std::string(" Scratch\n")));
    EXPECT_FALSE(gpu_bracket_scratch(std::string("passes")));
    EXPECT_FALSE(gpu_bracket_scratch(std::nullopt));
}

}  // namespace
}  // namespace velmar::dashboard_gfx
