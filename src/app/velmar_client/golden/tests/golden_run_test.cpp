// The golden run's driver: scene names, the switches, the settle rule over a fixed tick
// instant, the scripts' phases and the PNG writer's pixel order and bounds.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "app/velmar_client/golden/golden_run.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using Kind = GoldenStep::Kind;
using namespace std::chrono_literals;

// The lookup owns the map, so it can outlive the call. A name that is not in the map answers
// nullopt while one mapped to "" answers an empty string; the set-up test relies on that
// difference.
GoldenLookup golden_env(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        if (auto found = values.find(name); found != values.end()) return found->second;
        return std::nullopt;
    };
}

// Fills the run directly instead of going through golden_setup, so the remaining fields keep their
// defaults: five settle seconds, folder "." and no grid_step, which is why the expected progress
// lines read "grid step -".
GoldenRun golden_run_of(GoldenScene scene, std::uint32_t hold = 0) {
    GoldenRun run;
    run.scene = scene;
    run.hold = hold;
    return run;
}

// Quiet ticks one frame apart from `start`; returns the first step that is not None, with the
// tick it came on.
std::pair<GoldenStep, std::uint32_t> quiet_until_step(GoldenRun& run, GoldenInstant& at, std::ostream& lines,
                                                      std::uint32_t limit = 1000) {
    // Revision and activity stay 0 and nothing is pending, so every sample counts as quiet. The
    // dashboard count must not be zero, or the run would stay in Boot.
    SettleSample quiet;
    quiet.dashboards = 3;
    for (std::uint32_t tick = 0; tick < limit; ++tick) {
        // The instant is the caller's and moves before the tick, so a later call carries on along
        // the same clock.
        at += 16'667'000ns;
        GoldenStep step = golden_tick(run, quiet, at, lines);
        // run.ticks counts from the start of the run, not from this call.
        if (step.kind != Kind::kNone) return {step, run.ticks};
    }
    // Reaching the limit answers a kNone step, which callers can tell from a real one by its kind.
    // With a limit of 1 this is a single quiet tick.
    return {GoldenStep{}, run.ticks};
}

TEST(GoldenScene, NamesAcceptTheHyphenWrittenOtherwise) {
    // "  Flat_Path " is trimmed and lower-cased to "flat_path", and its underscore then stands for
    // the hyphen of "flat-path".
    const std::pair<const char*, std::optional<GoldenScene>> kCases[] = {
        {"  Flat_Path ", GoldenScene::kFlatPath},
        {"flatpath", GoldenScene::kFlatPath},
        {"FLAT-RETURN", GoldenScene::kFlatReturn},
        {"ring", GoldenScene::kRing},
        {"flat path", std::nullopt},  // a blank is no hyphen
        {"r-ing", std::nullopt},      // only the name's own hyphen may go
        {"", std::nullopt},
    };
    for (const auto& [text, scene] : kCases) EXPECT_EQ(parse_scene(text), scene) << '"' << text << '"';
}

