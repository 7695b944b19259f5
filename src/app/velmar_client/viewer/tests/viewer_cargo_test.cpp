// Dashboards moving between viewers: a panel leaves one stage whole and lands on another; a pane
// taken out of a dashboard and carried into a window goes back into that dashboard when its
// window gives it up, or onto the ring as a panel of its own when the dashboard is gone.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

Fonts cargo_fonts() { return Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()); }

struct Foreign final : DashboardPayload {};

class ViewerCargo : public testing::Test {
protected:
    ViewerCargo()
        : root_(cargo_fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines_),
          window_(cargo_fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines_) {
        for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            root_.place_dashboard(placement);
        window_.become_dashboard_window();
    }
    std::vector<std::uint64_t> ids(const RootViewer& viewer) const {
        std::vector<std::uint64_t> out;
        for (const ViewerPanel& panel : viewer.panels()) out.push_back(panel.id);
        return out;
    }
    // The first pane of panel `index`, taken out of its dashboard as its pop-out button does.
    std::unique_ptr<DashboardPayload> pane_out_of(RootViewer& viewer, std::size_t index) {
        dashboard_view::Panel& panel = viewer.stage().panels()[index];
        const docking::PanelId pane = panel.surface->pane_ids().front();
        const dashboard_view::PaneHome home = panel.surface->split_of(pane);
        std::optional<std::string> title = panel.surface->pane_title(pane);
        return std::make_unique<PanelCargo>(std::move(title), panel.surface->remove_pane(pane), PaneOrigin{panel.id, home});
    }
    std::ostringstream lines_;
    RootViewer root_;
    RootViewer window_;
};

TEST_F(ViewerCargo, APanelMovesWholeAndTheSelectionStaysOnItsPanel) {
    const std::vector<std::uint64_t> before = ids(root_);
    ASSERT_EQ(before.size(), 4u);
    root_.focus_panel(3);
    std::unique_ptr<DashboardPayload> cargo = root_.take_panel(1);
    ASSERT_TRUE(cargo);
    EXPECT_EQ(cargo->title(), "FX Desk");
    EXPECT_EQ(ids(root_), (std::vector<std::uint64_t>{before[0], before[2], before[3]}));
    EXPECT_EQ(root_.selected_index(), 2u) << "the selected panel moved down one place";

    const std::size_t at = window_.add_panel(nullptr, std::move(cargo));
    window_.focus_panel(at);
    EXPECT_EQ(ids(window_), std::vector<std::uint64_t>{before[1]});
    EXPECT_EQ(window_.selected_index(), 0u);
    EXPECT_EQ(window_.panel_pane_count(0), 1u);
    EXPECT_FALSE(root_.take_panel(9));
}

TEST_F(ViewerCargo, ACarriedPaneGoesBackIntoItsDashboardOrOntoTheRing) {
    const std::uint64_t risk = root_.panels()[0].id;
    ASSERT_EQ(root_.panel_pane_count(0), 2u);
    std::unique_ptr<DashboardPayload> pane = pane_out_of(root_, 0);
    const std::optional<std::string> tab = pane->title();
    ASSERT_TRUE(tab);
    window_.add_panel(nullptr, std::move(pane));
    EXPECT_EQ(root_.panel_pane_count(0), 1u);
    ASSERT_EQ(window_.panel_count(), 1u);
    EXPECT_EQ(window_.panel_caption(0), *tab) << "the panel around the pane is titled by its tab";

    // The window gives the pane up: it goes back into Risk, not onto the ring.
    const std::size_t back = root_.add_panel(nullptr, window_.take_panel(0));
    EXPECT_EQ(window_.panel_count(), 0u);
    EXPECT_EQ(root_.panel_id(back), risk);
    EXPECT_EQ(root_.panel_count(), 4u);
    EXPECT_EQ(root_.panel_pane_count(0), 2u);

    // Out again, and Risk closes meanwhile: the pane lands on the ring as a panel of its own.
    window_.add_panel(nullptr, pane_out_of(root_, 0));
    root_.take_panel(0);
    const std::size_t landed = root_.add_panel(nullptr, window_.take_panel(0));
    EXPECT_EQ(root_.panel_count(), 4u);
    EXPECT_EQ(root_.panel_caption(landed), *tab);
    EXPECT_EQ(root_.panel_pane_count(landed), 1u);

    // A pane that brings no tab title lands under the plain name.
    std::unique_ptr<DashboardPayload> untitled = pane_out_of(root_, landed);
    const std::size_t plain = root_.add_panel(
        nullptr, std::make_unique<PanelCargo>(std::nullopt, static_cast<PanelCargo&>(*untitled).take_pane(), std::nullopt));
    EXPECT_EQ(root_.panel_caption(plain), "Pane");
}

