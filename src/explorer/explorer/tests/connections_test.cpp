/*
 * Checks how the edges touching a node become headed lists of its neighbours, using edges of known
 * and unknown kinds, a missing endpoint and a self-edge.
 */
#include <gtest/gtest.h>

#include "explorer/explorer/connections.hpp"

namespace velmar::explorer {
namespace {

ExplorerNode connection_node(std::string id, std::string title) {
    ExplorerNode node;
    node.id = std::move(id);
    node.title = std::move(title);
    return node;
}

TEST(Connections, GroupsByKindAndDirectionWithUnknownKindsLast) {
    std::vector<EdgeKindSpec> kinds(2);
    kinds[0].outgoing = "Composes";
    kinds[0].incoming = "Composed by";
    kinds[1].outgoing = "Draws on";
    kinds[1].incoming = "Drawn on by";
    const ExplorerModel model = ExplorerModel::build(
        {connection_node("n", "Node"), connection_node("a", "Alpha"), connection_node("b", "Beta")},
        {{"n", "a", 0}, {"b", "n", 0}, {"n", "ghost", 0}, {"n", "n", 1}, {"a", "n", 9}, {"a", "b", 7},
         {"n", "a", 7}, {"n", "b", 9}});
    const std::vector<ConnectionGroup> groups = build_connections(model, 0, kinds);
    // The order of groups is part of the check. Known kinds go by index, outgoing before incoming;
    // unknown ones go by the first edge that touches the node. For kind 9 that edge is the
    // incoming a -> n, yet the outgoing group still comes first. "ghost" has no node, so its id
    // serves as title and the row is broken.
    const std::vector<ConnectionGroup> expected{
        {"Composes", {{"a", "Alpha", false}, {"ghost", "ghost", true}}},
        {"Composed by", {{"b", "Beta", false}}},
        {"Draws on", {{"n", "Node", false}}},  // a self-edge lists the node both ways
        {"Drawn on by", {{"n", "Node", false}}},
        {"edge#9", {{"b", "Beta", false}}},    // kind 9 touches the node first
        {"edge#9 (incoming)", {{"a", "Alpha", false}}},
        {"edge#7", {{"a", "Alpha", false}}},   // a -> b of kind 7 does not touch the node
    };
    EXPECT_EQ(groups, expected);

    // The only edge joins two other ids, so kind 0 yields no group rather than an empty one.
    const ExplorerModel lone = ExplorerModel::build({connection_node("x", "X")}, {{"y", "z", 0}});
    EXPECT_TRUE(build_connections(lone, 0, kinds).empty());
}

}  // namespace
}  // namespace velmar::explorer
