// Laying out and routing the ego graph of a 2,000-node asset graph (fixed seed): the ego graph and
// its request, a build that measures every card, a rebuild from cached cards, and the routing alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "explorer/explorer/ego_graph.hpp"
#include "explorer/explorer_canvas/card_layout.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace {

using namespace velmar;
using velmar::ui_paint::testing_fonts::fonts;

// A tree of deep edges from node 0 reaches every node; one node in ten also has a dashed
// cross-link to an earlier node, so layers hold long edges as the real graphs do.
struct Graph {
    explorer::ExplorerConfig config;
    explorer::ExplorerModel model;
};

// Nodes are built in index order, drawing title length, kind, parent and sometimes a cross-link
// from one seeded generator. An added or reordered draw shifts every later one, so figures taken
// before and after such a change compare different graphs.
Graph asset_graph(std::size_t count) {
    std::mt19937 random(20261217);
    Graph graph;
    // The sizes match the indices used below: node kinds are drawn as 0 to 3, and edges carry kind
    // 0 for the tree or 1 for cross-links.
    graph.config.kinds.resize(4);
    graph.config.edge_kinds.resize(2);
    graph.config.edge_kinds[0].deep = true;
    graph.config.edge_kinds[1].dashed = true;
    graph.config.edge_kinds[1].deep = true;
    std::vector<explorer::ExplorerNode> nodes;
    std::vector<explorer::ExplorerEdge> edges;
    for (std::size_t node = 0; node < count; ++node) {
        explorer::ExplorerNode out;
        out.id = "asset/" + std::to_string(node);
        // Zero to fifteen extra letters vary the title lengths, so the cards do not all carry the
        // same amount of text.
        out.title = "Asset number " + std::to_string(node) + std::string(random() % 16, 'x');
        if (node % 3 == 0) out.subtitle = "a subtitle line for " + std::to_string(node);
        out.kind = random() % 4;
        nodes.push_back(std::move(out));
        // Node 0 is the root. It must leave here, since the window below would be zero and the
        // modulo undefined.
        if (node == 0) continue;
        // The parent is one of the 50 nodes just before, or of all earlier ones near the start:
        // node 120 draws from 70 to 119, node 3 from 0 to 2.
        const std::size_t parent = node - 1 - random() % std::min<std::size_t>(node, 50);
        edges.push_back({nodes[parent].id, nodes[node].id, 0});
        // A cross-link points from the later node to the earlier one, against the tree edges, so
        // it can close a cycle when it hits an ancestor. The modulo keeps the target below the
        // node itself, which rules out self-links.
        if (node % 10 == 0) edges.push_back({nodes[node].id, nodes[random() % node].id, 1});
    }
    graph.model = explorer::ExplorerModel::build(std::move(nodes), std::move(edges));
    return graph;
}

// Built on the first call and then shared. The benchmarks reach it outside their timed loops, so
// generating the graph is not in any figure.
const Graph& graph_2000() {
    static const Graph graph = asset_graph(2000);
    return graph;
}

// The ego graph is taken around node 0, the root of the tree. The layout and routing benchmarks
// share this one immutable request, so they all work on the same cards and edges.
std::shared_ptr<const explorer::LayoutRequest> request_2000() {
    static const auto request = [] {
        const Graph& graph = graph_2000();
        const auto ego = explorer::ego_graph(graph.model, 0, graph.config.edge_kinds, false);
        return std::make_shared<const explorer::LayoutRequest>(explorer::layout_request(graph.model, graph.config, ego));
    }();
    return request;
}

void BM_EgoGraphRequest(benchmark::State& state) {
    const Graph& graph = graph_2000();
    for (auto _ : state) {
        const auto ego = explorer::ego_graph(graph.model, 0, graph.config.edge_kinds, false);
        benchmark::DoNotOptimize(explorer::layout_request(graph.model, graph.config, ego));
    }
    // The counts come from the shared request, which is made with the same arguments as the timed
    // ones.
    state.counters["nodes"] = static_cast<double>(request_2000()->nodes.size());
    state.counters["edges"] = static_cast<double>(request_2000()->edges.size());
}
BENCHMARK(BM_EgoGraphRequest)->Unit(benchmark::kMillisecond);

void BM_BuildMeasuringEveryCard(benchmark::State& state) {
    const auto request = request_2000();
    const explorer_canvas::CanvasLayout empty;
    for (auto _ : state) {
        benchmark::DoNotOptimize(explorer_canvas::build_layout(fonts(), explorer::ExplorerMetrics{}, request, empty,
                                                               true, true));
    }
}
BENCHMARK(BM_BuildMeasuringEveryCard)->Unit(benchmark::kMillisecond);

// The common rebuild: same cards (orientation change, or a refocus within the shown graph).
void BM_RebuildFromCachedCards(benchmark::State& state) {
    const auto request = request_2000();
    const explorer_canvas::CanvasLayout empty;
    // This untimed build supplies the cached cards. Every iteration starts from it rather than
    // from the previous result, so the iterations do not depend on each other.
    const auto first =
        explorer_canvas::build_layout(fonts(), explorer::ExplorerMetrics{}, request, empty, true, true);
    bool horizontal = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(explorer_canvas::build_layout(fonts(), explorer::ExplorerMetrics{}, request,
                                                               *first.settled, horizontal, false));
        // Flipping the orientation each time makes the mean cover both directions in nearly equal
        // parts.
        horizontal = !horizontal;
    }
}
BENCHMARK(BM_RebuildFromCachedCards)->Unit(benchmark::kMillisecond);

void BM_RouteEdges(benchmark::State& state) {
    const auto request = request_2000();
    const explorer_canvas::CanvasLayout empty;
    const auto built = explorer_canvas::build_layout(fonts(), explorer::ExplorerMetrics{}, request, empty, true, true);
    std::vector<std::string> ids;
    std::vector<velmar::ui_paint::Rect> rects;
    // The two vectors run in parallel: entry i of each describes the same card. The position comes
    // from the card and the size from its label, looked up by id; at() throws if a card has no
    // label.
    for (const auto& card : built.settled->cards) {
        const auto& label = *built.settled->labels.at(card.id);
        ids.push_back(card.id);
        rects.push_back({card.to.x, card.to.y, label.width, label.height});
    }
    for (auto _ : state) benchmark::DoNotOptimize(explorer_canvas::route_edges(request->edges, ids, rects, true));
}
BENCHMARK(BM_RouteEdges)->Unit(benchmark::kMillisecond);

}  // namespace
