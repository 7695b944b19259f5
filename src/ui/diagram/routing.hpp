#pragma once
// Tracks between layers: a node whose lower neighbours are not straight below it owns a horizontal
// run on a track in the gap under its layer; runs that do not overlap share a track (first fit).
#include <cstdint>
#include <span>
#include <vector>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {

struct GapRouting {
    static constexpr std::int32_t kStraight = -1;  // also for nodes without a lower neighbour
    std::uint32_t track_count = 0;
    std::vector<std::int32_t> track_of;  // per place in the upper layer; 0 is nearest that layer
};

// One entry per gap between layer g and g + 1.
std::vector<GapRouting> route_tracks(const LayeredGraph& graph, std::span<const float> positions,
                                     std::span<const float> breadths);

}  // namespace velmar::diagram
