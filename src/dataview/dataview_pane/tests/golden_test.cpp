// The pane painted end to end on SDL's offscreen driver: a followed live view in table mode with
// its chip, detail, badges and footer; the same view in chart mode; and the switch between the
// two caught halfway, both panels drawn.
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::dataview_pane {
namespace {

using namespace testing_pane;

using ui_paint::testing_fonts::fonts;

const ui_icons::IconSet& pane_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

class PaneScene : public testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 420;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        auto scene = gl_test::GlyphScene::create("data-view pane golden", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    // A live followed view with two warnings, answered at a fixed time.
    DataViewPane& followed(bool show_chart) {
        pane_.emplace(fonts());
        pane_->rect = {0, 0, kWidth, kHeight};
        FeedSnapshot snapshot = answered(sales_spec(show_chart), sales_answer(), 4);
        snapshot.source = SourceSummary{"markets", "sales", SourceKind::kLive, std::nullopt, std::nullopt, 0, 4};
        snapshot.live = true;
        snapshot.count = 3;
        snapshot.answered_at_ms = 1'700'000'000'000;
        snapshot.warnings = {"late fixing for Asia", "two desks missing"};
        pane_->compose_status(build_for(snapshot), snapshot, {});
        pane_->set_feed_status({"Market sales", "Sale · 12 rows", "22:13:20", std::nullopt});
        return *pane_;
    }

    void paint_and_compare(const char* png, bool overlays = false) {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        DataViewPane& pane = *pane_;
        pane.frame(fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
        ui_paint::Painter painter;
        ui_paint::Records records;
        const ui_paint::Rect whole{0, 0, kWidth, kHeight};
        ui_paint::PainterSink chrome(painter, records, pane_icons(), {0, 0}, whole);
        pane.paint_chrome(chrome, theme);
        if (pane.table_visible()) {
            const ui_paint::Rect area = pane.table_rect();
            ui_paint::PainterSink table(painter, records, pane_icons(), {area.x, area.y}, area);
            table.scale = pane.zoom();
            pane.draw_table(table, theme);
        }
        if (pane.chart_visible()) {
            ui_paint::PainterSink chart(painter, records, pane_icons(), {0, 0}, pane.chart_rect());
            pane.draw_chart(chart, theme);
        }
        // Overlays go on a layer of their own: their fills cover the texts below them.
        ui_paint::Painter over_painter;
        ui_paint::Records over_records;
        if (overlays) {
            ui_paint::PainterSink over(over_painter, over_records, pane_icons(), {0, 0}, whole);
            pane.paint_overlays(over, theme, palette_from_theme(overlay_look(theme)));
        }
        const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&over_painter, &over_records}};
        scene_->expect_matches_golden(std::span(layers, overlays ? 2 : 1), theme.clear, png);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
    std::optional<DataViewPane> pane_;
};

TEST_F(PaneScene, TableMatchesTheGolden) {
    followed(false);
    paint_and_compare("dataview_pane_table.png");
}

TEST_F(PaneScene, ChartMatchesTheGolden) {
    DataViewPane& pane = followed(true);
    ASSERT_EQ(pane.mode(), PaneMode::kChart);
    pane.tick(1.0f);
    paint_and_compare("dataview_pane_chart.png");
}

TEST_F(PaneScene, HalfwayThroughTheSwitchMatchesTheGolden) {
    DataViewPane& pane = followed(false);
    pane.frame(fonts(), table::table_palette_for_theme(ui_paint::Theme::light()), ui_paint::Theme::light(), 1.0f);
    pane.set_mode(PaneMode::kChart);
    pane.tick(kModeDuration / 2.0f);
    paint_and_compare("dataview_pane_switch.png");
}

// Bar columns in the colour their cell type names: amber units, red revenue.
TEST_F(PaneScene, BarColumnsTakeTheirCellTypesColour) {
    dataview::DataViewSpec spec = sales_spec();
    spec.columns[0].cell_type = dataview::WireCellType{.type = "Bar", .color = "Amber"};
    spec.columns[1].cell_type = dataview::WireCellType{.type = "Bar", .color = "Red"};
    pane_.emplace(fonts());
    pane_->rect = {0, 0, kWidth, kHeight};
    const FeedSnapshot snapshot = answered(spec, sales_answer(), 4);
    pane_->compose_status(build_for(snapshot), snapshot, {});
    paint_and_compare("dataview_pane_bar_colours.png");
}

// The warnings drawer open under the table, and the zoom popover over it.
TEST_F(PaneScene, DrawerAndZoomPopoverMatchTheGolden) {
    DataViewPane& pane = followed(false);
    pane.show_messages(MessageKind::kWarning);
    pane.tick(1.0f);  // the drawer's opening runs to its end
    pane.frame(fonts(), table::table_palette_for_theme(ui_paint::Theme::light()), ui_paint::Theme::light(), 1.0f);
    const ui_paint::Rect zoom = pane.zoom_button_rect();
    pane.on_press(zoom.x + 4.0f, zoom.y + 4.0f);
    pane.on_release(zoom.x + 4.0f, zoom.y + 4.0f);
    ASSERT_TRUE(pane.zoom_popover_open());
    paint_and_compare("dataview_pane_drawer_zoom.png", true);
}

// The actions menu opened by a right-click in split mode, every entry of its groups listed.
TEST_F(PaneScene, ActionsMenuMatchesTheGolden) {
    DataViewPane& pane = followed(false);
    pane.set_mode(PaneMode::kSplit);
    pane.tick(1.0f);
    pane.frame(fonts(), table::table_palette_for_theme(ui_paint::Theme::light()), ui_paint::Theme::light(), 1.0f);
    ASSERT_TRUE(pane.open_actions_menu(120.0f, 60.0f));
    pane.frame(fonts(), table::table_palette_for_theme(ui_paint::Theme::light()), ui_paint::Theme::light(), 1.0f);
    pane.pointer_move(150.0f, 100.0f);
    paint_and_compare("dataview_pane_menu.png", true);
}

}  // namespace
}  // namespace velmar::dataview_pane
