#include <gtest/gtest.h>

#include <cmath>

#include "explorer/explorer_canvas/routing.hpp"

namespace velmar::explorer_canvas {
namespace {

using explorer::RequestEdge;

// Fraction at which an edge meets a side of its card, read back from the route's first point.
float start_fraction(const CanvasEdge& edge, const Rect& card) { return (edge.points.front().y - card.y) / card.height; }

TEST(EdgeRouting, EdgesOnOneSideSpreadInTheOrderOfTheirOtherEnds) {
    const std::tuple<std::size_t, std::vector<float>> kCases[] = {
        {1, {0.5f}},
        {2, {0.3667f, 0.6333f}},
        {3, {0.3f, 0.5f, 0.7f}},
        {4, {0.26f, 0.42f, 0.58f, 0.74f}},
    };
    for (const auto& [count, expected] : kCases) {
        SCOPED_TRACE(testing::Message() << count << " edges");
        std::vector<std::string> ids{"src"};
        std::vector<Rect> cards{{0, 0, 100, 100}};
        std::vector<RequestEdge> edges;
        // Targets listed from the lowest up, so the lowest must attach lowest whatever the order.
        for (std::size_t target = 0; target < count; ++target) {
            ids.push_back("t" + std::to_string(target));
            cards.push_back(Rect{300, 400.0f - 100.0f * static_cast<float>(target), 100, 40});
            edges.push_back(RequestEdge{0, target + 1, false});
        }
        const std::vector<CanvasEdge> routed = route_edges(edges, ids, cards, true);
        ASSERT_EQ(routed.size(), count);
        for (std::size_t edge = 0; edge < count; ++edge)
            EXPECT_NEAR(start_fraction(routed[edge], cards[0]), expected[count - 1 - edge], 1e-4);
    }
}

TEST(EdgeRouting, EqualOtherEndsTieByRequestOrderAndUnusableEdgesTakeNoPlace) {
    const std::vector<std::string> ids{"a", "b", "c"};
    const std::vector<Rect> cards{{0, 0, 100, 60}, {200, 0, 100, 60}, {200, 0, 100, 60}};
    const std::vector<RequestEdge> edges{{0, 0, false}, {0, 2, false}, {0, 7, false}, {0, 1, false}};
    const std::vector<CanvasEdge> routed = route_edges(edges, ids, cards, true);
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].to, "c");  // listed first: the smaller fraction
    EXPECT_NEAR(start_fraction(routed[0], cards[0]), 0.3667f, 1e-4);
    EXPECT_NEAR(start_fraction(routed[1], cards[0]), 0.6333f, 1e-4);
}

TEST(EdgeRouting, HandlesFollowTheLayerAxisAndPointBackForBackwardEdges) {
    struct Case {
        Rect target;
        bool horizontal;
        Point start, c1_offset, end;
    };
    const Case kCases[] = {
        // 40 apart along x: handle 24, not 14.
        {{140, 0, 100, 40}, true, {100, 20}, {24, 0}, {140, 20}},
        // 200 apart: handle 70.
        {{300, 0, 100, 40}, true, {100, 20}, {70, 0}, {300, 20}},
        // target before the source: leave the near side, enter the far side, handles backwards.
        {{-300, 0, 100, 40}, true, {0, 20}, {-70, 0}, {-200, 20}},
        // vertical layers attach at top and bottom, fractions along the width.
        {{0, 80, 100, 40}, false, {50, 40}, {0, 24}, {50, 80}},
    };
    for (const Case& c : kCases) {
        const std::vector<std::string> ids{"a", "b"};
        const std::vector<Rect> cards{{0, 0, 100, 40}, c.target};
        const std::vector<CanvasEdge> routed = route_edges(std::vector<RequestEdge>{{0, 1, false}}, ids, cards, c.horizontal);
        ASSERT_EQ(routed.size(), 1u);
        const std::vector<Point>& points = routed[0].points;
        ASSERT_EQ(points.size(), kCurveSamples);
        EXPECT_EQ(points.front(), c.start);
        EXPECT_EQ(points.back(), c.end);
        const std::vector<Point> expected =
            sample_cubic(c.start, {c.start.x + c.c1_offset.x, c.start.y + c.c1_offset.y},
                         {c.end.x - c.c1_offset.x, c.end.y - c.c1_offset.y}, c.end);
        EXPECT_EQ(points, expected);
    }
}

TEST(EdgeRouting, DashesRunAcrossTheSamples) {
    // A straight line of 16: dashes over 0-5 and 9-14, ending inside a gap.
    std::vector<Point> line;
    for (int step = 0; step <= 16; ++step) line.push_back(Point{static_cast<float>(step), 0});
    const auto dashes = dash_polyline(line);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0].front(), (Point{0, 0}));
    EXPECT_EQ(dashes[0].back(), (Point{5, 0}));
    EXPECT_EQ(dashes[1].front(), (Point{9, 0}));
    EXPECT_EQ(dashes[1].back(), (Point{14, 0}));

    // Shorter than one dash: one piece holding every sample.
    const std::vector<Point> tiny = sample_cubic({0, 0}, {1, 0}, {2, 0}, {3, 0});
    const auto one = dash_polyline(tiny);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), kCurveSamples);

    const std::vector<std::string> ids{"a", "b"};
    const std::vector<Rect> cards{{0, 0, 100, 40}, {300, 0, 100, 40}};
    const auto routed = route_edges(std::vector<RequestEdge>{{0, 1, true}, {1, 0, false}}, ids, cards, true);
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].points.size(), kCurveSamples);  // a dashed edge keeps its samples too
    EXPECT_GT(routed[0].dashes.size(), 10u);
    EXPECT_TRUE(routed[1].dashes.empty());
}

}  // namespace
}  // namespace velmar::explorer_canvas
