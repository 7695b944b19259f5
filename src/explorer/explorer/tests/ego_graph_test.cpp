#include <gtest/gtest.h>

#include "explorer/explorer/ego_graph.hpp"

namespace velmar::explorer {
namespace {

ExplorerNode ego_node(std::string id, KindId kind = 0) {
    ExplorerNode out;
    out.id = id;
    out.title = "T " + id;
    out.subtitle = "S " + id;
    out.kind = kind;
    return out;
}

// Edge kinds: 0 plain, 1 deep, 2 deep from kind 1, 3 spine and dashed.
std::vector<EdgeKindSpec> ego_edge_kinds() {
    std::vector<EdgeKindSpec> kinds(4);
    kinds[1].deep = true;
    kinds[2].deep_from = 1;
    kinds[3].spine = true;
    kinds[3].dashed = true;
    return kinds;
}

std::vector<std::string> ids_of(const ExplorerModel& model, const EgoGraph& ego) {
    std::vector<std::string> out;
    for (std::uint32_t index : ego.nodes) out.push_back(model.id(index));
    return out;
}

TEST(EgoGraph, NeighboursThenDeepReachForwardOnly) {
    const auto kinds = ego_edge_kinds();
    const ExplorerModel model = ExplorerModel::build(
        {ego_node("F"), ego_node("a", 1), ego_node("b"), ego_node("c"), ego_node("d"), ego_node("up"), ego_node("far")},
        {{"F", "a", 0},      // 0 direct
         {"a", "b", 1},      // 1 deep: reached
         {"b", "c", 2},      // 2 deep_from kind 1, but b is kind 0: not followed
         {"a", "d", 2},      // 3 deep_from kind 1 and a is kind 1: reached
         {"up", "F", 1},     // 4 incoming direct
         {"far", "up", 1},   // 5 backwards from up: never followed
         {"F", "ghost", 0},  // 6 broken: unusable
         {"d", "F", 9}});    // 7 kind out of range: a direct link between visited nodes
    const EgoGraph ego = ego_graph(model, 0, kinds, false);
    // d comes in as a direct neighbour through the out-of-range kind, before the deep reach adds b.
    EXPECT_EQ(ids_of(model, ego), (std::vector<std::string>{"F", "a", "up", "d", "b"}));
    EXPECT_EQ(ego.edges, (std::vector<std::uint32_t>{0, 1, 3, 4, 7}));

    const EgoGraph spine = ego_graph(model, 0, kinds, true);
    EXPECT_EQ(ids_of(model, spine), (std::vector<std::string>{"F"}));
    EXPECT_TRUE(spine.edges.empty());
}

TEST(EgoGraph, SpineOnlyFollowsDeepSpineKindsButNeverDeepFrom) {
    auto kinds = ego_edge_kinds();
    kinds[1].spine = true;
    kinds[2].spine = true;
    const ExplorerModel model = ExplorerModel::build({ego_node("F", 1), ego_node("a", 1), ego_node("b"), ego_node("c")},
                                                     {{"F", "a", 3}, {"a", "b", 1}, {"a", "c", 2}, {"F", "c", 0}});
    const EgoGraph ego = ego_graph(model, 0, kinds, true);
    EXPECT_EQ(ids_of(model, ego), (std::vector<std::string>{"F", "a", "b"}));
    EXPECT_EQ(ego.edges, (std::vector<std::uint32_t>{0, 1}));
}

TEST(EgoGraph, FocusWithoutNodeIsEmptyAndLoneFocusIsItself) {
    const auto kinds = ego_edge_kinds();
    const ExplorerModel model = ExplorerModel::build({ego_node("F"), ego_node("lone")}, {{"F", "ghost", 0}});
    EXPECT_EQ(ego_graph(model, 2, kinds, false), EgoGraph{});   // "ghost" has no node
    EXPECT_EQ(ego_graph(model, 99, kinds, false), EgoGraph{});  // beyond the ids
    EXPECT_EQ(ego_graph(model, 1, kinds, false), (EgoGraph{{1}, {}}));
}

TEST(EgoGraph, RequestCarriesCardsAndDashedEdgesByPosition) {
    ExplorerConfig config;
    config.edge_kinds = ego_edge_kinds();
    const ExplorerModel model = ExplorerModel::build({ego_node("F"), ego_node("a"), ego_node("b")},
                                                     {{"b", "F", 3}, {"F", "a", 0}, {"a", "a", 0}});
    const LayoutRequest request = layout_request(model, config, ego_graph(model, 0, config.edge_kinds, false));
    ASSERT_EQ(request.nodes.size(), 3u);
    EXPECT_EQ(request.nodes[2], (RequestNode{"b", "T b", "S b", 0}));
    EXPECT_EQ(request.edges, (std::vector<RequestEdge>{{2, 0, true}, {0, 1, false}, {1, 1, false}}));
}

}  // namespace
}  // namespace velmar::explorer
