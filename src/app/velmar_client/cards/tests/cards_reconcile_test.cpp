// The card host's reconcile step over a dashboard of tab panes: the newest card verb opens its
// tab's configure sheet, a swap runs alone in its pump, a tab list pick selects the tab, and a
// pick whose card is gone is logged and told to the user.
#include <gtest/gtest.h>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_client {
namespace {

using testing_dvtab::ListedDashboard;

class CardHostReconcile : public testing::Test {
protected:
    static constexpr ui_core::Rect kArea{0, 0, 800, 600};

    void SetUp() override {
        kinds_ = testing_dvtab::client_kinds();
        ListedDashboard::Tabs tabs;
        for (const char* id : {"t-a", "t-b", "t-c"})
            tabs.emplace_back(id, kinds_->create("dataview.v1", id,
                                                 std::make_shared<const std::string>(testing_dvtab::positions_config()),
                                                 {}, ui_paint::testing_fonts::fonts()));
        dashboard_.add_pane(std::move(tabs));
        host_ = std::make_unique<DvHost>(kinds_, 0xfeed);
    }

    std::span<dashboard_view::Panel> panels() { return {&dashboard_.panel, 1}; }
    std::uint64_t panel_id() const { return dashboard_.panel.id; }
    tabpane::TabPane& pane() {
        return dynamic_cast<tabpane::TabPane&>(*dashboard_.surface.content_of(dashboard_.surface.pane_ids().front()));
    }
    bool sheet_open(std::string_view id) {
        bool open = false;
        visit_panel_dvtab(panels(), panel_id(), id, [&](DvTab& tab) { open = tab.sheet().open(); });
        return open;
    }
    void pick(std::string_view id) {
        const ui_core::Menu& menu = host_->menu();
        for (std::size_t index = 0; index < menu.items.size(); ++index)
            if (menu.items[index].id == id) {
                const ui_core::Rect row = menu.item_rect(index, DvHost::menu_metrics(), kArea);
                const ui_core::Point at{row.x + row.width / 2, row.y + row.height / 2};
                host_->pointer_down(at.x, at.y, kArea);
                host_->pointer_up(at.x, at.y, kArea);
                return;
            }
        ADD_FAILURE() << "no row " << id;
    }
    void configure(const char* tab_id) {
        ASSERT_TRUE(host_->open_card_menu(tab_id, panel_id(), "dataview.v1", {20, 20}));
        pick("configure");
    }
    // The one dashboard is the docked one, whose panes take the window's input.
    bool reconcile() { return host_->reconcile_tabs(panels(), 0, {}, ui_paint::testing_fonts::fonts()); }

    std::shared_ptr<tabpane::ComponentRegistry> kinds_;
    ListedDashboard dashboard_;
    std::unique_ptr<DvHost> host_;
};

TEST_F(CardHostReconcile, OnlyTheNewestVerbOfAPumpOpensItsSheet) {
    test_support::LogCapture log;
    for (const char* id : {"t-a", "t-b", "t-c"}) configure(id);
    ASSERT_EQ(host_->verbs().size(), 3u);

    EXPECT_TRUE(reconcile());
    EXPECT_FALSE(sheet_open("t-a"));
    EXPECT_FALSE(sheet_open("t-b"));
    EXPECT_TRUE(sheet_open("t-c"));
    EXPECT_TRUE(host_->take_opened_dialog());
    EXPECT_FALSE(host_->take_opened_dialog()) << "told once";
    EXPECT_TRUE(host_->verbs().empty());
    EXPECT_FALSE(log.contains("no data view tab")) << "older verbs are dropped unread";
    EXPECT_TRUE(host_->has_room()) << "the open sheet is the window's dialog room";
    EXPECT_FALSE(host_->open_card_menu("t-a", panel_id(), "dataview.v1", {20, 20}));
}

TEST_F(CardHostReconcile, FollowAFeedOpensTheSheetOnTheFeedChoiceAndConfigureOnTheCardsOwnData) {
    const std::pair<const char*, bool> kCases[] = {{"configure", true}, {"follow", false}};
    for (const auto& [row, own_data] : kCases) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(host_->open_card_menu("t-b", panel_id(), "dataview.v1", {20, 20}));
        pick(row);
        ASSERT_TRUE(reconcile());
        const configure::ConfigureDialog* dialog = nullptr;
        visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) { dialog = tab.sheet().dialog(); });
        ASSERT_TRUE(dialog && dialog->is_open());
        EXPECT_EQ(dialog->data_page_shown(), own_data);
        visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) {
            const std::optional<docking::KeyEvent> escape = dock_key_from_name("Escape", 0);
            for (int step = 0; step < 8 && escape && tab.sheet().open(); ++step) tab.key(*escape, ui_paint::testing_fonts::fonts());
        });
        reconcile();
        ASSERT_FALSE(host_->has_room());
    }
}

