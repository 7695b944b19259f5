#include "ui/diagram/routing.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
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

// The same first fit in log time when the upper layer's centres strictly increase, as placement
// leaves them. Every earlier span then starts at or left of its own centre, left of the new
// span's centre, so it overlaps the new span exactly when it ends right of the new span's start:
// a track takes the span when the rightmost end on it is at most the span's start. A tree over
// the tracks keeps the least rightmost end of each range, tracks not opened yet counting as
// free, so the first fit is one walk down.
class FirstFit {
public:
    void reset(std::size_t spans) {
        leaves_ = 1;
        while (leaves_ <= spans) leaves_ *= 2;  // one leaf more than spans: a new track is free
        least_end_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
        count_ = 0;
    }
    std::size_t place(double lo, double hi) {
        std::size_t node = 1;
        while (node < leaves_) node = least_end_[2 * node] <= lo ? 2 * node : 2 * node + 1;
        const std::size_t track = node - leaves_;
        least_end_[node] = std::max(least_end_[node], hi);
        for (node /= 2; node > 0; node /= 2) least_end_[node] = std::min(least_end_[2 * node], least_end_[2 * node + 1]);
        count_ = std::max(count_, track + 1);
        return track;
    }
    std::size_t count() const { return count_; }

private:
    std::size_t leaves_ = 1;
    std::vector<double> least_end_;  // a heap-ordered tree: node k has children 2k and 2k + 1
    std::size_t count_ = 0;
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
    FirstFit first_fit;
    for (std::size_t gap = 0; gap < gaps.size(); ++gap) {
        const auto& nodes = graph.layers[gap];
        GapRouting& routing = gaps[gap];
        routing.track_of.assign(nodes.size(), GapRouting::kStraight);
        bool increasing = true;
        for (std::size_t place = 1; place < nodes.size() && increasing; ++place)
            increasing = centre(nodes[place - 1]) < centre(nodes[place]);
        tracks.clear();
        first_fit.reset(nodes.size());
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
            if (increasing) {
                track = first_fit.place(lo, hi);
            } else {
                while (track < tracks.size() && !tracks[track].takes(lo, hi)) ++track;
                if (track == tracks.size()) tracks.emplace_back();
                tracks[track].spans.emplace(lo, hi);
            }
            routing.track_of[place] = static_cast<std::int32_t>(track);
        }
        routing.track_count = static_cast<std::uint32_t>(increasing ? first_fit.count() : tracks.size());
    }
    return gaps;
}

}  // namespace velmar::diagram
