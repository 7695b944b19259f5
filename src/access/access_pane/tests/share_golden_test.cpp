// The sharing dialog and the audience picker offline: the access mock's world through the pane
// model, then painted on SDL's offscreen driver and compared with goldens.
#include "access/access_pane/share_paint.hpp"

#include "access/access_pane/share_items.hpp"
#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::share_golden_tests {

// The dashboard the dialog shares in these scenes.
ShareItem rates_desk() {
    return {{access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "1001"},
            "Rates desk",
            "squares-four",
            {access::AccessLevel::kViewer, access::AccessLevel::kEditor, access::AccessLevel::kOwner},
            {{access::GeneralAccess::kPrivate, "lock", "Private", "Only people with access can open it"},
             {access::GeneralAccess::kOrganisation, "globe", "Organisation", "Anyone signed in can find it"}},
            "Dashboard",
            std::nullopt,
            std::nullopt};
}

// One host pass: the dialog's requests to the model, the mock's answers, the dialog synced.
void drain_pump_sync(ShareView& view, scene::OfflineWorld& world) {
    for (const access::AccessAction& action : view.take_outbox()) world.pane.submit(action);
    world.pane.pump(world.mock, 0);
    view.sync(world.pane, world.directory);
}

// Taller than the kit's golden scene: the dialog shows its whole list and its footer.
class ShareScene : public testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 600;
    explicit ShareScene(int height = kHeight) : height_(height) {}

    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("access share golden", kWidth, height_, ui_edit::fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
        const ui_paint::Rect whole{0, 0, kWidth, static_cast<float>(height_)};
        sink_ = std::make_unique<ui_paint::PainterSink>(painter_, records_, scene::access_icons(), ui_paint::Point{0, 0},
                                                        whole);
        overlay_ = std::make_unique<ui_paint::PainterSink>(overlay_painter_, overlay_records_, scene::access_icons(),
                                                           ui_paint::Point{0, 0}, whole);
    }
    void TearDown() override {
        sink_.reset();
        overlay_.reset();
        scene_.reset();
    }
    ui_paint::PaintSink& sink() { return *sink_; }
    // Pop-ups: a layer of their own, drawn over the dialog's text.
    ui_paint::PaintSink& overlay() { return *overlay_; }
    ui_paint::Rect host() const { return {0, 0, kWidth, static_cast<float>(height_)}; }
    void compare(const ui_paint::Theme& theme, const char* png) {
        const gl_test::GlyphScene::Layer layers[] = {{&painter_, &records_}, {&overlay_painter_, &overlay_records_}};
        scene_->expect_matches_golden(layers, theme.clear, png);
    }

private:
    int height_;
    std::unique_ptr<gl_test::GlyphScene> scene_;
    ui_paint::Painter painter_, overlay_painter_;
    ui_paint::Records records_, overlay_records_;
    std::unique_ptr<ui_paint::PainterSink> sink_, overlay_;
};

// Too low for every row: the rows scroll.
class LowShareScene : public ShareScene {
protected:
    LowShareScene() : ShareScene(470) {}
};

// Room for an opened team, its notice and the footer.
class TallShareScene : public ShareScene {
protected:
    TallShareScene() : ShareScene(720) {}
};

TEST_F(ShareScene, SharingDialogOfflineMatchesTheGolden) {
    scene::OfflineWorld world;

    ShareView view;
    view.apply_look(ui_edit::fonts());
    view.set_item(rates_desk());
    view.animate(1.0f);  // the sheet has faded in
    const auto host_pass = [&] { drain_pump_sync(view, world); };
    for (int pass = 0; pass < 4; ++pass) host_pass();
    // Add Dev Patel through the search, as a viewer.
    view.set_search_focus(true);
    view.type("dev");
    host_pass();
    ASSERT_EQ(view.results().size(), 1u);
    view.on_key(ShareKey::kDown);
    view.on_key(ShareKey::kEnter);
    for (int pass = 0; pass < 4; ++pass) host_pass();
    ASSERT_EQ(view.rows().size(), 3u);

    const ui_paint::Theme theme = ui_paint::Theme::light();
    ShareDialogPainter painter;
    painter.layout(view, {0, 0, kWidth, kHeight}, theme, ui_edit::fonts());
    painter.paint(sink(), theme, ui_edit::fonts(), view, {0, 0, kWidth, kHeight});
    compare(theme, "access_share_dialog.png");
}

// The general-access rows of an item as the client builds it: each names its access, over the
// item's own words for it, cut to the row with an ellipsis when they are longer.
TEST_F(ShareScene, GeneralAccessRowsOfABuiltItemMatchTheGolden) {
    scene::OfflineWorld world;
    ShareView view;
    view.apply_look(ui_edit::fonts());
    view.set_item(view_audience_choices("DASHBOARD", "1001", "Rates desk", "Dashboard", "squares-four"));
    view.animate(1.0f);  // the sheet has faded in
    for (int pass = 0; pass < 4; ++pass) drain_pump_sync(view, world);
    const ui_paint::Theme theme = ui_paint::Theme::light();
    ShareDialogPainter painter;
    painter.layout(view, {0, 0, kWidth, kHeight}, theme, ui_edit::fonts());
    painter.paint(sink(), theme, ui_edit::fonts(), view, {0, 0, kWidth, kHeight});
    EXPECT_EQ(painter.hits().options.size(), 2u) << "both rows answer the pointer of a user who manages the item";
    compare(theme, "access_share_general_access.png");
}

