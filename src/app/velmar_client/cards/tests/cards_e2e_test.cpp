// The root window's card host end to end: the real client on SDL's offscreen driver docks its
// first dashboard; "+" on a pane adds a fresh data-view tab; the pane's more button opens the
// card menu over the window, whose "Configure…" opens the configure sheet on that tab (Cancel
// closes it, and while it is open over the window a click on the top bar's Menu button is the
// sheet's, so no workspace menu opens); a
// secondary press on the docked page opens the data view's actions menu, which offers
// "Paste configuration" while the clipboard holds one and applies it to the tab when picked; back
// on the ring a secondary press on the empty stage opens the workspace menu.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/gallery.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "dataview/velmar_dataview/mock/fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

struct CardRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::optional<std::string> new_tab;
    std::optional<MenuPurpose::Kind> card_menu;
    std::string card_tab;
    bool sheet_opened = false, sheet_closed = false;
    bool menu_waited = false;  // a click on the caption's Menu button under the open sheet opened nothing
    bool actions_menu = false;  // the secondary press on the docked page reached the data view
    std::optional<ui_core::MenuItem> paste_row;
    bool pasted = false;  // the picked paste gave the tab the clipboard's view
    std::vector<std::string> workspace_rows;
};

void click_at(std::uint32_t window, ui_paint::Rect target, std::uint8_t button = SDL_BUTTON_LEFT) {
    // The pointer moves there first, as a hand would.
    offscreen_client::push_click(window, static_cast<int>(target.x + target.width / 2.0f),
                                 static_cast<int>(target.y + target.height / 2.0f), button);
}

