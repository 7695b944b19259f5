// The agents pane's commands: the context menu for the agent under the pointer and its rights,
// the confirmation prompts of restart and delete (with the rights read again when the answer
// comes), host entries, the memory menu, tooltips, pointer leave and cursor kinds.
#include <gtest/gtest.h>

#include "agents/agent/workspace.hpp"
#include "agents/agents_pane/pane.hpp"
#include "agents/agents_pane/tests/scripted_backend.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;


// One rights flag feeds both deletable and operable, so a test that needs only one of them lost
// must change the session afterwards. Without source the source name stays unset, which is what
// takes restart away from Charlie.
agent::AgentSession listed_session(std::string id, std::string name, bool rights, bool source, bool paused = false) {
    agent::AgentSession session;
    session.session_id = std::move(id);
    session.display_name = std::move(name);
    session.deletable = session.operable = rights;
    session.paused = paused;
    if (source) session.source_agent_name = "tmpl/Source";
    return session;
}

// Rows of the list, 24 high under the 28-high header: "team" folder, then its agents in order.
class AgentsPaneCommands : public testing::Test {
protected:
    void SetUp() override {
        // The order fixes the row numbers used below: folder 0, Alpha 1, Bravo 2, Charlie 3, Delta
        // 4. Each agent differs in one way: Bravo has no rights, Charlie no source and Delta is
        // paused, so reordering breaks the tests that press by row.
        sessions = {listed_session("a", "team/Alpha", true, true), listed_session("b", "team/Bravo", false, true),
                    listed_session("c", "team/Charlie", true, false), listed_session("d", "team/Delta", true, true, true)};
        list(sessions);
    }
    // Feeds the rows through the same path as real replies: a ready connection queued ahead of the
    // list, then the workspace, then the pane. It can be called again mid-test to change the
    // rights while a menu or prompt is up.
    void list(const std::vector<agent::AgentSession>& rows) {
        backend.queued = {{agent::AgentOutcome::Connection{agent::ConnectionState::kReady}},
                          {agent::AgentOutcome::List{rows}}};
        workspace.sync(backend, ++now);
        pane.sync(workspace, fonts());
        frame();
    }
    // Layout comes before view, and the helpers below read rectangles afterwards. The pane sits at
    // the origin, so pane and pointer coordinates are the same.
    void frame() {
        pane.layout({0, 0, 1100, 640});
        pane.view(fonts(), 1.0f);
    }
    // The middle of a row: row 2 gives y = 28 + 48 + 12 = 88. It holds only while the list is
    // unscrolled.
    static Point row_point(int row) { return {80.0f, 28.0f + 24.0f * static_cast<float>(row) + 12.0f}; }
    // Opens the agent menu on a row; applies the Select it hands back as the host would.
    void open_menu_on(int row) {
        // The press returns an action only when the agent changes; on the agent already picked
        // there is nothing to apply, but the menu still opens.
        if (auto action = pane.secondary_press(row_point(row), fonts())) {
            const auto& select = std::get<AgentsPaneAction::Select>(action->value);
            workspace.select(select.session_id);
            pane.sync(workspace, fonts());
        }
        frame();
    }
    // Returns only what the release produced, since commands are given on release. The closing
    // frame lays out a prompt the click has opened, so button_centre can be called straight after.
    std::vector<AgentsPaneAction> click(Point at) {
        pane.pointer_press(at, fonts());
        std::vector<AgentsPaneAction> actions = pane.pointer_release(at, fonts());
        frame();
        return actions;
    }
    // Looks the item up by id, so callers don't depend on menu order. A missing id is a non-fatal
    // failure and yields the origin, so the test carries on and may report further mismatches.
    Point item_centre(std::string_view id) const {
        for (std::size_t index = 0; index < pane.menu().items.size(); ++index)
            if (pane.menu().items[index].id == id) {
                const Rect rect = pane.menu_item_rect(index);
                return {rect.x + rect.width / 2, rect.y + rect.height / 2};
            }
        ADD_FAILURE() << "no menu item " << id;
        return {};
    }
    // Index 0 is Cancel and 1 the confirming button in both prompts. With too few buttons, at()
    // throws instead of reading past the end.
    Point button_centre(std::size_t index) const {
        const Rect rect = pane.prompt_layout().buttons.at(index);
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }

