#pragma once
// A plan of the rows near the viewport as they are drawn before a change, which the animation
// compares with the rows after it.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/table/sweeps.hpp"
#include "ui/table_model/row_index.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

struct PlannedRow {
    std::uint64_t position = 0;
    NodeId node = kRootNode;
    std::uint16_t depth = 0;
    friend bool operator==(const PlannedRow&, const PlannedRow&) = default;
};

// Where the rows near the viewport stand before a change, for the animation to compare with the
// rows after it. Content coordinates: 0 is the first row's top edge.
struct WindowPlan {
    std::optional<std::uint64_t> gap;  // a lifted row's slot: rows at or after it sit one lower
    std::vector<SweepGeometry> sweeps;  // the live sweeps where they stood, in the table's order
    std::vector<ProbeHit> edges;        // per geometry, the row standing at its reveal edge
    std::vector<PlannedRow> rows;       // ascending by position, each node once
    std::unordered_map<NodeId, std::pair<float, float>> row_y;  // node: (y with its slide, base y)
    std::unordered_set<NodeId> hidden;                          // rows an opening sweep still hides
    std::unordered_map<NodeId, float> ghost_y;
    std::unordered_map<NodeId, float> ghost_opacity;
    float row_height = 0.0f;
    float scroll = 0.0f;
};

}  // namespace velmar::table
