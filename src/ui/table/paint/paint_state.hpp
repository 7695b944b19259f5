#pragma once
// What a table keeps from one paint to the next: the retained operation list, the label cache of
// cell texts, one label per header node, the renderers by cell kind and the last trace line.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/paint/table_op.hpp"

namespace velmar::table {

struct LabelKeyHash {
    std::size_t operator()(const LabelKey& key) const noexcept {
        std::uint64_t h = key.row * 0x9E3779B97F4A7C15ull;
        h ^= (key.column + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
        h ^= (static_cast<std::uint64_t>(key.slot) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2));
        return static_cast<std::size_t>(h);
    }
};

using LabelCache = std::unordered_map<LabelKey, ui_paint::Label, LabelKeyHash>;

// A row path resolved to its row position. Finding a row by path walks the groups on the way,
// so the answer is kept until the path, the rows or their collapsed state change.
struct PathRow {
    struct Key {
        std::optional<std::string> path;
        const void* rows = nullptr;
        std::uint64_t collapse_revision = 0;
        std::uint64_t visible = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> key;
    std::optional<std::uint64_t> row;
};

struct TablePaintState {
    std::vector<TableOp> ops;
    std::vector<TableOp> overlay;  // laid over the body at the end of the rows
    LabelCache labels;
    std::vector<ui_paint::Label> header_labels;  // by header node
    PaintOps scratch;                            // one cell's renderer output, reused
    CellRenderers renderers = default_cell_renderers();
    std::string trace;  // the last trace line printed
    PathRow selected, anchor, focus;  // the selected row and the cell range's two corners
};

}  // namespace velmar::table
