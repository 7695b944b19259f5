// What a panel's caption badge is told of its dashboard: the owner, the pinned version and the
// state, as the persistence host reports them for each panel.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

TEST_F(PersistHostTest, ThePanelBadgeCarriesOwnerPinAndState) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}, {"d-3", dp::VersionRef::pin(1)}, {"d-99", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    boot();
    const PanelId own = panel_of("d-1"), foreign = panel_of("d-3");
    ASSERT_EQ(host_->placeholders().size(), 1u);
    const PanelId tile = host_->placeholders().begin()->first;

    EXPECT_EQ(host_->dirty_state(own), std::nullopt) << "a clean dashboard of the user's own says nothing";
    const PanelStatus status = host_->panel_status(foreign);
    EXPECT_EQ(host_->dirty_state(foreign),
              (PanelBadge{.owner_id = status.owner_id, .owner_name = status.owner_name, .pinned = 1u, .state = 2}));
    EXPECT_FALSE(status.owner_id.empty());
    EXPECT_EQ(host_->dirty_state(tile), (PanelBadge{.state = 6})) << "a dashboard that could not load is unavailable";

    // An edit of the user's own dashboard is unsaved; an edit of another's is changed, not saved.
    stage_.panel(own).retitle_first_tab("Exposure (net)");
    stage_.panel(foreign).retitle_first_tab("Borrowed");
    later(300);
    pump();
    EXPECT_EQ(host_->dirty_state(own), (PanelBadge{.state = 1}));
    const std::optional<PanelBadge> changed = host_->dirty_state(foreign);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->state, 4);
    EXPECT_EQ(changed->pinned, std::optional<std::uint32_t>(1u));
}

// The windows compare their panels only when the host's counters move: a rename, which changes
// neither a mark nor a record count, must move them, or a window keeps the old caption.
TEST_F(PersistHostTest, ARenameMovesTheCountersTheWindowsFollow) {
    dp::DashboardUserState record;
    record.open = {{"d-1", dp::VersionRef::latest()}};
    write_workspace("desk.head", record);
    boot();
    const PanelId own = panel_of("d-1");
    const std::string before_name = host_->panel_name(own);
    ASSERT_FALSE(before_name.empty());
    const auto before = host_->change_counters();

    ASSERT_TRUE(host_->ask_rename(own));
    pump();
    press(DialogAnswer::kCommitMeta, "House risk (net)");
    for (int step = 0; step < 20 && host_->panel_name(own) == before_name; ++step) {
        later(50);
        pump();
    }
    ASSERT_EQ(host_->panel_name(own), "House risk (net)");
    const auto after = host_->change_counters();
    EXPECT_EQ(host_->dirty_state(own), std::nullopt) << "the mark did not move";
    EXPECT_EQ((std::array{after[0], after[1], after[2], after[3]}),
              (std::array{before[0], before[1], before[2], before[3]}))
        << "no record came or went";
    EXPECT_NE(after[4], before[4]) << "the marks counter covers the stored name";
}

}  // namespace
}  // namespace velmar::velmar_client
