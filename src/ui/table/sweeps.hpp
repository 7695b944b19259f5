#pragma once
// The expand and collapse motion: a sweep opens or closes the band under a parent row while the
// rows below are pushed along, and the rows a collapse hides stay drawn as ghosts that slide up
// under their parent until its band has closed.
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/table/paint/visible_window.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

class Table;

// A settling sweep reveals or covers only what is in view and settles by decay; a timed one
// follows the ease curve over the whole band.
enum class SweepStyle : std::uint8_t { kSettling = 0, kTimed = 1 };

struct Sweep {
    NodeId node = kRootNode;   // the parent whose subtree opens or closes
    float remaining = 0.0f;    // what is still to open (opening) or to close (closing)
    // Settling opening: the height to reveal (what is in view); settling closing: the part above
    // the viewport, closed after the rest; timed closing: what it closes plus what was closed
    // when it started; timed opening: 0.
    float extent = 0.0f;
    float size = 0.0f;         // opening: the subtree's height; closing: the parent's node count
    float elapsed = 0.0f;
    float start = 0.0f;        // remaining when it started
    float duration = 0.0f;     // 0: it settles by decay instead of following the ease
    bool closing = false;
    SweepStyle style = SweepStyle::kTimed;
};

struct Ghost {
    NodeId parent = kRootNode;  // the closing parent it slides under
    NodeId node = kRootNode;
    float base = 0.0f;          // content y of the row before it vanished
    float opacity = 1.0f;
    std::uint16_t depth = 1;
    bool anchored = true;  // false: a free ghost, fading out where it stands
    float offset = 0.0f;   // still to travel, added to where it is drawn; settles to 0
    float cut = 0.0f;      // the part of its top still covered by the group it slid under first
};

// Where a sweep stands in the current rows. Rows at or after `shift_row` are drawn `shift`
// lower; rows of [first_row, end_row) and the parent's ghosts show only below `top`.
struct SweepGeometry {
    NodeId node = kRootNode;
    std::uint64_t first_row = 0;
    std::uint64_t end_row = 0;
    std::uint64_t shift_row = 0;
    float top = 0.0f;    // content y of the band's top edge: the parent's bottom
    float whole = 0.0f;  // the visible subtree's height (0 closing)
    float shift = 0.0f;
    float trail = 0.0f;  // how far the closing parent's ghosts have slid up
    float reveal_bottom = 0.0f;  // content y down to which the band shows its rows
    bool closing = false;
    SweepStyle style = SweepStyle::kTimed;

    // Where `sweep` stands in `table`'s current rows; none while the table has no rows or index
    // or the sweep's parent is not visible.
    static std::optional<SweepGeometry> of(const Table& table, const Sweep& sweep);
};

// The geometry of a sweep whose parent stands at `parent_row` over `descendants` visible rows;
// a lifted row's gap at `gap` pushes the band one row down when it opens above it.
SweepGeometry sweep_geometry(const Sweep& sweep, std::uint64_t parent_row, std::uint64_t descendants,
                             float row_height, std::optional<std::uint64_t> gap = std::nullopt);

// The sum of the shifts of the geometries that displace row `row`.
float sweep_shift_at(const std::vector<SweepGeometry>& geometries, std::uint64_t row);

// The rows to walk where bands displace rows: the viewport's window, then for every band whose
// rows are drawn more than a row away, the rows from outside the window that it brings into view
// (shifted by the band's displacement and, when `also` is given, by that plus `also`).
std::vector<RowWindow> windows_under_bands(float scroll, float view, float row_height,
                                           const std::vector<SweepGeometry>& geometries,
                                           std::optional<float> also = std::nullopt);

// One frame of a sweep: the ease curve when it has a duration, else settling; false when it
// has ended. A settling closing sweep that has covered what was in view goes on with the part
// above the viewport.
bool advance_sweep(Sweep& sweep, float dt);

// What an ended sweep still had to move, handed to the rows after it as slide offsets.
float sweep_residual(const Sweep& sweep, float whole);

}  // namespace velmar::table
