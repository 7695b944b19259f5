#include "ui/diagram/routing.hpp"

#include <algorithm>
#include <iterator>
#include <map>

namespace velmar::diagram {
namespace {

constexpr double kStraightSpan = 0.5;

// The spans on one track never overlap (touching is allowed) and are at least kStraightSpan long,
// so sorted by start they are also sorted by end: a new span overlaps some span exactly when it
// overlaps the last one starting before its end. Same answer as testing every span, in log time.
struct Track {
    std::map<double, double> spans;  // lo -> hi

    bool takes(double lo, double hi) const {
        auto after = spans.lower_bound(hi);
        if (after == spans.begin()) return true;
        return std::prev(after)->second <= lo;
    }
};

}  // namespace

std::vector<GapRouting> route_tracks(const LayeredGraph& graph, std::span<const float> positions,
                                     std::span<const float> breadths) {
    const auto centre = [&](NodeId node) {
        return static_cast<double>(positions[node]) + static_cast<double>(breadths[node]) / 2.0;
    };
    std::vector<GapRouting> gaps;
    if (graph.layers.size() < 2) return gaps;
    gaps.resize(graph.layers.size() - 1);
    std::vector<Track> tracks;
    for (std::size_t gap = 0; gap < gaps.size(); ++gap) {
        const auto& nodes = graph.layers[gap];
        GapRouting& routing = gaps[gap];
        routing.track_of.assign(nodes.size(), GapRouting::kStraight);
        tracks.clear();
        for (std::size_t place = 0; place < nodes.size(); ++place) {
            const NodeId node = nodes[place];
            if (graph.lower[node].empty()) continue;
            double lo = centre(node), hi = lo;
            for (const NodeId below : graph.lower[node]) {
                lo = std::min(lo, centre(below));
                hi = std::max(hi, centre(below));
            }
            if (hi - lo < kStraightSpan) continue;
            std::size_t track = 0;
            while (track < tracks.size() && !tracks[track].takes(lo, hi)) ++track;
            if (track == tracks.size()) tracks.emplace_back();
            tracks[track].spans.emplace(lo, hi);
            routing.track_of[place] = static_cast<std::int32_t>(track);
        }
        routing.track_count = static_cast<std::uint32_t>(tracks.size());
    }
    return gaps;
}

}  // namespace velmar::diagram