TEST_F(ShareScene, AudiencePickerWithTeamsMatchesTheGolden) {
    access::AccessPane pane;
    pane.teams = {{"Admins", {}, {}, 1, true}, {"quant", {{}, {}, {}}, {}, 3}, {"research", {{}}, {}, 2}};
    ++pane.rev_teams;
    AudiencePicker picker;
    picker.open("Rates desk");
    picker.sync(pane);
    picker.animate(1.0f);  // the sheet has faded in
    picker.press_choice(1);
    picker.release_choice(1);
    ASSERT_TRUE(picker.teams_shown());

    const ui_paint::Theme theme = ui_paint::Theme::light();
    AudiencePickerPainter painter;
    painter.layout(picker, {0, 0, kWidth, kHeight}, ui_edit::fonts());
    painter.paint(sink(), theme, ui_edit::fonts(), picker, {0, 0, kWidth, kHeight});
    compare(theme, "access_audience_picker.png");
}

TEST_F(ShareScene, SharingDialogSearchResultsMatchTheGolden) {
    scene::OfflineWorld world;
    ShareView view;
    view.apply_look(ui_edit::fonts());
    view.set_item(rates_desk());
    view.animate(1.0f);  // the sheet has faded in
    const auto host_pass = [&] { drain_pump_sync(view, world); };
    for (int pass = 0; pass < 4; ++pass) host_pass();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    ShareDialogPainter painter;

    // The search offers people to add, under its field.
    view.set_search_focus(true);
    view.type("e");
    host_pass();
    ASSERT_GE(view.results().size(), 2u);
    view.on_key(ShareKey::kDown);
    painter.layout(view, host(), theme, ui_edit::fonts());
    painter.paint(sink(), theme, ui_edit::fonts(), view, host());
    painter.paint_popups(overlay(), theme, ui_edit::fonts(), view, host());
    compare(theme, "access_share_results.png");
}

TEST_F(TallShareScene, SharingDialogNoticeAndLevelMenuMatchTheGolden) {
    scene::OfflineWorld world;
    ShareView view;
    view.apply_look(ui_edit::fonts());
    view.set_item(rates_desk());
    view.animate(1.0f);  // the sheet has faded in
    const auto host_pass = [&] { drain_pump_sync(view, world); };
    for (int pass = 0; pass < 4; ++pass) host_pass();
    // The team opened to its members, a member's "x" explained, and the team's level menu open.
    view.toggle_team(3);
    host_pass();
    ASSERT_GE(view.rows().size(), 3u);
    view.release_member_remove(2);
    ASSERT_TRUE(view.notice().has_value());
    view.open_level_menu(1);
    ASSERT_TRUE(view.level_menu() != nullptr);

    const ui_paint::Theme theme = ui_paint::Theme::light();
    ShareDialogPainter painter;
    painter.layout(view, host(), theme, ui_edit::fonts());
    painter.paint(sink(), theme, ui_edit::fonts(), view, host());
    painter.paint_popups(overlay(), theme, ui_edit::fonts(), view, host());
    compare(theme, "access_share_menu.png");
}

TEST_F(LowShareScene, SharingDialogMovedScrolledAndHoveredMatchesTheGolden) {
    scene::OfflineWorld world;
    ShareView view;
    view.apply_look(ui_edit::fonts());
    view.set_item(rates_desk());
    view.animate(1.0f);  // the sheet has faded in
    for (int pass = 0; pass < 4; ++pass) drain_pump_sync(view, world);
    view.toggle_team(3);
    drain_pump_sync(view, world);

    // Driven as the host does: paint for the hits, then the pointer on what was painted.
    const ui_paint::Theme theme = ui_paint::Theme::light();
    ShareDialogPainter painter;
    SharePointer pointer;
    test_support::RecordingSink scratch;
    const auto repaint = [&] {
        painter.layout(view, host(), theme, ui_edit::fonts(), {}, &pointer);
        painter.paint(scratch, theme, ui_edit::fonts(), view, host(), {}, &pointer);
    };
    repaint();
    const ui_paint::Rect sheet = painter.hits().sheet;
    pointer.pointer_down(view, painter.hits(), {sheet.x + 80, sheet.y + 20});  // the title band
    pointer.pointer_move(view, painter.hits(), {sheet.x + 20, sheet.y + 28}, host());
    pointer.pointer_up(view, painter.hits(), {sheet.x + 20, sheet.y + 28});
    repaint();
    ASSERT_TRUE(painter.scroll(view, {painter.hits().list.x + 20, painter.hits().list.y + 10}, -1.0f));
    repaint();
    ASSERT_FALSE(painter.hits().removes.empty());
    const ui_paint::Rect cross = painter.hits().removes.front().first;
    pointer.pointer_move(view, painter.hits(), {cross.x + cross.width / 2, cross.y + cross.height / 2}, host());
    ASSERT_EQ(pointer.hover().part, SharePart::kRemove);

    painter.layout(view, host(), theme, ui_edit::fonts(), {}, &pointer);
    painter.paint(sink(), theme, ui_edit::fonts(), view, host(), {}, &pointer);
    compare(theme, "access_share_scrolled.png");
}

}  // namespace velmar::access_pane::share_golden_tests
