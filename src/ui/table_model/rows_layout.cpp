/*
 * Brings the row index up to date with the table state, by keeping, patching, rebuilding or
 * clearing it, and only then derives the body's lengths from its visible row count.
 */
#include "ui/table_model/rows_layout.hpp"

#include <algorithm>

namespace velmar::table {
namespace {

constexpr std::size_t kMaxPatchedCollapses = 32;

}  // namespace

IndexUpkeep refresh_row_index(RowIndexSlot& slot, const TreeArena* rows, TableState& state, const RowDragView& drag) {
    // The drag is not compared here, so a changed lift reaches the index only when slot.current is
    // false or the revision has moved.
    if (rows && slot.index && slot.current && slot.collapse_revision == state.collapse_revision()) {
        return IndexUpkeep::kUnchanged;
    }

    const auto log = state.take_armed_list();
    const std::uint64_t moved = state.collapse_revision() - slot.collapse_revision;
    // RowIndex::collapse() can only add collapses, so a patch needs one log entry for each
    // revision step, all of them collapses; 2 entries for 3 steps lead to a rebuild.
    const bool patchable = rows && slot.index && slot.current && !drag.lifted && !slot.index->lifted() &&
                           !drag.external_gap && log && !log->empty() && log->size() <= kMaxPatchedCollapses &&
                           log->size() == moved &&
                           std::all_of(log->begin(), log->end(), [](const ToggleEntry& entry) { return entry.collapsed; });

    IndexUpkeep upkeep;
    if (patchable) {
        for (const ToggleEntry& entry : *log) {
            if (const auto node = rows->group_by_path(entry.path)) slot.index->collapse(*rows, *node);
        }
        upkeep = IndexUpkeep::kPatched;
    } else if (rows) {
        slot.index = RowIndex::build(*rows, *state.collapsed(), drag.lifted);
        upkeep = IndexUpkeep::kRebuilt;
    } else {
        slot.index.reset();
        upkeep = IndexUpkeep::kCleared;
    }
    slot.collapse_revision = state.collapse_revision();
    slot.current = true;
    return upkeep;
}

BodyLayout layout_rows(HeaderLayout& header, RowIndexSlot& slot, const TreeArena* rows, TableState& state,
                       const RowDragView& drag, float table_height, float row_height) {
    header.layout_columns(state);
    BodyLayout body;
    body.upkeep = refresh_row_index(slot, rows, state, drag);
    body.view_length = std::max(table_height - header.height(), 0.0f);
    const std::uint64_t visible = slot.index ? slot.index->visible() : 0;
    // A lifted subtree is already out of the visible count and one row is added in its place: 7
    // visible rows of height 20 give (7 + 1) * 20 = 160.
    const std::uint64_t gap = drag.lifted ? 1 : 0;
    body.content_length = static_cast<float>(visible + gap) * row_height;
    return body;
}

}  // namespace velmar::table
