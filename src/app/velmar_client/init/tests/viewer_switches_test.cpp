// The tuning switches start-up reads itself: what each sets and the line it prints.
#include <gtest/gtest.h>

#include "app/velmar_client/init/viewer_switches.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using velmar::test_support::lookup_from;

// Checks the value and the printed lines together. A cap of "0" is refused with a line, while
// "five" does not parse and leaves 3 without one.
TEST(RendererSwitches, RebuildCapAbAndGolden) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::uint64_t cap;
        Lines lines;
    };
    // The skip names are split at commas, trimmed and lower-cased, and blank entries are dropped.
    // "NoFar, notext, ,Bogus" therefore yields two known names and one unknown, "bogus".
    const Case kCases[] = {
        {{{"DASH_REBUILD_CAP", "+5"}}, 5, {"[viewer] rebuild cap = 5 (DASH_REBUILD_CAP)"}},
        {{{"DASH_REBUILD_CAP", "0"}},
         3,
         {"[viewer] DASH_REBUILD_CAP=0 refused: a zero cap defers every rung crossing forever (livelock); keeping 3"}},
        {{{"DASH_REBUILD_CAP", "five"}}, 3, {}},
        {{{"DASH_AB", "NoFar, notext, ,Bogus"}},
         3,
         {"[viewer] DASH_AB: unknown skip(s) [\"bogus\"] ignored -- the names are "
          "[\"nofar\", \"notext\", \"norects\", \"noground\", \"noband\", \"novignette\", \"nopills\"]",
          "[viewer] A/B SKIPS (DASH_AB): [\"nofar\", \"notext\"] -- a measurement run, the picture is wrong on purpose"}},
        // Named in their fixed order, each once, whatever the value's order.
        {{{"DASH_AB", "NoPills, notext,nofar,notext"}},
         3,
         {"[viewer] A/B SKIPS (DASH_AB): [\"nofar\", \"notext\", \"nopills\"] -- a measurement run, the picture is wrong "
          "on purpose"}},
        {{{"DASH_AB", ","}}, 3, {"[viewer] A/B SKIPS (DASH_AB): [] -- a measurement run, the picture is wrong on purpose"}},
        // Blanks are still a set value: the run is announced, with nothing skipped.
        {{{"DASH_AB", "  "}}, 3, {"[viewer] A/B SKIPS (DASH_AB): [] -- a measurement run, the picture is wrong on purpose"}},
        {{{"DASH_AB", ""}}, 3, {}},
    };
    for (const Case& c : kCases) {
        // Fresh settings for each row keep a cap set by one case from reaching the next.
        RendererSettings settings;
        Lines lines;
        adjust_renderer_settings(settings, lookup_from(c.vars), lines);
        EXPECT_EQ(settings.rebuild_cap, c.cap);
        // Whole lists are compared, so the line about unknown names has to come before the
        // announcement of the run.
        EXPECT_EQ(lines, c.lines);
    }
    RendererSettings skips;
    Lines lines;
    adjust_renderer_settings(skips, lookup_from({{"DASH_AB", "NoFar, ,bogus"}, {"DASH_GOLDEN", ""}}), lines);
    // Positions follow the fixed order of the names: 0 is "nofar" and 1 is "notext", which this
    // value leaves out.
    EXPECT_TRUE(skips.ab_skips[0]);
    EXPECT_FALSE(skips.ab_skips[1]);
    ASSERT_TRUE(skips.fixed_step);  // set, even to an empty-looking value
    // The comparison allows a difference of only a few units in the last place, so a rounded step
    // such as 16.6667 would fail.
    EXPECT_DOUBLE_EQ(*skips.fixed_step, 16.66666753590107);
}

// Fixes the order of the lines as well as their wording. The direct-draw line is expected although
// its switch is not set, because the path in use is reported either way.
TEST(ViewerSwitches, ValuesAndLinesInOrder) {
    Lines lines;
    const ViewerSwitches switches = read_viewer_switches(
        lookup_from({{"DASH_NO_STAGE_CLIP", ""}, {"DASH_RASTER_K", "7"}, {"DASH_GPU_MS_PER_MTEXEL", "2.5"},
                     {"DASH_RASTER_MS", "4"}, {"DASH_GLASS_G", "+3"}, {"DASH_TIER2", "0"}, {"DASH_PREVIEW_MARGIN", "20"},
                     {"DASH_PREVIEW_BREATH", "1"}, {"DASH_FILL", "legacy"}}),
        true, lines);
    // The variable is set to an empty text, and being present is enough to turn the clip off.
    EXPECT_FALSE(switches.stage_clip);
    EXPECT_EQ(switches.raster_k, 7u);
    // The requested 20 is held to 8, and the line below names the value in use, not the one asked
    // for.
    EXPECT_EQ(switches.preview_margin, 8.0f);
    EXPECT_FALSE(switches.tier2);
    EXPECT_TRUE(switches.fill_legacy);
    const Lines expected = {
        "[viewer] DASH_NO_STAGE_CLIP: off-stage cards lay out and draw at their inflated rects (diagnostic build)",
        "[viewer] raster budget K = 7 (DASH_RASTER_K)",
        "[viewer] GPU charge = 2.5 ms/Mtexel (DASH_GPU_MS_PER_MTEXEL)",
        "[viewer] raster allowance = 4 ms (DASH_RASTER_MS)",
        "[viewer] glass cap G = 3 (DASH_GLASS_G)",
        "[viewer] tier 2 OFF: previews at the stage extent (DASH_TIER2=0)",
        "[viewer] preview margin x8 (DASH_PREVIEW_MARGIN)",
        "[viewer] preview breath ON: 3D previews pulse and re-raster (DASH_PREVIEW_BREATH=1)",
        "[viewer] DIRECT DRAW (the default since 2026-09-04; DASH_DIRECT_DRAW=0 for the picture path): records through "
        "the pose, no preview textures | cuts: pool (M3; DASH_CUTS=inline|pool, the default pool; the SLOW cut line's "
        "threshold 8 ms, DASH_CUT_SLOW_MS)",
        "[viewer] FILL LEGACY requested (DASH_FILL=legacy): the pre-cut record and depth ladder -- the A/B's baseline",
    };
    EXPECT_EQ(lines, expected);
}

