/*
 * Turns the progress of an expand or collapse into row displacements. advance_sweep moves a sweep
 * on by one frame, sweep_geometry places it among the current rows, and sweep_shift_at adds up the
 * shifts acting on a row. windows_under_bands uses those sums to find rows outside the viewport
 * that are drawn inside it. When a sweep ends, sweep_residual gives the displacement left to hand
 * on.
 */
#include "ui/table/sweeps.hpp"

#include <algorithm>
#include <cmath>

#include "ui/table/motion_laws.hpp"
#include "ui/table/paint/visible_window.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::table {

SweepGeometry sweep_geometry(const Sweep& sweep, std::uint64_t parent_row, std::uint64_t descendants,
                             float row_height, std::optional<std::uint64_t> gap) {
    SweepGeometry geometry;
    geometry.node = sweep.node;
    geometry.closing = sweep.closing;
    geometry.style = sweep.style;
    geometry.first_row = parent_row + 1;
    geometry.shift_row = geometry.first_row;
    // Only the drawn position moves for the gap; first_row stays a row index. With first_row 5 and
    // the gap at 5, the top is that of slot 6.
    const std::uint64_t slot = gap && geometry.first_row >= *gap ? geometry.first_row + 1 : geometry.first_row;
    geometry.top = static_cast<float>(slot) * row_height;
    geometry.reveal_bottom = geometry.top;
    const float o = sweep.remaining, t = sweep.extent;
    if (sweep.closing) {
        geometry.end_row = geometry.first_row;
        if (sweep.style == SweepStyle::kTimed) {
            // With an extent of 120 and 30 remaining, the rows below are drawn 30 lower and the
            // ghosts have slid up by 90.
            geometry.shift = o;
            geometry.trail = o - t;
        } else {
            geometry.reveal_bottom = geometry.top + t + o;
            geometry.shift = t + o;
        }
        return geometry;
    }
    geometry.end_row = geometry.first_row + descendants;
    geometry.whole = static_cast<float>(descendants) * row_height;
    const float w = geometry.whole;
    if (sweep.style == SweepStyle::kTimed) {
        geometry.shift = -std::min(o, w);
    } else {
        // The children show top-down to the reveal edge; the rows after the subtree are pulled
        // up by what is not revealed yet.
        geometry.shift_row = geometry.end_row;
        // For 300 of children with an extent of 200 and 50 remaining, 150 is revealed and the rows
        // after them are shifted by 200 - 50 - 300 = -150.
        geometry.reveal_bottom = geometry.top + std::min(w, std::max(std::min(t, w) - o, 0.0f));
        geometry.shift = std::min(std::min(t, w) - o - w, 0.0f);
    }
    return geometry;
}

float sweep_shift_at(const std::vector<SweepGeometry>& geometries, std::uint64_t row) {
    // Negative zero is the exact identity of addition, so even a lone shift of -0.0 keeps its
    // sign.
    float shift = -0.0f;
    for (const SweepGeometry& geometry : geometries) {
        if (geometry.shift_row <= row) shift += geometry.shift;
    }
    return shift;
}

std::vector<RowWindow> windows_under_bands(float scroll, float view, float row_height,
                                           const std::vector<SweepGeometry>& geometries, std::optional<float> also) {
    const RowWindow window = visible_window(scroll, view, row_height);
    std::vector<RowWindow> windows{window};
    const auto pulled_in = [&](const SweepGeometry& geometry, float shift) {
        if (!(std::fabs(shift) > row_height)) return;
        // The walk starts one view early: scroll 1000, view 400, shift -300 and rows of 20 give
        // row 900 / 20 = 45, though never one before shift_row.
        const std::uint64_t from = saturate(std::floor(std::max(scroll - view - shift, 0.0f) / row_height));
        windows.push_back({std::max(geometry.shift_row, from), window.count});
    };
    for (const SweepGeometry& geometry : geometries) {
        const float shift = sweep_shift_at(geometries, geometry.shift_row);
        pulled_in(geometry, shift);
        if (also) pulled_in(geometry, shift + *also);
    }
    return windows;
}

bool advance_sweep(Sweep& sweep, float dt) {
    if (sweep.duration > 0.0f) {
        sweep.elapsed += dt;
        sweep.remaining = sweep.elapsed < sweep.duration
                              ? (1.0f - ui_lists::smootherstep(sweep.elapsed / sweep.duration).first) * sweep.start
                              : 0.0f;
    } else {
        sweep.remaining = settle_step(sweep.remaining, dt);
    }
    if (sweep.style == SweepStyle::kSettling && sweep.closing && !(sweep.remaining > kSettled) &&
        sweep.extent > kSettled) {
        // The part above the viewport becomes the new remainder. Since the extent drops to zero,
        // this happens once, and the sum of both, which is the drawn shift, does not jump.
        sweep.remaining += sweep.extent;
        sweep.extent = 0.0f;
    }
    return sweep.remaining > kSettled;
}

// Mirrors the shift in sweep_geometry, with the remainder of a settling opening taken as zero, so
// the rows after it can go on from where they were drawn.
float sweep_residual(const Sweep& sweep, float whole) {
    const float o = sweep.remaining, t = sweep.extent;
    if (sweep.closing) return sweep.style == SweepStyle::kTimed ? o : o + t;
    return sweep.style == SweepStyle::kTimed ? -std::min(o, whole) : std::min(std::min(t, whole) - whole, 0.0f);
}

}  // namespace velmar::table
