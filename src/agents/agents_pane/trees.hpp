#pragma once
// The agent list and the memory tree: rows folded by folder paths (agents by their name's
// folders, memory entries by their key paths), the state that survives a rebuild (selection and
// closed folders, kept by row key), and the row painters.
//
//   TreeRows rows = agent_tree(entries);
//   state.select(join_row_key(entry.folder, entry.session_id));
//   for (const TreeRow* row : rows.visible(state)) paint_agent_tree_row(sink, look, *row, rect);
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent/list_entries.hpp"
#include "agents/agent/memory.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::agents_pane {

inline constexpr char kRowKeySeparator = '\x1f';

// Each folder followed by U+001F, then the id.
std::string join_row_key(std::span<const std::string> folders, std::string_view id);
// What follows the key's last U+001F: an agent's session id or a memory entry's joined key path.
std::string_view row_key_tail(std::string_view key);

struct TreeRow {
    std::string key;
    std::string name;  // folder name, agent leaf name or memory key segment
    std::string id;    // session id or joined key path; empty for folders
    std::uint32_t depth = 1;  // top-level rows are at depth 1
    bool folder = false;
    bool has_children = false;
    bool paused = false;
    std::uint8_t run_state = agent::kRunStateRunning;
};

// Kept by row key, so it survives a rebuild of the rows.
struct TreeState {
    std::optional<std::string> selected;
    std::set<std::string> closed;  // folder keys
    float scroll = 0.0f;

    // Selects the row and opens every folder above it.
    void select_and_open(const std::string& key);
};

class TreeRows {
public:
    // Rows in display order, folders before what they hold.
    const std::vector<TreeRow>& rows() const noexcept { return rows_; }
    std::vector<const TreeRow*> visible(const TreeState& state) const;
    // Adds a leaf under its folders, creating each folder row at first use.
    void add_leaf(std::span<const std::string> folders, TreeRow leaf);

private:
    std::vector<TreeRow> rows_;
};

TreeRows agent_tree(const std::vector<agent::AgentListEntry>& entries);
TreeRows memory_tree_model(const std::vector<agent::MemoryEntry>& entries);

// Colours the row painters read; the state colours are running, other, paused.
struct TreeLook {
    ui_paint::Rgba running{48, 164, 108, 1.0f};
    ui_paint::Rgba other{};
    ui_paint::Rgba paused{};
    ui_paint::Rgba dot_outline{};
    ui_paint::Rgba caret{}, tile{}, robot{}, text{}, value_text{}, selection{}, hover{};
    float tile_size = 18.0f;
    float icon_size = 14.0f;
    float indent = 12.0f;
    float base = 6.0f;
};

// `name` is the row's shaped text, cut to the room left after the icons.
void paint_agent_tree_row(ui_paint::PaintSink& sink, const TreeLook& look, const TreeRow& row, bool expanded,
                          const ui_paint::Rect& rect, const ui_paint::Label& name);
void paint_memory_tree_row(ui_paint::PaintSink& sink, const TreeLook& look, const TreeRow& row, bool expanded,
                           const ui_paint::Rect& rect, const ui_paint::Label& name);
// Where a row's text starts and how wide it may run.
float agent_row_text_x(const TreeLook& look, const TreeRow& row, const ui_paint::Rect& rect);
float memory_row_text_x(const TreeLook& look, const TreeRow& row, const ui_paint::Rect& rect);

}  // namespace velmar::agents_pane