    testing_backend::ScriptedAgentBackend backend;
    agent::AgentWorkspace workspace;
    AgentsPane pane;
    std::vector<agent::AgentSession> sessions;
    std::uint64_t now = 1;
};

// Calls agent_menu_items directly, with no pane or workspace, so the rules for each right are
// checked apart from pointer handling.
TEST(AgentMenuItems, FollowTheAgentsRights) {
    const AgentRecord full{"a", "Alpha", "tmpl", false, true, true, true};
    const AgentRecord viewer{"b", "Bravo", "tmpl", true, true, false, false};
    const AgentRecord sourceless{"c", "Charlie", std::nullopt, false, false, true, true};
    const std::vector<HostEntry> host{{"share", "Share…"}};
    struct Case {
        const AgentRecord* record;
        std::string_view first_id, first_label;
        bool first_on, restart_on, review_on, delete_on;
    };
    // The viewer has a source and still can't restart, so rights are needed as well; review stays
    // on because it doesn't depend on them. A null record must still give the full menu, with the
    // pane's own items disabled.
    const Case cases[] = {
        {&full, "pause", "Pause", true, true, true, true},
        {&viewer, "resume", "Resume (Operators only)", false, false, true, false},
        {&sourceless, "pause", "Pause", true, false, true, true},  // restart needs a source
        {nullptr, "pause", "Pause", false, false, false, false},   // nobody selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record ? c.record->session_id : "none");
        const std::vector<ui_core::MenuItem> items = agent_menu_items(c.record, host);
        // Fatal on purpose: the fixed indexes below would read past the end of a shorter menu.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].id, c.first_id);
        EXPECT_EQ(items[0].label, c.first_label);
        EXPECT_EQ(items[0].enabled, c.first_on);
        EXPECT_EQ(items[1].id, "restart");
        EXPECT_EQ(items[1].enabled, c.restart_on);
        EXPECT_EQ(items[2].enabled, c.review_on);
        EXPECT_EQ(items[3].id, "delete");
        EXPECT_EQ(items[3].enabled, c.delete_on);
        // The prefix keeps host ids apart from the pane's own, and the item stays enabled in every
        // case, even with no agent.
        EXPECT_EQ(items[4].id, "host:share");
        EXPECT_EQ(items[4].label, "Share…");
        EXPECT_TRUE(items[4].enabled);
    }
}

TEST_F(AgentsPaneCommands, SecondaryPressSelectsTheAgentUnderThePointerAndOpensItsMenu) {
    // A folder row with nobody selected: the all-disabled menu and no selection.
    EXPECT_FALSE(pane.secondary_press(row_point(0), fonts()).has_value());
    ASSERT_TRUE(pane.menu().open);
    EXPECT_EQ(pane.menu_context(), MenuContext::kAgent);
    // All items can be disabled here only because no host entries were set; a host entry would be
    // enabled even without an agent.
    for (const ui_core::MenuItem& item : pane.menu().items) EXPECT_FALSE(item.enabled) << item.id;

    const auto action = pane.secondary_press(row_point(2), fonts());  // Bravo
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(std::get<AgentsPaneAction::Select>(action->value).session_id, "b");
    // The label is already Bravo's although the Select was never applied to the workspace, so the
    // menu follows the row pressed and not the workspace's selection.
    EXPECT_EQ(pane.menu().items[0].label, "Pause (Operators only)");
    // The same agent again selects nothing new.
    EXPECT_FALSE(pane.secondary_press(row_point(2), fonts()).has_value());
    EXPECT_TRUE(pane.menu().open);
}

