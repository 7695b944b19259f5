#include "agents/agents_pane/trees.hpp"

#include <algorithm>

namespace velmar::agents_pane {
namespace {

float row_left(const TreeLook& look, const TreeRow& row, const ui_paint::Rect& rect) {
    return rect.x + look.base + look.indent * static_cast<float>(std::max<std::uint32_t>(row.depth, 1) - 1);
}

void paint_caret(ui_paint::PaintSink& sink, const TreeLook& look, const TreeRow& row, bool expanded,
                 const ui_paint::Rect& rect, float x0) {
    if (!row.has_children) return;  // the caret's room stays, so names line up
    const float caret = 0.75f * look.icon_size;
    sink.icon(expanded ? "caret-down" : "caret-right", {x0, rect.y + (rect.height - caret) / 2.0f, caret, caret}, rect,
              look.caret);
}

void paint_name(ui_paint::PaintSink& sink, const ui_paint::Label& name, float x, const ui_paint::Rect& rect,
                ui_paint::Rgba colour) {
    const ui_paint::Rect clip{x, rect.y, std::max(rect.x + rect.width - x, 0.0f), rect.height};
    sink.text(name.buffer(), x, rect.y + (rect.height - name.line_height()) / 2.0f, clip, colour);
}

}  // namespace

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
    const std::size_t cut = key.rfind(kRowKeySeparator);
    return cut == std::string_view::npos ? key : key.substr(cut + 1);
}

void TreeState::select_and_open(const std::string& key) {
    selected = key;
    for (std::size_t cut = key.find(kRowKeySeparator); cut != std::string::npos;
         cut = key.find(kRowKeySeparator, cut + 1))
        closed.erase(key.substr(0, cut));
}

void TreeRows::add_leaf(std::span<const std::string> folders, TreeRow leaf) {
    // Rows of one folder stay together: a new row goes after the folder's last descendant.
    std::size_t insert_at = rows_.size();
    std::string prefix;
    std::uint32_t depth = 1;
    std::size_t scope_begin = 0, scope_end = rows_.size();
    for (const std::string& folder : folders) {
        const std::string key = prefix + folder;
        auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(scope_begin),
                                  rows_.begin() + static_cast<std::ptrdiff_t>(scope_end),
                                  [&](const TreeRow& row) { return row.folder && row.key == key; });
        std::size_t at = static_cast<std::size_t>(found - rows_.begin());
        if (found == rows_.begin() + static_cast<std::ptrdiff_t>(scope_end)) {
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(scope_end),
                         TreeRow{key, folder, {}, depth, true, false, false, agent::kRunStateRunning});
            at = scope_end;
        }
        rows_[at].has_children = true;
        scope_begin = at + 1;
        scope_end = scope_begin;
        while (scope_end < rows_.size() && rows_[scope_end].depth > depth) ++scope_end;
        prefix = key + kRowKeySeparator;
        ++depth;
    }
    insert_at = scope_end;
    leaf.depth = depth;
    leaf.key = join_row_key(folders, leaf.id);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(leaf));
}

std::vector<const TreeRow*> TreeRows::visible(const TreeState& state) const {
    std::vector<const TreeRow*> shown;
    std::uint32_t hidden_below = 0;  // depth of a closed folder whose rows are skipped; 0 for none
    for (const TreeRow& row : rows_) {
        if (hidden_below != 0 && row.depth > hidden_below) continue;
        hidden_below = 0;
        shown.push_back(&row);
        if (row.folder && state.closed.contains(row.key)) hidden_below = row.depth;
    }
    return shown;
}

TreeRows agent_tree(const std::vector<agent::AgentListEntry>& entries) {
    TreeRows rows;
    for (const agent::AgentListEntry& entry : entries)
        rows.add_leaf(entry.folder, TreeRow{{}, entry.leaf, entry.session_id, 1, false, false, entry.paused,
                                            entry.run_state});
    return rows;
}

TreeRows memory_tree_model(const std::vector<agent::MemoryEntry>& entries) {
    TreeRows rows;
    for (const agent::MemoryEntry& entry : entries) {
        std::span<const std::string> path = entry.key_path;
        const std::span<const std::string> folders = path.empty() ? path : path.first(path.size() - 1);
        rows.add_leaf(folders, TreeRow{{}, path.empty() ? std::string() : path.back(), agent::join_key_path(entry.key_path),
                                       1, false, false, false, agent::kRunStateRunning});
    }
    return rows;
}

float agent_row_text_x(const TreeLook& look, const TreeRow& row, const ui_paint::Rect& rect) {
    const float x0 = row_left(look, row, rect);
    if (row.folder) return x0 + 0.75f * look.icon_size + 4.0f + look.icon_size + 6.0f;
    return x0 + look.tile_size + 8.0f;
}

float memory_row_text_x(const TreeLook& look, const TreeRow& row, const ui_paint::Rect& rect) {
    return row_left(look, row, rect) + 0.75f * look.icon_size + 4.0f;
}

void paint_agent_tree_row(ui_paint::PaintSink& sink, const TreeLook& look, const TreeRow& row, bool expanded,
                          const ui_paint::Rect& rect, const ui_paint::Label& name) {
    const float x0 = row_left(look, row, rect);
    if (row.folder) {
        const float icon = look.icon_size, caret = 0.75f * icon;
        paint_caret(sink, look, row, expanded, rect, x0);
        sink.icon("folder", {x0 + caret + 4.0f, rect.y + (rect.height - icon) / 2.0f, icon, icon}, rect, look.caret);
        paint_name(sink, name, agent_row_text_x(look, row, rect), rect, look.text);
        return;
    }
    const float tile = look.tile_size;
    const ui_paint::Rect tile_rect{x0, rect.y + (rect.height - tile) / 2.0f, tile, tile};
    sink.fill_rounded_rect_uniform(tile_rect, tile / 3.0f, look.tile);
    const float inset = 0.15f * tile;
    sink.icon("robot", {tile_rect.x + inset, tile_rect.y + inset, tile - 2 * inset, tile - 2 * inset}, rect, look.robot);
    const ui_paint::Rgba state = row.paused ? look.paused
                                 : (row.run_state == 1 || row.run_state == 2) ? look.running
                                                                              : look.other;
    const ui_paint::Rect dot{x0 + tile - 8.0f, tile_rect.y + tile - 8.0f, 10.0f, 10.0f};
    sink.fill_framed_rect(dot, 1.0f, {5.0f, 5.0f, 5.0f, 5.0f}, look.dot_outline, state);
    paint_name(sink, name, agent_row_text_x(look, row, rect), rect, look.text);
}

void paint_memory_tree_row(ui_paint::PaintSink& sink, const TreeLook& look, const TreeRow& row, bool expanded,
                           const ui_paint::Rect& rect, const ui_paint::Label& name) {
    const float x = memory_row_text_x(look, row, rect);
    if (!row.folder) {
        paint_name(sink, name, x, rect, look.value_text);
        return;
    }
    paint_caret(sink, look, row, expanded, rect, row_left(look, row, rect));
    paint_name(sink, name, x, rect, look.text);
}

}  // namespace velmar::agents_pane