TEST_F(ViewerCargo, ContentOfAnotherKindIsRefusedWithALine) {
    EXPECT_EQ(root_.add_panel(nullptr, std::make_unique<Foreign>()), 4u);
    EXPECT_EQ(root_.panel_count(), 4u);
    EXPECT_NE(lines_.str().find("[viewer] content of another kind cannot come on this stage -- it is dropped"),
              std::string::npos);
}

TEST_F(ViewerCargo, ACarriedPaneIsPreviewedOnlyByADockedDashboardAndGoesHomeOnlyToItsPlace) {
    std::unique_ptr<DashboardPayload> pane = pane_out_of(root_, 0);
    ASSERT_EQ(root_.panel_pane_count(0), 1u);
    // On the ring, or in a window without a dashboard, nothing takes the carry.
    EXPECT_FALSE(root_.offer_carry(600, 400, *pane));
    EXPECT_FALSE(window_.offer_carry(600, 400, *pane));
    EXPECT_FALSE(pane->empty());

    // Docked, FX Desk previews the pane and gives it back on request, whole.
    root_.focus_panel(1);
    ASSERT_TRUE(root_.offer_carry(600, 400, *pane));
    EXPECT_TRUE(pane->empty());
    EXPECT_TRUE(root_.dragging_pane());
    EXPECT_TRUE(root_.take_carried(*pane));
    EXPECT_FALSE(pane->empty());
    EXPECT_FALSE(root_.dragging_pane());
    EXPECT_EQ(root_.panel_pane_count(1), 1u) << "the preview left nothing behind";

    // Home is Risk's slot: another viewer gives it back, Risk's takes it.
    pane = window_.accept_home_place(std::move(pane));
    ASSERT_TRUE(pane);
    EXPECT_FALSE(root_.accept_home_place(std::move(pane)));
    EXPECT_EQ(root_.panel_pane_count(0), 2u);

    // A tab torn off its pane has no slot to go back to.
    dashboard_view::Panel& risk = root_.stage().panels()[0];
    auto torn = std::make_unique<PanelCargo>("Torn", risk.surface->remove_pane(risk.surface->pane_ids().front()), std::nullopt);
    EXPECT_TRUE(root_.accept_home_place(std::move(torn)));
}

TEST_F(ViewerCargo, ATornOffTabGoesBackAsTabsOfThePaneItCameOff) {
    dashboard_view::Panel& risk = root_.stage().panels()[0];
    const std::vector<docking::PanelId> panes = risk.surface->pane_ids();
    ASSERT_EQ(panes.size(), 2u);
    const auto tabs_of = [&](docking::PanelId pane) { return risk.surface->content_of(pane)->tabs_info().tabs.size(); };
    const std::size_t tabs_before = tabs_of(panes.front());
    const std::size_t torn_tabs = tabs_of(panes.back());
    const docking::PanelSlot home{.kind = docking::PanelSlot::Kind::kNone, .anchor = panes.front()};
    std::unique_ptr<DashboardPayload> tab =
        std::make_unique<PanelCargo>("Torn", risk.surface->remove_pane(panes.back()), PaneOrigin{risk.id, home});
    EXPECT_EQ(tab->home(), (PanelHome{HomeKind::kValue, risk.id, panes.front()}));
    // Not a place in the layout, and not a pane of another viewer's dashboards.
    tab = root_.accept_home_place(std::move(tab));
    ASSERT_TRUE(tab);
    tab = window_.offer_to_panel(std::move(tab), cargo_fonts());
    ASSERT_TRUE(tab);
    EXPECT_FALSE(root_.offer_to_panel(std::move(tab), cargo_fonts()));
    EXPECT_EQ(risk.surface->pane_ids(), std::vector<docking::PanelId>{panes.front()});
    EXPECT_EQ(tabs_of(panes.front()), tabs_before + torn_tabs);

    // Its pane gone meanwhile: nobody takes it back.
    const docking::PanelSlot gone{.kind = docking::PanelSlot::Kind::kNone, .anchor = 9999};
    auto orphan = std::make_unique<PanelCargo>("Torn", risk.surface->remove_pane(panes.front()), PaneOrigin{risk.id, gone});
    EXPECT_TRUE(root_.offer_to_panel(std::move(orphan), cargo_fonts()));
}

}  // namespace
}  // namespace velmar::velmar_client