TEST_F(CardHostReconcile, AVerbWhoseCardWentIsLoggedAndToldToTheUser) {
    test_support::LogCapture log;
    ASSERT_TRUE(host_->open_card_menu("t-gone", panel_id(), "dataview.v1", {20, 20}));
    pick("configure");
    reconcile();
    EXPECT_TRUE(log.contains(fmt::format("[dvhost] verb for 't-gone' in dashboard {}: no data view tab there (kept inert)",
                                         panel_id())));
    EXPECT_EQ(host_->take_notices().size(), 1u);
    EXPECT_FALSE(host_->has_room());
    EXPECT_FALSE(host_->take_opened_dialog());
}

TEST_F(CardHostReconcile, ASwapRunsAloneInItsPumpAndKeepsTheTabsState) {
    test_support::LogCapture log;
    configure("t-a");
    ASSERT_TRUE(host_->open_card_menu("t-b", panel_id(), "dataview.v1", {20, 20}));
    pick("component:hub.v1");
    EXPECT_TRUE(reconcile());
    EXPECT_FALSE(sheet_open("t-a")) << "the verb waits while the swap runs";
    EXPECT_EQ(pane().tabs_info().tabs[1].instance_id, "t-feed-s1");
    EXPECT_EQ(pane().tabs_info().tabs[1].type_id, "hub.v1");

    ASSERT_TRUE(host_->open_card_menu("t-feed-s1", panel_id(), "hub.v1", {20, 20}));
    pick("component:dataview.v1");
    reconcile();
    const docking::TabRecord back = pane().tabs_info().tabs[1];
    EXPECT_EQ(back.instance_id, "t-feed-s2");
    ASSERT_TRUE(back.config);
    EXPECT_EQ(*back.config, testing_dvtab::positions_config()) << "rebuilt from what the first swap stashed";

    ASSERT_TRUE(host_->open_card_menu("t-b", panel_id(), "dataview.v1", {20, 20}));
    pick("component:hub.v1");
    reconcile();
    EXPECT_TRUE(log.contains("[dvhost] swap target 't-b' vanished before the pick landed; dropped"));
}

