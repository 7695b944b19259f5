// The feeds pane painted on SDL's offscreen driver: the subscriptions list with a selected feed
// and its detail, a row's menu, the create form open for a signal over it, and a subscription form whose
// schedule is out of range with its channel list open.
#include <gtest/gtest.h>

#include "feeds/wire_pane/tests/feeds_scene.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::wire_pane {
namespace {

constexpr int kFeedsWidth = 1000, kFeedsHeight = 560;

const ui_icons::IconSet& feeds_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

class FeedsPaneGolden : public testing::Test {
protected:
    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("feeds pane", kFeedsWidth, kFeedsHeight, ui_edit::fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    // The pane over the scene's model with the failing subscription selected.
    WirePane& pane() {
        auto& fonts = ui_edit::fonts();
        pane_.emplace(fonts);
        pane_->set_bounds({0, 0, kFeedsWidth, kFeedsHeight}, fonts);
        pane_->sync(model_, &directory_, 0, fonts);
        const float row_y = pane_->list_rect().y + 28 + 32 * 2 + 10;  // below the header, the third row
        pane_->press({200, row_y}, fonts);
        pane_->release({200, row_y}, fonts);
        pane_->sync(model_, &directory_, 0, fonts);
        return *pane_;
    }

    // The base, the overlays and the popups each in a layer of their own, as the host paints them.
    void paint_and_compare(const char* png) {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        struct Pass {
            ui_paint::Painter painter;
            ui_paint::Records records;
        };
        std::array<Pass, 3> passes;
        for (std::size_t index = 0; index < passes.size(); ++index) {
            ui_paint::PainterSink sink(passes[index].painter, passes[index].records, feeds_icons(), {0, 0},
                                       {0, 0, kFeedsWidth, kFeedsHeight});
            if (index == 0) pane_->paint(sink, theme, ui_edit::fonts());
            if (index == 1) pane_->paint_overlays(sink, theme, ui_edit::fonts());
            if (index == 2) pane_->paint_popups(sink, theme, ui_edit::fonts());
        }
        std::vector<gl_test::GlyphScene::Layer> layers;
        for (const Pass& pass : passes) layers.push_back({&pass.painter, &pass.records});
        scene_->expect_matches_golden(layers, theme.clear, png);
    }

    wire::WireModel model_ = feeds_scene::model();
    principals::Directory directory_ = feeds_scene::directory();
    std::optional<WirePane> pane_;
    std::unique_ptr<gl_test::GlyphScene> scene_;
};

TEST_F(FeedsPaneGolden, ListAndDetailMatchTheGolden) {
    ASSERT_EQ(pane().selected(), std::optional<std::string>("s3"));
    paint_and_compare("feeds_pane_list.png");
}

// The row menu of a subscription: "Cancel…" stands apart under a line, in the danger ink.
TEST_F(FeedsPaneGolden, RowMenuMatchesTheGolden) {
    WirePane& shown = pane();
    const float row_y = shown.list_rect().y + 28 + 10;  // the first row, not busy
    ASSERT_TRUE(shown.secondary_press({200, row_y}, ui_edit::fonts()));
    shown.hover({230, row_y + 20});  // over the first item
    paint_and_compare("feeds_pane_menu.png");
}

TEST_F(FeedsPaneGolden, CreateFormMatchesTheGolden) {
    auto& fonts = ui_edit::fonts();
    WirePane& shown = pane();
    shown.open_form(FormKind::kSignal, fonts);
    for (int tick = 0; tick < 120 && shown.animate(1.0f / 60.0f); ++tick) {
    }  // the window has faded in
    shown.type("alerts", fonts);
    shown.key(FormKey::kTab, fonts);
    shown.type("Check the limits", fonts);
    shown.key(FormKey::kTab, fonts);
    shown.form().choose_preset(3, fonts);
    shown.form().choose_channel(0);
    shown.set_bounds({0, 0, kFeedsWidth, kFeedsHeight}, fonts);
    ASSERT_TRUE(shown.form().create_enabled());
    paint_and_compare("feeds_pane_form.png");
}

TEST_F(FeedsPaneGolden, OutOfRangeScheduleMatchesTheGolden) {
    auto& fonts = ui_edit::fonts();
    WirePane& shown = pane();
    shown.open_form(FormKind::kSubscription, fonts);
    for (int tick = 0; tick < 120 && shown.animate(1.0f / 60.0f); ++tick) {
    }
    WireForm& form = shown.form();
    form.choose_view(0);
    form.choose_channel(0);
    form.choose_publish(PublishMode::kOnSchedule);
    shown.type("positions", fonts);  // the risk desk carries it already
    shown.key(FormKey::kTab, fonts);
    for (int count = 0; count < 12; ++count) shown.key(FormKey::kBackspace, fonts);
    shown.type("0 0 9 1 * MON", fonts);
    shown.set_bounds({0, 0, kFeedsWidth, kFeedsHeight}, fonts);
    ASSERT_FALSE(form.create_enabled());
    ASSERT_EQ(form.cron_error(), "Day-of-month and day-of-week cannot both be specified (one must be '?')");
    // Open the channel list (the second row, under the view) and point at its second entry.
    const Rect window = form.window();
    const Point channel_box{window.x + 16 + 110 + 8 + 40, window.y + 40 + 16 + 36 + 14};
    shown.press(channel_box, fonts);
    shown.release(channel_box, fonts);
    shown.set_bounds({0, 0, kFeedsWidth, kFeedsHeight}, fonts);
    shown.hover({channel_box.x, channel_box.y + 14 + 2 + 32 + 16});
    paint_and_compare("feeds_pane_form_invalid.png");
}

}  // namespace
}  // namespace velmar::wire_pane
