// The agent list and memory tree rows: folders made once each, row keys that lead back to the
// agent or entry, what a press on each kind of row does, and where a row's icons and text start.
#include <gtest/gtest.h>

#include "agents/agents_pane/trees.hpp"

namespace velmar::agents_pane {
namespace {

// Builds agent and memory trees from small entry lists, then checks their keys, the codes a press
// returns and the paint operations a cell emits. A row's key is its path, with segments joined by
// the \x1f separator, and the tests find rows by that key before handing them to a cell renderer.
// Agent and memory cells share the indent and caret rules but treat empty folders differently.
// Paths are gathered here depth first, parents before children, without the root.
std::vector<std::string> tree_paths_in_order(const TreeRows& rows) {
    std::vector<std::string> paths;
    std::vector<table::NodeId> stack{table::kRootNode};
    while (!stack.empty()) {
        const table::NodeId node = stack.back();
        stack.pop_back();
        if (node != table::kRootNode) paths.push_back(rows.path_of(node));
        const auto children = rows.children(node);
        // Children go on the stack in reverse, so the first child is popped first and the list
        // keeps the tree's own order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
    }
    return paths;
}

table::CellPaint tree_cell_of(const TreeRows& rows, const table::TablePalette& palette, std::string_view path) {
    // The lookup is dereferenced unchecked, so the path must name an existing row.
    const table::NodeId node = *rows.row_by_path(path);
    // The final argument tells the cell whether the row has children, which decides between a
    // caret and an empty space.
    return table::CellPaint{{}, rows, palette, std::nullopt, node, 0, 0, nullptr, {}, rows.depth(node), true,
                            !rows.children(node).empty()};
}

TEST(AgentTree, FoldersAreMadeOnceAndRowKeysEndInTheId) {
    const std::vector<agent::AgentListEntry> entries = {
        {"s1", {"a", "b"}, "X", false, agent::kRunStateRunning},
        {"s2", {"a", "c"}, "Y", true, agent::kRunStatePaused},
        {"s3", {"a", "b"}, "Z", false, agent::kRunStateRunning},
    };
    const auto rows = agent_tree(entries);
    // The literals are split after \x1f because a hex escape takes in every hex digit that
    // follows: unsplit, the b or c would become part of the escape.
    const std::string a = "a", ab = "a\x1f" "b", ac = "a\x1f" "c";
    // s3 joins s1 under the one a/b folder although s2 lies between them in the input.
    EXPECT_EQ(tree_paths_in_order(*rows),
              (std::vector<std::string>{a, ab, ab + "\x1f" "s1", ab + "\x1f" "s3", ac, ac + "\x1f" "s2"}));
    for (const agent::AgentListEntry& entry : entries) {
        const std::string key = join_row_key(entry.folder, entry.session_id);
        const auto node = rows->row_by_path(key);
        ASSERT_TRUE(node.has_value()) << key;
        EXPECT_EQ(row_key_tail(key), entry.session_id);
        EXPECT_EQ(rows->row(*node).name, entry.leaf);
        // Depth counts from 1 at the top: a is 1, b or c is 2, and the agent is 3.
        EXPECT_EQ(rows->depth(*node), 3u);
    }
}

TEST(MemoryTree, OneSegmentSitsAtTheTopAndLeavesCarryTheJoinedPath) {
    const std::vector<agent::MemoryEntry> entries = {
        {{"iterations"}, "3"},
        {{"memory", "currentPrompt"}, "hi"},
        {{"memory", "llm", "text"}, "ok"},
    };
    const auto rows = memory_tree_model(entries);
    const auto top = rows->row_by_path("iterations");
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(rows->depth(*top), 1u);
    EXPECT_FALSE(rows->is_group(*top));
    // The folders are single segments but the last part is the whole path joined with dots, so the
    // key's tail alone leads back to the entry. The row still shows just the last segment, text.
    const auto leaf = rows->row_by_path("memory\x1f" "llm\x1f" "memory.llm.text");
    ASSERT_TRUE(leaf.has_value());
    EXPECT_EQ(rows->row(*leaf).name, "text");
    EXPECT_EQ(row_key_tail(rows->path_of(*leaf)), "memory.llm.text");
    EXPECT_TRUE(rows->is_group(*rows->row_by_path("memory")));
}

TEST(TreeRowPress, FoldersToggleEmptyFoldersTakeItLeavesSelect) {
    auto agents = agent_tree({{"s1", {"ops"}, "X", false, agent::kRunStateRunning}});
    auto memory = memory_tree_model({{{"memory", "text"}, "v"}});
    // The list copies the pointers, not the trees, so the added group appears in the same trees
    // the cases use.
    for (const auto& rows : {agents, memory})
        rows->insert_group_path(table::kRootNode, std::vector{table::TableValue::text("empty")});
    const table::TablePalette palette{};
    const table::Rect rect{0, 0, 200, 24};
    const AgentRowCell agent_cells{TreeLook{}};
    const MemoryRowCell memory_cells{TreeLook{}};
    const struct {
        const table::CellRenderer& cells;
        const TreeRows& rows;
        std::string path;
        std::int32_t code;  // 0 toggles, 1 takes the press, 2 leaves it to the selection
    } kCases[] = {
        {agent_cells, *agents, "ops", 0},
        {agent_cells, *agents, "empty", 1},  // an empty folder is still a branch
        {agent_cells, *agents, "ops\x1f" "s1", 2},
        {memory_cells, *memory, "memory", 0},
        {memory_cells, *memory, "empty", 2},  // a memory folder without rows is a leaf
        {memory_cells, *memory, "memory\x1f" "memory.text", 2},
    };
    for (const auto& [cells, rows, path, code] : kCases) {
        SCOPED_TRACE(path);
        // The press lands at x 150, far right of the caret, so a folder toggles from anywhere
        // along its row and not just from the caret.
        EXPECT_EQ(cells.hit(tree_cell_of(rows, palette, path), rect, 150, 12).code, code);
    }
}

TEST(TreeRowPaint, IndentsByDepthAndMarksPausedAgents) {
    TreeLook look;  // base 6, indent 12, tile 18, icons 14
    // Paused and other get clearly different colours, so a dot drawn for the wrong state cannot
    // match by chance.
    look.paused = {200, 0, 0, 1.0f};
    look.other = {0, 0, 200, 1.0f};
    const auto rows = agent_tree({{"s1", {"a"}, "X", false, agent::kRunStateRunning},
                                  {"s2", {"a", "b"}, "Y", true, agent::kRunStatePaused},
                                  {"s3", {"a"}, "Z", false, 0}});
    const table::TablePalette palette{};
    const table::Rect rect{0, 0, 200, 24};
    const struct {
        std::string path;
        float tile_x;
        ui_paint::Rgba dot;
    } kCases[] = {
        {"a\x1f" "s1", 6 + 12, look.running},
        {"a\x1f" "b\x1f" "s2", 6 + 24, look.paused},
        {"a\x1f" "s3", 6 + 12, look.other},
    };
    // The tile starts at 6 plus 12 for each level below the top: depth 2 gives 18 and depth 3
    // gives 30.
    const AgentRowCell cell_painter(look);
    for (const auto& [path, tile_x, dot] : kCases) {
        SCOPED_TRACE(path);
        table::PaintOps ops;
        cell_painter.paint(tree_cell_of(*rows, palette, path), rect, ops);
        // The operations are read by position below, so their number is asserted first; their
        // order is part of what is checked.
        ASSERT_EQ(ops.size(), 4u);  // tile, robot, state dot, name
        const auto& tile = std::get<table::RoundedFillOp>(ops.ops()[0]);
        EXPECT_FLOAT_EQ(tile.rect.x, tile_x);
        EXPECT_EQ(std::get<table::IconOp>(ops.ops()[1]).name, "robot");
        EXPECT_EQ(std::get<table::FrameOp>(ops.ops()[2]).fill, dot);
        const auto& name = std::get<table::TextOp>(ops.ops()[3]);
        EXPECT_FLOAT_EQ(name.box.x, tile_x + 18 + 8);
        // The name fills what is left up to the row's right edge: from 18 + 18 + 8 = 44 it is 156
        // wide.
        EXPECT_FLOAT_EQ(name.box.x + name.box.width, 200);
    }

    // A folder with children draws its caret; the top-level one starts at the base offset.
    table::PaintOps ops;
    cell_painter.paint(tree_cell_of(*rows, palette, "a"), rect, ops);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(std::get<table::IconOp>(ops.ops()[0]).name, "caret-down");
    EXPECT_FLOAT_EQ(std::get<table::IconOp>(ops.ops()[0]).rect.x, 6);
    // The second icon follows the caret's 10.5 and a gap of 4, at 20.5.
    EXPECT_FLOAT_EQ(std::get<table::IconOp>(ops.ops()[1]).rect.x, 6 + 10.5f + 4);
}

TEST(TreeRowPaint, EmptyFoldersKeepTheCaretsRoomAndTextsNeverRunNegative) {
    TreeLook look;
    auto rows = memory_tree_model({{{"a", "b"}, "1"}});
    (void)rows->insert_group_path(table::kRootNode, std::vector{table::TableValue::text("empty")});
    const table::TablePalette palette{};
    const MemoryRowCell cell_painter(look);

    table::PaintOps ops;
    cell_painter.paint(tree_cell_of(*rows, palette, "empty"), {0, 0, 200, 24}, ops);
    ASSERT_EQ(ops.size(), 1u);  // no caret, only the name, after the caret's room
    // The name starts at 20.5, where it would stand beside a caret, so names line up whether or
    // not a folder has rows.
    EXPECT_FLOAT_EQ(std::get<table::TextOp>(ops.ops()[0]).box.x, 6 + 10.5f + 4);

    // Painting appends, so the earlier name has to go before the count is checked again.
    ops.clear();
    cell_painter.paint(tree_cell_of(*rows, palette, "a\x1f" "a.b"), {0, 0, 10, 24}, ops);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(std::get<table::TextOp>(ops.ops()[0]).text, "b");
    // At depth 2 the indent alone reaches 6 + 12 = 18, past the row's width of 10. The remaining
    // width is held at 0, and the text operation is still emitted.
    EXPECT_FLOAT_EQ(std::get<table::TextOp>(ops.ops()[0]).box.width, 0);
}

}  // namespace
}  // namespace velmar::agents_pane
