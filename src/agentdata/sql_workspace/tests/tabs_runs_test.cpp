/*
 * Pins how tabs are numbered, focused and closed, and how a run goes from its text to a request, a
 * reply and the tab's state. run() sorts the text into read, plan or write and may refuse it with
 * a notice; what it accepts waits until a pump hands it to the fake backend, and a reply counts
 * only under the job number that is still current for the tab. Writes need a loaded catalogue with
 * a sufficient level, so tests that expect one to go out call load_catalogue() first. Tests on a
 * bare SqlWorkspace have no backend and never pump.
 */
#include <gtest/gtest.h>

#include "agentdata/sql_workspace/tests/workspace_fixture.hpp"

namespace velmar::sql_workspace {
namespace {

using testing_fake::WorkspaceRig;
using testing_fake::page_of;
namespace out = agentdata::outcome;

TEST(SqlWorkspaceTabs, IdsGrowAndFreeTabsAreNumberedByCount) {
    SqlWorkspace workspace;
    const TabId first = workspace.new_tab("s");
    const TabId second = workspace.new_tab("s");
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(workspace.find_tab(second)->title, "Query 2");
    workspace.open_relation("s", "people");  // relation tabs do not count
    EXPECT_EQ(workspace.find_tab(3)->title, "people");
    EXPECT_EQ(workspace.find_tab(3)->initial_text, "SELECT *\nFROM \"s\".\"people\"");
    workspace.close_tab(first);
    // The only free tab left is the second one, so the count gives 2 again and both tabs carry the
    // title Query 2.
    const TabId again = workspace.new_tab("s");
    EXPECT_EQ(again, 4u);  // never reused
    EXPECT_EQ(workspace.find_tab(again)->title, "Query 2");  // a count, not a serial
}

TEST(SqlWorkspaceTabs, ClosingTheCurrentTabPicksItsNeighbour) {
    // current_index counts among the tabs that remain: closing index 2 of 3 leaves indexes 0 and
    // 1, and 1 becomes current.
    struct Case { std::size_t close_index; std::size_t tabs; std::optional<std::size_t> current_index; };
    constexpr Case kCases[] = {
        {0, 3, 0},             // the former second tab moves to index 0
        {2, 3, 1},             // the last: the new last
        {0, 1, std::nullopt},  // the only one: none
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "close " << c.close_index << " of " << c.tabs);
        SqlWorkspace workspace;
        std::vector<TabId> ids;
        for (std::size_t k = 0; k < c.tabs; ++k) ids.push_back(workspace.new_tab("s"));
        workspace.focus_tab(ids[c.close_index]);
        workspace.close_tab(ids[c.close_index]);
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(c.close_index));
        if (c.current_index) EXPECT_EQ(workspace.current_tab(), ids[*c.current_index]);
        else EXPECT_FALSE(workspace.current_tab());
        EXPECT_EQ(workspace.tab_run(99), nullptr);
    }
}

TEST(SqlWorkspaceRuns, RefusalsAreNoticesAndSendNothing) {
    // With catalogue false nothing is loaded and level goes unused, which is how the kEditor case
    // can still end as a Viewer.
    struct Case { const char* text; const char* notice; agentdata::SchemaAccess level; bool catalogue; };
    const Case cases[] = {
        {"   \n ", "Nothing to run: the editor is empty.", agentdata::SchemaAccess::kEditor, true},
        {"explain", "Nothing to explain: the editor is empty.", agentdata::SchemaAccess::kEditor, true},
        {"UPDATE t SET a = 1", "You are a Viewer on s — writes are not allowed.", agentdata::SchemaAccess::kViewer, true},
        // Before the first catalogue arrived the write is refused the same way.
        {"DELETE FROM t", "You are a Viewer on s — writes are not allowed.", agentdata::SchemaAccess::kEditor, false},
        // A write hidden behind a read keyword is still a write.
        {"SELECT 1; DROP TABLE t", "You are a Viewer on s — writes are not allowed.", agentdata::SchemaAccess::kViewer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WorkspaceRig rig;
        if (c.catalogue) rig.load_catalogue(c.level);
        const TabId tab = rig.workspace.new_tab("s");
        // Taken before run() and the pump, so a refused statement shows as no growth; without a
        // loaded catalogue that first pump adds the listing request, hence the 1 below.
        const std::size_t calls = rig.backend.calls.size();
        rig.workspace.run(tab, c.text);
        rig.pump();
        ASSERT_FALSE(rig.workspace.notices().empty());
        EXPECT_EQ(rig.workspace.notices().back(), c.notice);
        EXPECT_EQ(rig.backend.calls.size(), calls + (c.catalogue ? 0 : 1));  // only the first catalogue
        EXPECT_FALSE(rig.run(tab).busy);
    }
}

TEST(SqlWorkspaceRuns, ExplainKeywordRunsThePlanOfTheRest) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    // The keyword is matched whatever its case and cut off; what follows goes to explain() as it
    // stands, leading space included.
    rig.workspace.run(tab, "ExPlAiN SELECT 1");
    rig.pump();
    EXPECT_EQ(rig.backend.calls.back().op, "explain");
    EXPECT_EQ(rig.backend.calls.back().text, " SELECT 1");  // untrimmed
    rig.answer(out::Plan{"Seq Scan", rig.backend.last("explain")});
    EXPECT_EQ(rig.run(tab).plan, "Seq Scan");
    EXPECT_FALSE(rig.run(tab).busy);
}

