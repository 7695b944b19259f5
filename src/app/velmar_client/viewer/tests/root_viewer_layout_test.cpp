// The root viewer's arrangement switch: the grid and the cylinder through the shared helper; a
// window of its own fading in and drawing as the render switches say when it is made.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "app/velmar_client/viewer/window_factory.hpp"
#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// Each test gets a fresh viewer whose ring already holds the readable dashboards of the seeded
// store, so the arrangement is tested with panels placed.
class RootViewerLayout : public testing::Test {
protected:
    RootViewerLayout()
        : viewer_(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()), dashboard_view::ViewerSettings{.cuts_inline = true},
                  nullptr, lines_) {
        for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer_.place_dashboard(placement);
    }
    // Looks the arrangement up anew on each call, because a switch may replace the object. The
    // tests compare addresses to tell a kept arrangement from a rebuilt one, so don't read through
    // a reference taken before a switch.
    const dashboard::Arrangement& arrangement() { return *viewer_.stage().viewer().arrangement; }

    // Declared before the viewer because members are built in declaration order and the viewer's
    // constructor is handed this stream.
    std::ostringstream lines_;
    RootViewer viewer_;
};

TEST_F(RootViewerLayout, TheGridSwitchKeepsTheSameValueAndRebuildsTheCylinderWithItsThresholds) {
    ASSERT_FALSE(viewer_.grid());
    const dashboard::Arrangement* before = &arrangement();
    set_grid_layout(viewer_, false);
    EXPECT_EQ(&arrangement(), before) << "the current value changes nothing";

    set_grid_layout(viewer_, true);
    EXPECT_TRUE(viewer_.grid());
    const dashboard::Arrangement* grid = &arrangement();
    set_grid_layout(viewer_, true);
    EXPECT_EQ(&arrangement(), grid);

    // Built with other thresholds, the way back must still stand in the 10 and 19 the switch names.
    viewer_.set_layout_mode(false, 3, 5);
    // The detour through the grid is needed: asking for the cylinder while it already stands
    // changes nothing, so the 3 and 5 would remain.
    set_grid_layout(viewer_, true);
    set_grid_layout(viewer_, false);
    EXPECT_FALSE(viewer_.grid());
    // The cast gives null for any other arrangement, hence the assertion before the thresholds are
    // read.
    const auto* cylinder = dynamic_cast<const dashboard::Cylinder*>(&arrangement());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->two_rows_from, 10u);
    EXPECT_EQ(cylinder->three_rows_from, 19u);
}

TEST(DashboardWindowViewer, AWindowOfItsOwnFadesInOverAQuarterSecondFromItsFirstPicture) {
    std::ostringstream lines;
    const Fonts fonts(Fonts{}, &ui_paint::testing_fonts::fonts());
    // The maker captures the fonts and the stream by reference, so both are declared ahead of the
    // factory and outlive it.
    ViewerWindowFactory factory(
        [&] { return std::make_unique<RootViewer>(fonts, dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines); },
        fonts);
    DashboardWindow window = factory.spawn(nullptr);
    auto& viewer = dynamic_cast<RootViewer&>(*window.viewer);
    // Until its first picture is on screen the veil stands opaque: a fade under way would be
    // partly over before anyone saw it.
    EXPECT_TRUE(viewer.stage().opening());
    EXPECT_FALSE(viewer.stage().viewer().fade_in().present());
    // Only the first call returns true, and it starts the fade; before it there is no blend to
    // read.
    ASSERT_TRUE(viewer.stage().window_shown());
    EXPECT_FALSE(viewer.stage().window_shown()) << "later pictures leave the fade under way alone";
    const dashboard::Blend fade = viewer.stage().viewer().fade_in();
    ASSERT_TRUE(fade.present());
    EXPECT_EQ(fade.from, 0.0f);
    EXPECT_EQ(fade.to, 1.0f);
    EXPECT_EQ(fade.duration_ms, 250.0);
    // Times are counted from the blend's own start, so the test needs no waiting. At 100 ms the
    // fade runs; at exactly 250 ms it is already over, the end being exclusive.
    EXPECT_TRUE(dashboard::blend_running(fade, fade.start_ms + 100.0));
    EXPECT_FALSE(dashboard::blend_running(fade, fade.start_ms + 250.0));
}

TEST(DashboardWindowViewer, TheRenderSwitchesAreReadAgainForEachWindowAndAgreeWithTheFirst) {
    // `env` and `pool` are the inputs; the other fields are the settings expected from them.
    struct Case {
        std::map<std::string, std::string> env;
        bool pool, direct, fill, inline_cuts;
        float slow_ms;
    };
    // With nothing set, direct drawing is on and the slow limit is 8 ms. " Picture " turns direct
    // drawing off despite its spaces and capital, and "inline" wins although there is a pool. A
    // limit of "0" is accepted, while "-2" falls back to 8. In the last case the cuts are inline
    // without DASH_CUTS, because there is no pool.
    const Case cases[] = {
        {{}, true, true, false, false, 8.0f},
        {{{"DASH_DIRECT_DRAW", " Picture "}, {"DASH_FILL", "LEGACY"}, {"DASH_CUTS", "inline"}, {"DASH_CUT_SLOW_MS", "0"}},
         true, false, true, true, 0.0f},
        {{{"DASH_DIRECT_DRAW", "0"}, {"DASH_CUT_SLOW_MS", "-2"}}, false, false, false, true, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.env.size() << " switches, pool " << c.pool);
        // Start-up's values, which a later window must not keep.
        dashboard_view::ViewerSettings settings{.fill = !c.fill, .direct_draw = !c.direct, .cuts_inline = !c.inline_cuts,
                                                .cut_slow_ms = 99.0f};
        // Answers from the case's map instead of the process environment, so cases can't affect
        // each other. An absent name gives nullopt, which keeps unset apart from set but empty.
        const Lookup lookup = [&](const char* name) -> std::optional<std::string> {
            const auto found = c.env.find(name);
            if (found == c.env.end()) return std::nullopt;
            return found->second;
        };
        // The flags start as the opposite of what the case expects and the limit at 99, so a field
        // the refresh leaves untouched fails below.
        refresh_render_switches(settings, lookup, c.pool);
        EXPECT_EQ(settings.direct_draw, c.direct);
        EXPECT_EQ(settings.fill, c.fill);
        EXPECT_EQ(settings.cuts_inline, c.inline_cuts);
        EXPECT_EQ(settings.cut_slow_ms, c.slow_ms);
        // The main window takes its settings from the start-up switches.
        Lines lines;
        // Same lookup and pool through the start-up path: if the two readings differed, the main
        // window and later ones would draw differently.
        const dashboard_view::ViewerSettings first = root_viewer_settings(read_viewer_switches(lookup, c.pool, lines));
        EXPECT_EQ(first.direct_draw, c.direct);
        EXPECT_EQ(first.cuts_inline, c.inline_cuts);
        EXPECT_EQ(first.cut_slow_ms, c.slow_ms);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
