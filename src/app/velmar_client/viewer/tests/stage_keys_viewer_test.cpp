// The root viewer's own stage under the dashboard keys: A adopts the dividers only of the panel
// shown docked, and G switches the arrangement through the viewer's own switch both ways.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

using namespace window_fakes;

struct RootStageKeys : WindowsFixture {
    RootStageKeys() {
        auto owned = std::make_unique<RootViewer>(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                                                  dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, said);
        viewer = owned.get();
        for (const DashboardPlacement& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer->place_dashboard(placement);
        app.windows.front().viewer = std::move(owned);
        root = nullptr;
        with_host();
    }
    void press(const char* name) {
        RootStage stage(*viewer);
        StageKeyContext context{app, 0, stage, state};
        stage_key(context, key(name), 0);
    }
    const dashboard::Arrangement& arrangement() { return *viewer->stage().viewer().arrangement; }

    std::ostringstream said;
    RootViewer* viewer = nullptr;
    StageKeyState state;
};

TEST(RootStageKeysTest, AAdoptsTheDividersOfTheDockedPanelOnly) {
    struct Case {
        const char* label;
        bool selected, docked, filed;
    };
    const Case cases[] = {
        {"the bare ring", false, false, false},
        {"raised, still on its way in", true, false, false},
        {"shown docked", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RootStageKeys f;
        ASSERT_GE(f.viewer->panel_count(), 2u);
        dashboard::Viewer& state = f.viewer->stage().viewer();
        state.selected = c.selected ? std::optional<std::size_t>(1) : std::nullopt;
        state.docked = c.docked;
        f.press("A");
        ASSERT_EQ(f.app.pending_persist_request.has_value(), c.filed);
        if (!c.filed) continue;
        EXPECT_EQ(f.app.pending_persist_request->kind, PersistRequest::Kind::kAdoptDividers);
        EXPECT_EQ(f.app.pending_persist_request->panel_id, f.viewer->panel_id(1));
        EXPECT_EQ(f.app.pending_persist_request->title, f.viewer->panel_caption(1));
    }
}

TEST(RootStageKeysTest, GGoesThroughTheViewersArrangementSwitchBothWays) {
    RootStageKeys f;
    // Built with other thresholds: the way back must stand in the switch's own 10 and 19.
    f.viewer->set_layout_mode(false, 3, 5);
    f.press("G");
    EXPECT_TRUE(f.viewer->grid());
    f.press("G");
    EXPECT_FALSE(f.viewer->grid());
    const auto* cylinder = dynamic_cast<const dashboard::Cylinder*>(&f.arrangement());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->two_rows_from, 10u);
    EXPECT_EQ(cylinder->three_rows_from, 19u);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)",
                                                 "[viewer] arrangement: cylinder"}));
}

}  // namespace
}  // namespace velmar::velmar_client