TEST_F(AgentsPaneCommands, ReleasingOnAnItemGivesItsCommand) {
    pane.set_host_entries({{"share", "Share…"}});
    struct Case {
        int row;
        std::string_view item;
        // These numbers pin the order of the variant's alternatives; inserting one in the middle
        // of AgentsPaneAction shifts them.
        std::size_t tag;  // AgentsPaneAction variant index; npos: nothing
    };
    const Case cases[] = {
        {1, "pause", 1},       {4, "resume", 2},       {1, "review", 5},
        {1, "host:share", 8},  {2, "pause", std::string::npos},  // disabled for a viewer
        {2, "delete", std::string::npos},
    };
    // One pane serves all cases, so each must leave the menu closed. The actions are only
    // inspected, never sent to the backend, so Alpha still offers pause after its first case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        open_menu_on(c.row);
        const std::vector<AgentsPaneAction> actions = click(item_centre(c.item));
        if (c.tag == std::string::npos) {
            EXPECT_TRUE(actions.empty());
            EXPECT_TRUE(pane.menu().open);  // a disabled row does nothing, not even close the menu
            EXPECT_FALSE(pane.prompt().is_open());
            pane.handle_key("Escape", false, fonts());
            continue;
        }
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].value.index(), c.tag);
        EXPECT_FALSE(pane.menu().open);
    }
    open_menu_on(1);
    const auto share = click(item_centre("host:share"));
    // The command carries the host's own id, with the "host:" prefix taken off again.
    EXPECT_EQ(std::get<AgentsPaneAction::HostCommand>(share.at(0).value).text, "share");
}

TEST_F(AgentsPaneCommands, DeleteAsksFirstAndOnlyTheConfirmingButtonDeletes) {
    open_menu_on(1);
    // Releasing on Delete gives no action; it only opens the question and stores what is pending.
    EXPECT_TRUE(click(item_centre("delete")).empty());
    ASSERT_TRUE(pane.prompt().is_open());
    EXPECT_EQ(pane.prompt().spec()->title, "Delete Agent");
    // The pending command keeps the session id and the full name with its folder, so it is tied to
    // Alpha and not to whatever is selected when the answer comes.
    EXPECT_EQ(pane.pending_confirm(), (PendingConfirm{PendingConfirm::Kind::kDelete, "a", "team/Alpha"}));

    // Enter records "Cancel" (the default); the next release takes it and deletes nothing.
    EXPECT_TRUE(pane.handle_key("Enter", false, fonts()));
    EXPECT_TRUE(pane.prompt().is_open());
    EXPECT_TRUE(pane.pointer_release({5, 5}, fonts()).empty());
    EXPECT_FALSE(pane.prompt().is_open());
    EXPECT_FALSE(pane.pending_confirm().has_value());

    // Escape cancels at once.
    open_menu_on(1);
    click(item_centre("delete"));
    EXPECT_TRUE(pane.handle_key("Escape", false, fonts()));
    EXPECT_FALSE(pane.prompt().is_open());
    EXPECT_FALSE(pane.pending_confirm().has_value());

    open_menu_on(1);
    click(item_centre("delete"));
    // The only one of the three answers that yields a Delete; the pending command is cleared in
    // each of them.
    const std::vector<AgentsPaneAction> actions = click(button_centre(1));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<AgentsPaneAction::Delete>(actions[0].value).session_id, "a");
    EXPECT_FALSE(pane.pending_confirm().has_value());
}

TEST_F(AgentsPaneCommands, RestartConfirmsWithEnterAtTheNextRelease) {
    open_menu_on(1);
    click(item_centre("restart"));
    ASSERT_TRUE(pane.prompt().is_open());
    EXPECT_EQ(pane.prompt().spec()->title, "Restart agent");
    // Enter picks the prompt's default, which is the confirming button here, where for delete it
    // is Cancel. The action still waits for the next release, wherever that lands.
    pane.handle_key("Enter", false, fonts());
    const std::vector<AgentsPaneAction> actions = pane.pointer_release({5, 5}, fonts());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<AgentsPaneAction::Restart>(actions[0].value).session_id, "a");
}

TEST_F(AgentsPaneCommands, RightsLostWhileThePromptIsOpenCancelTheCommand) {
    for (const std::string_view item : {"delete", "restart"}) {
        SCOPED_TRACE(item);
        // Gives Alpha back the right that the previous pass took away; otherwise the second item
        // would be disabled and no prompt would open.
        list(sessions);
        open_menu_on(1);
        click(item_centre(item));
        ASSERT_TRUE(pane.prompt().is_open());
        std::vector<agent::AgentSession> demoted = sessions;
        // Only deletable is cleared and operable stays true, yet the restart must be dropped too.
        demoted[0].deletable = false;
        list(demoted);
        // The confirming button is still there to press, but the answer meets the new rights: no
        // action comes out, and the prompt closes as if cancelled.
        EXPECT_TRUE(click(button_centre(1)).empty());
        EXPECT_FALSE(pane.prompt().is_open());
        EXPECT_FALSE(pane.pending_confirm().has_value());
    }
}