TEST(SqlWorkspaceRuns, SecondWriteOnATabIsRefusedUntilTheFirstEnds) {
    WorkspaceRig rig;
    rig.load_catalogue();
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "DELETE FROM t");
    // The first write is only queued here, with no job number yet, and that already blocks another
    // one.
    rig.workspace.run(tab, "DELETE FROM t");
    EXPECT_EQ(rig.workspace.notices().back(), "A write is already running on this tab — wait for it to finish.");
    rig.pump();
    rig.workspace.run(tab, "DELETE FROM t");  // in flight now
    EXPECT_EQ(rig.workspace.notices().size(), 2u);
    rig.answer(out::Executed{3, std::nullopt, rig.backend.last("execute")});
    EXPECT_EQ(rig.run(tab).affected, 3u);
    EXPECT_EQ(rig.run(tab).applied, "DELETE FROM t");
    rig.workspace.run(tab, "DELETE FROM t");
    rig.pump();
    // Of the four runs two were refused, and the answered write freed the tab for the last.
    EXPECT_EQ(std::ranges::count(rig.backend.ops(), "execute"), 2);
}

TEST(SqlWorkspaceRuns, ConfirmTheWriteTakesTheTokenOnlyForTheSameText) {
    WorkspaceRig rig;
    rig.load_catalogue();
    const TabId tab = rig.workspace.new_tab("s");
    const std::string write = "UPDATE t SET a = 1";
    rig.workspace.run(tab, write);
    rig.pump();
    rig.answer(out::NeedsConfirm{"tok-1", 120, rig.backend.last("execute")});
    ASSERT_TRUE(rig.workspace.pending_confirm());
    EXPECT_EQ(rig.workspace.pending_confirm()->estimate, 120u);

    // An edit away clears it at once; editing back does not restore it.
    rig.workspace.text_edited(tab, write + " ");
    rig.workspace.text_edited(tab, write);
    EXPECT_FALSE(rig.workspace.pending_confirm());
    rig.workspace.run(tab, write);
    rig.pump();
    // tok-1 is gone for good, so the same statement is sent as a new write without a token and has
    // to be confirmed again.
    EXPECT_FALSE(rig.backend.calls.back().execute.confirm_token);

    rig.answer(out::NeedsConfirm{"tok-2", 120, rig.backend.last("execute")});
    rig.workspace.confirm_write(tab + 1);  // another tab's confirm: left alone
    EXPECT_TRUE(rig.workspace.pending_confirm());
    rig.workspace.confirm_write(tab);
    rig.pump();
    // Confirming sends the statement again with the token and empties the pending slot.
    EXPECT_EQ(rig.backend.calls.back().execute.confirm_token, "tok-2");
    EXPECT_FALSE(rig.workspace.pending_confirm());
}

TEST(SqlWorkspaceRuns, ANewerNeedsConfirmReplacesAnotherTabs) {
    WorkspaceRig rig;
    rig.load_catalogue();
    const TabId one = rig.workspace.new_tab("s");
    const TabId two = rig.workspace.new_tab("s");
    rig.workspace.run(one, "DELETE FROM t");
    rig.pump();
    rig.answer(out::NeedsConfirm{"a", 60, rig.backend.last("execute")});
    rig.workspace.run(two, "DELETE FROM t WHERE 1 = 1");
    rig.pump();
    EXPECT_FALSE(rig.backend.calls.back().execute.confirm_token);  // the other tab's token stays unused
    rig.answer(out::NeedsConfirm{"b", 70, rig.backend.last("execute")});
    // There is one pending confirmation for the whole workspace: b takes the place of a, and
    // closing its tab leaves none, not the older one.
    EXPECT_EQ(rig.workspace.pending_confirm()->tab, two);
    rig.workspace.close_tab(two);
    EXPECT_FALSE(rig.workspace.pending_confirm());
}

