/*
 * Turns request edges into sampled curves between placed cards. One pass sorts every usable edge
 * into a group for the card side it meets at each end, a second spreads each group along its side,
 * and a third draws the curves from those fractions. All three rely on the same direction test, so
 * an edge is drawn from the side it was grouped under. Dashes are cut from the samples afterwards,
 * not from the exact curve.
 */
#include "explorer/explorer_canvas/routing.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmar::explorer_canvas {

namespace {

constexpr float kDash = 5.0f, kGap = 4.0f;
constexpr float kShortestStep = 0.000001f;

// One edge's end on a card side: the edge's index in the request and the card at its opposite end,
// whose position decides the sort.
struct Attachment {
    std::size_t edge;
    std::size_t other;
};

float centre(const Rect& rect, bool along_x) { return along_x ? rect.x + rect.width * 0.5f : rect.y + rect.height * 0.5f; }

bool usable(const explorer::RequestEdge& edge, std::size_t cards) {
    return edge.from != edge.to && edge.from < cards && edge.to < cards;
}

}  // namespace

// The four weights sum to 1. At the first step only the first weight is left and at the last only
// the fourth, so the samples begin and end exactly on start and end; step 12 of 24 weighs the
// points 0.125, 0.375, 0.375 and 0.125.
std::vector<Point> sample_cubic(Point start, Point c1, Point c2, Point end) {
    std::vector<Point> points;
    points.reserve(kCurveSamples);
    for (std::size_t step = 0; step < kCurveSamples; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(kCurveSamples - 1);
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        points.push_back(Point{a * start.x + b * c1.x + c * c2.x + d * end.x, a * start.y + b * c1.y + c * c2.y + d * end.y});
    }
    return points;
}

// Walks the segments with one running length that is not reset at a sample. A straight segment of
// 12 gives a dash from 0 to 5, a gap to 9 and a dash begun at 9; that dash has 2 units left for
// the next segment.
std::vector<std::vector<Point>> dash_polyline(std::span<const Point> points) {
    std::vector<std::vector<Point>> dashes;
    std::vector<Point> current;
    bool drawing = true;
    float remaining = kDash;
    for (std::size_t segment = 0; segment + 1 < points.size(); ++segment) {
        Point p = points[segment];
        const Point q = points[segment + 1];
        if (drawing && current.empty()) current.push_back(p);
        float d = std::hypot(q.x - p.x, q.y - p.y);
        // The lower bound on d keeps the division below away from a zero or vanishing length, as
        // when two samples coincide.
        while (d >= remaining && d > kShortestStep) {
            p = Point{p.x + (q.x - p.x) * remaining / d, p.y + (q.y - p.y) * remaining / d};
            if (drawing) {
                current.push_back(p);
                dashes.push_back(std::exchange(current, {}));
                drawing = false;
                remaining = kGap;
            } else {
                current.push_back(p);
                drawing = true;
                remaining = kDash;
            }
            d = std::hypot(q.x - p.x, q.y - p.y);
        }
        remaining -= d;
        // Sample points inside a dash are kept, so a dash that spans a bend follows it.
        if (drawing) current.push_back(q);
    }
    // Fewer than two input points leave current empty, and then no dash comes out.
    if (drawing && current.size() >= 2) dashes.push_back(std::move(current));
    return dashes;
}

