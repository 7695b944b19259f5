// A dashboard panel's tab pane holding a data-view tab over the offline data service, painted
// end to end on SDL's offscreen driver: the dock's card, the tab strip, and the tab's toolbar,
// table and footer from the records the tab pane handed it. And the tab's configure sheet at its
// Fields tab, standing over a 1280 x 800 window in which the tab has half the width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/painter.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "ui/docking/dock.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

// A pane as a dashboard panel makes it: the client's header actions, the medium size, one tab
// from the new-tab factory.
std::unique_ptr<tabpane::TabPane> one_tab_pane(tabpane::NewTabFactory new_tab, const docking::DockStyle& dock) {
    tabpane::PaneServices services{
        std::move(new_tab),
        [](const docking::DockStyle& style) { return tabpane::TabStyle::derive(style, tabpane::tab_size_preset(1, true)); },
        tabpane::client_header_actions(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build())};
    return std::make_unique<tabpane::TabPane>(1, std::move(services), true, dock, fonts());
}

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
    docking::Dock dock(nullptr);
    dock.set_viewport({0, 0, kWidth, kHeight});
    std::unique_ptr<tabpane::TabPane> panel = one_tab_pane(
        [first](ui_paint::FontSystem&, const tabpane::TabStyle&) {
            return tabpane::Tab{"Positions", std::move(*first)};
        },
        dock.style());
    tabpane::TabPane& pane = *panel;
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

TEST(DvTabSheetOverWindow, TheFieldsTabOverAHalfWidthTabMatchesTheGolden) {
    setenv("TZ", "UTC", 1);
    tzset();
    constexpr int kWidth = 1280, kHeight = 800;
    auto scene = gl_test::GlyphScene::create("configure sheet over the window", kWidth, kHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    testing_dvtab::ServedTab served(testing_dvtab::positions_config(), "t-positions");
    served.serve();
    DvTab* tab = served.tab.get();
    auto first = std::make_shared<std::unique_ptr<tabpane::Component>>(std::move(served.tab));
    docking::Dock dock(nullptr);
    dock.set_viewport({0, 0, kWidth, kHeight});
    std::unique_ptr<docking::DockPanel> panel = one_tab_pane(
        [first](ui_paint::FontSystem&, const tabpane::TabStyle&) {
            return tabpane::Tab{"Positions", std::move(*first)};
        },
        dock.style());
    const auto root = dock.insert(std::move(panel), 0, std::nullopt);
    ASSERT_TRUE(root.has_value());
    testing_dvtab::ServedTab other(std::nullopt, "t-risk");
    auto second = std::make_shared<std::unique_ptr<tabpane::Component>>(std::move(other.tab));
    std::unique_ptr<docking::DockPanel> beside = one_tab_pane(
        [second](ui_paint::FontSystem&, const tabpane::TabStyle&) { return tabpane::Tab{"Risk", std::move(*second)}; },
        dock.style());
    ASSERT_TRUE(dock.insert(std::move(beside), *root, docking::Side::kRight).has_value());

    ui_paint::Painter painter;
    ui_paint::Records records;
    const ui_paint::Rect window{0, 0, kWidth, kHeight};
    // A frame as the window draws it: the dock with its tabs, the sheet over all of it.
    const auto frame = [&](ui_paint::Painter& over_painter, ui_paint::Records& over_records) {
        painter.vertices.clear();
        records.clear();
        dock.paint(painter, records, fonts());
        ui_paint::PainterSink over(over_painter, over_records, *testing_dvtab::tab_icons(), {0, 0}, window);
        tab->paint_sheet(over, window, fonts());
    };
    const auto serve = [&] {
        served.hub.drain_commands(served.service, tab->adapter());
        served.service.pump();
        served.hub.route_replies(served.service);
        tab->pump_feed(served.hub);
        tab->land_jobs();
    };
    for (int step = 0; step < 20; ++step) dock.tick(0.1f);
    ui_paint::Painter scratch_painter;
    ui_paint::Records scratch_records;
    frame(scratch_painter, scratch_records);
    ASSERT_TRUE(tab->open_configure());
    const configure::ConfigureDialog& dialog = *tab->sheet().dialog();
    for (int step = 0; step < 40 && !dialog.fields_panel().model().loaded(); ++step) {
        frame(scratch_painter, scratch_records);
        serve();
        tab->tick(0.05);
    }
    ASSERT_TRUE(dialog.fields_panel().model().loaded()) << "the sheet's catalogue is answered";
    const ui_paint::Rect fields = dialog.tab_buttons()[1].rect;
    const tabpane::Point at{fields.x + fields.width / 2.0f, fields.y + fields.height / 2.0f};
    tab->drag_move(at);
    tab->press(at, 0);
    tab->release();
    ASSERT_EQ(dialog.active_tab(), configure_model::Tab::kFields);
    tab->drag_move({-10000.0f, -10000.0f});
    for (int step = 0; step < 30; ++step) {
        frame(scratch_painter, scratch_records);
        serve();
        tab->tick(0.05);
    }
    // The sheet keeps its full size over the window, though its tab is half as wide.
    EXPECT_FLOAT_EQ(dialog.sheet().frame_rect(window).frame.width, 1060.0f);
    EXPECT_LT(tab->pane().rect.width, 700.0f);

    ui_paint::Painter over_painter;
    ui_paint::Records over_records;
    frame(over_painter, over_records);
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&over_painter, &over_records}};
    (*scene)->expect_matches_golden(layers, ui_paint::Theme::light().clear, "dvtab_sheet_over_window.png");
}

}  // namespace
}  // namespace velmar::velmar_client