TEST_F(CardHostReconcile, ATabListPickSelectsThatTab) {
    const auto& items = pane().strip().items;
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::pair<std::uint64_t, std::string>> tabs;
    for (const auto& item : items) tabs.emplace_back(item.id, item.label.text());
    const docking::PanelId pane_id = dashboard_.surface.pane_ids().front();
    ASSERT_TRUE(host_->open_tab_list_menu(panel_id(), pane_id, tabs, {20, 20}));
    pick(fmt::format("tab:{}", items[1].id));
    EXPECT_TRUE(reconcile());
    EXPECT_EQ(pane().selected_instance(), "t-b");
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

TEST_F(CardHostReconcile, ThePanesConfigureActionOpensTheCardMenuOnItsSelectedTab) {
    tabpane::TabPane& tabs = pane();
    const docking::DockStyle dock;
    tabs.set_rect({0, 0, 800, 500});
    tabs.layout(tabpane::TabStyle::derive(dock, tabpane::tab_size_preset(0, true)), 1.0f, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(tabs.select_instance("t-b"));
    const ui_paint::Rect configure = tabs.action_rects().at(0);
    tabs.press({configure.x + 2, configure.y + 2}, 0, dock, ui_paint::testing_fonts::fonts());
    tabs.release();

    ASSERT_TRUE(host_->route_verbs(panels(), {60, 60}));
    EXPECT_EQ(host_->menu_purpose().kind, MenuPurpose::Kind::kCard);
    EXPECT_EQ(host_->menu_purpose().tab_id, "t-b");
    EXPECT_TRUE(host_->menu().items.at(0).enabled) << "Configure… is offered on a data view";
    pick("configure");
    reconcile();
    EXPECT_TRUE(sheet_open("t-b"));
    EXPECT_FALSE(host_->route_verbs(panels(), {60, 60})) << "a verb is taken once";
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// The dialog is bound to the tab it edits however it opened, and follows that tab: closed by its
// own buttons the binding ends quietly; the tab going closes it.
TEST_F(CardHostReconcile, TheDialogIsBoundToItsTabAndClosesWhenTheTabGoes) {
    test_support::LogCapture log;
    configure("t-b");
    reconcile();
    ASSERT_EQ(host_->dialog_binding(), (DialogBinding{"t-b", panel_id()}));

    visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) {
        for (int step = 0; step < 8 && tab.sheet().open(); ++step) tab.key(*dock_key_from_name("Escape", 0), ui_paint::testing_fonts::fonts());
    });
    reconcile();
    EXPECT_FALSE(host_->dialog_binding()) << "closed by its own button";
    EXPECT_FALSE(log.contains("went while"));

    // The pane's own Configure opens the sheet inside the tab; the host binds it at its next look.
    visit_panel_dvtab(panels(), panel_id(), "t-a", [&](DvTab& tab) { tab.open_configure(false); });
    reconcile();
    ASSERT_EQ(host_->dialog_binding(), (DialogBinding{"t-a", panel_id()}));
    ASSERT_TRUE(host_->has_room());

    ASSERT_TRUE(pane().replace_component("t-a", std::make_unique<testing_dvtab::ListedHubTab>("t-hub")));
    EXPECT_TRUE(reconcile());
    EXPECT_TRUE(log.contains("[dvhost] 't-a' went while its dialog was open -- closing"));
    EXPECT_FALSE(host_->dialog_binding());
    EXPECT_FALSE(host_->has_room());
    configure("t-c");
    reconcile();
    EXPECT_TRUE(sheet_open("t-c")) << "the closed dialog serves the next tab";
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// The dialog's Submit waits in the host and lands on the bound tab at the reconcile: the newer
// of two replaces the older, and one whose tab went is dropped with the repaint still asked.
TEST_F(CardHostReconcile, ASubmitLandsOnTheBoundTabAtTheReconcile) {
    test_support::LogCapture log;
    configure("t-b");
    reconcile();
    std::optional<dataview::DataViewSpec> spec;
    visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) { spec = tab.adapter().current_spec(); });
    ASSERT_TRUE(spec);
    for (const char* name : {"First try", "Second try"}) {
        DialogSubmit submit{*spec};
        submit.spec.name = name;
        host_->accept_outcome({.kind = DialogOutcome::Kind::kSubmit, .submit = std::move(submit)});
    }
    dashboard_.panel.dirty = false;
    EXPECT_TRUE(reconcile());
    EXPECT_FALSE(host_->pending_submit());
    visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) { spec = tab.adapter().current_spec(); });
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->name, "Second try");
    EXPECT_TRUE(dashboard_.panel.dirty);
    EXPECT_TRUE(log.contains("[dvhost] 't-b': submit classified"));

    host_->accept_outcome({.kind = DialogOutcome::Kind::kSubmit, .submit = DialogSubmit{*spec}});
    ASSERT_TRUE(pane().replace_component("t-b", std::make_unique<testing_dvtab::ListedHubTab>("t-hub")));
    EXPECT_TRUE(reconcile()) << "a submit whose tab went still repaints";
    EXPECT_FALSE(host_->pending_submit());
    EXPECT_FALSE(host_->dialog_binding());
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// The pane's own Configure opens the sheet inside its tab, before the host has looked at the tabs
// again; a Submit made then reaches the host through the App's serving of the tab's asks and still
// lands on that tab at the reconcile.
TEST_F(CardHostReconcile, ASubmitFromASheetThePaneOpenedItselfLandsOnItsTab) {
    test_support::LogCapture log;
    reconcile();  // an earlier pump: the host lent the tabs the window's dialog
    std::vector<DashboardTabAsk> asks;
    visit_panel_dvtab(panels(), panel_id(), "t-a", [&](DvTab& tab) {
        ASSERT_TRUE(tab.open_configure(false));
        tab.key(*dock_key_from_name("Return", 0), ui_paint::testing_fonts::fonts());
        for (DvTab::HostAsk& ask : tab.take_host_asks()) asks.push_back({panel_id(), "t-a", std::move(ask)});
    });
    ASSERT_EQ(asks.size(), 1u);
    ASSERT_TRUE(asks.front().ask.submit) << "a hosted sheet hands its Submit out";
    std::vector<std::string> notices;
    serve_tab_asks(asks, panels(), *host_, {}, notices);
    EXPECT_EQ(host_->dialog_binding(), (DialogBinding{"t-a", panel_id()}));

    EXPECT_TRUE(reconcile());
    EXPECT_TRUE(log.contains("[dvhost] 't-a': submit classified")) << "applied, not left waiting";
    EXPECT_FALSE(host_->pending_submit());
    EXPECT_FALSE(host_->dialog_binding()) << "the submitted dialog closed";
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// The window's dialog runs against the tab it edits at the reconcile, not at the tab's frames:
// a preview it asks for reaches that tab's adapter, and closing the dialog cancels it there.
TEST_F(CardHostReconcile, TheDialogsRequestsReachItsTabsAdapterAtTheReconcile) {
    configure("t-b");
    reconcile();
    configure::ConfigureDialog* dialog = nullptr;
    dataview_feed::FeedAdapter* adapter = nullptr;
    visit_panel_dvtab(panels(), panel_id(), "t-b", [&](DvTab& tab) {
        // The test plays the user's edit that asks for a preview.
        dialog = const_cast<configure::ConfigureDialog*>(tab.sheet().dialog());
        adapter = &tab.adapter();
    });
    ASSERT_TRUE(dialog && adapter && dialog->is_open());
    adapter->data_outbox().clear();
    dialog->model().request_preview();
    ASSERT_FALSE(dialog->model().requests().empty());

    EXPECT_TRUE(reconcile());
    EXPECT_TRUE(dialog->model().requests().empty());
    ASSERT_EQ(adapter->data_outbox().size(), 1u) << "the preview's rows are asked for";
    EXPECT_FALSE(adapter->data_outbox().front().is_cancel());

    for (int step = 0; step < 8 && dialog->is_open(); ++step) dialog->escape();
    reconcile();
    ASSERT_EQ(adapter->data_outbox().size(), 2u);
    EXPECT_TRUE(adapter->data_outbox().back().is_cancel()) << "the closed dialog's preview is called off";
    EXPECT_FALSE(host_->dialog_binding());
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// Only the docked dashboard's panes hear the window's input, so only its tabs are lent the
// window's dialog at each look; a card's pick on another dashboard lends its tab the dialog as it
// opens. Either way the window has one dialog, which a sheet the pane opened itself is too.
TEST_F(CardHostReconcile, TheDockedTabsAndAPickedCardShareTheWindowsOneDialog) {
    ListedDashboard other;
    ListedDashboard::Tabs tabs;
    tabs.emplace_back("t-x", kinds_->create("dataview.v1", "t-x",
                                            std::make_shared<const std::string>(testing_dvtab::positions_config()), {},
                                            ui_paint::testing_fonts::fonts()));
    other.add_pane(std::move(tabs));
    std::vector<dashboard_view::Panel> both;
    both.push_back(std::move(other.panel));
    both.push_back(std::move(dashboard_.panel));
    const std::uint64_t docked_id = both[1].id, other_id = both[0].id;
    const auto reconcile_both = [&] { return host_->reconcile_tabs(both, 1, {}, ui_paint::testing_fonts::fonts()); };
    const auto dialog_of = [&](std::uint64_t panel, std::string_view id) {
        const configure::ConfigureDialog* dialog = nullptr;
        visit_panel_dvtab(both, panel, id, [&](DvTab& tab) { dialog = tab.sheet().dialog(); });
        return dialog;
    };

    reconcile_both();
    visit_panel_dvtab(both, docked_id, "t-b", [&](DvTab& tab) { ASSERT_TRUE(tab.open_configure(false)); });
    reconcile_both();
    ASSERT_EQ(host_->dialog_binding(), (DialogBinding{"t-b", docked_id}));
    const configure::ConfigureDialog* opened_by_pane = dialog_of(docked_id, "t-b");
    ASSERT_NE(opened_by_pane, nullptr);
    EXPECT_FALSE(host_->open_card_menu("t-x", other_id, "dataview.v1", {20, 20})) << "one dialog room at a time";

    visit_panel_dvtab(both, docked_id, "t-b", [&](DvTab& tab) {
        for (int step = 0; step < 8 && tab.sheet().open(); ++step)
            tab.key(*dock_key_from_name("Escape", 0), ui_paint::testing_fonts::fonts());
    });
    reconcile_both();
    EXPECT_FALSE(host_->has_room());
    ASSERT_TRUE(host_->open_card_menu("t-x", other_id, "dataview.v1", {20, 20}));
    pick("configure");
    EXPECT_TRUE(reconcile_both());
    EXPECT_EQ(host_->dialog_binding(), (DialogBinding{"t-x", other_id}));
    EXPECT_EQ(dialog_of(other_id, "t-x"), opened_by_pane) << "the window's one dialog";
}

}  // namespace
}  // namespace velmar::velmar_client
