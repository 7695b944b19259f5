// The pane's refresh kind reaches the offline hub as a change: the hosting rebuilds, as the live
// session does, instead of dropping it.
#include <gtest/gtest.h>

#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/shell.hpp"

namespace velmar::hub_slot {
namespace {

TEST(HubCoreActions, ARefreshRebuildsTheOfflineHosting) {
    HubSlot slot = HubSlot::new_mock();
    HubCore core(slot);
    core.clear_dirty();
    core.run_actions({hub::HubPaneOutput{hub::HubPaneOutput::ViewStateChanged{}}});
    EXPECT_TRUE(core.dirty());
    core.clear_dirty();
    core.run_actions();
    EXPECT_FALSE(core.dirty()) << "nothing queued, nothing rebuilt";
}

}  // namespace
}  // namespace velmar::hub_slot
