// The persistence host driven as the running client drives it: over the real root viewer, a
// first run opens what the user may read, the ring's layouts read back equal to what was stored,
// a rename goes through the question on screen with typed keys, a visit and the way home change
// what the ring shows, the windows follow the host at their places in the drain, and a quit ends
// with the App's last line after the world was persisted; the browser's selected dashboard is
// recorded as its preview under the key its row's image names.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/tests/browser_layer_paint.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

namespace shell = ui_shell_gfx;

class DrivenHost : public testing::Test {
protected:
    DrivenHost()
        : xdg_("XDG_DATA_HOME", data_.path().string()),
          viewer_(fonts(), dashboard_view::ViewerSettings{.cuts_inline = true},
                  std::make_shared<dashboard::RetainedPool>(), viewer_lines_) {}

    // The shared test fonts, borrowed: nothing here owns them.
    static Fonts fonts() { return Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()); }

    void start(RootBrowser* browser = nullptr) {
        PersistServices services;
        services.say = [this](std::string_view line) { lines_.emplace_back(line); };
        services.stage = &viewer_;
        host_ = PersistHost::open_mock("TEST", services);
        first_run_ = host_->open_readable_on_first_run();
        drive_ = std::make_unique<PersistDrive>(*host_, viewer_, browser, fonts(), services.say);
    }
    // Pumps until the host has nothing under way (a few pumps on the in-process store).
    PersistTurn settle() {
        PersistTurn turn;
        for (int pump = 0; pump < 20; ++pump) {
            turn = drive_->step(pending_, true);
            if (turn.exit || (!host_->is_busy() && !pending_)) break;
        }
        return turn;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const ViewerPanel& panel : viewer_.panels()) out.push_back(panel.caption);
        return out;
    }
    bool logged(std::string_view start) const {
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
    void key(std::string name) {
        shell::RunnerEvent event{.kind = shell::RunnerKind::kKey, .flag = true, .text = std::move(name)};
        drive_->input(event, 0, 1200, 800);
    }
    void type(std::string text) {
        drive_->input(shell::RunnerEvent{.kind = shell::RunnerKind::kText, .text = std::move(text)}, 0, 1200, 800);
    }

    velmar::test_support::TempDir data_;
    velmar::test_support::ScopedEnv xdg_;
    std::ostringstream viewer_lines_;
    RootViewer viewer_;
    std::vector<std::string> lines_;
    std::unique_ptr<PersistHost> host_;
    std::unique_ptr<PersistDrive> drive_;
    std::optional<PersistRequest> pending_;
    bool first_run_ = false;
};

TEST_F(DrivenHost, FirstRunOpensTheReadableDashboardsAndTheirLayoutsReadBackClean) {
    start();
    EXPECT_TRUE(first_run_);
    settle();
    EXPECT_TRUE(logged("[persist] first run for desk.head: opening 4 readable dashboards")) << testing::PrintToString(lines_);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Risk", "FX Desk", "PM Overview", "Flow Monitor"}));
    // A forced walk reads every layout back off the ring, as a quit does: a layout read back
    // differently from what was restored (a pane that shows one of its two tabs reporting only
    // that one) would show as unsaved work on a dashboard nobody touched.
    host_->reconcile_all(LiveStage(viewer_.stage(), ui_paint::testing_fonts::fonts()).stage(false), true);
    ASSERT_EQ(host_->records().size(), 4u);
    for (const ViewerPanel& panel : viewer_.panels()) {
        const PanelStatus status = host_->panel_status(panel.id);
        SCOPED_TRACE(panel.caption);
        EXPECT_FALSE(status.dirty);
        EXPECT_NE(status.state, PanelStatus::Foreign::kDirty);
    }
}

TEST_F(DrivenHost, ALaterStartRestoresTheRecordInsteadOfListing) {
    start();
    settle();
    // Quitting writes the record the next start reads.
    host_->request_quit();
    ASSERT_TRUE(settle().exit) << testing::PrintToString(lines_);
    drive_.reset();
    host_.reset();
    while (!viewer_.panels().empty()) viewer_.stage().remove_panel(0);
    lines_.clear();

    start();
    EXPECT_FALSE(first_run_);
    settle();
    EXPECT_FALSE(logged("[persist] first run")) << testing::PrintToString(lines_);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Risk", "FX Desk", "PM Overview", "Flow Monitor"}));
}

