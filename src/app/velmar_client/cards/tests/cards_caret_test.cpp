// The caret of a pane whose tabs do not all fit: its press asks the card host for a list, and the
// list offers every tab of the pane in the strip's order, those on show as well as the hidden ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using testing_dvtab::ListedDashboard;
using testing_dvtab::ListedHubTab;

TEST(CardHostCaret, TheCaretsListHoldsEveryTab) {
    ListedDashboard dashboard;
    ListedDashboard::Tabs tabs;
    for (int index = 1; index <= 7; ++index)
        tabs.emplace_back("Quarterly positions " + std::to_string(index),
                          std::make_unique<ListedHubTab>("t-" + std::to_string(index)));
    dashboard.add_pane(std::move(tabs));
    dashboard_view::DashSurface& surface = dashboard.surface;
    surface.set_rect({0, 0, 420, 300});
    for (int frame = 0; frame < 60; ++frame) surface.update(1.0f / 60.0f);
    ui_paint::Painter painter;
    ui_paint::Records records;
    surface.paint(painter, records, ui_paint::testing_fonts::fonts());

    const docking::PanelId pane_id = surface.pane_ids().front();
    auto& pane = dynamic_cast<tabpane::TabPane&>(*surface.content_of(pane_id));
    const std::vector<std::pair<std::uint64_t, std::string>> hidden = pane.hidden_titles();
    ASSERT_FALSE(hidden.empty()) << "seven long titles fit a 420 px strip";
    ASSERT_LT(hidden.size(), pane.strip().items.size());

    const ui_paint::Rect caret = pane.caret_rect();
    const float x = caret.x + caret.width / 2, y = caret.y + caret.height / 2;
    surface.pointer_pressed(x, y, ui_paint::testing_fonts::fonts());
    surface.release(ui_paint::testing_fonts::fonts());
    DvHost host(testing_dvtab::client_kinds(), 0xfeed);
    ASSERT_TRUE(host.route_verbs({&dashboard.panel, 1}, {x, y}));
    std::vector<std::string> rows, wanted;
    for (const ui_core::MenuItem& item : host.menu().items) rows.push_back(item.id);
    std::vector<std::string> labels, titles;
    for (const ui_core::MenuItem& item : host.menu().items) labels.push_back(item.label);
    for (const auto& item : pane.strip().items) {
        wanted.push_back("tab:" + std::to_string(item.id));
        titles.emplace_back(item.label.text());
    }
    EXPECT_EQ(rows, wanted);
    EXPECT_EQ(labels, titles);
}

}  // namespace
}  // namespace velmar::velmar_client