TEST(GoldenSetup, ReadsTheSwitches) {
    std::ostringstream lines;
    // The star opens the expected; what is tested is the optional inside it. Without DASH_GOLDEN
    // the set-up succeeds and holds no run.
    EXPECT_FALSE(*golden_setup(golden_env({}), lines));

    auto run = golden_setup(golden_env({{"DASH_GOLDEN", "segue"}, {"DASH_GOLDEN_DIR", "/tmp/g"}, {"DASH_GOLDEN_HOLD", "+4"}}),
                            lines);
    ASSERT_TRUE(run && *run);
    EXPECT_EQ((*run)->scene, GoldenScene::kSegue);
    EXPECT_EQ((*run)->hold, 4u);
    EXPECT_EQ(golden_path(**run, 1.25f), "/tmp/g/segue@1.25.png");

    // A hold that is not a plain count falls back to 0 and does not refuse the run. "3 " fails
    // too, so the blanks a scene name may carry are not trimmed here. An empty folder setting
    // reads as the default ".".
    for (const char* hold : {"-1", "3 ", "x", ""}) {
        auto plain = golden_setup(golden_env({{"DASH_GOLDEN", "ring"}, {"DASH_GOLDEN_DIR", ""}, {"DASH_GOLDEN_HOLD", hold}}),
                                  lines);
        ASSERT_TRUE(plain && *plain) << hold;
        EXPECT_EQ((*plain)->hold, 0u) << '"' << hold << '"';
        EXPECT_EQ((*plain)->folder, ".");
    }
    // The stream is shared by all the set-ups above, so this also shows that the unusable holds
    // were passed over without a line.
    EXPECT_TRUE(lines.str().empty());

    // Set but empty is not the same as unset: it names no scene, so it is refused with status 2.
    auto refused = golden_setup(golden_env({{"DASH_GOLDEN", ""}}), lines);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), 2);
    EXPECT_EQ(lines.str(),
              "[golden] DASH_GOLDEN=\"\" is not a scene (ring | spin | flat | segue | flip | flat-return | browser | "
              "browser-row | hub | studio | flat-path | modal | rail-tip | dialog | browser-win | flat-focus)\n");
}

TEST(GoldenTick, SettlesOnThirtyQuietTicksAndFiveSeconds) {
    std::ostringstream lines;
    GoldenInstant at{};
    // Ticks a frame apart: five seconds take 300 ticks, so the seconds decide, not the count.
    GoldenRun run = golden_run_of(GoldenScene::kRing);
    // With the clock started on tick 1, tick 300 is 299 periods later, 4.983 s and too early; tick
    // 301 is 300 periods later, 5.0001 s.
    auto [step, tick] = quiet_until_step(run, at, lines);
    EXPECT_EQ(step.kind, Kind::kDump);
    EXPECT_EQ(tick, 301u) << "the first quiet tick starts the clock; 300 frames later it has run 5 s";
    EXPECT_TRUE(run.dump_requested);
    EXPECT_EQ(run.phase.kind, GoldenPhase::Kind::kDone);
    EXPECT_NE(lines.str().find("[golden] ring tick 120: Boot, quiet 120 tick(s), revision 0 activity 0, 3 dashboard(s)\n"),
              std::string::npos)
        << lines.str();
    EXPECT_NE(lines.str().find("[golden] ring: dumping at tick 301, grid step -\n"), std::string::npos);
    EXPECT_EQ(golden_tick(run, {}, at, lines).kind, Kind::kNone) << "Done answers nothing more";

    // Ticks a second apart: thirty of them are needed even though five seconds pass sooner.
    GoldenRun slow = golden_run_of(GoldenScene::kRing);
    // `at` keeps the time the first run reached; a run measures its quiet time from its own first
    // quiet tick, so a late start does no harm.
    SettleSample quiet;
    quiet.dashboards = 1;
    std::uint32_t dumped_at = 0;
    for (std::uint32_t tick = 1; tick <= 100 && !dumped_at; ++tick)
        if (golden_tick(slow, quiet, at += 1s, lines).kind == Kind::kDump) dumped_at = tick;
    // Five seconds have passed by tick 6 and thirty quiet ticks by tick 30, so neither of them
    // explains the 60.
    EXPECT_EQ(dumped_at, 60u) << "Boot also waits for tick 60";

    // A revision that moves restarts the quiet streak; no dashboard keeps Boot waiting.
    GoldenRun moved = golden_run_of(GoldenScene::kRing);
    SettleSample sample;
    sample.dashboards = 1;
    for (int tick = 0; tick < 400; ++tick) {
        // The revision steps from 0 to 1 on tick 200 and stays there, so exactly one sample
        // differs from the one before it.
        sample.revision = tick == 200 ? 1 : sample.revision;
        golden_tick(moved, sample, at += 16'667'000ns, lines);
        if (tick == 200) EXPECT_EQ(moved.quiet_ticks, 0u);
    }
    // The quiet stretches before and after the change last about 3.3 s each. Only a streak that
    // wrongly ran across the change, some 6.6 s, could have left Boot.
    EXPECT_EQ(moved.phase.kind, GoldenPhase::Kind::kBoot) << "200 quiet ticks since the change are under 5 s";
    GoldenRun empty = golden_run_of(GoldenScene::kRing);
    // 600 ticks are about ten seconds, past every other condition for leaving Boot, so the missing
    // dashboard alone holds the run there.
    for (int tick = 0; tick < 600; ++tick) golden_tick(empty, {}, at += 16'667'000ns, lines);
    EXPECT_EQ(empty.phase.kind, GoldenPhase::Kind::kBoot);
}

