// A dashboard window of its own has its card host, menus and prompt, end to end: the real client
// on SDL's offscreen driver pops its first dashboard out; in that window a secondary press on a tab
// opens the tab's card menu, whose "Configure…" opens the configure sheet there; a secondary press
// on the top bar opens the window's workspace menu, and another one beside it moves the menu there; a double click on a tab asks for its new title
// in the window's own prompt (the main window's stays closed) and the typed title lands on the tab;
// The window shows no section rail (only the main window has one).
// "Bring home" in the workspace menu closes the window and hands the dashboard back to the ring.
// The "Teams & people" window takes SDL's pointer and keys too.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/window_card_host.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// The casts drop the fraction, so a press aimed at x 466.67 lands at 466. Callers that later
// compare a position with the float they aimed at must allow for that, as kMoved does with its
// tolerance of one.
void press_at(std::uint32_t window, float x, float y, std::uint8_t button) {
    offscreen_client::push_click(window, static_cast<int>(x), static_cast<int>(y), button);
}

// Aims at the middle of the rectangle: x 10 and width 25 give 22.5, pressed at 22. Even with the
// fraction dropped, the point stays inside a rectangle of ordinary size. Two clicks make it the
// double click that kRename needs.
void press_in(std::uint32_t window, const ui_paint::Rect& rect, std::uint8_t button, int clicks = 1) {
    offscreen_client::push_click(window, static_cast<int>(rect.x + rect.width / 2.0f),
                                 static_cast<int>(rect.y + rect.height / 2.0f), button, clicks);
}

// What the driver saw, written while the client runs and checked by the test afterwards. The
// driver holds it by reference, so it must outlive the client. Most defaults are values the test
// rejects, so a step that was never reached can't pass as a success.
struct CardsSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::uint64_t popped = 0;
    std::optional<MenuPurpose::Kind> card_menu;
    std::string card_tab, pressed_tab;
    bool sheet_opened = false, sheet_closed = false;
    std::vector<std::string> workspace_rows;
    bool menu_moved = false;  // a second secondary press outside the open menu opened it again there
    // The root prompt starts as open because the test expects it closed: only kTyped, having
    // really looked, can turn it false.
    bool prompt_in_window = false, root_prompt_open = true;
    std::string typed_title, renamed_title;
    std::size_t windows_after = 0;
    bool home_again = false;
    bool rail_seen = false;
    // A width of -1 can't be mistaken for the expected 0. The entry count does start at its
    // expected 0, which is why the test asserts rail_seen before it looks at either.
    float rail_width = -1.0f;
    std::size_t rail_entries = 0;
};

// Walks the popped-out window through its menus, sheet and prompt as a state machine. Input is
// only queued by a step, so its effect is looked for in later drive() calls: a step whose
// condition doesn't hold yet returns without changing step_ and is tried again, until the time
// limit ends the run. A new step should wait for the visible result of the one before it, not
// assume that its press has already been handled.
class CardsDriver final : public offscreen_client::ForwardingClient {
public:
    CardsDriver(std::unique_ptr<ClientApp> client, CardsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    // Frames are counted by window because the popped-out one starts from zero long after the main
    // window has been painting. drive() holds its first press back until that window has been
    // asked for three frames.
    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        ++frames_by_window_[window];
        return ForwardingClient::frame(window, width, height, scale, dt);
    }

private:
    // The steps run in this order, one transition at most in a drive() call. kRing and kHome are
    // handled ahead of the switch, since the window of its own doesn't exist yet in the first and
    // is going away in the second.
    enum class Step { kRing, kWindow, kCardMenu, kSheet, kSheetClosed, kRail, kTopBar,
                      kWorkspace, kMoved, kRename, kTyped, kEnter, kRenamed, kBringHome, kHome };

