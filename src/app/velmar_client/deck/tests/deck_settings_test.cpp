// The settings pop-over: clicks record pending choices only, the App applies and mirrors them,
// and the sheet's frame closes, fades and moves as the user drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/deck/settings.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::Point;
using ui_paint::testing_fonts::fonts;

constexpr ui_paint::Rect kSettingsHost{0.0f, 0.0f, 900.0f, 600.0f};

Point settings_centre_of(const ui_paint::Rect& rect) { return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}; }

// An open pop-over laid out in a 900 x 600 host, as the shell's Settings entry leaves it.
struct SettingsRig {
    Settings settings = Settings::build();
    SettingsRig() {
        EXPECT_TRUE(settings.begin_edit(0, 1, 0, false));
        settings.tick(1.0f);
        settings.draw(kSettingsHost, fonts());
    }
    Point segment(SettingsRow row, std::size_t index) const {
        return settings_centre_of(settings.rows[static_cast<std::size_t>(row)].control.segment_rect(index));
    }
    void click(Point at) { click_from(at, at); }
    void click_from(Point down, Point up) {
        settings.press(down, kSettingsHost);
        settings.hover(up, kSettingsHost);
        settings.release(up);
    }
    std::optional<std::size_t> pending(SettingsRow row) const {
        return settings.rows[static_cast<std::size_t>(row)].choice_pending;
    }
};

TEST(SettingsPopover, ClicksRecordOnlyANewChoice) {
    SettingsRig rig;
    rig.click(rig.segment(SettingsRow::kTheme, 0));  // already selected
    EXPECT_FALSE(rig.pending(SettingsRow::kTheme));
    rig.click_from(rig.segment(SettingsRow::kTheme, 1), rig.segment(SettingsRow::kTheme, 2));
    EXPECT_FALSE(rig.pending(SettingsRow::kTheme));
    rig.click(rig.segment(SettingsRow::kTheme, 2));
    rig.click(rig.segment(SettingsRow::kTheme, 1));  // a later click replaces the earlier
    EXPECT_EQ(rig.pending(SettingsRow::kTheme), 1u);
    rig.click(rig.segment(SettingsRow::kMotion, 1));
    EXPECT_EQ(rig.pending(SettingsRow::kMotion), 1u);
    EXPECT_EQ(rig.settings.rows[0].control.selected, 0u);  // the rows show only what the App applied
}

// The App with a root window whose viewer, deck and hosted pane log their calls.
struct SettingsAppRig {
    test_support::CallLog log;
    App app{platform::Waker{}, nullptr, nullptr};
    test_support::FakePersistHost* host = nullptr;
    SettingsAppRig() {
        app.root_driver.emplace();
        DashboardWindow root;
        root.viewer = std::make_unique<test_support::FakeViewer>(log);
        root.deck = std::make_unique<test_support::FakeDeck>(log);
        app.windows.push_back(std::move(root));
        auto persist = std::make_unique<test_support::FakePersistHost>();
        host = persist.get();
        app.persist_host = std::move(persist);
    }
};

TEST(SettingsPopover, TheAppAppliesTheChoicesAndMirrorsThem) {
    struct Case {
        SettingsRow row;
        std::size_t segment;
        std::vector<std::string> looks, themes;
        bool relabel;  // a font change measures the labels again
    };
    const Case kCases[] = {
        {SettingsRow::kMotion, 1, {"M/IBM Plex Sans/Reduced"}, {}, false},  // size and font stay
        {SettingsRow::kSize, 2, {"L/IBM Plex Sans/Full"}, {}, false},       // font and motion stay
        {SettingsRow::kFont, 1, {"M/Geist/Full"}, {}, true},
        {SettingsRow::kTheme, 1, {}, {"Dark"}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(c.row) << " segment " << c.segment);
        SettingsRig rig;
        SettingsAppRig app;
        rig.click(rig.segment(c.row, c.segment));
        apply_settings_choices(app.app, rig.settings, {});
        EXPECT_EQ(app.host->looks, c.looks);
        EXPECT_EQ(app.host->themes, c.themes);
        EXPECT_EQ(rig.settings.rows[static_cast<std::size_t>(c.row)].control.selected, c.segment);
        EXPECT_FALSE(rig.pending(c.row));
        EXPECT_EQ(rig.settings.layout_dirty, c.relabel);
        EXPECT_EQ(app.app.look->reduced_motion, c.row == SettingsRow::kMotion);
    }
}

// Reduced motion is stored, mirrored and recorded; the pop-over itself still fades out after Done.
TEST(SettingsPopover, ReducedMotionLeavesThePopOversFade) {
    SettingsRig rig;
    SettingsAppRig app;
    rig.click(rig.segment(SettingsRow::kMotion, 1));
    apply_settings_choices(app.app, rig.settings, {});
    ASSERT_TRUE(app.app.look->reduced_motion);
    rig.click(settings_centre_of(rig.settings.done_button().rect));
    EXPECT_FALSE(rig.settings.is_open());
    EXPECT_TRUE(rig.settings.shown()) << "the fade is still to paint";
    while (rig.settings.tick(0.016f)) {}
    EXPECT_FALSE(rig.settings.shown());
}

