#include <gtest/gtest.h>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/data_seam/mock_backend.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "base/clock.hpp"

namespace velmar::sql_workspace {
namespace {

// The workspace against the offline database, pumped the way the data slot pumps it.
struct MockWorkspaceRig {
    ManualClock clock;
    data_seam::MockBackend backend{agentdata::mock::seed(), clock};
    SqlWorkspace workspace;

    void settle() {
        for (int round = 0; round < 6; ++round) {
            workspace.pump(backend, 0);
            workspace.prepare_pending();
        }
    }
    const TabRun& current() const { return *workspace.tab_run(*workspace.current_tab()); }
};

TEST(SqlWorkspaceOffline, OpensTheFirstTablePagesConfirmsAWriteAndShowsItsHistory) {
    MockWorkspaceRig rig;
    rig.settle();
    ASSERT_TRUE(rig.workspace.catalogue());
    ASSERT_TRUE(rig.workspace.current_tab());
    const TabId browse = *rig.workspace.current_tab();
    const SqlTab tab = *rig.workspace.find_tab(browse);  // a copy: opening tabs moves them
    EXPECT_EQ(rig.workspace.link_state(), 1);
    ASSERT_TRUE(rig.current().raw_page) << (rig.current().error ? rig.current().error->message : "");
    EXPECT_FALSE(rig.current().raw_page->key_positions.empty()) << "the description supplies the key";

    // A result longer than a page comes a page at a time (the seed's tables are short of 500).
    rig.workspace.set_page_size_override(150);
    const TabId wide = rig.workspace.new_tab(tab.schema);
    rig.workspace.run(wide, "SELECT * FROM entry ORDER BY id");
    rig.settle();
    const TabRun& paged = *rig.workspace.tab_run(wide);
    ASSERT_TRUE(paged.raw_page) << (paged.error ? paged.error->message : "");
    EXPECT_EQ(paged.raw_page->page.rows.size(), 150u);
    EXPECT_TRUE(paged.raw_page->page.more);
    for (int page = 0; page < 3; ++page) {
        rig.workspace.load_more(wide);
        rig.settle();
    }
    EXPECT_EQ(rig.workspace.tab_run(wide)->raw_page->page.rows.size(), 400u);
    EXPECT_FALSE(rig.workspace.tab_run(wide)->raw_page->page.more);
    EXPECT_EQ(*rig.workspace.tab_run(wide)->raw_page->page.rows.back()[0].as_int(), 400);

    // A write over many rows waits for the user's confirmation, then runs with the token.
    const std::string write = "UPDATE entry SET note = 'checked'";
    rig.workspace.run(wide, write);
    rig.settle();
    ASSERT_TRUE(rig.workspace.pending_confirm()) << (rig.workspace.tab_run(wide)->error ? rig.workspace.tab_run(wide)->error->message : "");
    EXPECT_GT(rig.workspace.pending_confirm()->estimate, 50u);
    rig.workspace.confirm_write(wide);
    rig.settle();
    EXPECT_FALSE(rig.workspace.pending_confirm());
    EXPECT_EQ(rig.workspace.tab_run(wide)->affected, rig.workspace.catalogue()->find_relation(tab.schema, "entry")->rows);

    // The row's audit history names the write.
    rig.workspace.open_row_dock(browse, 0);
    rig.settle();
    const RowDock& dock = rig.workspace.row_dock();
    EXPECT_FALSE(dock.loading);
    EXPECT_FALSE(dock.history_error) << dock.history_error->message;
    if (tab.link && tab.link->relation == "entry") EXPECT_FALSE(dock.history.empty());

    // A viewer's write is refused before it reaches the database.
    rig.backend.database().set_level(agentdata::SchemaAccess::kViewer);
    rig.workspace.refresh_catalogue();
    rig.settle();
    rig.workspace.run(wide, write);
    EXPECT_EQ(rig.workspace.notices().back(), "You are a Viewer on " + tab.schema + " — writes are not allowed.");
}

}  // namespace
}  // namespace velmar::sql_workspace