class CardDriver final : public offscreen_client::ForwardingClient {
public:
    CardDriver(std::unique_ptr<ClientApp> client, CardRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step {
        kRing, kPlus, kNewTab, kCardMenu, kConfigure, kCancel, kActionsMenu, kPasted, kMenuClosed, kBack, kEmptyStage,
        kWorkspace
    };

    // The configuration a copy from another view would have left on the clipboard.
    static std::string pasted_config() {
        dataview::DataViewSpec spec = velmar_dataview::fixtures::default_views("Position", "PM").front();
        spec.name = "Pasted view";
        return *dataview_pane::DvtabConfig{std::move(spec)}.to_json_text();
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        auto* host = dynamic_cast<DvHost*>(root.hosted.get());
        if (!viewer || !host || viewer->panel_count() == 0 || ++frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);
        const ui_core::Rect area{0.0f, 0.0f, 1280.0f, 800.0f};

        switch (step_) {
            case Step::kRing:
                stage.select_panel(0);
                stage.viewer().zoom().blend.duration_ms = 0.0;
                step_ = Step::kPlus;
                return;
            case Step::kPlus: {
                tabpane::TabPane* pane = served_pane(stage);
                if (!pane || pane->plus_rect().width <= 0.0f || !in_window(*pane)) return;
                pane_ = pane;
                tabs_before_ = pane->tabs_info().tabs.size();
                click_at(window, pane->plus_rect());
                step_ = Step::kNewTab;
                return;
            }
            case Step::kNewTab: {
                const docking::TabsInfo info = pane_->tabs_info();
                if (info.tabs.size() <= tabs_before_) return;
                seen_.new_tab = info.tabs.back().instance_id.value_or("");
                if (pane_->action_rects().empty() || !in_window(*pane_)) return;
                click_at(window, pane_->action_rects().front());
                step_ = Step::kCardMenu;
                return;
            }
            case Step::kCardMenu: {
                if (!host->menu().open) return;
                seen_.card_menu = host->menu_purpose().kind;
                seen_.card_tab = host->menu_purpose().tab_id;
                const auto& items = host->menu().items;
                const auto row = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.id == "configure"; });
                if (row == items.end()) return;
                click_at(window, host->menu().item_rect(static_cast<std::size_t>(row - items.begin()), DvHost::menu_metrics(), area));
                step_ = Step::kConfigure;
                return;
            }
            case Step::kConfigure: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || !in_window(*pane_)) return;
                const configure::ConfigureDialog* dialog = tab->sheet().dialog();
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                // The sheet stands over the whole window: its rectangles are the window's.
                const ui_paint::Rect cancel = dialog->cancel_button().rect;
                if (cancel.width <= 0.0f) return;
                seen_.sheet_opened = true;
                // The top bar's Menu button under the open sheet: the sheet takes the click, no menu opens.
                if (!menu_asked_) {
                    const std::optional<FrameRect> menu = viewer->caption_button_rect(0);
                    if (!menu) return;
                    click_at(window, {menu->x, menu->y, menu->width, menu->height});
                    menu_asked_ = true;
                    settle_ = 0;
                    return;
                }
                if (++settle_ < 10) return;
                seen_.menu_waited = !host->menu().open;
                settle_ = 0;
                click_at(window, cancel);
                step_ = Step::kCancel;
                return;
            }
            case Step::kCancel: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || tab->sheet().open()) return;
                seen_.sheet_closed = true;
                SDL_SetClipboardText(pasted_config().c_str());
                // The stage lays the page out where it shows it and hits the pane there.
                click_at(window, pane_->content_rect(), SDL_BUTTON_RIGHT);
                step_ = Step::kActionsMenu;
                return;
            }
            case Step::kActionsMenu: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || !tab->pane().actions_menu().open) return;
                seen_.actions_menu = true;
                const auto& items = tab->pane().actions_menu().items;
                const auto row = std::ranges::find(items, std::string("paste-spec"), &ui_core::MenuItem::id);
                if (row == items.end()) return;
                seen_.paste_row = *row;
                // The menu's rectangles are the pane's own; the tab stands at its pane's content.
                const ui_paint::Rect local = tab->pane().menu_entry_rect(static_cast<std::size_t>(row - items.begin()));
                click_at(window, {local.x + pane_->content_rect().x, local.y + pane_->content_rect().y, local.width,
                                  local.height});
                step_ = Step::kPasted;
                return;
            }
            case Step::kPasted: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || !tab->adapter().current_spec() || tab->adapter().current_spec()->name != "Pasted view")
                    return;
                seen_.pasted = true;
                step_ = Step::kMenuClosed;
                return;
            }
            case Step::kMenuClosed: {
                const DvTab* tab = testing_dvtab::tab_named(stage.panels(), seen_.card_tab);
                if (!tab || tab->pane().actions_menu().open) return;
                // The first Escape puts out the spotlight of the pane the presses gave the keys to.
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                step_ = Step::kBack;
                return;
            }
            case Step::kBack:
                // Back on the ring, once its motion had time to settle.
                if (stage.viewer().selected || ++settle_ < 40) return;
                step_ = Step::kEmptyStage;
                return;
            case Step::kEmptyStage:
                for (float y = 120.0f; y < 780.0f; y += 20.0f)
                    for (float x = 120.0f; x < 1260.0f; x += 20.0f)
                        if (stage.on_empty_stage(x, y) && !stage.own_layer_at(x, y)) {
                            click_at(window, {x, y, 1.0f, 1.0f}, SDL_BUTTON_RIGHT);
                            step_ = Step::kWorkspace;
                            return;
                        }
                return;
            case Step::kWorkspace:
                if (!host->menu().open) return;
                for (const auto& item : host->menu().items) seen_.workspace_rows.push_back(item.id);
                done_ = true;
                return;
        }
    }

    // A pane lays itself out in the window while the docked page draws it, and at the origin while
    // the ring records it; only the first gives rectangles a press can aim at (right of the rail).
    static bool in_window(const tabpane::TabPane& pane) { return pane.content_rect().x > 60.0f; }

    // The first tab pane of the docked dashboard whose data view has been built.
    static tabpane::TabPane* served_pane(dashboard_view::Stage& stage) {
        if (!stage.is_flat() || !stage.viewer().selected) return nullptr;
        dashboard_view::Panel& flat = stage.panels()[*stage.viewer().selected];
        for (const docking::PanelId id : flat.surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
            if (!pane) continue;
            const std::optional<std::string> shown = pane->selected_instance();
            bool built = false;
            pane->visit_components([&](std::string_view instance, tabpane::Component& component) {
                if (auto* tab = dynamic_cast<DvTab*>(&component); tab && shown && instance == *shown)
                    built = tab->pane().table_rect().width > 0.0f;
            });
            if (built) return pane;
        }
        return nullptr;
    }

    CardRunSeen& seen_;
    Step step_ = Step::kRing;
    std::uint64_t frames_ = 0;
    tabpane::TabPane* pane_ = nullptr;
    std::size_t tabs_before_ = 0;
    int settle_ = 0;
    bool menu_asked_ = false;
    std::chrono::steady_clock::time_point started_;
};

// What the root window did with the workspace menu open: the keys of a prompt opened over it, and a
// second secondary press elsewhere on the bare stage.
struct MenuOrderSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool prompt_cancelled = false;  // Escape went to the prompt
    bool menu_kept = false;         // and left the menu under it open
    bool reopened_there = false;    // the second press opened the menu again where it landed
};

class MenuOrderDriver final : public offscreen_client::ForwardingClient {
public:
    MenuOrderDriver(std::unique_ptr<ClientApp> client, MenuOrderSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kFirstPress, kPrompt, kEscape, kSecondPress, kDone };