TEST(GoldenTick, FailsAfterTheTimeout) {
    std::ostringstream lines;
    GoldenRun run = golden_run_of(GoldenScene::kRing);
    SettleSample busy;
    // One piece of pending work in every sample keeps the quiet streak from ever starting.
    busy.pending_work = 1;
    GoldenInstant at{};
    for (std::uint32_t tick = 1; tick <= kTimeoutTicks; ++tick)
        ASSERT_EQ(golden_tick(run, busy, at += 16'667'000ns, lines).kind, Kind::kNone) << tick;
    // This is tick 7201, the first above kTimeoutTicks. The instant is not moved, since the limit
    // counts ticks and not time.
    const GoldenStep failed = golden_tick(run, busy, at, lines);
    EXPECT_EQ(failed, (GoldenStep{Kind::kFail, 0, "the run never settled (TIMEOUT_TICKS)"}));
    // The failure is handed out once; later ticks answer nothing.
    EXPECT_EQ(golden_tick(run, busy, at, lines).kind, Kind::kNone);
}

TEST(GoldenScripts, PlayTheirActsThenRunHoldOrDump) {
    struct Case {
        GoldenScene scene;
        std::uint32_t hold;
        std::vector<GoldenStep> ticks;  // the steps the settles hand out, in order
        std::uint32_t frames;           // root frames until the dump (0: the last settle dumps)
    };
    const Case cases[] = {
        {GoldenScene::kFlatReturn, 0, {{Kind::kSelectFirst}, {Kind::kDeselect}, {Kind::kDump}}, 0},
        {GoldenScene::kSpin, 0, {{Kind::kAutoRotate}}, 90},
        {GoldenScene::kFlip, 0, {{Kind::kSelectFirst}, {Kind::kFlipNext}}, 1},
        {GoldenScene::kHub, 0, {{Kind::kDeck, 1}, {Kind::kDump}}, 0},
        {GoldenScene::kRing, 1, {GoldenStep{}}, 1},  // a hold of one dumps on the next root frame
        {GoldenScene::kFlat, 3, {{Kind::kSelectFirst}, GoldenStep{}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(scene_name(c.scene));
        std::ostringstream lines;
        GoldenRun run = golden_run_of(c.scene, c.hold);
        GoldenInstant at{};
        for (const GoldenStep& expected : c.ticks) {
            // Ticks go one at a time so that the loop sees the phase change on the tick it
            // happens. Should the hold never start, the timeout's kFail step breaks the assertion
            // and ends the loop.
            if (expected.kind == Kind::kNone) {
                // The hold starts on a settle that hands out nothing.
                while (run.phase.kind != GoldenPhase::Kind::kHolding)
                    ASSERT_EQ(quiet_until_step(run, at, lines, 1).first.kind, Kind::kNone);
                continue;
            }
            EXPECT_EQ(quiet_until_step(run, at, lines).first, expected);
        }
        // The last settle has already handed out the dump, so there are no root frames to count.
        if (c.frames == 0) continue;
        // The dump comes on frame number `frames` itself: for spin, 89 root frames answer nothing
        // and the 90th dumps. One more frame answers nothing, so a picture is asked for once.
        for (std::uint32_t frame = 1; frame < c.frames; ++frame) ASSERT_EQ(golden_require_running(run, lines).kind, Kind::kNone);
        EXPECT_EQ(golden_require_running(run, lines).kind, Kind::kDump);
        EXPECT_EQ(golden_require_running(run, lines).kind, Kind::kNone);
    }
    // The streams above are local to their cases, so the spin scene is played again to look at its
    // progress line.
    std::ostringstream lines;
    GoldenRun spin = golden_run_of(GoldenScene::kSpin);
    GoldenInstant at{};
    quiet_until_step(spin, at, lines);
    EXPECT_NE(lines.str().find("[golden] spin: settled at tick 301, grid step -, running AutoRotate for 90 frame(s)\n"),
              std::string::npos)
        << lines.str();
}

TEST(GoldenImage, WritesRgbaAndRefusesAShortReadBack) {
    const test_support::TempDir folder;  // its own: runs side by side never share the file
    const auto path = (folder.path() / "golden-image-test.png").string();
    // Two rows of one pixel, six bytes a row (two bytes of padding).
    const std::vector<std::uint8_t> pixels = {10, 20, 30, 40, 0, 0, 1, 2, 3, 4};
    const std::pair<bool, std::array<int, 4>> kOrders[] = {{true, {30, 20, 10, 255}}, {false, {10, 20, 30, 255}}};
    for (const auto& [blue_first, first] : kOrders) {
        // The buffer is exactly as long as it must be: (2 - 1) x 6 + 4 = 10 bytes, as the last row
        // needs no padding.
        ASSERT_TRUE(golden_write_image(path, 1, 2, 6, blue_first, pixels));
        int width = 0, height = 0, channels = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> read(stbi_load(path.c_str(), &width, &height, &channels, 4),
                                                       stbi_image_free);
        ASSERT_TRUE(read);
        ASSERT_EQ(width, 1);
        ASSERT_EQ(height, 2);
        for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(read.get()[channel], first[channel]) << blue_first;
        // Index 4 is the red of the second row's pixel, which starts at byte 6 of the source. A
        // writer that ignored the stride would find the padding's 0 here.
        EXPECT_EQ(read.get()[4], blue_first ? 3 : 1);
    }
    // The good picture goes first, so that the last check can show that the refused writes left no
    // file behind.
    std::filesystem::remove(path);
    EXPECT_FALSE(golden_write_image(path, 1, 2, 6, false, std::span(pixels).first(9))) << "one byte short";
    // Two pixels need 8 bytes a row and the stride is 6. The ten bytes given would cover the
    // single row, so it is the stride that is refused.
    EXPECT_FALSE(golden_write_image(path, 2, 1, 6, false, pixels)) << "rows narrower than the picture";
    // Size and stride fit the buffer here, which leaves the path as the reason for the error.
    EXPECT_FALSE(golden_write_image("/nonexistent-folder/x.png", 1, 1, 4, false, pixels));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GoldenReport, AnExtentLineNamesWhatStoodForTheDashboard) {
    struct Case {
        dashboard_gfx::RecordSummary extent;
        const char* line;
    };
    // Fields a case leaves out keep their defaults; the first case shows that an extent with no
    // picture, glass or pending retarget ends after its density.
    const Case cases[] = {
        {{.panel_id = 3, .width = 1516, .height = 852, .density = 1.0f}, "[golden]   extent DashboardId(3): 1516x852 @ density 1.00"},
        {{.panel_id = 4, .width = 768, .height = 512, .density = 0.37f, .glass = false, .picture = true},
         "[golden]   extent DashboardId(4): 768x512 @ density 0.37, picture"},
        {{.panel_id = 5, .width = 256, .height = 256, .density = 2.0f, .glass = true, .retarget_pending = true},
         "[golden]   extent DashboardId(5): 256x256 @ density 2.00, GLASS, retarget pending"},
        {{.panel_id = 6, .width = 512, .height = 256, .density = 0.5f, .picture = true, .retarget_pending = true},
         "[golden]   extent DashboardId(6): 512x256 @ density 0.50, picture, retarget pending"},
    };
    for (const Case& c : cases) EXPECT_EQ(golden_extent_line(c.extent), c.line);
}

}  // namespace
}  // namespace velmar::velmar_client
