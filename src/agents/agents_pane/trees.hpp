#pragma once
// The agent list and the memory tree as tree grids on the table widget: folders (an agent's name
// folders, a memory entry's key path) are the grid's groups, agents and entries its rows, and the
// row painters draw them as the pane wants. The table's state keeps the selection and the closed
// folders by row key, so both survive a rebuild of the rows.
//
//   auto rows = agent_tree(entries);
//   table.set_view({rows, {}});
//   table.set_cell_renderer(table::kTreeCellKind, std::make_shared<AgentRowCell>(look));
//   table.state().set_selection(join_row_key(entry.folder, entry.session_id));
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent/list_entries.hpp"
#include "agents/agent/memory.hpp"
#include "paint/ui_paint/colour.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::agents_pane {

inline constexpr char kRowKeySeparator = '\x1f';

// Each folder followed by U+001F, then the id: the table's path of the row.
std::string join_row_key(std::span<const std::string> folders, std::string_view id);
// What follows the key's last U+001F: an agent's session id or a memory entry's joined key path.
std::string_view row_key_tail(std::string_view key);

// An agent or a memory entry; its id is the last segment of its row key.
struct TreeLeaf {
    std::string name;  // agent leaf name or the entry's last key segment
    std::string id;    // session id or joined key path
    bool paused = false;
    std::uint8_t run_state = agent::kRunStateRunning;
};

using TreeRows = table::TreeRows<TreeLeaf>;

// Folders in the order they first appear, each made once, with their rows under them.
std::shared_ptr<TreeRows> agent_tree(const std::vector<agent::AgentListEntry>& entries);
std::shared_ptr<TreeRows> memory_tree_model(const std::vector<agent::MemoryEntry>& entries);

// What the row painters take beyond the table's palette; the state colours are running, other,
// paused.
struct TreeLook {
    ui_paint::Rgba running{48, 164, 108, 1.0f};
    ui_paint::Rgba other{};
    ui_paint::Rgba paused{};
    ui_paint::Rgba dot_outline{};
    ui_paint::Rgba tile{}, robot{};
    float tile_size = 18.0f;
    float icon_size = 14.0f;
    float indent = 12.0f;
    float base = 6.0f;
    bool operator==(const TreeLook&) const = default;
};

// Where a row's text starts.
float agent_row_text_x(const TreeLook& look, bool folder, std::uint16_t depth, const ui_paint::Rect& rect);
float memory_row_text_x(const TreeLook& look, std::uint16_t depth, const ui_paint::Rect& rect);

// How the tree grid treats a row: a branch opens and closes, a leaf is selected.
enum class TreeRowKind : std::uint8_t { kBranch, kLeaf };
// Folders are branches, agents leaves.
TreeRowKind agent_row_kind(const table::CellPaint& cell);
// A folder is a branch only while it holds rows; anything else is a leaf.
TreeRowKind memory_row_kind(const table::CellPaint& cell);

// A press anywhere on a branch that holds rows opens or closes it; an empty branch takes the press
// and selects nothing; a press on a leaf selects it.
table::CellHitCode tree_row_hit(TreeRowKind kind, const table::CellPaint& cell);

// The row painters: a folder with its caret, folder icon and name; an agent as its tile, robot,
// state dot and name; a memory row as its caret and key segment, or a leaf's name in the value
// colour.
void paint_agent_tree_row(const TreeLook& look, const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops);
void paint_memory_tree_row(const TreeLook& look, const table::CellPaint& cell, const table::Rect& rect,
                           table::PaintOps& ops);

class AgentRowCell final : public table::CellRenderer {
public:
    explicit AgentRowCell(const TreeLook& look) : look_(look) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        paint_agent_tree_row(look_, cell, rect, ops);
    }
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect&, float, float) const override {
        return tree_row_hit(agent_row_kind(cell), cell);
    }

private:
    TreeLook look_;
};

class MemoryRowCell final : public table::CellRenderer {
public:
    explicit MemoryRowCell(const TreeLook& look) : look_(look) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        paint_memory_tree_row(look_, cell, rect, ops);
    }
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect&, float, float) const override {
        return tree_row_hit(memory_row_kind(cell), cell);
    }

private:
    TreeLook look_;
};

}  // namespace velmar::agents_pane
