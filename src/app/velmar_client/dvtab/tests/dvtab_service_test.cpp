// A window's data-view tabs served in one pump: the offline service answers them through the hub,
// a dashboard refresh asks that dashboard's tabs again, a refresh of all asks every tab, and what
// only the App can do goes up with the tab it came from.
#include <gtest/gtest.h>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

// The area starts at the origin, so the rectangles the pane reports can be clicked as they are,
// with no offset added.
constexpr tabpane::Rect kServedTabArea{0.0f, 0.0f, 1000.0f, 700.0f};

class ServedDashboards : public testing::Test {
protected:
    // Serving here means each test starts with both tabs answered, so a later pending state comes
    // from the test's own action.
    void SetUp() override {
        panels_ = testing_dvtab::position_dashboards({"t-left", "t-right"});
        serve();
    }

    // Pumps until no tab waits for the service; true when any pump changed something.
    bool serve() {
        bool changed = false;
        // The bound ends the loop even if a tab is never answered; the tests then see it through
        // pending(). The check comes after the pump, so at least one pump runs even when nothing
        // waits.
        for (int frame = 0; frame < 12; ++frame) {
            TabServeResult served = serve_dashboard_tabs(panels_, hub_, service_);
            changed |= served.changed;
            // The result lasts for one pump only, so its asks are moved to the fixture before the
            // next one.
            for (DashboardTabAsk& ask : served.asks) asks_.push_back(std::move(ask));
            if (!pending("t-left") && !pending("t-right")) break;
        }
        return changed;
    }
    // The id must be that of a tab made in SetUp, since the result is dereferenced without a
    // check. Every panel is visited because the caller does not say which one holds the tab.
    DvTab& tab(std::string_view id) {
        DvTab* found = nullptr;
        for (dashboard_view::Panel& panel : panels_)
            visit_panel_dvtab(panels_, panel.id, id, [&](DvTab& tab) { found = &tab; });
        return *found;
    }
    bool pending(std::string_view id) { return tab(id).adapter().has_pending(); }
    // The pane's actions menu entry `entry`, chosen on the tab `id`.
    void choose(std::string_view id, std::string_view entry) {
        DvTab& target = tab(id);
        // The pointer is moved to the spot before the press, as a real click would arrive.
        const auto click = [&](tabpane::Point at, std::uint32_t buttons) {
            target.drag_move(at);
            target.press(at, buttons);
            target.release();
        };
        const auto paint = [&] {
            ui_paint::Painter painter;
            ui_paint::Records records;
            target.paint(painter, records, kServedTabArea, ui_paint::testing_fonts::fonts());
        };
        // Painting lays out the pane before the right click, and the second paint lays out the
        // opened menu, whose entry rectangles are read next.
        paint();
        click({200.0f, 200.0f}, DvTab::kSecondaryPress);
        paint();
        const std::vector<ui_core::MenuItem>& items = target.pane().actions_menu().items;
        for (std::size_t index = 0; index < items.size(); ++index)
            if (items[index].id == entry) {
                const ui_paint::Rect rect = target.pane().menu_entry_rect(index);
                return click({rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}, 0);
            }
        ADD_FAILURE() << "no menu entry " << entry;
    }

    std::vector<dashboard_view::Panel> panels_;
    velmar_dataview::MockService service_{"20260913"};
    dataview_feed::DataViewHub hub_;
    std::vector<DashboardTabAsk> asks_;
};

TEST_F(ServedDashboards, TheServiceAnswersEveryTabAndItsPanelRedraws) {
    for (const char* id : {"t-left", "t-right"}) {
        EXPECT_FALSE(pending(id)) << id;
        EXPECT_TRUE(tab(id).pane().current_build()) << id << " shows its rows";
    }
    // The answers served in SetUp may have marked the panels, so the flags are cleared to show
    // what the quiet pump alone does.
    panels_[0].dirty = panels_[1].dirty = false;
    EXPECT_FALSE(serve()) << "a quiet pump changes nothing";
    EXPECT_FALSE(panels_[0].dirty);
}

TEST_F(ServedDashboards, RefreshesStayWithTheDashboardsAndOtherAsksGoUp) {
    choose("t-left", "refresh-dashboard");
    // One direct pump instead of serve(), which would go on until the answer came and hide the
    // pending state checked below.
    TabServeResult served = serve_dashboard_tabs(panels_, hub_, service_);
    EXPECT_TRUE(served.asks.empty()) << "a refresh is the dashboard's own";
    EXPECT_TRUE(pending("t-left"));
    EXPECT_FALSE(pending("t-right")) << "the other dashboard is not asked again";
    // Settles the left tab first, so that its pending state after the next choice can come only
    // from "refresh-all".
    serve();

    choose("t-right", "refresh-all");
    serve_dashboard_tabs(panels_, hub_, service_);
    EXPECT_TRUE(pending("t-left"));
    EXPECT_TRUE(pending("t-right"));
    serve();

    choose("t-right", "copy-spec");
    served = serve_dashboard_tabs(panels_, hub_, service_);
    // Asserted, not expected, because the lines below index the first ask.
    ASSERT_EQ(served.asks.size(), 1u);
    // "t-right" was the second id given to position_dashboards, so its dashboard is panels_[1].
    EXPECT_EQ(served.asks[0].panel_id, panels_[1].id);
    EXPECT_EQ(served.asks[0].tab_id, "t-right");
    EXPECT_EQ(served.asks[0].ask.action, (dataview_pane::PaneAction{dataview_pane::PaneAction::Kind::kCopySpec}));
}

}  // namespace
}  // namespace velmar::velmar_client
