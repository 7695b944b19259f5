// The scene's frame statistics count the painted layers a frame rebuilt: the first frame records
// the chrome, a repeat of the same frame rebuilds nothing, and a chrome change rebuilds again.
// The renderer's figures owe the periodic direct line only when they counted something.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(FrameStats, ChangedLayersCountWhatTheFrameRebuilt) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("Rates"));
    const SurfaceRect window{0, 0, 1280, 800};
    std::ostringstream lines;
    // Each call runs one whole frame and builds a scene from it, so calling it twice in a row
    // compares two successive frames. The count is read from the scene's stats, not from the
    // stage.
    const auto changed = [&] {
        const ViewerFrame out = stage.frame(window, 1.0f, lines);
        return stage.scene(out, 1, {1280, 800}, 1.0f).stats.changed_layers;
    };
    EXPECT_GE(changed(), 2u) << "the chrome's base and overlay layers";
    EXPECT_EQ(changed(), 0u) << "the same frame again";
    stage.chrome().set_status(StatusLine{.text = "Reconnecting\u2026", .status = 1});
    // The new status is followed by an explicit dirty mark before the next frame is counted.
    stage.mark_chrome_dirty();
    EXPECT_GE(changed(), 1u) << "the status word in the top bar";
}

TEST(FrameStats, EveryChromeRecordingIsCountedEvenWhenItPublishesNothingNew) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    const SurfaceRect window{0, 0, 1280, 800};
    std::ostringstream lines;
    // Recording is a switch shared by the whole process, so it is turned on before the first frame
    // and off again below. The marks are taken once up front, which keeps earlier ones out of the
    // count.
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_marks();
    (void)stage.frame(window, 1.0f, lines);
    (void)stage.frame(window, 1.0f, lines);  // nothing to record again
    stage.mark_chrome_dirty();
    (void)stage.frame(window, 1.0f, lines);  // recorded again, the same pictures
    // Stays 0 if no mark bears the name, so a missing counter fails the check below.
    std::uint64_t recorded = 0;
    for (const ui_shell::PerfMark& mark : ui_shell::perf_take_marks())
        if (mark.name == "chrome.recorded") recorded = mark.total;
    ui_shell::perf_set_recording(false);
    // Three frames but two recordings: the first frame's, and the one after the dirty mark. The
    // frame between them adds none.
    EXPECT_EQ(recorded, 2u);
}

TEST(FrameStats, TheDirectLineIsOwedForAnyCountedFigureButNotForStandingState) {
    // One row sets a single kind of figure; the setter is a plain function pointer, so the lambdas
    // in the table can't capture anything.
    struct Case {
        const char* name;
        void (*set)(dashboard::RenderFigures&);
        bool owed;
    };
    const Case kCases[] = {
        {"nothing", [](dashboard::RenderFigures&) {}, false},
        {"an eviction pass", [](dashboard::RenderFigures& g) { g.eviction_passes = 1; }, true},
        {"a refused glyph", [](dashboard::RenderFigures& g) { g.refused = 1; }, true},
        {"a thumbnail", [](dashboard::RenderFigures& g) { g.thumbnails = 1; }, true},
        {"atlas sides and cells", [](dashboard::RenderFigures& g) {
             // These describe how the atlas stands at the moment, not work done during the
             // interval, so even non-zero values owe no line.
             g.mask_side = 1024;
             g.colour_side = 512;
             g.cells = 40;
             g.parked = 2;
         }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, because added figures accumulate and one owed row would make the
        // later ones owed too.
        FrameStats stats;
        dashboard::RenderFigures figures;
        c.set(figures);
        stats.add_render_figures(figures);
        // Both arguments are zero, which leaves the renderer's figures as the one thing that can
        // make the line owed.
        EXPECT_EQ(stats.direct_line_owed(0, 0), c.owed);
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
