/*
 * Builds the pane's two tree grids from flat entry lists and answers what the table asks of a row:
 * where its text starts, whether it opens or is selected, and what to draw. Both builders go
 * through add_leaf, which puts each leaf under the group for its folder path. The painters and the
 * text-position functions share row_left, so a reported text position matches the drawn name. A
 * group's name comes from the tree and a leaf's from its TreeLeaf, so the painters test is_group
 * before they ask for a row.
 */
#include "agents/agents_pane/trees.hpp"

#include <algorithm>

namespace velmar::agents_pane {
namespace {

constexpr std::uint8_t kLeft = 1;
constexpr std::int32_t kToggle = 0, kTaken = 1, kUnclaimed = 2;

// Depth 1 is the top level, and a depth of 0 is treated the same instead of stepping left of the
// base. With the default look and rect.x 0, depth 1 starts at 6 and depth 3 at 6 + 12 * 2 = 30.
float row_left(const TreeLook& look, std::uint16_t depth, const table::Rect& rect) {
    return rect.x + look.base + look.indent * static_cast<float>(std::max<int>(depth, 1) - 1);
}

// The grouping list is empty because add_leaf makes the folder groups itself, path by path. The
// one column supplies the leaf's id.
std::shared_ptr<TreeRows> empty_rows() {
    return std::make_shared<TreeRows>(
        std::vector<table::Grouping<TreeLeaf>>{},
        std::vector<table::TableColumn<TreeLeaf>>{
            {"id", [](const TreeLeaf& leaf) -> std::optional<table::TableValue> { return table::TableValue::text(leaf.id); }}});
}

// Folders {"a", "b"} give group a, group b inside it, and the row under b. With no folders the row
// hangs directly from the root, and no group is made.
void add_leaf(TreeRows& rows, std::span<const std::string> folders, TreeLeaf leaf) {
    std::vector<table::TableValue> keys;
    keys.reserve(folders.size());
    for (const std::string& folder : folders) keys.push_back(table::TableValue::text(folder));
    const table::NodeId parent = keys.empty() ? table::kRootNode : rows.insert_group_path(table::kRootNode, keys);
    rows.push_row(parent, std::move(leaf));
}

void push_caret(const TreeLook& look, const table::CellPaint& cell, const table::Rect& rect, float x0,
                table::PaintOps& ops) {
    if (!cell.has_children) return;  // the caret's room stays, so names line up
    const float caret = 0.75f * look.icon_size;
    ops.push_static_text(cell.expanded ? "caret-down" : "caret-right",
                         {x0, rect.y + (rect.height - caret) / 2.0f, caret, caret}, cell.palette.icon);
}

void push_name(std::string text, float x, const table::Rect& rect, ui_paint::Rgba colour, table::PaintOps& ops) {
    // Deep indents in a narrow column can put x past the right edge; the clamp then gives a box of
    // zero width rather than a negative one.
    const table::Rect box{x, rect.y, std::max(rect.x + rect.width - x, 0.0f), rect.height};
    ops.push_text_high_flags(0, std::move(text), box, kLeft, colour);
}

}  // namespace

// The separator follows the last folder too, so a row without folders has its bare id as key. The
// id must not contain the separator, because row_key_tail cuts at the last one.
std::string join_row_key(std::span<const std::string> folders, std::string_view id) {
    std::string key;
    for (const std::string& folder : folders) {
        key += folder;
        key += kRowKeySeparator;
    }
    key += id;
    return key;
}

std::string_view row_key_tail(std::string_view key) {
    // A key without a separator belongs to a row at the root and is returned whole. The result
    // points into the caller's key and must not outlive it.
    const std::size_t cut = key.rfind(kRowKeySeparator);
    return cut == std::string_view::npos ? key : key.substr(cut + 1);
}

std::shared_ptr<TreeRows> agent_tree(const std::vector<agent::AgentListEntry>& entries) {
    auto rows = empty_rows();
    for (const agent::AgentListEntry& entry : entries)
        add_leaf(*rows, entry.folder, TreeLeaf{entry.leaf, entry.session_id, entry.paused, entry.run_state});
    return rows;
}

std::shared_ptr<TreeRows> memory_tree_model(const std::vector<agent::MemoryEntry>& entries) {
    auto rows = empty_rows();
    for (const agent::MemoryEntry& entry : entries) {
        const std::span<const std::string> path = entry.key_path;
        // The last segment names the leaf and the ones before it are folders: {"a", "b", "c"} puts
        // c under a, b. An empty path is tested first, since size() - 1 would wrap and back()
        // needs an element.
        const std::span<const std::string> folders = path.empty() ? path : path.first(path.size() - 1);
        add_leaf(*rows, folders, TreeLeaf{path.empty() ? std::string() : path.back(), agent::join_key_path(entry.key_path)});
    }
    return rows;
}

float agent_row_text_x(const TreeLook& look, bool folder, std::uint16_t depth, const ui_paint::Rect& rect) {
    const float x0 = row_left(look, depth, rect);
    // These offsets repeat the layout in paint_agent_tree_row and must change with it. By default
    // a folder's text starts 10.5 + 4 + 14 + 6 = 34.5 past the row's left, an agent's 18 + 8 = 26.
    if (folder) return x0 + 0.75f * look.icon_size + 4.0f + look.icon_size + 6.0f;
    return x0 + look.tile_size + 8.0f;
}

float memory_row_text_x(const TreeLook& look, std::uint16_t depth, const ui_paint::Rect& rect) {
    // Folders and leaves share this offset: a leaf leaves the caret's room empty, so its name
    // lines up with sibling folders.
    return row_left(look, depth, rect) + 0.75f * look.icon_size + 4.0f;
}

TreeRowKind agent_row_kind(const table::CellPaint& cell) {
    return cell.tree.is_group(cell.node) ? TreeRowKind::kBranch : TreeRowKind::kLeaf;
}

TreeRowKind memory_row_kind(const table::CellPaint& cell) {
    return cell.tree.is_group(cell.node) && cell.has_children ? TreeRowKind::kBranch : TreeRowKind::kLeaf;
}

table::CellHitCode tree_row_hit(TreeRowKind kind, const table::CellPaint& cell) {
    if (kind == TreeRowKind::kLeaf) return {kUnclaimed, 0};
    // An empty agent folder ends in kTaken. An empty memory folder does not get here, because
    // memory_row_kind has already made it a leaf.
    return {cell.has_children ? kToggle : kTaken, 0};
}

void paint_agent_tree_row(const TreeLook& look, const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) {
    const float x0 = row_left(look, cell.depth, rect);
    if (cell.tree.is_group(cell.node)) {
        const float icon = look.icon_size, caret = 0.75f * icon;
        push_caret(look, cell, rect, x0, ops);
        ops.push_static_text("folder", {x0 + caret + 4.0f, rect.y + (rect.height - icon) / 2.0f, icon, icon},
                             cell.palette.icon);
        push_name(cell.tree.segment_of(cell.node), agent_row_text_x(look, true, cell.depth, rect), rect,
                  cell.palette.text, ops);
        return;
    }
    // The cast needs a tree built as TreeRows, and row() is asked only once the group case has
    // returned.
    const TreeLeaf& leaf = static_cast<const TreeRows&>(cell.tree).row(cell.node);
    const float tile = look.tile_size;
    const table::Rect tile_rect{x0, rect.y + (rect.height - tile) / 2.0f, tile, tile};
    const float corner = tile / 3.0f;
    ops.push_rounded_rect(tile_rect, {corner, corner, corner, corner}, look.tile);
    const float inset = 0.15f * tile;
    ops.push_static_text("robot", {tile_rect.x + inset, tile_rect.y + inset, tile - 2 * inset, tile - 2 * inset},
                         look.robot);
    // Paused wins over the run state, so a paused agent with run_state 1 still gets the paused
    // colour.
    const ui_paint::Rgba state = leaf.paused                                        ? look.paused
                                 : (leaf.run_state == 1 || leaf.run_state == 2) ? look.running
                                                                                 : look.other;
    // The 10-wide dot starts 8 before the tile's right and bottom edges, so it hangs over by 2;
    // radius 5 makes it a circle. It is pushed after the tile to lie on top.
    ops.push_stroke_rect({x0 + tile - 8.0f, tile_rect.y + tile - 8.0f, 10.0f, 10.0f}, 1.0f, {5.0f, 5.0f, 5.0f, 5.0f},
                         look.dot_outline, state);
    push_name(leaf.name, agent_row_text_x(look, false, cell.depth, rect), rect, cell.palette.text, ops);
}

void paint_memory_tree_row(const TreeLook& look, const table::CellPaint& cell, const table::Rect& rect,
                           table::PaintOps& ops) {
    const float x = memory_row_text_x(look, cell.depth, rect);
    if (!cell.tree.is_group(cell.node)) {
        push_name(static_cast<const TreeRows&>(cell.tree).row(cell.node).name, x, rect, cell.palette.muted, ops);
        return;
    }
    // An empty folder counts as a leaf for presses but is still drawn here, in the text colour and
    // without a caret.
    push_caret(look, cell, rect, row_left(look, cell.depth, rect), ops);
    push_name(cell.tree.segment_of(cell.node), x, rect, cell.palette.text, ops);
}

}  // namespace velmar::agents_pane