TEST(SqlWorkspaceRuns, ANewerReadCancelsTheOlderAndItsReplyIsStale) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT 1");
    rig.pump();
    const JobId first = rig.backend.last("query");
    rig.workspace.run(tab, "SELECT 2");
    rig.pump();
    const JobId second = rig.backend.last("query");
    // The last call is the new query, so the one before it is the cancel: the old read is called
    // off before the next is sent.
    EXPECT_EQ(rig.backend.calls[rig.backend.calls.size() - 2].op, "cancel");
    // Cancelling does not rule out a reply. It is counted as stale by its job number and leaves
    // the tab busy, still waiting for the second job.
    rig.answer(out::Page{page_of(0, 2, false), first});
    EXPECT_EQ(rig.workspace.stale_results(), 1u);
    EXPECT_TRUE(rig.run(tab).busy);
    EXPECT_FALSE(rig.run(tab).raw_page);
    rig.answer(out::Page{page_of(0, 3, false), second});
    ASSERT_TRUE(rig.run(tab).raw_page);
    EXPECT_EQ(rig.run(tab).raw_page->page.rows.size(), 3u);
}

TEST(SqlWorkspaceRuns, AWrongKindReplyReleasesTheTabAndSaysWhy) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT 1");
    rig.pump();
    // Executed is the reply to a write, yet it carries the number of a read; the job has to end
    // all the same or the tab would stay busy.
    rig.answer(out::Executed{1, std::nullopt, rig.backend.last("query")});
    EXPECT_EQ(rig.workspace.notices().back(), "The service answered a request with the wrong reply kind.");
    EXPECT_FALSE(rig.run(tab).busy);
    ASSERT_TRUE(rig.run(tab).error);
    EXPECT_EQ(rig.run(tab).error->message, "The service answered a request with the wrong reply kind.");
    rig.workspace.load_more(tab);  // nothing to page, and the tab is free again for a new read
    rig.workspace.run(tab, "SELECT 2");
    rig.pump();
    EXPECT_NE(rig.backend.calls[rig.backend.calls.size() - 2].op, "cancel");  // no stale read job left
}

TEST(SqlWorkspaceRuns, NoticesKeepOnlyTheNewest) {
    SqlWorkspace workspace;
    const TabId tab = workspace.new_tab("s");
    // Empty and blank text are both refused, so the loop and the explain below raise seven notices
    // in all, and the list is held at its limit with the newest last.
    for (int k = 0; k < 6; ++k) workspace.run(tab, k % 2 ? "" : " ");
    workspace.explain(tab, "");
    EXPECT_EQ(workspace.notices().size(), SqlWorkspace::kMaxNotices);
    EXPECT_EQ(workspace.notices().back(), "Nothing to explain: the editor is empty.");
    const std::uint64_t before = workspace.generations().notices;
    // An index past the end is ignored and moves no counter, so nothing is redrawn for it.
    workspace.dismiss_notice(9);
    EXPECT_EQ(workspace.generations().notices, before);
    workspace.dismiss_notice(0);
    EXPECT_EQ(workspace.notices().size(), SqlWorkspace::kMaxNotices - 1);
}

TEST(SqlWorkspaceTabs, ThePhaseFollowsTheRunItsPageAndOtherWriters) {
    WorkspaceRig rig;
    rig.load_catalogue();
    const TabId tab = rig.workspace.new_tab("s");
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kIdle);
    EXPECT_EQ(rig.workspace.tab_phase(tab + 100), TabPhase::kIdle);  // no such tab

    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kRunning);
    rig.backend.outcomes.push_back(out::Page{page_of(0, 2, false), rig.backend.last("query")});
    rig.pump();  // answered, its rows not prepared yet
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kRunning);
    rig.workspace.prepare_pending();
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kFresh);

    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kLoading);  // the old page stays shown
    rig.answer(out::Page{page_of(0, 2, false), rig.backend.last("query")});
    // The tab's page came from s.t, so a change reported for that relation makes it stale though
    // no run was started.
    rig.answer(out::Changed{"s", "t"});
    EXPECT_EQ(rig.workspace.tab_phase(tab), TabPhase::kStale);
}

}  // namespace
}  // namespace velmar::sql_workspace
