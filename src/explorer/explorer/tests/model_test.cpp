/*
 * Checks how a model is built from nodes and edges, how ids are looked up, and what the copies and
 * row maps handed to the host contain. The id index ties it together: ids and slots run in
 * parallel, a slot leads to the node if there is one, and edges name both ends by id index.
 */
#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "explorer/explorer/model.hpp"

namespace velmar::explorer {
namespace {

ExplorerNode node(std::string id, std::string title, KindId kind = 0, bool writable = false) {
    ExplorerNode out;
    out.id = std::move(id);
    out.title = std::move(title);
    out.kind = kind;
    out.writable = writable;
    return out;
}

TEST(ExplorerModel, InternsNodeIdsFirstThenEdgeEndpoints) {
    const ExplorerModel model = ExplorerModel::build(
        {node("A", "first A"), node("B", "B"), node("A", "second A", 3)},
        {{"A", "X", 2}, {"X", "B", 1}, {"B", "B", 0}});
    ASSERT_EQ(model.ids(), (std::vector<std::string>{"A", "B", "X"}));
    ASSERT_EQ(model.nodes().size(), 2u);
    EXPECT_EQ(model.nodes()[0].title, "first A");  // the second "A" is dropped
    EXPECT_EQ(model.nodes()[0].kind, 0u);
    EXPECT_TRUE(model.slots()[0].present);
    EXPECT_EQ(model.slots()[1].node, 1u);
    EXPECT_FALSE(model.slots()[2].present);
    // An edge reads kind, from, to: A -> X of kind 2 becomes {2, 0, 2}, as A has index 0 and X,
    // first met as an endpoint, has index 2.
    EXPECT_EQ(model.edges(), (std::vector<ModelEdge>{{2, 0, 2}, {1, 2, 1}, {0, 1, 1}}));
    // A found id need not have a node: X is known only from edges, so node_at gives null for its
    // index.
    EXPECT_EQ(model.find_node("X"), 2u);
    EXPECT_EQ(model.node_at(2), nullptr);
    EXPECT_FALSE(model.find_node("Y"));
    EXPECT_EQ(model.index_of("B"), 1u);
    EXPECT_EQ(model.edge_inputs(), (std::vector<ExplorerEdge>{{"A", "X", 2}, {"X", "B", 1}, {"B", "B", 0}}));
}

TEST(ExplorerModel, EmptyModelFindsNothing) {
    const ExplorerModel model = ExplorerModel::build({}, {});
    EXPECT_TRUE(model.ids().empty());
    EXPECT_FALSE(model.find_node(""));
}

TEST(ExplorerModel, HostCopiesAndRows) {
    const ExplorerModel model = ExplorerModel::build({node("a", "Alpha", 0, true), node("b", "Beta", 9, true)}, {});
    // Both nodes are writable in the model, so the flag must be cleared on the way out.
    for (const ExplorerNode& copy : model.node_copies()) EXPECT_FALSE(copy.writable);
    EXPECT_TRUE(model.nodes()[0].writable);

    ExplorerConfig config;
    config.kinds = {KindSpec{"AGENT", "Agent", std::nullopt, {}, true, true, PayloadKind::kMarkdown}};
    // Only kind 0 is configured, so b with kind 9 falls back to defaults here, while map_rows
    // passes the 9 through.
    const auto rows = model.resolve_rows(config);
    EXPECT_EQ(rows.at("a").display, "Agent");
    EXPECT_EQ(rows.at("a").payload, PayloadKind::kMarkdown);
    EXPECT_EQ(rows.at("b").display, "");  // kind out of range
    EXPECT_EQ(rows.at("b").payload, PayloadKind::kPlainText);
    EXPECT_EQ(model.map_rows().at("b").kind, 9u);
}

TEST(ExplorerModel, IndexOfAnUnknownIdPanics) {
    const ExplorerModel model = ExplorerModel::build({node("a", "A")}, {});
    // Where find_node returns nothing for an unknown id, index_of throws, so it suits only ids
    // known to be in the model.
    try {
        (void)model.index_of("zz");
        ADD_FAILURE() << "index_of accepted an unknown id";
    } catch (const Panic& panic) {
        EXPECT_STREQ(panic.what(), "no entry found for key");
    }
}

}  // namespace
}  // namespace velmar::explorer
