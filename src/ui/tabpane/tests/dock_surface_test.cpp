// Tab panes driven by a real dock: a tab torn out of a pane's header travels with the pointer as
// the dock's carry and lands beside a pane, or goes back to its pane when the drag is cancelled.
#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "ui/docking/dock.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::tabpane {
namespace {

class Named : public Component {
public:
    explicit Named(std::string instance) : instance_(std::move(instance)) {}
    std::optional<Description> describe() const override { return Description{"named.v1", instance_}; }

private:
    std::string instance_;
};

class DockSurfaceTest : public ::testing::Test {
protected:
    DockSurfaceTest() {
        PaneServices services;
        services.new_tab = [](FontSystem&, const TabStyle&) { return Tab{"New", std::make_unique<Named>("new")}; };
        services.style_source = [](const DockStyle& dock) { return TabStyle::derive(dock, tab_size_preset(0, true)); };
        services.actions = client_header_actions();
        auto pane = std::make_unique<TabPane>(0, services, true, dock_.style(), fonts_);
        for (const char* title : {"A", "B"}) pane->add_tab(Tab{title, std::make_unique<Named>(title)}, fonts_);
        dock_.set_viewport({0, 0, 600, 400});
        first_ = dock_.insert(std::move(pane), 0, std::nullopt).value_or(0);
    }

    TabPane& pane(docking::PanelId id) { return dynamic_cast<TabPane&>(*dock_.panel(id)); }

    // Presses tab B of the first pane and drags it 40 px below the header.
    void tear_off_b() {
        dock_.tick(1.0f);
        ui_paint::Painter painter;
        dock_.paint(painter, records_, fonts_);  // lays the header out
        const ui_paint::Rect tab = pane(first_).strip().item_rects()[1];
        const float x = tab.x + tab.width / 2, y = tab.y + tab.height / 2;
        ASSERT_TRUE(dock_.press(x, y, 0, fonts_));
        dock_.drag_move(x + 5, y, fonts_);
        dock_.drag_move(x + 5, tab.y + tab.height + 40, fonts_);
        ASSERT_TRUE(dock_.is_dragging());
    }

    platform::FontSystem& fonts_ = ui_paint::testing_fonts::fonts();
    docking::Dock dock_{nullptr};
    ui_paint::Records records_;  // what the panes hand the window; these tests only lay out
    docking::PanelId first_ = 0;
};

TEST_F(DockSurfaceTest, ATornTabLandsInANewPaneBesideTheTarget) {
    tear_off_b();
    EXPECT_EQ(pane(first_).tab_count(), 1u);
    dock_.drag_move(560, 200, fonts_);  // the right edge of the only pane
    ASSERT_TRUE(dock_.drop_target());
    EXPECT_EQ(dock_.drop_target()->side, docking::Side::kRight);
    dock_.release(0, fonts_);
    const std::vector<docking::PanelId> leaves = dock_.leaf_ids();
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0], first_);
    EXPECT_EQ(pane(leaves[1]).selected_title(), "B");
    EXPECT_EQ(pane(first_).selected_title(), "A");
}

TEST_F(DockSurfaceTest, ACancelledTearOffGoesBackToItsPane) {
    tear_off_b();
    dock_.cancel_gesture(0, fonts_);
    EXPECT_EQ(dock_.leaf_ids().size(), 1u);
    const docking::TabsInfo info = pane(first_).tabs_info();
    ASSERT_EQ(info.tabs.size(), 2u);
    EXPECT_EQ(info.tabs[1].title, "B");
    EXPECT_EQ(info.selected, 1u);
}

}  // namespace
}  // namespace velmar::tabpane