    void drive() override {
        if (done_ || !client_->initialised() || !client_->root_input()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        auto* host = dynamic_cast<DvHost*>(root.hosted.get());
        if (!viewer || !host || viewer->panel_count() < 2 || ++frames_ < 20) return;
        dashboard_view::Stage& stage = viewer->stage();
        RootPrompt& prompt = client_->root_input()->prompt();
        const auto window = static_cast<std::uint32_t>(root.window_id);
        const ui_core::Rect area{0.0f, 0.0f, 1280.0f, 800.0f};
        switch (step_) {
            case Step::kFirstPress:
                if (const auto at = bare_stage(stage, *host, area)) {
                    click_at(window, {at->x, at->y, 1.0f, 1.0f}, SDL_BUTTON_RIGHT);
                    step_ = Step::kPrompt;
                }
                return;
            case Step::kPrompt:
                if (!host->menu().open) return;
                prompt.open_dialog(gallery_prompt_spec());
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                waited_ = 0;
                step_ = Step::kEscape;
                return;
            case Step::kEscape: {
                // Nothing in the run owns the sample question: its answer waits in the prompt.
                const std::optional<ui_frames::PromptOutcome> answer = prompt.take_outcome();
                if (!answer && ++waited_ < 30) return;
                seen_.prompt_cancelled = answer && answer->index == gallery_prompt_spec().cancel_index;
                seen_.menu_kept = host->menu().open;
                prompt.dismiss();
                if (!host->menu().open) {
                    done_ = true;
                    return;
                }
                second_ = bare_stage(stage, *host, area);
                if (!second_) return;
                click_at(window, {second_->x, second_->y, 1.0f, 1.0f}, SDL_BUTTON_RIGHT);
                waited_ = 0;
                step_ = Step::kSecondPress;
                return;
            }
            case Step::kSecondPress: {
                const ui_core::Point anchor = host->menu().anchor;
                const bool there = host->menu().open && std::abs(anchor.x - second_->x) <= 1.0f &&
                                   std::abs(anchor.y - second_->y) <= 1.0f;
                if (!there && ++waited_ < 30) return;
                seen_.reopened_there = there;
                done_ = true;
                return;
            }
            case Step::kDone: return;
        }
    }

    // A point of the bare stage well beside the open menu.
    std::optional<ui_core::Point> bare_stage(const dashboard_view::Stage& stage, const DvHost& host,
                                             const ui_core::Rect& area) const {
        for (float y = 120.0f; y < 780.0f; y += 20.0f)
            for (float x = 120.0f; x < 1260.0f; x += 20.0f) {
                const ui_core::Point at{x, y};
                if (!stage.on_empty_stage(x, y) || stage.own_layer_at(x, y)) continue;
                if (host.menu().open && host.menu_contains(at, area)) continue;
                if (host.menu().open && std::abs(host.menu().anchor.x - x) < 300.0f) continue;
                return at;
            }
        return std::nullopt;
    }

    MenuOrderSeen& seen_;
    Step step_ = Step::kFirstPress;
    std::uint64_t frames_ = 0;
    int waited_ = 0;
    std::optional<ui_core::Point> second_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

TEST(CardHostEndToEnd, PlusTabCardMenuConfigureAndTheWorkspaceMenu) {
    CardRunSeen seen;
    testing::internal::CaptureStderr();
    const auto ran = offscreen_client::run_offscreen_client(
        "card host e2e", 1280, 800, "velmar-cards-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<CardDriver>(std::move(client), seen); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stuck at step " << seen.step_at_timeout << "\n" << said;
    ASSERT_TRUE(seen.new_tab);
    EXPECT_TRUE(std::regex_match(*seen.new_tab, std::regex("t-[0-9a-f]+-1"))) << *seen.new_tab;
    EXPECT_EQ(seen.card_menu, MenuPurpose::Kind::kCard);
    EXPECT_TRUE(seen.sheet_opened) << "Configure… opens the sheet on the card's tab";
    EXPECT_TRUE(seen.sheet_closed);
    EXPECT_TRUE(seen.menu_waited) << "the sheet over the window takes the click on the Menu button under it";
    EXPECT_TRUE(seen.actions_menu) << "a secondary press on the docked page opens the data view's menu";
    ASSERT_TRUE(seen.paste_row);
    EXPECT_EQ(seen.paste_row->label, "Paste configuration");
    EXPECT_TRUE(seen.paste_row->enabled);
    EXPECT_TRUE(seen.pasted) << "the picked paste applied the clipboard's configuration to the tab";
    const std::vector<std::string> overview{"ws:new", "ws:browse", "ws:close-all"};
    EXPECT_EQ(seen.workspace_rows, overview);
}

// With the workspace menu open a prompt over it takes the keys (Escape cancels the prompt, not the
// menu), and a secondary press elsewhere on the bare stage closes the menu and opens it again there.
TEST(CardHostEndToEnd, ThePromptOverTheMenuTakesTheKeysAndASecondPressMovesTheMenu) {
    MenuOrderSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "menu order e2e", 1280, 800, "velmar-menu-order-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<MenuOrderDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stuck at step " << seen.step_at_timeout;
    EXPECT_TRUE(seen.prompt_cancelled);
    EXPECT_TRUE(seen.menu_kept);
    EXPECT_TRUE(seen.reopened_there);
}
