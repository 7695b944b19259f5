// A dashboard panel's tab pane holding a data-view tab over the offline data service, painted
// end to end on SDL's offscreen driver: the dock's card, the tab strip, and the tab's toolbar,
// table and footer from the records the tab pane handed it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "paint/ui_paint/painter.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "ui/docking/dock.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

class DvTabInPanel : public testing::Test {
protected:
    static constexpr int kWidth = 720, kHeight = 420;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        auto scene = gl_test::GlyphScene::create("data-view tab golden", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
};

TEST_F(DvTabInPanel, APanelsTabPaneShowsTheServedViewMatchingTheGolden) {
    testing_dvtab::ServedTab served(testing_dvtab::positions_config(), "t-positions");
    served.serve();
    ASSERT_NE(served.tab->pane().current_build(), nullptr);
    DvTab* tab = served.tab.get();

    // The panel's pane opens with the served tab; a second, unconfigured tab sits beside it.
    auto first = std::make_shared<std::unique_ptr<tabpane::Component>>(std::move(served.tab));
    const tabpane::TabPaneFactory make_pane = tabpane::tab_pane_factory(
        [first](ui_paint::FontSystem&, const tabpane::TabStyle&) {
            return tabpane::Tab{"Positions", std::move(*first)};
        },
        [](const docking::DockStyle& dock) {
            return tabpane::TabStyle::derive(dock, tabpane::tab_size_preset(1, true));
        },
        tabpane::client_header_actions(), true);
    docking::Dock dock(nullptr);
    dock.set_viewport({0, 0, kWidth, kHeight});
    std::unique_ptr<docking::DockPanel> panel = make_pane(fonts(), dock.style());
    auto& pane = dynamic_cast<tabpane::TabPane&>(*panel);
    testing_dvtab::ServedTab other(std::nullopt, "t-risk");
    pane.add_tab(tabpane::Tab{"Risk", std::move(other.tab)}, fonts());
    pane.select(pane.strip().items[0].id);
    ASSERT_TRUE(dock.insert(std::move(panel), 0, std::nullopt).has_value());
    for (int frame = 0; frame < 20; ++frame) dock.tick(0.1f);
    for (int frame = 0; frame < 20; ++frame) tab->tick(0.1);

    const ui_paint::Theme theme = ui_paint::Theme::light();
    ui_paint::Painter painter;
    ui_paint::Records records;
    dock.paint(painter, records, fonts());  // lays out and lets the tab take its first frame
    painter.vertices.clear();
    records.clear();
    dock.paint(painter, records, fonts());
    EXPECT_FALSE(records.text_runs.empty()) << "the tab's table cells are text runs";
    scene_->expect_matches_golden(painter, records, theme.clear, "dvtab_in_panel.png");
}

}  // namespace
}  // namespace velmar::velmar_client