TEST_F(DrivenHost, RenameGoesThroughTheQuestionWithTypedKeys) {
    start();
    settle();
    const ViewerPanel risk = viewer_.panels()[0];
    pending_ = PersistRequest{.kind = PersistRequest::Kind::kRename, .panel_id = risk.id};
    settle();
    ASSERT_TRUE(host_->open_dialog());
    drive_->advance(1.0f);
    EXPECT_TRUE(drive_->dialog_visible());
    // The question is modal: the pointer goes to it, not to the stage behind.
    EXPECT_TRUE(drive_->input(shell::RunnerEvent{.kind = shell::RunnerKind::kPointerMoved, .x = 5, .y = 5}, 0, 1200, 800));

    for (int press = 0; press < 4; ++press) key("Backspace");  // "Risk" -> ""
    type("Risk book");
    key("Return");
    settle();
    EXPECT_FALSE(host_->open_dialog());
    const auto& listed = host_->arm().local_store()->docs;
    const auto doc = std::find_if(listed.begin(), listed.end(), [](const auto& stored) { return stored.id == "d-1"; });
    ASSERT_NE(doc, listed.end());
    EXPECT_EQ(doc->name, "Risk book");
}

TEST_F(DrivenHost, ADashboardInAnotherWindowStaysOpenUntilTheHostClosesIt) {
    start();
    settle();
    ASSERT_EQ(viewer_.panel_count(), 4u);
    RootViewer window(fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, viewer_lines_);
    window.become_dashboard_window();
    const std::uint64_t fx = viewer_.panel_id(1);
    window.add_panel(nullptr, viewer_.take_panel(1));
    drive_->set_satellites([&] {
        return std::vector<std::pair<dashboard_view::Stage*, WindowFrame>>{{&window.stage(), WindowFrame{0, 0, 900, 560}}};
    });
    pending_ = PersistRequest{.kind = PersistRequest::Kind::kSave, .panel_id = viewer_.panel_id(0), .title = "Risk"};
    settle();
    // The walk saw it in its window: its record stayed, and the workspace keeps it there.
    EXPECT_TRUE(host_->records().contains(fx));
    ASSERT_EQ(host_->workspace().satellites.size(), 1u);

    // Closed by the host, it is handed back for its own window to drop.
    pending_ = PersistRequest{.kind = PersistRequest::Kind::kClose, .panel_id = fx};
    std::vector<std::uint64_t> elsewhere;
    for (int pump = 0; pump < 20 && elsewhere.empty(); ++pump) {
        PersistTurn turn = drive_->step(pending_, true);
        elsewhere.insert(elsewhere.end(), turn.closed.begin(), turn.closed.end());
    }
    EXPECT_EQ(elsewhere, std::vector<std::uint64_t>{fx});
    EXPECT_EQ(viewer_.panel_count(), 3u) << "the root's panels stay";
}

TEST_F(DrivenHost, ADashboardInAnotherWindowHasItsDataViewsServed) {
    start();
    drive_->exchange_with(std::make_unique<velmar_dataview::MockService>("20260913"), true);
    settle();
    RootViewer window(fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, viewer_lines_);
    window.become_dashboard_window();
    for (dashboard_view::Panel& panel : testing_dvtab::position_dashboards({"t-away"}))
        window.stage().panels().push_back(std::move(panel));
    drive_->set_satellites([&] {
        return std::vector<std::pair<dashboard_view::Stage*, WindowFrame>>{{&window.stage(), WindowFrame{0, 0, 900, 560}}};
    });
    const auto answered = [&] {
        bool done = false, found = false;
        for (const dashboard_view::Panel& panel : window.stage().panels())
            visit_panel_dvtab(window.stage().panels(), panel.id, "t-away", [&](DvTab& tab) {
                found = true;
                done = !tab.adapter().has_pending();
            });
        EXPECT_TRUE(found);
        return done;
    };
    ASSERT_FALSE(answered()) << "the tab asks for its rows first";
    for (int pump = 0; pump < 10 && !answered(); ++pump) drive_->step(pending_, true);
    EXPECT_TRUE(answered()) << "the other window's tab was never served";
}

