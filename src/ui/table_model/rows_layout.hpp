#pragma once
// The rows' share of the table's layout: bringing the visible-row index up to date with the
// table state, and sizing the row scroll below the column header. The column header itself
// lays out behind the narrow HeaderLayout interface, so the rows can be laid out (and tested)
// before and apart from the header.
#include <cstdint>
#include <optional>

#include "ui/table_model/row_index.hpp"
#include "ui/table_model/table_state.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// What the rows need of the column header.
class HeaderLayout {
public:
    virtual ~HeaderLayout() = default;
    // Leaf order, group spans and widths from the header tree and the user's widths and orders.
    virtual void layout_columns(const TableState& state) = 0;
    // Header rows × header row height plus the band above them; valid after layout_columns.
    virtual float height() const = 0;
};

// A table's index with what it was built at.
struct RowIndexSlot {
    std::optional<RowIndex> index;
    bool current = false;                 // cleared when the rows are replaced or changed
    std::uint64_t collapse_revision = 0;  // the state's collapse revision the index matches
};

struct RowDragView {
    std::optional<NodeId> lifted;  // the node a row drag lifted out, if any
    bool external_gap = false;     // a drop gap opened by a drag from outside the table
};

enum class IndexUpkeep : std::uint8_t { kUnchanged, kPatched, kRebuilt, kCleared };

// Patches the index with the collapses logged since it was made when that is exact (1 to 32
// collapses, nothing lifted now or then, no external gap), else rebuilds it from the collapsed
// set. Expansions always rebuild. Without rows the index is cleared. Callers skip it while
// deferred toggles freeze the rows.
IndexUpkeep refresh_row_index(RowIndexSlot& slot, const TreeArena* rows, TableState& state, const RowDragView& drag);

struct BodyLayout {
    IndexUpkeep upkeep = IndexUpkeep::kUnchanged;
    float view_length = 0.0f;     // the body's height: table height less the header
    float content_length = 0.0f;  // visible rows (plus the lifted row's gap) × row height
};

// The header, then the index, then the row scroll's lengths (the caller clamps its offset).
BodyLayout layout_rows(HeaderLayout& header, RowIndexSlot& slot, const TreeArena* rows, TableState& state,
                       const RowDragView& drag, float table_height, float row_height);

}  // namespace velmar::table
