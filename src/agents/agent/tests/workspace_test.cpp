// The agents model over the offline backend: selection with its fetches and preparations, pause
// overrides, removal and restart, and the notices of failed actions.
#include <gtest/gtest.h>

#include "agents/agent/mock.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agent/tests/run_preps.hpp"

namespace velmar::agent {
namespace {

// The constructor already syncs once, so each test starts with the seed list loaded and the
// connection ready.
class WorkspaceTest : public testing::Test {
protected:
    WorkspaceTest() { sync(); }
    // Time moves on by 16 ms with each call, so the clock the workspace and the backend see never
    // stands still or runs backwards.
    bool sync() {
        now += 16;
        return workspace.sync(mock, now);
    }
    // The pointer leads into the workspace's own rows, and a sync that brings a new list replaces
    // them. Look the row up again after a sync, or keep a copy.
    const AgentSession* row(std::string_view name) const {
        for (const AgentSession& held : workspace.rows())
            if (held.display_name == name) return &held;
        return nullptr;
    }

    AgentMock mock;
    AgentWorkspace workspace;
    std::uint64_t now = 1'000'000;
};

TEST_F(WorkspaceTest, SelectionLoadsTemplateAndMemoryAndDropsStaleWork) {
    ASSERT_EQ(workspace.rows().size(), 6u);
    EXPECT_EQ(workspace.connection(), ConnectionState::kReady);

    // The state changes to loading before any sync, since selecting only queues the requests. One
    // sync then sends them, pumps the backend and takes the answers, which leaves two preparations
    // for run_preps to finish.
    workspace.select("session:1");
    EXPECT_TRUE(std::holds_alternative<TemplateState::Loading>(workspace.template_state().value));
    sync();
    EXPECT_TRUE(agent::testing_preps::run_preps(workspace));
    const auto* ready = std::get_if<TemplateState::Ready>(&workspace.template_state().value);
    // The streamed text is evaluated only if the assertion fails, so reading the failed state here
    // cannot throw on the good path.
    ASSERT_NE(ready, nullptr) << std::get<TemplateState::Failed>(workspace.template_state().value).text;
    const auto* memory = std::get_if<MemoryState::Ready>(&workspace.memory_state().value);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->entries.size(), 10u);

    // A preparation that finishes after the selection moved on is dropped.
    workspace.refresh_memory();
    sync();
    // Taking the job out of the queue stands for a worker that has already started on it.
    // Selecting another session can no longer remove it there, so apply_prep has to recognise the
    // result as stale. There is one job because a memory refresh leaves the template alone.
    std::vector<PrepJob> jobs = workspace.take_prep_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    workspace.select("session:6");
    const std::uint64_t stale = workspace.stale_outcomes();
    EXPECT_FALSE(workspace.apply_prep(run_prep(std::move(jobs[0]))));
    EXPECT_EQ(workspace.stale_outcomes(), stale + 1);