    // Null covers an index past the last window, a window without a viewer and a viewer of another
    // type. Callers treat all three as "not yet" and wait.
    static RootViewer* viewer_of(App& app, std::size_t index) {
        return index < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get()) : nullptr;
    }

    // The first tab pane of the window's docked dashboard once it stands laid out in the window.
    static tabpane::TabPane* laid_out_pane(RootViewer& viewer) {
        dashboard_view::Stage& stage = viewer.stage();
        // A selection is needed before the index below may be read, and a window that isn't flat
        // has no docked dashboard to search.
        if (!stage.is_flat() || !stage.viewer().selected) return nullptr;
        dashboard_view::Panel& flat = stage.panels()[*stage.viewer().selected];
        for (const docking::PanelId id : flat.surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
            // Two tabs are required because the script uses both: the first for the card menu, the
            // second for the rename. Content that is no TabPane, or a header above y 40, is passed
            // over.
            if (!pane || pane->strip().items.size() < 2 || pane->header_rect().y < 40.0f) continue;
            const std::vector<ui_paint::Rect> rects = pane->strip().item_rects();
            if (rects.size() >= 2 && rects[0].width > 0.0f && rects[1].width > 0.0f) return pane;
        }
        return nullptr;
    }

    // The row `id` of the open menu, where the window shows it.
    static std::optional<ui_paint::Rect> row_rect(const DvHost& host, std::string_view id, const ui_core::Rect& area) {
        // The row's position among the items is also the index its rectangle is asked by, so both
        // must come from the same menu state. An id that isn't in the menu gives nullopt, and the
        // calling step then waits.
        const auto& items = host.menu().items;
        const auto row = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
        if (row == items.end()) return std::nullopt;
        return host.menu().item_rect(static_cast<std::size_t>(row - items.begin()), DvHost::menu_metrics(), area);
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Checked ahead of the waits below, so a window, menu or prompt that never appears still
        // ends the run. The limit is counted from the driver's construction and so includes the
        // client's start.
        if (out_of_time(seen_, step_, started_, 110s)) return;
        RootViewer* root = viewer_of(app, 0);
        // The tick count comes last in the condition, so it grows only in calls where the ring
        // already holds two dashboards. Nine such calls are let pass and the tenth goes on.
        if (!root || root->panel_count() < 2 || ++ticks_ < 10) return;
        if (step_ == Step::kRing) {
            // The id is kept before the request because the dashboard leaves this ring with the
            // pop-out; kHome needs it to recognise the same dashboard when it returns.
            seen_.popped = root->panel_id(0);
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = seen_.popped;
            request_satellite(app, {root->panel_caption(0), std::pair{900.0f, 600.0f}, std::nullopt}, std::move(request));
            step_ = Step::kWindow;
            return;
        }
        // Must stay ahead of the lookup of window 1: once that window has closed, the guard below
        // would return every time and this step would never finish.
        if (step_ == Step::kHome) {
            if (windows_of(app).size() > 1) return;
            seen_.windows_after = windows_of(app).size();
            for (std::size_t index = 0; index < root->panel_count(); ++index)
                seen_.home_again |= root->panel_id(index) == seen_.popped;
            done_ = true;
            return;
        }
        // The popped-out window is taken to be the second in the list, so the script relies on no
        // other dashboard window being open. A window id of 0 counts as not created yet, and the
        // map lookup yields 0 frames for a window that hasn't been counted.
        RootViewer* own = viewer_of(app, 1);
        auto* host = windows_of(app).size() > 1 ? dynamic_cast<DvHost*>(windows_of(app)[1].hosted.get()) : nullptr;
        if (!own || !host || windows_of(app)[1].window_id == 0 || frames_by_window_[windows_of(app)[1].window_id] < 3) return;
        const auto window = static_cast<std::uint32_t>(windows_of(app)[1].window_id);
        const auto [width, height] = windows_of(app)[1].window->inner_size();
        // The window's size is in pixels, while menu rows and presses here count in logical units:
        // 1800 x 1200 at scale 2 gives an area of 900 x 600. A scale of zero or less is read as 1,
        // which keeps the division valid.
        const float scale = windows_of(app)[1].window->scale() > 0.0f ? windows_of(app)[1].window->scale() : 1.0f;
        const ui_core::Rect area{0.0f, 0.0f, width / scale, height / scale};
        dashboard_view::Stage& stage = own->stage();
        // Looked up afresh in each call, as the layout can change between steps. It may be null,
        // so the steps that press a tab check it first.
        tabpane::TabPane* pane = laid_out_pane(*own);

        switch (step_) {
            case Step::kWindow: {
                if (!pane) return;
                pane_ = pane;
                // The tab's id is read from the pane before the press, and the menu's own idea of
                // its tab is read in the next step. Comparing two separate sources is what shows
                // that the menu belongs to the pressed tab.
                seen_.pressed_tab = pane->strip().items[0].payload->describe().value_or(tabpane::Description{}).instance_id;
                press_in(window, pane->strip().item_rects()[0], SDL_BUTTON_RIGHT);
                step_ = Step::kCardMenu;
                return;
            }
            case Step::kCardMenu: {
                if (!host->menu().open) return;
                seen_.card_menu = host->menu_purpose().kind;
                seen_.card_tab = host->menu_purpose().tab_id;
                const std::optional<ui_paint::Rect> configure = row_rect(*host, "configure", area);
                if (!configure) return;
                press_in(window, *configure, SDL_BUTTON_LEFT);
                step_ = Step::kSheet;
                return;
            }
            case Step::kSheet: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || host->menu().open) return;
                const configure::ConfigureDialog* dialog = tab->sheet().dialog();
                // Cancel's rectangle is used only once the sheet's progress has reached 1, so the
                // press isn't aimed at a place the button has yet to leave.
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                // The sheet stands over the whole window: its rectangles are the window's.
                const ui_paint::Rect cancel = dialog->cancel_button().rect;
                if (cancel.width <= 0.0f) return;
                seen_.sheet_opened = true;
                press_in(window, cancel, SDL_BUTTON_LEFT);
                step_ = Step::kSheetClosed;
                return;
            }
            case Step::kSheetClosed: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                // The short circuit lets settle_ grow only in calls that find the sheet closed.
                // The tenth of them goes on, so later presses don't follow directly on the
                // closing.
                if (!tab || tab->sheet().open() || ++settle_ < 10) return;
                seen_.sheet_closed = true;
                step_ = Step::kRail;
                return;
            }
            case Step::kRail: {
                // Only the main window shows the section rail: this one has neither room nor entries for it.
                seen_.rail_width = own->rail_width();
                seen_.rail_entries = stage.chrome().rail_entries.size();
                seen_.rail_seen = true;
                step_ = Step::kTopBar;
                return;
            }
            case Step::kTopBar:
                // Looks for a free spot on the top bar in steps of 10, keeping 200 clear at both
                // ends: in a window 900 wide it tries 200 to 690. If nothing is free, the step
                // stays and the scan is repeated in the next call.
                for (float x = 200.0f; x < area.width - 200.0f; x += 10.0f)
                    if (stage.top_bar_free_at(x, 20.0f)) {
                        press_at(window, x, 20.0f, SDL_BUTTON_RIGHT);
                        first_x_ = x;
                        step_ = Step::kWorkspace;
                        return;
                    }
                return;
            case Step::kWorkspace:
                // The kind is checked as well as the open flag, so a card menu can't pass for the
                // workspace menu. The scan below then starts at the far end and demands a distance
                // of 300: with the first press at 200 in a window 900 wide, it accepts 700 down to
                // 500. That gap keeps a menu still standing at its old place from counting as
                // moved in kMoved.
                if (!host->menu().open || host->menu_purpose().kind != MenuPurpose::Kind::kWorkspace) return;
                for (const auto& item : host->menu().items) seen_.workspace_rows.push_back(item.id);
                // Another secondary press on the free band, well beside the open menu.
                for (float x = area.width - 200.0f; x > 200.0f; x -= 10.0f)
                    if (std::abs(x - first_x_) >= 300.0f && stage.top_bar_free_at(x, 20.0f) &&
                        !host->menu_contains({x, 20.0f}, area)) {
                        press_at(window, x, 20.0f, SDL_BUTTON_RIGHT);
                        second_x_ = x;
                        step_ = Step::kMoved;
                        return;
                    }
                return;
            case Step::kMoved: {
                const bool there = host->menu().open && host->menu_purpose().kind == MenuPurpose::Kind::kWorkspace &&
                                   std::abs(host->menu().anchor.x - second_x_) <= 1.0f;
                // Gives the menu a bounded number of calls to arrive. On the 40th miss the step
                // records false and carries on, so the test reports a menu that didn't move
                // instead of a timeout.
                if (!there && ++waited_ < 40) return;
                seen_.menu_moved = there;
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                step_ = Step::kRename;
                return;
            }
            case Step::kRename:
                // The Escape from the step before must have taken effect first, or the double
                // click would meet an open menu instead of the tab.
                if (host->menu().open || !pane) return;
                pane_ = pane;
                press_in(window, pane->strip().item_rects()[1], SDL_BUTTON_LEFT, 2);
                step_ = Step::kTyped;
                return;
            case Step::kTyped: {
                WindowCardHost* cards = client_->window_cards(window);
                // Both the prompt and the pending rename must be there: an open prompt alone
                // wouldn't show that it is asking for a tab's title, and the next line reads the
                // rename's window.
                if (!cards || !cards->prompt().open() || !cards->renames().open()) return;
                seen_.prompt_in_window = cards->renames().open()->window == window;
                seen_.root_prompt_open = client_->root_input() && client_->root_input()->prompt().open();
                offscreen_client::push_text(window, "7");
                step_ = Step::kEnter;
                return;
            }
            case Step::kEnter: {
                // What the field holds once the digit landed is the title Enter gives the tab.
                WindowCardHost* cards = client_->window_cards(window);
                if (!cards || !cards->prompt().open()) return;
                const auto& input = cards->prompt().prompt().input();
                // Typed text is queued like the clicks, so Enter has to wait until the digit shows
                // in the field; sent earlier, it could confirm the old title. The field is then
                // read back, so the comparison holds whether the digit was added to the title or
                // replaced it.
                if (!input || input->editor().lines().empty() || input->editor().lines().front().find('7') == std::string::npos)
                    return;
                seen_.typed_title = input->editor().lines().front();
                offscreen_client::push_key_tap(window, SDLK_RETURN);
                step_ = Step::kRenamed;
                return;
            }
            case Step::kRenamed: {
                WindowCardHost* cards = client_->window_cards(window);
                if (!cards || cards->prompt().open()) return;
                if (!pane) return;
                const docking::TabsInfo info = pane->tabs_info();
                // Index 1 is the tab that was double-clicked. With fewer than two tabs the title
                // is empty, which holds no digit, so the step waits as it does while the old title
                // still stands.
                seen_.renamed_title = info.tabs.size() > 1 ? info.tabs[1].title : std::string();
                if (seen_.renamed_title.find('7') == std::string::npos) return;
                for (float x = 200.0f; x < area.width - 200.0f; x += 10.0f)
                    if (stage.top_bar_free_at(x, 20.0f)) {
                        press_at(window, x, 20.0f, SDL_BUTTON_RIGHT);
                        step_ = Step::kBringHome;
                        return;
                    }
                return;
            }
            case Step::kBringHome: {
                if (!host->menu().open) return;
                const std::optional<ui_paint::Rect> home = row_rect(*host, "dash:bring-home", area);
                if (!home) return;
                press_in(window, *home, SDL_BUTTON_LEFT);
                step_ = Step::kHome;
                return;
            }
            default: return;
        }
    }

    CardsSeen& seen_;
    // Set when the driver is built, before the client is initialised.
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kRing;
    std::uint64_t ticks_ = 0;
    int settle_ = 0, waited_ = 0;
    float first_x_ = 0.0f, second_x_ = 0.0f;
    tabpane::TabPane* pane_ = nullptr;
    std::map<shell::WindowId, std::uint64_t> frames_by_window_;
};

