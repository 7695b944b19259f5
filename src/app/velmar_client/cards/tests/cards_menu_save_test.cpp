// The workspace menu over the persistence host: an edit the walk has not reconciled yet offers
// "Save" at once, because the menu hands the host the panel's current surface revision.
#include <gtest/gtest.h>

#include <string>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"

namespace velmar::velmar_client {
namespace {

class MenuOverPersistHost : public PersistHostTest {
protected:
    // The enabled state of the dashboard's "Save" row as the menu opens now.
    std::optional<bool> save_enabled(window_fakes::WindowsFixture& f) {
        DvHost cards(nullptr, 1);
        if (!open_workspace_menu(f.app, 0, cards, host_.get(), {10, 10}, {})) return std::nullopt;
        for (const ui_core::MenuItem& item : cards.menu().items)
            if (item.id == "dash:save") return item.enabled;
        return std::nullopt;
    }
};

TEST_F(MenuOverPersistHost, AnEditNotYetWalkedEnablesSave) {
    boot();
    open({"d-1"});
    const PanelId own = panel_of("d-1");
    window_fakes::WindowsFixture f;
    f.root->hold({own});
    f.root->selected = own;
    f.root->is_docked = true;
    f.root->revision_of = [this](std::uint64_t panel) { return stage_.panel(panel).revision(); };

    pump(true);
    EXPECT_EQ(save_enabled(f), false) << "a walked, clean, saved dashboard has nothing to save";
    stage_.panel(own).retitle_first_tab("Exposure (net)");
    EXPECT_EQ(save_enabled(f), true) << "the edit the walk has not seen yet counts";
    later(300);
    pump();
    EXPECT_EQ(save_enabled(f), true) << "walked, the dashboard is dirty";
}

}  // namespace
}  // namespace velmar::velmar_client
