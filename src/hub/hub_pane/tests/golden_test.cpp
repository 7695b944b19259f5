// The hub pane painted end to end on SDL's offscreen driver, light and dark: the rail with its
// NEEDS YOU strip, sections, avatars and unread pills, the desk channel's transcript with a table, the
// members and the composer holding a draft under a day divider.
#include <functional>

#include <gtest/gtest.h>

#include "hub/hub_pane/pane.hpp"
#include "tests/support/paint/dark_theme.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;

constexpr int kSceneWidth = 900, kSceneHeight = 520;

class HubPaneGolden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("hub pane", kSceneWidth, kSceneHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    // `open` opens what the golden shows over the pane once it is laid out.
    void paint_and_compare(const ui_paint::Theme& theme, bool dark, const char* png, bool question = false,
                           const std::function<void(HubPane&)>& open = {}) {
        testing_hub::SampleHub hub;
        hub.state.drafts[1] = "Looks good, I'll hedge the swaps book";
        hub.transcript.upsert(hub::TranscriptEntry::make(9, 1, 9 * 3600000 - 1, "day", "Tuesday 12 May"));
        if (question) {
            hub.activity.push_back(hub::ChannelActivity{
                hub::ChoiceRequest{"q-1", "Hedge the swaps book before the close?",
                                     {{"now", "Hedge now"}, {"close", "At the close"}, {"skip", "Leave it"}},
                                     "DV01 of 1,204 on swaps against a limit of 1,000.", true},
                1, 2});
        }
        HubPane pane{testing_hub::sample_config()};
        pane.set_theme(theme,
                      std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, dark)));
        pane.update(hub.model(1));
        // The host applies the pane's read marker and refreshes, as it does every frame.
        for (hub::HubPaneOutput& output : pane.take_outputs()) {
            if (auto* change = std::get_if<hub::HubPaneOutput::Change>(&output.value)) {
                hub.state.apply_change(std::move(change->change));
            }
        }
        pane.update(hub.model(1));
        pane.tick(0.0f);  // the composer takes the channel's draft
        pane.layout({0, 0, kSceneWidth, kSceneHeight}, fonts(), 1.0f);
        pane.tick(1.0f);  // the transcript has followed its end by the time a person looks
        pane.layout({0, 0, kSceneWidth, kSceneHeight}, fonts(), 1.0f);
        if (open) {
            open(pane);
            pane.layout({0, 0, kSceneWidth, kSceneHeight}, fonts(), 1.0f);
        }

        static const ui_icons::IconSet icons = ui_icons::IconSet::build();
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kSceneWidth, kSceneHeight});
        sink.glyph_delegate = &pane.glyphs();
        pane.paint(sink);
        ui_paint::Painter overlay_painter;
        ui_paint::Records overlay_records;
        ui_paint::PainterSink overlay(overlay_painter, overlay_records, icons, {0, 0}, {0, 0, kSceneWidth, kSceneHeight});
        pane.paint_overlays(overlay);
        const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&overlay_painter, &overlay_records}};
        scene_->expect_matches_golden(layers, theme.clear, png);
    }

    std::unique_ptr<gl_test::GlyphScene> scene_;
};

TEST_F(HubPaneGolden, LightMatchesTheGolden) { paint_and_compare(ui_paint::Theme::light(), false, "hub_pane_light.png"); }

TEST_F(HubPaneGolden, DarkMatchesTheGolden) { paint_and_compare(test_support::dark_pane_theme(), true, "hub_pane_dark.png"); }

// An agent's question floats over the transcript, above the composer.
TEST_F(HubPaneGolden, QuestionCardMatchesTheGolden) {
    paint_and_compare(ui_paint::Theme::light(), false, "hub_pane_question.png", true);
}

// A secondary click on the desk channel: the host's item, then access and delete.
TEST_F(HubPaneGolden, ChannelMenuMatchesTheGolden) {
    paint_and_compare(ui_paint::Theme::light(), false, "hub_pane_menu.png", false, [](HubPane& pane) {
        pane.set_menu_extras(1, {{"pin", "Pin to top", true}, {"mute", "Mute", false}});
        const ui_paint::Point at{80, pane.rail().table().rect.y + 32 * 8 + 16};
        pane.pointer_moved(at);
        ASSERT_TRUE(pane.open_context_menu(at));
    });
}

// "Delete Channel" chosen: the confirmation over the whole pane.
TEST_F(HubPaneGolden, DeleteConfirmationMatchesTheGolden) {
    paint_and_compare(ui_paint::Theme::light(), false, "hub_pane_delete.png", false, [](HubPane& pane) {
        const ui_paint::Point row{80, pane.rail().table().rect.y + 32 * 8 + 16};
        pane.open_context_menu(row);
        const ui_paint::Rect item = pane.dialogs().menu().item_rect(1, pane.dialogs().menu_metrics(),
                                                                     {0, 0, kSceneWidth, kSceneHeight});
        pane.pointer_pressed({item.x + 10, item.y + 5});
        pane.pointer_released();
        pane.layout({0, 0, kSceneWidth, kSceneHeight}, fonts(), 1.0f);  // the confirmation opens
        pane.tick(1.0f);                                          // and has eased in
    });
}

}  // namespace
}  // namespace velmar::hub_pane
