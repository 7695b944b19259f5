// The deck's pages and the settings pop-over drawn on SDL's offscreen driver and compared with
// their images under tests/golden (VELMAR_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <memory>

#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/deck/settings.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr int kDeckGoldenWidth = 960, kDeckGoldenHeight = 560;
constexpr HeaderMetrics kDeckGoldenHeader{{48.0f, 28.0f, 16.0f, 22.0f, 0.0f}};  // the title bar's own defaults

class DeckGolden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("deck", kDeckGoldenWidth, kDeckGoldenHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
        sink_ = std::make_unique<ui_paint::PainterSink>(painter_, records_, icons_, ui_paint::Point{0, 0}, host_);
    }
    // Lays the page out at the golden's size and paints both its layers.
    void paint_page(DeckPage& page) {
        page.layout(host_.width, host_.height, kDeckGoldenHeader, fonts());
        page.paint(*sink_, host_, 1.0f, fonts());
        page.paint_overlay(*sink_, host_, 1.0f, fonts());
    }
    // The Studio's explorer lays its graph out over a few frames; the golden shows it settled.
    void settle_studio(StudioHost& page) {
        page.layout(host_.width, host_.height, kDeckGoldenHeader, fonts());
        for (int frame = 0; frame < 8; ++frame) {
            test_support::RecordingSink scratch;
            page.tick(0.25f);
            page.paint(scratch, host_, 1.0f, fonts());
        }
    }
    void compare(const char* png) { scene_->expect_matches_golden(painter_, records_, theme_.clear, png); }

    ui_paint::Theme theme_ = ui_paint::Theme::light();
    LookSource look_ = [] { return ui_paint::Theme::light_palette(); };
    ui_paint::Rect host_{0.0f, 0.0f, kDeckGoldenWidth, kDeckGoldenHeight};
    ui_paint::Painter painter_;
    ui_paint::Records records_;
    test_support::SquareIcons icons_;
    std::unique_ptr<ui_paint::PainterSink> sink_;
    std::unique_ptr<gl_test::GlyphScene> scene_;
};

TEST_F(DeckGolden, HubPageMatchesTheGolden) {
    // The offline hub with its commentary channel open.
    HubHost page(look_, hub_slot::HubSlot::new_mock());
    page.core().pane().set_selected(101);
    page.core().run_actions();
    paint_page(page);
    compare("deck_hub_page.png");
}

TEST_F(DeckGolden, StudioPageMatchesTheGolden) {
    StudioHost page(look_);
    settle_studio(page);
    paint_page(page);
    compare("deck_studio_page.png");
}

TEST_F(DeckGolden, SettingsOpenOverAPageMatchesTheGolden) {
    StudioHost page(look_);
    settle_studio(page);
    paint_page(page);
    Settings settings = Settings::build();
    settings.begin_edit(0, 1, 0, false);
    settings.tick(1.0f);
    settings.draw(host_, fonts());
    settings.hover(ui_paint::Point{settings.done_button().rect.x + 10, settings.done_button().rect.y + 10}, host_);
    settings.paint(*sink_, theme_, host_);
    compare("deck_settings_open.png");
}

}  // namespace
}  // namespace velmar::velmar_client
