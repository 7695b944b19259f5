// The browser painted on SDL's offscreen driver: the centred sheet with an own dashboard
// selected, its versions open and its layout schematic in the preview; and the in-scene layer
// recorded half open over the stage.
#include <gtest/gtest.h>

#include <utility>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::kHost;

PreviewNode three_panels() {
    using Leaf = PreviewNode::Leaf;
    return {1, 0.6f, Leaf{3}, {0, 0.5f, Leaf{1}, Leaf{2}}};
}

class BrowserGolden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("dashboard browser", static_cast<int>(kHost.width),
                                                 static_cast<int>(kHost.height), testing_browser::fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
        auto rows = testing_browser::listing();
        for (BrowserRow& row : rows)
            if (row.id == "d-rates") row.preview = PreviewShape{three_panels()};
        rows[0].open = true;
        f_.browser.set_rows(std::move(rows));
        f_.browser.select_id("d-rates");
        f_.browser.set_versions_open(true);
        f_.browser.deliver_versions("d-rates", std::vector<dashboard_persist::VersionInfo>{
                                                   {"Me", 1'700'000'000'000, 1}, {"Me", 1'700'100'000'000, 2},
                                                   {"Grace Hopper", 1'700'200'000'000, 3}});
        // Version 2 is picked as the user picks it: a click on its row.
        f_.browser.tick(1.0f);
        f_.placed();
        for (const auto& [number, rect] : f_.browser.version_rows())
            if (number == 2) f_.click_centre(rect);
        ASSERT_EQ(f_.browser.picked_version(), 2u);
        f_.placed();  // the pointer leaves the row again
        f_.browser.tick(1.0f);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
    testing_browser::OpenBrowser f_;
};

TEST_F(BrowserGolden, CentredSheet) {
    // The viewer's light palette, and its dark one: a dark stage gives the sheet its dark face.
    const std::pair<ui_paint::Theme, const char*> kThemes[] = {
        {ui_paint::Theme::light(), "dashboard_browser_sheet.png"},
        {dashboard_view::theme_palette(1), "dashboard_browser_sheet_dark.png"},
    };
    for (const auto& [theme, golden] : kThemes) {
        SCOPED_TRACE(golden);
        ui_paint::Painter painter;
        ui_paint::Records records;
        {
            ui_paint::PainterSink sink(painter, records, testing_browser::icons(), {0, 0}, kHost);
            f_.browser.invalidate_text();
            f_.browser.paint(sink, theme, kHost, 1.0f);
            f_.browser.paint_tables(sink, theme, kHost, 1.0f);
        }
        scene_->expect_matches_golden(painter, records, theme.clear, golden);
    }
}

}  // namespace
}  // namespace velmar::dashboard_browser
