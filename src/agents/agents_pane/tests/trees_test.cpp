// The agent list and memory tree rows: folders made once each and kept together, row keys that
// lead back to the agent or entry, closed folders, and where a row's icons and text start.
#include <gtest/gtest.h>

#include "agents/agents_pane/trees.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::testing_fonts::fonts;

std::vector<std::string> keys_of(const std::vector<const TreeRow*>& rows) {
    std::vector<std::string> keys;
    for (const TreeRow* row : rows) keys.push_back(row->key);
    return keys;
}

TEST(AgentTree, FoldersAreMadeOnceAndHoldTheirAgents) {
    const std::vector<agent::AgentListEntry> entries = {
        {"s1", {"a", "b"}, "X", false, agent::kRunStateRunning},
        {"s2", {"a", "c"}, "Y", true, agent::kRunStatePaused},
        {"s3", {"a", "b"}, "Z", false, agent::kRunStateRunning},
    };
    const TreeRows rows = agent_tree(entries);
    const std::string a = "a", ab = "a\x1f" "b", ac = "a\x1f" "c";
    EXPECT_EQ(keys_of(rows.visible({})),
              (std::vector<std::string>{a, ab, ab + "\x1f" "s1", ab + "\x1f" "s3", ac, ac + "\x1f" "s2"}));
    EXPECT_EQ(rows.rows()[2].depth, 3u);
    EXPECT_EQ(row_key_tail(rows.rows()[2].key), "s1");
    EXPECT_EQ(join_row_key(entries[1].folder, entries[1].session_id), ac + "\x1f" "s2");

    TreeState state;
    state.closed.insert(ab);
    EXPECT_EQ(keys_of(rows.visible(state)), (std::vector<std::string>{a, ab, ac, ac + "\x1f" "s2"}));
    // Selecting a row opens the folders above it.
    state.select_and_open(ab + "\x1f" "s3");
    EXPECT_FALSE(state.closed.contains(ab));
}

TEST(MemoryTree, OneSegmentSitsAtTheTopAndLeavesCarryTheJoinedPath) {
    const std::vector<agent::MemoryEntry> entries = {
        {{"iterations"}, "3"},
        {{"memory", "currentPrompt"}, "hi"},
        {{"memory", "llm", "text"}, "ok"},
    };
    const TreeRows rows = memory_tree_model(entries);
    ASSERT_EQ(rows.rows().size(), 5u);
    EXPECT_EQ(rows.rows()[0].key, "iterations");
    EXPECT_EQ(rows.rows()[0].depth, 1u);
    EXPECT_TRUE(rows.rows()[1].folder);
    EXPECT_EQ(rows.rows()[2].key, "memory\x1f" "memory.currentPrompt");
    EXPECT_EQ(rows.rows()[4].id, "memory.llm.text");
    EXPECT_EQ(rows.rows()[4].name, "text");
}

TEST(TreeRowPaint, IndentsByDepthAndMarksPausedAgents) {
    TreeLook look;  // base 6, indent 12, tile 18, icons 14
    look.paused = {200, 0, 0, 1.0f};
    const ui_paint::Label name("Invoice", 13, 18, fonts());
    const ui_paint::Rect rect{0, 0, 200, 24};
    const struct {
        TreeRow row;
        float tile_x;
        ui_paint::Rgba dot;
    } kCases[] = {
        {{"k", "X", "s1", 1, false, false, false, agent::kRunStateRunning}, 6, look.running},
        {{"k", "X", "s1", 3, false, false, true, agent::kRunStatePaused}, 30, look.paused},
    };
    for (const auto& [row, tile_x, dot] : kCases) {
        test_support::RecordingSink sink;
        paint_agent_tree_row(sink, look, row, true, rect, name);
        const auto tiles = sink.of(test_support::PaintOp::Kind::kFillRoundedRect);
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_FLOAT_EQ(tiles[0]->rect.x, tile_x);
        const auto dots = sink.of(test_support::PaintOp::Kind::kFillFramedRect);
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_EQ(dots[0]->second, dot);
        EXPECT_EQ(sink.icons(), (std::vector<std::string>{"robot"}));
    }

    // A folder with no children keeps the caret's room but draws no caret.
    test_support::RecordingSink sink;
    paint_agent_tree_row(sink, look, {"f", "empty", "", 1, true, false, false, 1}, true, rect, name);
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"folder"}));
    EXPECT_FLOAT_EQ(sink.of(test_support::PaintOp::Kind::kIcon)[0]->rect.x, 6 + 10.5f + 4);
}

}  // namespace
}  // namespace velmar::agents_pane