TEST_F(DrivenHost, OpeningADashboardShownInAnotherWindowBringsThatWindowForward) {
    RootBrowser root_browser(fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
    start(&root_browser);
    settle();
    ASSERT_EQ(viewer_.panel_count(), 4u);
    RootViewer window(fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, viewer_lines_);
    window.become_dashboard_window();
    const std::uint64_t fx = viewer_.panel_id(1);
    const std::uint64_t risk = viewer_.panel_id(0);
    window.add_panel(nullptr, viewer_.take_panel(1));
    drive_->set_satellites([&] {
        return std::vector<std::pair<dashboard_view::Stage*, WindowFrame>>{{&window.stage(), WindowFrame{0, 0, 900, 560}}};
    });
    settle();
    dashboard_browser::Browser& browser = root_browser.browser();
    browser.set_open(true);
    settle();
    const auto open_from_browser = [&](std::uint64_t panel) {
        const std::optional<std::string>& id = host_->records().at(panel).doc_id;
        EXPECT_TRUE(id.has_value());
        browser.select_id(id.value_or(""));
        browser.open_selected();
        std::vector<std::uint64_t> elsewhere;
        for (int pump = 0; pump < 4; ++pump) {
            PersistTurn turn = drive_->step(pending_, true);
            elsewhere.insert(elsewhere.end(), turn.focus_elsewhere.begin(), turn.focus_elsewhere.end());
        }
        return elsewhere;
    };
    EXPECT_EQ(open_from_browser(fx), std::vector<std::uint64_t>{fx}) << "its own window is asked forward";
    EXPECT_EQ(open_from_browser(risk), std::vector<std::uint64_t>{}) << "the ring selects its own";
    EXPECT_EQ(viewer_.panel_count(), 3u) << "nothing opened twice";
}

TEST_F(DrivenHost, AVisitPutsTheirDashboardsOnTheRingAndHomeBringsBackTheOwn) {
    start();
    settle();
    const std::vector<std::string> own = captions();
    ASSERT_EQ(own.size(), 4u);

    pending_ = PersistRequest{.kind = PersistRequest::Kind::kVisit, .user_id = "pm", .display_name = "Portfolio Manager"};
    settle();
    EXPECT_TRUE(logged("[persist] visiting Portfolio Manager's dashboards (pm)")) << testing::PrintToString(lines_);
    EXPECT_EQ(captions(), std::vector<std::string>{"PM Overview"}) << "only what pm owns, and none of the own";
    const std::optional<VisitBanner> banner = host_->visit_banner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->user_id, "pm");
    EXPECT_EQ(banner->number, 1u);
    EXPECT_TRUE(host_->return_home()) << "the windows rebuild their stage once";
    EXPECT_FALSE(host_->return_home());

    pending_ = PersistRequest{.kind = PersistRequest::Kind::kHome};
    settle();
    EXPECT_TRUE(logged("[persist] back to your own dashboards")) << testing::PrintToString(lines_);
    EXPECT_FALSE(host_->visit_banner());
    EXPECT_EQ(captions(), own);
    EXPECT_TRUE(host_->return_home());
}

// The windows follow the host at their places in one drain: the satellites before the host's
// flow step, the reload right after it, the root window once this drain's question is up.
TEST_F(DrivenHost, TheWindowsFollowTheHostBetweenItsStepsInTheDrainsOrder) {
    start();
    settle();
    std::vector<std::string> seen;
    const auto question = [this] { return std::string(host_->open_dialog() ? "asked" : "quiet"); };
    const WindowSyncSteps windows{
        .satellites = [&] { seen.push_back("satellites " + std::to_string(viewer_.panel_count()) + " " + question()); },
        .reload =
            [&] {
                const bool rebuilt = host_->return_home();
                seen.push_back("reload " + std::string(rebuilt ? "rebuilt " : "kept ") + std::to_string(viewer_.panel_count()));
            },
        .root = [&] { seen.push_back("root " + question()); },
    };
    pending_ = PersistRequest{.kind = PersistRequest::Kind::kRename, .panel_id = viewer_.panels()[0].id};
    drive_->step(pending_, true, true, 1.0f, windows);
    EXPECT_EQ(seen, (std::vector<std::string>{"satellites 4 quiet", "reload kept 4", "root asked"}));
    key("Escape");
    settle();
    ASSERT_FALSE(host_->open_dialog());

    pending_ = PersistRequest{.kind = PersistRequest::Kind::kVisit, .user_id = "pm", .display_name = "Portfolio Manager"};
    bool carried_out = false;
    for (int pump = 0; pump < 20 && !carried_out; ++pump) {
        seen.clear();
        carried_out = drive_->step(pending_, true, true, 1.0f, windows).flow_finished;
    }
    ASSERT_TRUE(carried_out) << testing::PrintToString(lines_);
    EXPECT_EQ(seen, (std::vector<std::string>{"satellites 4 quiet", "reload rebuilt 0", "root quiet"}));
}

