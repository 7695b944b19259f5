// Swapping a hosted tab's kind and back, and reaching a data-view tab by panel and instance id.
#include <gtest/gtest.h>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_client {
namespace {

using testing_dvtab::ListedDashboard;
using testing_dvtab::ListedHubTab;

class SwappedTabs : public testing::Test {
protected:
    void SetUp() override {
        register_pane_kinds(kinds_, DataViewKindServices{.tab = testing_dvtab::served_services(), .pool = nullptr},
                            [](ui_paint::FontSystem&, const tabpane::TabStyle&, std::string_view id,
                               tabpane::SavedHalf) { return std::make_unique<ListedHubTab>(std::string(id)); });
        std::unique_ptr<tabpane::Component> tab = kinds_.create(
            "dataview.v1", "t-pos", std::make_shared<const std::string>(testing_dvtab::positions_config()), {},
            ui_paint::testing_fonts::fonts());
        tab->restore_personal(std::make_shared<const std::string>(R"({"mode":"chart"})"));
        dashboard_.add_pane(testing_dvtab::tabs_of(std::pair{std::string("Positions"), std::move(tab)}));
        dashboard_.panel.dirty = false;
    }

    std::span<dashboard_view::Panel> panels() { return {&dashboard_.panel, 1}; }
    tabpane::TabPane& pane() {
        return dynamic_cast<tabpane::TabPane&>(*dashboard_.surface.content_of(dashboard_.surface.pane_ids().front()));
    }
    docking::TabRecord only_tab() { return pane().tabs_info().tabs.at(0); }

    tabpane::ComponentRegistry kinds_;
    ListedDashboard dashboard_;
    TabKindSwaps swaps_{0xbeef};
};

TEST_F(SwappedTabs, AKindSwappedAwayAndBackComesBackFromWhatItSaved) {
    const docking::TabRecord before = only_tab();
    ASSERT_TRUE(before.config && before.personal);

    swaps_.swap(panels(), TabSwap{"t-pos", dashboard_.panel.id, "hub.v1"}, kinds_, {},
                ui_paint::testing_fonts::fonts());
    docking::TabRecord hub = only_tab();
    EXPECT_EQ(hub.title, "Positions") << "the tab keeps its header";
    EXPECT_EQ(hub.type_id, "hub.v1");
    EXPECT_EQ(hub.instance_id, "t-beef-s1");
    EXPECT_TRUE(dashboard_.panel.dirty);
    ASSERT_NE(swaps_.stash_of("t-beef-s1"), nullptr);
    EXPECT_EQ(swaps_.stash_of("t-beef-s1")->count("dataview.v1"), 1u);
    EXPECT_EQ(swaps_.stash_of("t-pos"), nullptr) << "the stash moved with the tab";

    swaps_.swap(panels(), TabSwap{"t-beef-s1", dashboard_.panel.id, "dataview.v1"}, kinds_, {},
                ui_paint::testing_fonts::fonts());
    const docking::TabRecord back = only_tab();
    EXPECT_EQ(back.type_id, "dataview.v1");
    EXPECT_EQ(back.instance_id, "t-beef-s2");
    ASSERT_TRUE(back.config && back.personal);
    EXPECT_EQ(dataview_pane::decode_config(*back.config), dataview_pane::decode_config(*before.config));
    EXPECT_EQ(*back.personal, *before.personal);
    const TabKindSwaps::KindStash* stash = swaps_.stash_of("t-beef-s2");
    ASSERT_NE(stash, nullptr);
    EXPECT_EQ(stash->count("dataview.v1"), 0u) << "the kind shown now is not stashed";
    EXPECT_EQ(stash->count("hub.v1"), 1u);
}

// A kind that no longer accepts the config stashed for it gets a fresh tab, not the stash.
TEST_F(SwappedTabs, AStashedConfigTheKindRefusesIsLeftOut) {
    const docking::TabRecord before = only_tab();
    swaps_.swap(panels(), TabSwap{"t-pos", dashboard_.panel.id, "hub.v1"}, kinds_, {}, ui_paint::testing_fonts::fonts());
    const auto data_view = std::ranges::find(kinds_.entries(), std::string("dataview.v1"), &tabpane::PaneKind::type_id);
    ASSERT_NE(data_view, kinds_.entries().end());
    tabpane::ComponentFactory factory = data_view->factory;
    kinds_.register_kind("dataview.v1", "Data view", std::move(factory), [](std::string_view) { return false; });
    swaps_.swap(panels(), TabSwap{"t-beef-s1", dashboard_.panel.id, "dataview.v1"}, kinds_, {},
                ui_paint::testing_fonts::fonts());
    const docking::TabRecord back = only_tab();
    EXPECT_EQ(back.type_id, "dataview.v1");
    EXPECT_FALSE(back.config &&
                 dataview_pane::decode_config(*back.config) == dataview_pane::decode_config(*before.config));
    EXPECT_FALSE(back.personal && *back.personal == *before.personal);
}

TEST_F(SwappedTabs, ASwapWhoseTabIsGoneIsLoggedAndChangesNothing) {
    for (const TabSwap swap : {TabSwap{"t-closed", dashboard_.panel.id, "hub.v1"}, TabSwap{"t-pos", 999, "hub.v1"}}) {
        SCOPED_TRACE(swap.tab_id);
        test_support::LogCapture log;
        EXPECT_TRUE(swaps_.swap(panels(), swap, kinds_, {}, ui_paint::testing_fonts::fonts()));
        EXPECT_EQ(
            log.matching("[dvhost] swap target '" + swap.tab_id + "' vanished before the pick landed; dropped").size(),
            1u);
        EXPECT_EQ(only_tab().instance_id, "t-pos");
        EXPECT_FALSE(dashboard_.panel.dirty);
    }
}

TEST_F(SwappedTabs, APanelsDataViewTabIsReachedByItsIdOnly) {
    struct Case {
        std::uint64_t panel;
        const char* tab;
        int visits;
    };
    const Case cases[] = {{dashboard_.panel.id, "t-pos", 1}, {dashboard_.panel.id, "t-other", 0}, {999, "t-pos", 0}};
    for (const Case& c : cases) {
        int visits = 0;
        visit_panel_dvtab(panels(), c.panel, c.tab, [&](DvTab& tab) {
            EXPECT_EQ(tab.instance_id(), "t-pos");
            ++visits;
        });
        EXPECT_EQ(visits, c.visits) << c.tab;
    }
    swaps_.swap(panels(), TabSwap{"t-pos", dashboard_.panel.id, "hub.v1"}, kinds_, {},
                ui_paint::testing_fonts::fonts());
    int visits = 0;
    visit_panel_dvtab(panels(), dashboard_.panel.id, "t-beef-s1", [&](DvTab&) { ++visits; });
    EXPECT_EQ(visits, 0) << "a hub tab is not a data view";
}

}  // namespace
}  // namespace velmar::velmar_client
