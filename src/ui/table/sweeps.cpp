#include "ui/table/sweeps.hpp"

#include <algorithm>
#include <cmath>

#include "ui/table/motion_laws.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::table {

SweepGeometry sweep_geometry(const Sweep& sweep, std::uint64_t parent_row, std::uint64_t descendants,
                             float row_height) {
    SweepGeometry geometry;
    geometry.node = sweep.node;
    geometry.closing = sweep.closing;
    geometry.first_row = parent_row + 1;
    geometry.shift_row = geometry.first_row;
    geometry.top = static_cast<float>(geometry.first_row) * row_height;
    if (sweep.closing) {
        geometry.end_row = geometry.first_row;
        geometry.shift = sweep.remaining;
        geometry.trail = sweep.remaining - sweep.extent;
    } else {
        geometry.end_row = geometry.first_row + descendants;
        geometry.whole = static_cast<float>(descendants) * row_height;
        geometry.shift = -std::min(sweep.remaining, geometry.whole);
    }
    return geometry;
}

float sweep_shift_at(const std::vector<SweepGeometry>& geometries, std::uint64_t row) {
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
        const auto from = static_cast<std::uint64_t>(std::floor(std::max(scroll - view - shift, 0.0f) / row_height));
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
    return sweep.remaining > kSettled;
}

}  // namespace velmar::table