TEST_F(DrivenHost, CloseRequestDropsAPendingRenameAndQuitsOnce) {
    start();
    settle();
    pending_ = PersistRequest{.kind = PersistRequest::Kind::kRename, .panel_id = viewer_.panels()[0].id};
    host_->request_quit();
    const PersistTurn turn = settle();
    EXPECT_TRUE(turn.exit);
    EXPECT_TRUE(logged("[persist] world persisted for"));
    EXPECT_EQ(std::count(lines_.begin(), lines_.end(), "[app] close flow complete -- exiting"), 1);
}

// New rows and a built preview damage what the root window drew of the browser; a pump that
// brings neither does not.
TEST_F(DrivenHost, TheListingAndABuiltPreviewDamageTheBrowser) {
    RootBrowser root_browser(fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
    start(&root_browser);
    settle();
    dashboard_browser::Browser& browser = root_browser.browser();
    const auto damaged_while_settling = [&] {
        bool damaged = false;
        for (int pump = 0; pump < 20; ++pump) {
            const PersistTurn turn = drive_->step(pending_, true);
            damaged = damaged || turn.damage;
            if (!host_->is_busy() && !pending_) break;
        }
        return damaged;
    };
    browser.set_open(true);
    EXPECT_TRUE(damaged_while_settling()) << "the listing arrives";
    EXPECT_FALSE(drive_->step(pending_, true).damage) << "nothing new";
    browser.move_selection(1);
    EXPECT_TRUE(damaged_while_settling()) << "the selected row's preview is built";

    // Each step the user took in the browser is counted for its own redraw.
    browser.open_selected();
    browser.open_selected();
    EXPECT_EQ(drive_->step(pending_, true).browser_requests, 2u);
}

TEST_F(DrivenHost, TheSelectedDashboardIsRecordedAsThePreviewItsRowsImageNames) {
    RootBrowser root_browser(fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
    start(&root_browser);
    settle();
    dashboard_browser::Browser& browser = root_browser.browser();
    browser.set_open(true);
    settle();
    const auto held_keys = [&] {
        std::vector<std::uint64_t> keys;
        for (const dashboard_view::GhostPanel& slot : viewer_.stage().ghost_panels())
            if (slot.record) keys.push_back(slot.record->dashboard);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // A sheet too narrow for its preview column shows no preview and owes no frames for one.
    browser.move_selection(1);
    settle();
    (void)paint_browser_layer(root_browser, 700.0f, 800.0f);
    ASSERT_FALSE(browser.preview_panel());
    drive_->note_browser_preview();
    EXPECT_FALSE(drive_->preview_pending());
    browser.move_selection(-1);
    settle();
    std::vector<std::uint64_t> shown;
    for (int row = 0; row < 3; ++row) {
        browser.move_selection(1);
        settle();
        ASSERT_NE(browser.selected_row(), nullptr);
        SCOPED_TRACE(browser.selected_row()->name);
        const auto* ready = std::get_if<dashboard_browser::PreviewReady>(&browser.selected_row()->preview);
        ASSERT_NE(ready, nullptr) << "the loaded dashboard's image is what the row shows";
        shown.push_back(ready->key);
        const std::vector<std::uint64_t> held = held_keys();
        EXPECT_NE(std::find(held.begin(), held.end(), ready->key), held.end());
        // Once the browser lays its preview out, the root window owes frames until the preview is
        // recorded; a busy frame may defer it (up to 30 frames).
        (void)paint_browser_layer(root_browser, 1280.0f, 800.0f);
        drive_->note_browser_preview();
        EXPECT_TRUE(drive_->preview_pending());
        EXPECT_TRUE(drive_->busy());
        for (int frame = 0; frame < 40 && drive_->preview_pending(); ++frame) viewer_.build_frame(1, 1200, 800, 1.0f, true);
        EXPECT_FALSE(drive_->preview_pending());
    }
    // The viewer keeps the newest two, as the host does; the oldest made room.
    std::vector<std::uint64_t> newest{shown[1], shown[2]};
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(held_keys(), newest);
    std::vector<std::uint64_t> host_keys = host_->preview_keys();
    std::sort(host_keys.begin(), host_keys.end());
    EXPECT_EQ(host_keys, newest);

    browser.set_open(false);
    EXPECT_FALSE(drive_->preview_pending());
}

}  // namespace
}  // namespace velmar::velmar_client
