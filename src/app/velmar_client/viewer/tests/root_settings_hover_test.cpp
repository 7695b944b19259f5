// The settings pop-over of the main window takes the pointer: the rail's hover and the gear's
// tooltip under it go with the first event it takes, so none outlasts the pop-over.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {
namespace {

TEST(RootSettingsHover, ThePopOverTakesTheRailsHoverAndTooltip) {
    std::ostringstream lines;
    RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()), dashboard_view::ViewerSettings{.cuts_inline = true},
                      nullptr, lines);
    for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
        viewer.place_dashboard(placement);
    viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
    ASSERT_TRUE(viewer.build_frame(7, 1280, 720, 1.0f, true));
    const auto move = [&](float x, float y) {
        ui_shell_gfx::RunnerEvent event{.kind = ui_shell_gfx::RunnerKind::kPointerMoved, .window = 7, .x = x, .y = y};
        return viewer.handle_input(event);
    };

    dashboard_view::Stage& stage = viewer.stage();
    const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
    const auto& entries = stage.chrome().rail_entries;
    const auto gear = std::ranges::find_if(entries, [](const dashboard_view::RailEntry& entry) { return entry.icon == "gear"; });
    ASSERT_NE(gear, entries.end());
    const auto index = static_cast<std::size_t>(gear - entries.begin());
    const dashboard_view::Rect& at = rail.items[index];
    move(at.x + at.width / 2.0f, at.y + at.height / 2.0f);
    ASSERT_EQ(stage.chrome().hovered_rail_item, std::optional<std::size_t>(index));

    Settings settings = Settings::build();  // the window's host holds it; the viewer paints it
    viewer.settings_popover().show(settings);
    ASSERT_TRUE(settings.begin_edit(0, 1, 0, false));
    EXPECT_TRUE(move(640.0f, 360.0f));  // over the pop-over
    EXPECT_FALSE(stage.chrome().hovered_rail_item) << "the gear stays lit under the pop-over";
    EXPECT_FALSE(stage.chrome().hovered_chrome) << "the gear's tooltip stays up under the pop-over";
}

}  // namespace
}  // namespace velmar::velmar_client