    // A list without the selected session clears the selection.
    workspace.remove("session:6");
    sync();
    sync();
    EXPECT_EQ(workspace.selection(), std::nullopt);
    EXPECT_EQ(row("Sandbox"), nullptr);
}

TEST_F(WorkspaceTest, PauseShowsAtOnceAndTheNewerRequestWins) {
    // A copy, because the syncs below replace the rows while the test goes on using this one.
    const AgentSession triage = *row("ops/mail/Invoice Triage");
    workspace.pause(triage.session_id);
    EXPECT_TRUE(workspace.shown_paused(triage));
    // Both requests are still queued. The override now says running, so the answer to the pause
    // does not match it and leaves it alone; the answer to the resume matches and clears it.
    workspace.resume(triage.session_id);
    EXPECT_FALSE(workspace.shown_paused(triage));
    sync();  // both answered, the list shows running again
    EXPECT_FALSE(workspace.shown_paused(*row("ops/mail/Invoice Triage")));
    EXPECT_TRUE(workspace.pause_overrides().empty());

    workspace.pause(triage.session_id);
    sync();
    EXPECT_TRUE(row("ops/mail/Invoice Triage")->paused);
    EXPECT_TRUE(workspace.pause_overrides().empty());
    EXPECT_TRUE(workspace.notices().empty());
}

// The removal's answer queues the launch after that sync has sent its requests, so the launch goes
// out one sync later. In between, the agent is missing from the list.
TEST_F(WorkspaceTest, RestartRelaunchesFromTheSourceAssetOnlyAfterTheRemoval) {
    workspace.restart("session:1");
    sync();  // the removal
    EXPECT_EQ(row("ops/mail/Invoice Triage"), nullptr);
    sync();  // the redeploy
    sync();
    const AgentSession* relaunched = row("ops/mail/Invoice Triage");
    ASSERT_NE(relaunched, nullptr);
    EXPECT_EQ(relaunched->session_id, "session:100");
    EXPECT_EQ(relaunched->source_agent_name, "ops/Invoice Triage");
    // The relaunched session has what the asset gives it: one parameter instead of the three the
    // old session had, and no input channels. Settings made on the old session are not carried
    // over.
    EXPECT_EQ(relaunched->parameters, (std::vector<std::pair<std::string, std::string>>{{"clearHistoryOnInput", "true"}}));
    EXPECT_TRUE(relaunched->input_subscriptions.empty());
    EXPECT_TRUE(workspace.notices().empty());
}

TEST_F(WorkspaceTest, FailedActionsLeaveNoticesUpToTheCap) {
    // This session names an asset the backend does not have, so its removal succeeds and its
    // launch fails.
    AgentSession orphan;
    orphan.session_id = "session:50";
    orphan.display_name = "ops/Orphan";
    orphan.source_agent_name = "gone/Asset";
    mock.add_session(orphan, json::Value(json::Object{}), {});
    sync();

    workspace.restart("session:3");  // no source asset
    workspace.restart("session:50");  // removed, but nothing to relaunch from
    workspace.remove("session:2");
    workspace.remove("session:2");  // the second removal finds nothing
    for (int step = 0; step < 3; ++step) sync();
    // The order shows when each failure becomes known: the missing asset name at once, the second
    // removal with the first sync, and the failed launch a sync later. The first removal of
    // session:2 succeeds and leaves no notice.
    EXPECT_EQ(workspace.notices(),
              (std::vector<std::string>{"Cannot restart 'ops/Calendar Nudge': it records no source agent asset.",
                                        "Failed to remove session 'ops/mail/Receipts': no longer there",
                                        "Stopped 'ops/Orphan' but couldn't relaunch from 'gone/Asset'.\n"
                                        "Agent asset 'gone/Asset' not found"}));
    // An index past the end is ignored, and removing index 0 moves the later notices down by one.
    workspace.dismiss_notice(9);
    EXPECT_EQ(workspace.notices().size(), 3u);
    workspace.dismiss_notice(0);
    EXPECT_EQ(workspace.notices().size(), 2u);

    // Every failed action keeps its notice until it is dismissed, however many there are.
    for (std::size_t attempt = 0; attempt < 25; ++attempt) workspace.restart("session:3");
    // Two notices were left and 25 failed restarts add one each without a sync, which makes 27.
    ASSERT_EQ(workspace.notices().size(), 27u);
    EXPECT_EQ(workspace.notices().front(), "Failed to remove session 'ops/mail/Receipts': no longer there");
    EXPECT_EQ(workspace.notices().back(), "Cannot restart 'ops/Calendar Nudge': it records no source agent asset.");
}

TEST_F(WorkspaceTest, WatchedSessionEventsAndNodePath) {
    mock.set_tick_period(1500);
    workspace.select("session:3");
    sync();
    // Moves the clock on by a whole tick period after the watch request was sent, so the next sync
    // brings the first tick.
    now += 1500;
    sync();
    EXPECT_EQ(workspace.node_path(), "Repeat");
    ASSERT_EQ(workspace.events().size(), 1u);
    EXPECT_EQ(workspace.events()[0].kind, "BtNode");
    // The one event held is a system event, and the default filter hides those, so the log has an
    // entry while the view shows none.
    EXPECT_TRUE(visible_event_indices(workspace.events(), {}).empty());
}

}  // namespace
}  // namespace velmar::agent