// The legacy fill is requested together with the picture path and has to be dropped, with no line
// about it. "false" does not turn tier 2 off, as only "0" did in the test above.
TEST(ViewerSwitches, PicturePathSkipsTheFillAndQuietSwitchesSayNothing) {
    Lines lines;
    const ViewerSwitches switches = read_viewer_switches(
        lookup_from({{"DASH_DIRECT_DRAW", "0"}, {"DASH_FILL", "legacy"}, {"DASH_TIER2", "false"},
                     {"DASH_PREVIEW_MARGIN", "0.5"}, {"DASH_CUTS", "inline"}}),
        true, lines);
    EXPECT_TRUE(switches.tier2);
    EXPECT_FALSE(switches.fill_legacy);
    // The margin is held from below too: 0.5 becomes 1.
    EXPECT_EQ(switches.preview_margin, 1.0f);
    // Stops the test if the count differs, so that the two indexes below stay inside the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[viewer] preview margin x1 (DASH_PREVIEW_MARGIN)");
    EXPECT_TRUE(lines[1].starts_with("[viewer] PICTURE PATH requested (DASH_DIRECT_DRAW=0)")) << lines[1];
    EXPECT_NE(lines[1].find("| cuts: inline (M3;"), std::string::npos);
}

// The switches do not share one rule. " 1 " with blanks turns the phase loop on, but " 1" leaves
// the browser layer off; the performance display needs "1" and is not turned on by "true", while
// "yes" is enough for the hud.
TEST(DriverSwitches, ExactValuesOnly) {
    Lines lines;
    DriverSwitches on = read_driver_switches(lookup_from({{"DASH_STALL_MS", "40"}, {"DASH_PERF", "1"},
                                                          {"DASH_PHASE_LOOP", " 1 "}, {"DASH_PHASE_MS", "12.5"},
                                                          {"DASH_HUD", "yes"}, {"DASH_BROWSER_LAYER", "1"}}),
                                             lines);
    EXPECT_EQ(on.stall_ms, 40u);
    EXPECT_TRUE(on.perf_hud && on.phase_loop && on.hud && on.browser_layer);
    EXPECT_EQ(on.phase_ms, 12.5);
    EXPECT_EQ(lines, Lines{"[app] DASH_STALL_MS=40: a 40 ms sleep injected into the root's frame after the acquire-first "
                           "guard, before encoding, every 30 frames (marked stall.injected)"});
    // Removes the stall line checked above, so that the last expectation covers only what the loop
    // adds.
    lines.clear();
    // Zero, a negative number and an unreadable text must each leave the phase time off; the other
    // switches stay the same in every pass.
    for (std::string_view phase : {"0", "-3", "soon"}) {
        const DriverSwitches off = read_driver_switches(
            lookup_from({{"DASH_STALL_MS", "0"}, {"DASH_PERF", "true"}, {"DASH_PHASE_MS", std::string(phase)},
                         {"DASH_HUD", "0"}, {"DASH_BROWSER_LAYER", " 1"}}),
            lines);
        // One value or flag left on makes the whole expression true, and the phase text then shows
        // which pass failed.
        EXPECT_FALSE(off.stall_ms || off.perf_hud || off.phase_ms || off.hud || off.browser_layer) << phase;
    }
    // Values that turn nothing on must also print nothing; a stall time of "0" is among them.
    EXPECT_TRUE(lines.empty());
}

// Samples single positions from the table for each size, so an entry inserted or removed ahead of
// them would shift the values and show up here.
TEST(ViewerMetricsTable, BySizeWithSharedPositions) {
    const ViewerMetrics small = viewer_metrics(0), medium = viewer_metrics(1), large = viewer_metrics(2);
    EXPECT_EQ(small[0], 14.5f);
    EXPECT_EQ(medium[6], 220.0f);
    EXPECT_EQ(large[20], 96.0f);
    EXPECT_EQ(large[37], 18.0f);
    EXPECT_EQ(small[41], 10.0f);
    // These positions hold the same value at all three sizes and have to be changed for all of
    // them together.
    for (const ViewerMetrics& metrics : {small, medium, large}) {
        EXPECT_EQ(metrics[2], 8.0f);
        EXPECT_EQ(metrics[8], 0.7f);
        EXPECT_EQ(metrics[13], 0.08f);
        EXPECT_EQ(metrics[38], 0.0f);
    }
    // An index beyond the three sizes gives the medium row.
    EXPECT_EQ(viewer_metrics(7), medium);
}
