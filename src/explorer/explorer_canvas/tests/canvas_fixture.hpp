#pragma once
// A small ego graph for the canvas tests: a focus with two neighbours, one edge dashed.
#include "explorer/explorer_canvas/canvas.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::explorer_canvas::testing_canvas {

inline explorer::LayoutRequest star(std::vector<std::string> ids) {
    explorer::LayoutRequest request;
    for (const std::string& id : ids) request.nodes.push_back({id, "Card " + id, id == ids.front() ? "focus" : "", 0});
    for (std::uint64_t node = 1; node < ids.size(); ++node) request.edges.push_back({0, node, node == 2});
    return request;
}

// Installs what prepare() builds inline and lets any transition run out.
inline void settle(GraphCanvas& canvas) {
    canvas.prepare(ui_paint::testing_fonts::fonts(), explorer::ExplorerMetrics{});
    while (canvas.transition_running() || canvas.tween_active()) canvas.animate(0.1f);
}

}  // namespace velmar::explorer_canvas::testing_canvas