std::vector<CanvasEdge> route_edges(std::span<const explorer::RequestEdge> edges, std::span<const std::string> ids,
                                    std::span<const Rect> cards, bool horizontal) {
    // The shorter list sets the limit, so an accepted index is valid in both ids and cards.
    const std::size_t count = std::min(ids.size(), cards.size());
    auto forward = [&](const explorer::RequestEdge& edge) {
        // NaN compares false, so an undefined centre counts as backward.
        return centre(cards[edge.to], horizontal) >= centre(cards[edge.from], horizontal);
    };

    // Sides of cards: group 2 x card + far side holds the edges meeting it. Each edge keeps the
    // fraction at its source and at its target, 0.5 until a group gives it one.
    std::vector<std::vector<Attachment>> groups(2 * count);
    for (std::size_t at = 0; at < edges.size(); ++at) {
        const explorer::RequestEdge& edge = edges[at];
        if (!usable(edge, count)) continue;
        const bool ahead = forward(edge);
        // A forward edge leaves the far side of its source, right or bottom, and meets the near
        // side of its target; a backward edge does the reverse.
        groups[2 * edge.from + (ahead ? 1 : 0)].push_back({at, edge.to});
        groups[2 * edge.to + (ahead ? 0 : 1)].push_back({at, edge.from});
    }
    std::vector<std::array<float, 2>> fractions(edges.size(), {0.5f, 0.5f});  // at from, at to
    for (std::size_t side = 0; side < groups.size(); ++side) {
        std::vector<Attachment>& group = groups[side];
        if (group.empty()) continue;
        // Ordering by the other card's centre across the layers keeps edges from crossing right at
        // the shared side. Equal centres fall back to the edge index, which makes the result
        // repeatable.
        std::stable_sort(group.begin(), group.end(), [&](const Attachment& a, const Attachment& b) {
            const float ca = centre(cards[a.other], !horizontal), cb = centre(cards[b.other], !horizontal);
            if (ca != cb) return ca < cb;
            return a.edge < b.edge;
        });
        const std::size_t card = side / 2;
        const float n = static_cast<float>(group.size());
        for (std::size_t k = 0; k < group.size(); ++k) {
            // One edge lands at 0.5, two at about 0.367 and 0.633, three at 0.3, 0.5 and 0.7. The
            // factor 0.8 keeps every fraction between 0.1 and 0.9, away from the corners.
            const float fraction = 0.5f + 0.8f * ((static_cast<float>(k) + 1.0f) / (n + 1.0f) - 0.5f);
            // Testing from alone tells the two ends apart because self edges were never grouped.
            fractions[group[k].edge][edges[group[k].edge].from == card ? 0 : 1] = fraction;
        }
    }
    auto fraction = [&](std::size_t edge, std::size_t card) { return fractions[edge][edges[edge].from == card ? 0 : 1]; };

    std::vector<CanvasEdge> routed;
    for (std::size_t at = 0; at < edges.size(); ++at) {
        const explorer::RequestEdge& edge = edges[at];
        if (!usable(edge, count)) continue;
        const Rect& a = cards[edge.from];
        const Rect& b = cards[edge.to];
        const float fa = fraction(at, edge.from), fb = fraction(at, edge.to);
        const bool ahead = forward(edge);
        Point start, end, c1, c2;
        if (horizontal) {
            start = {ahead ? a.x + a.width : a.x, a.y + fa * a.height};
            end = {ahead ? b.x : b.x + b.width, b.y + fb * b.height};
            // The handle is 35% of the distance along the layer axis but at least 24: a distance
            // of 100 gives 35, one of 40 gives 24 instead of 14. For a backward edge the sign
            // flips, so the curve still leaves and enters pointing away from the cards.
            float handle = std::max(0.35f * std::abs(end.x - start.x), 24.0f);
            if (!ahead) handle = -handle;
            c1 = {start.x + handle, start.y};
            c2 = {end.x - handle, end.y};
        } else {
            start = {a.x + fa * a.width, ahead ? a.y + a.height : a.y};
            end = {b.x + fb * b.width, ahead ? b.y : b.y + b.height};
            float handle = std::max(0.35f * std::abs(end.y - start.y), 24.0f);
            if (!ahead) handle = -handle;
            c1 = {start.x, start.y + handle};
            c2 = {end.x, end.y - handle};
        }
        CanvasEdge out;
        out.points = sample_cubic(start, c1, c2, end);
        if (edge.dashed) out.dashes = dash_polyline(out.points);
        out.from = ids[edge.from];
        out.to = ids[edge.to];
        out.dashed = edge.dashed;
        routed.push_back(std::move(out));
    }
    return routed;
}

}  // namespace velmar::explorer_canvas