// The host records the pop-over again only on a tick that says the fade moved: the step that
// lands on fully open must say so, or the last picture kept is a faint one.
TEST(SettingsPopover, TheStepThatLandsTheFadeCountsAsAChange) {
    constexpr float kSteps[] = {1.0f, 0.05f, 0.016f};  // one long frame, slow and quick frames
    for (const float step : kSteps) {
        SCOPED_TRACE(testing::Message() << "dt=" << step);
        Settings settings = Settings::build();
        ASSERT_TRUE(settings.begin_edit(0, 1, 0, false));
        int changes = 0;
        while (settings.tick(step)) ASSERT_LT(++changes, 1000);
        EXPECT_GE(changes, 1);
        settings.draw(kSettingsHost, fonts());
        test_support::RecordingSink sink;
        settings.paint(sink, ui_paint::Theme::derive(ui_paint::Theme::light_palette()), kSettingsHost);
        ASSERT_FALSE(sink.ops.empty());
        EXPECT_NEAR(sink.ops.front().colour.a, 0.45f, 1e-3f) << "the backdrop is dimmed fully once the ticks stop";
        settings.close();
        changes = 0;
        while (settings.tick(step)) ASSERT_LT(++changes, 1000);
        EXPECT_GE(changes, 1);
        EXPECT_FALSE(settings.shown());
    }
}

TEST(SettingsPopover, StaysOpenOnAPressOutsideAndFadesAfterDone) {
    SettingsRig rig;
    EXPECT_EQ(rig.settings.press({5, 5}, kSettingsHost), ui_frames::PressResult::Outside);
    rig.settings.release({5, 5});
    EXPECT_TRUE(rig.settings.is_open());

    // Pressed before the close, released during the fade: the release is still handled.
    rig.settings.press(settings_centre_of(rig.settings.teams_button().rect), kSettingsHost);
    rig.settings.close();
    rig.settings.tick(0.01f);
    EXPECT_TRUE(rig.settings.shown());
    rig.settings.release(settings_centre_of(rig.settings.teams_button().rect));
    EXPECT_TRUE(rig.settings.teams_requested);
    while (rig.settings.tick(0.05f)) {
    }
    EXPECT_FALSE(rig.settings.shown());

    std::vector<std::string> lines;
    SettingsAppRig app;
    apply_settings_choices(app.app, rig.settings, [] { return false; },
                           [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(rig.settings.teams_requested);
    EXPECT_EQ(lines, std::vector<std::string>{"[access] Teams & people: this session has no Teams window (refused at "
                                              "boot; the layer arm is owed)"});
    int shown = 0;
    rig.settings.teams_requested = true;
    apply_settings_choices(app.app, rig.settings, [&] { return ++shown, true; }, {});
    EXPECT_EQ(shown, 1);
}

TEST(SettingsPopover, CloseSquareFollowsThePointerAndTheTitleBarMovesTheSheet) {
    SettingsRig rig;
    const ui_frames::FrameRects placed = rig.settings.frame().frame_rect(kSettingsHost);
    const Point close = settings_centre_of(placed.close);
    rig.settings.press(close, kSettingsHost);
    EXPECT_TRUE(rig.settings.hover({close.x - 200, close.y}, kSettingsHost));
    EXPECT_FALSE(rig.settings.frame().close_button.hovered);
    rig.settings.hover(close, kSettingsHost);
    EXPECT_TRUE(rig.settings.frame().close_button.hovered);
    rig.settings.release({close.x - 200, close.y});  // off the square: only disarms
    EXPECT_TRUE(rig.settings.is_open());

    const Point title{placed.frame.x + 40, placed.frame.y + 10};
    rig.settings.press(title, kSettingsHost);
    rig.settings.hover({title.x + 30, title.y + 20}, kSettingsHost);
    rig.settings.release({title.x + 30, title.y + 20});
    const ui_paint::Rect moved = rig.settings.frame().frame_rect(kSettingsHost).frame;
    EXPECT_EQ(moved.x, placed.frame.x + 30);
    EXPECT_EQ(moved.y, placed.frame.y + 20);

    rig.settings.press(close, kSettingsHost);
    EXPECT_TRUE(rig.settings.key("A"));  // swallowed while open
    EXPECT_TRUE(rig.settings.is_open());
    EXPECT_TRUE(rig.settings.key("Escape"));
    EXPECT_FALSE(rig.settings.is_open());
    EXPECT_FALSE(rig.settings.key("Escape"));
}

TEST(SettingsPopover, TheSheetWidensForItsWidestRow) {
    SettingsRig rig;
    float widest = rig.settings.teams_button().rect.width;
    for (const Settings::Row& row : rig.settings.rows) widest = std::max(widest, row.control.total_width());
    EXPECT_EQ(rig.settings.sheet_width(), std::max(380.0f, std::ceil(88.0f + widest + 16.0f)));
    // The font row's segments are each at least 64 wide plus their padding.
    EXPECT_GT(rig.settings.rows[2].control.total_width(), 3 * 64.0f);
    const ui_paint::Rect frame = rig.settings.frame().frame_rect(kSettingsHost).frame;
    EXPECT_EQ(frame.width, rig.settings.sheet_width());
    EXPECT_EQ(rig.settings.rows[3].control.rect.y, frame.y + rig.settings.frame().title_height + 16 + 3 * 38);
}

}  // namespace
}  // namespace velmar::velmar_client