struct TeamsSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool teams_first = false, people_after_click = false, hidden_after_escape = false;
};

// Opens the teams window, switches it to people with a click and hides it with Escape. It waits in
// the same way as CardsDriver, but on a tool window, whose record and pane are found under one
// shared slot index.
class TeamsDriver final : public offscreen_client::ForwardingClient {
public:
    TeamsDriver(std::unique_ptr<ClientApp> client, TeamsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kOpen, kShown, kPeople, kEscape };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        auto& record = satellites_of(app)[kTeamsWindowSlot];
        auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app)[kTeamsWindowSlot].get());
        // The record must stay in its slot to the end: kEscape reads its shown flag after hiding,
        // so a hidden window is expected to keep its record and its id.
        if (!record || !teams || record->window_id == 0 || ++ticks_ < 10) return;
        const auto window = static_cast<std::uint32_t>(record->window_id);
        switch (step_) {
            case Step::kOpen:
                if (!open_teams_window(app)) return;
                show_tool_window(app, kTeamsWindowSlot);
                step_ = Step::kShown;
                return;
            case Step::kShown:
                // A redraw is asked for in every waiting call, so progress doesn't depend on
                // something else causing a frame in this window.
                record->redraw.emplace_back("deadline");
                // The settle count starts only once the window is shown and its list has rows, so
                // the click is sent on the 20th such call and not into a view that is still
                // filling.
                if (!record->shown || teams->view().list_rows().empty() || ++settle_ < 20) return;
                seen_.teams_first = std::holds_alternative<access_pane::TeamRow>(teams->view().list_rows().front());
                // "People", where the view paints it.
                offscreen_client::push_left_click(window, 108, 64);
                step_ = Step::kPeople;
                return;
            case Step::kPeople:
                record->redraw.emplace_back("deadline");
                // The emptiness test has to come first, since front() on an empty list is
                // undefined. Until the click has been handled the first row is still a team, and
                // the step keeps waiting.
                if (teams->view().list_rows().empty() ||
                    !std::holds_alternative<access_pane::PersonRow>(teams->view().list_rows().front()))
                    return;
                seen_.people_after_click = true;
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                step_ = Step::kEscape;
                return;
            case Step::kEscape:
                if (record->shown) return;
                seen_.hidden_after_escape = true;
                done_ = true;
                return;
        }
    }

    TeamsSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kOpen;
    std::uint64_t ticks_ = 0;
    int settle_ = 0;
};

}  // namespace

