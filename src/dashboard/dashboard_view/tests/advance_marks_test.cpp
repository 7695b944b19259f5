// The advance answers for the layers over the stage as for its own reasons, and counts every
// reason's mark in one order, running or paused, so that traces of two runs line up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {
namespace {

std::vector<std::string> live_marks() {
    std::vector<std::string> names;
    for (const ui_shell::PerfMark& mark : ui_shell::perf_take_marks())
        if (mark.name.starts_with("live.viewer.") && !mark.name.ends_with(".count")) names.emplace_back(mark.name);
    return names;
}

TEST(AdvanceMarks, TheLayersCountInOrderAndKeepTheStageLive) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("Rates"));
    const SurfaceRect window{0, 0, 1280, 800};
    for (int settle = 0; settle < 200 && stage.advance(0.016f, window); ++settle) {
    }
    ASSERT_FALSE(stage.advance(0.016f, window)) << "a still stage";
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_marks();

    const LayerLive all{.browser = true, .prompt = true, .modal = true};
    struct Case {
        const char* name;
        LayerLive layers;
        bool panes;
        std::vector<std::string> marks;
    };
    const Case kCases[] = {
        {"running, every layer", all, true,
         {"live.viewer.panes", "live.viewer.browser", "live.viewer.dialog", "live.viewer.modal"}},
        {"running, the prompt alone", LayerLive{.prompt = true}, false, {"live.viewer.dialog"}},
        {"running, the browser alone", LayerLive{.browser = true}, false, {"live.viewer.browser"}},
        {"running, nothing", LayerLive{}, false, {}},
    };
    auto& surface = static_cast<fakes::FakeSurface&>(*stage.panels()[0].surface);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        surface.animating = c.panes;
        const bool live = stage.advance(0.016f, 1.0f, window, c.layers);
        EXPECT_EQ(live, !c.marks.empty());
        EXPECT_EQ(live_marks(), c.marks);
    }

    // Paused, only the layers move.
    surface.animating = true;
    stage.set_paused(true);
    EXPECT_TRUE(stage.advance(0.016f, 1.0f, window, all));
    EXPECT_EQ(live_marks(), (std::vector<std::string>{"live.viewer.browser", "live.viewer.dialog", "live.viewer.modal"}))
        << "the panes stand while paused";
    EXPECT_TRUE(stage.advance(0.016f, 1.0f, window, LayerLive{.modal = true}));
    EXPECT_FALSE(stage.advance(0.016f, 1.0f, window, LayerLive{}));
    (void)live_marks();
    ui_shell::perf_set_recording(false);
}

}  // namespace
}  // namespace velmar::dashboard_view
