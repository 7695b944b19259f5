// A browser button's question (rename, describe, delete) opens in the same pump that hands the
// press to the host: nothing need wake the client again before the person sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/tests/browser_layer_paint.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

namespace shell = ui_shell_gfx;

// The mock host driven over the real root viewer and browser, as the running client drives it.
class BrowserQuestion : public testing::Test {
protected:
    // Members initialise in declaration order, not in the order written here: data_ makes the
    // directory, then xdg_ points XDG_DATA_HOME at it, and the host opens last, in the body, when
    // the variable is already set.
    BrowserQuestion()
        : xdg_("XDG_DATA_HOME", data_.path().string()),
          viewer_(fonts(), dashboard_view::ViewerSettings{.cuts_inline = true},
                  std::make_shared<dashboard::RetainedPool>(), viewer_lines_),
          browser_(fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build())) {
        PersistServices services;
        services.say = [](std::string_view) {};
        // The host gets a bare pointer to viewer_, and the drive gets one to browser_. Both
        // objects are declared above host_ and drive_, so they are destroyed after them; moving
        // those members down would leave the pointers dangling during teardown.
        services.stage = &viewer_;
        host_ = PersistHost::open_mock("TEST", services);
        host_->open_readable_on_first_run();
        drive_ = std::make_unique<PersistDrive>(*host_, viewer_, &browser_, fonts(), services.say);
    }
    // The aliasing constructor over an empty pointer yields a handle that owns nothing, so
    // dropping the last copy never deletes the shared test fonts.
    static Fonts fonts() { return Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()); }
    // Steps at least once, then until the host is idle and no request is carried over in pending_.
    // Twenty pumps is a ceiling that stops a hang, and reaching it is not itself a failure: the
    // assertions after each call have to notice an unsettled host.
    void settle() {
        for (int pump = 0; pump < 20; ++pump) {
            drive_->step(pending_, true);
            if (!host_->is_busy() && !pending_) break;
        }
    }

    velmar::test_support::TempDir data_;
    velmar::test_support::ScopedEnv xdg_;
    std::ostringstream viewer_lines_;
    RootViewer viewer_;
    RootBrowser browser_;
    std::unique_ptr<PersistHost> host_;
    std::unique_ptr<PersistDrive> drive_;
    std::optional<PersistRequest> pending_;
};

// One browser and one dashboard serve all three cases, so each must end with its question
// dismissed and the dashboard still there for the next.
TEST_F(BrowserQuestion, ABrowserButtonsQuestionOpensInThePumpThatTakesThePress) {
    settle();
    dashboard_browser::Browser& browser = browser_.browser();
    browser.set_open(true);
    settle();
    // at() throws if the host keeps no record for this panel, and a record may lack a doc_id, so
    // the id is asserted before the loop dereferences it.
    const std::optional<std::string>& id = host_->records().at(viewer_.panel_id(1)).doc_id;
    ASSERT_TRUE(id);
    struct Case {
        dashboard_browser::RowAction action;
        std::string title;
    };
    // Each title stops just after the opening quote, so the prefix check holds whatever the
    // dashboard is called.
    const Case cases[] = {{dashboard_browser::RowAction::kRename, "Rename '"},
                          {dashboard_browser::RowAction::kDescribe, "Describe '"},
                          {dashboard_browser::RowAction::kDelete, "Delete '"}};
    const FrameRect bounds{0, 0, 1000, 700};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        browser.select_id(*id);
        // Button positions are read further down, so the sheet must be fully in and at rest first.
        // The limit is 60 ticks of 0.05, three seconds of browser time; later cases find the sheet
        // already in.
        for (int frame = 0; frame < 60 && (browser.sheet_fraction() < 1.0f || browser.animating()); ++frame) browser.tick(0.05f);
        (void)paint_browser_layer(browser_, bounds.width, bounds.height);
        // Press and release carry only a point, while hover also passes the bounds, the same
        // rectangle the button layout is computed from.
        browser_.hover(0, 0, bounds);
        const auto buttons = browser.action_buttons(browser.layout({bounds.x, bounds.y, bounds.width, bounds.height}));
        const auto button = std::find_if(buttons.begin(), buttons.end(), [&](const auto& placed) { return placed.first == test.action; });
        ASSERT_NE(button, buttons.end());
        const float x = button->second.x + button->second.width / 2, y = button->second.y + button->second.height / 2;
        browser_.press(x, y);
        browser_.release(x, y);
        // Asked before any step, so it is the press alone that must call for a pump.
        ASSERT_TRUE(drive_->wants_pump()) << "the press is the host's at once";
        // Exactly one step: settle() could run up to twenty and would hide a question that opened
        // late.
        drive_->step(pending_, true);
        ASSERT_TRUE(drive_->dialog_prompt().is_open()) << "the question waits for another pump";
        ASSERT_TRUE(drive_->dialog_prompt().spec());
        EXPECT_TRUE(drive_->dialog_prompt().spec()->title.starts_with(test.title)) << drive_->dialog_prompt().spec()->title;
        // Escape leaves the question unanswered, so no rename or delete goes through; settling
        // then lets the close finish before the next case presses its button.
        drive_->input(shell::RunnerEvent{.kind = shell::RunnerKind::kKey, .flag = true, .text = "Escape"}, 0, 1200, 800);
        settle();
        ASSERT_FALSE(drive_->dialog_prompt().is_open());
    }
}

// The paint call answers whether a new list has to be sent, and held() is the list last kept. The
// test walks through first paint, identical repaint, changed width and closed browser.
TEST_F(BrowserQuestion, TheBrowsersOwnWindowIsSentAgainOnlyWhenWhatItShowsChanged) {
    settle();
    dashboard_browser::Browser& browser = browser_.browser();
    browser.set_window_hosted(true);
    browser.set_open(true);
    settle();
    // An unfinished slide would change the picture between two paints, and the "nothing changed"
    // check below needs two identical ones.
    for (int frame = 0; frame < 60 && (browser.sheet_fraction() < 1.0f || browser.animating()); ++frame) browser.tick(0.05f);
    SatelliteFrame& list = browser_.window_list();
    const ui_paint::Rect window{0, 0, 1000, 700};
    ASSERT_TRUE(viewer_.paint_browser_window(browser_, *fonts(), window, 1.0f, list));
    const auto first = list.held();
    ASSERT_TRUE(first);
    EXPECT_FALSE(viewer_.paint_browser_window(browser_, *fonts(), window, 1.0f, list)) << "nothing changed";
    EXPECT_EQ(list.held(), first);
    EXPECT_TRUE(viewer_.paint_browser_window(browser_, *fonts(), {0, 0, 900, 700}, 1.0f, list)) << "a narrower window";
    // A closed browser empties the list, so that showing it again sends its sheet.
    browser.set_open(false);
    // Closing also animates: the browser stays visible for some ticks after set_open(false), and
    // the list is emptied only by a paint made once it is gone.
    for (int frame = 0; frame < 60 && browser.visible(); ++frame) browser.tick(0.05f);
    // False here does not mean what it meant for the repaint above: there the old list was still
    // held, here nothing is. A caller must look at held() to tell the two apart.
    EXPECT_FALSE(viewer_.paint_browser_window(browser_, *fonts(), window, 1.0f, list));
    EXPECT_FALSE(list.held());
}

}  // namespace
}  // namespace velmar::velmar_client