TEST(DashboardWindowCardsEndToEnd, CardMenuWorkspaceMenuAndTabRenameInAWindowOfItsOwn) {
    CardsSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "dashboard window cards e2e", 1200, 760, "velmar-window-cards-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<CardsDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Fatal, like the check above it: after a timeout the remaining fields are mostly defaults,
    // and checking them would bury the step that got stuck under further failures.
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;

    // The secondary press on the first tab opened that tab's card menu in the window...
    EXPECT_EQ(seen.card_menu, MenuPurpose::Kind::kCard);
    EXPECT_EQ(seen.card_tab, seen.pressed_tab);
    // ... whose Configure… opened the configure sheet there, and its Cancel closed it.
    EXPECT_TRUE(seen.sheet_opened);
    EXPECT_TRUE(seen.sheet_closed);
    // The window of its own shows no section rail.
    ASSERT_TRUE(seen.rail_seen);
    EXPECT_EQ(seen.rail_width, 0.0f);
    EXPECT_EQ(seen.rail_entries, 0u);
    // The top bar's menu speaks for the window's dashboard: its custody line, then "Bring home".
    ASSERT_GE(seen.workspace_rows.size(), 3u);
    EXPECT_EQ(seen.workspace_rows[0], "dash:custody");
    EXPECT_EQ(seen.workspace_rows[1], "dash:bring-home");
    EXPECT_EQ(seen.workspace_rows.back(), "dash:close");
    // The dashboard is already in a window of its own, so the menu must not offer to pop it out
    // again.
    EXPECT_EQ(std::count(seen.workspace_rows.begin(), seen.workspace_rows.end(), "dash:pop-out"), 0);
    // A second press outside the open menu closed it and, on the free band, opened it again there.
    EXPECT_TRUE(seen.menu_moved);
    // The double click asked in the window's own prompt, not the main window's.
    EXPECT_TRUE(seen.prompt_in_window);
    EXPECT_FALSE(seen.root_prompt_open);
    // Without this, two empty titles would satisfy the comparison that follows.
    EXPECT_FALSE(seen.typed_title.empty());
    EXPECT_EQ(seen.renamed_title, seen.typed_title);
    // Bring home closed the window and the dashboard is on the ring again.
    EXPECT_EQ(seen.windows_after, 1u);
    EXPECT_TRUE(seen.home_again);
}

TEST(DashboardWindowCardsEndToEnd, TheTeamsWindowTakesSdlPointerAndKeys) {
    TeamsSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams window e2e", 1200, 760, "velmar-teams-window-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamsDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // The three flags below are set in order, so the step number tells which of them can't have
    // been reached.
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;
    EXPECT_TRUE(seen.teams_first);
    EXPECT_TRUE(seen.people_after_click);
    EXPECT_TRUE(seen.hidden_after_escape);
}