TEST_F(AgentsPaneCommands, MemoryMenuRefreshesOnlyAsTheMemoryMenu) {
    // Opening the agent menu also selects Alpha, which the memory tree needs; Escape then clears
    // the menu away before the second press.
    open_menu_on(1);
    pane.handle_key("Escape", false, fonts());
    const Rect tree = pane.memory_tree_rect();
    ASSERT_GT(tree.height, 0.0f);
    EXPECT_FALSE(pane.secondary_press({tree.x + 10, tree.y + 10}, fonts()).has_value());
    EXPECT_EQ(pane.menu_context(), MenuContext::kMemory);
    // secondary_press was called directly, so the memory menu needs a frame before its item
    // rectangles are read.
    frame();
    const std::vector<AgentsPaneAction> actions = click(item_centre("refresh-memory"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<AgentsPaneAction::RefreshMemory>(actions[0].value));
}

TEST_F(AgentsPaneCommands, PressOutsideTheMenuClosesItAndItsReleaseDoesNothingElse) {
    workspace.select("a");
    pane.sync(workspace, fonts());
    frame();
    open_menu_on(1);
    const ChartToggle& horizontal = pane.chart_toggles()[1];
    // The point is copied out before the clicks, and the toggles are read afresh after them, since
    // every click runs a new frame.
    const Point on{horizontal.rect.x + 2, horizontal.rect.y + 2};
    EXPECT_TRUE(click(on).empty());
    EXPECT_FALSE(pane.menu().open);
    EXPECT_FALSE(pane.chart_toggles()[1].active);  // the closing press was swallowed
    // The same point now works, which shows that the first click did land on the toggle and was
    // held back only by the menu.
    click(on);
    EXPECT_TRUE(pane.chart_toggles()[1].active);
}

TEST_F(AgentsPaneCommands, TogglesShowTheirTooltipAfterHalfASecond) {
    workspace.select("a");
    pane.sync(workspace, fonts());
    frame();
    const ChartToggle& toggle = pane.chart_toggles()[2];
    pane.pointer_move({toggle.rect.x + 2, toggle.rect.y + 2}, fonts());
    EXPECT_EQ(pane.tooltip().state, ui_core::Tooltip::State::kWaiting);
    EXPECT_EQ(pane.tooltip().text, "Show properties");
    EXPECT_TRUE(pane.advance(0.3f).second);
    pane.pointer_move({toggle.rect.x + 3, toggle.rect.y + 3}, fonts());  // same anchor: the wait goes on
    // The waits add up to 0.55 s, past the half second. Had the second move restarted the wait,
    // only 0.25 s would have run and the tooltip would still be waiting.
    pane.advance(0.25f);
    EXPECT_EQ(pane.tooltip().state, ui_core::Tooltip::State::kShown);

    // Leaving the pane forgets it and reports the change; a second leave reports nothing.
    EXPECT_TRUE(pane.clear_pointer_state());
    EXPECT_EQ(pane.tooltip().state, ui_core::Tooltip::State::kNone);
    EXPECT_FALSE(pane.clear_pointer_state());
}

TEST_F(AgentsPaneCommands, CursorIsTheDefaultWhileAMenuOrPromptIsOpen) {
    // The list/details divider sits at half the width.
    const Point divider{550.5f, 300.0f};
    // Taken before the menu opens, to prove the point really is on the divider; without it the
    // later checks could pass on any plain spot.
    const std::uint8_t before = pane.cursor_kind_at(divider);
    EXPECT_EQ(before, 0);
    open_menu_on(1);
    EXPECT_EQ(pane.cursor_kind_at(divider), 2);
    // The click swaps the menu for the delete prompt, so the next check covers the prompt alone.
    click(item_centre("delete"));
    EXPECT_EQ(pane.cursor_kind_at(divider), 2);
}

}  // namespace
}  // namespace velmar::agents_pane
