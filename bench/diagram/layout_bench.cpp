// Layered layout of random DAGs with a few cycles (fixed seed): whole-layout time, the time of the
// phases, and the edge crossings left after ordering, at 50, 500 and 5,000 nodes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/layout.hpp"
#include "ui/diagram/ordering.hpp"
#include "ui/diagram/placement.hpp"
#include "ui/diagram/routing.hpp"

namespace {

using namespace velmar::diagram;

// Each node gets one or two parents among the 40 nodes before it, so edges are mostly short as in
// real canvases; one edge in a hundred runs backwards and closes a cycle.
LayoutInput random_dag(std::size_t nodes) {
    std::mt19937 random(20261216);
    LayoutInput input;
    std::uniform_int_distribution<int> width(60, 200), height(24, 48);
    for (std::size_t node = 0; node < nodes; ++node)
        input.add_size(static_cast<float>(width(random)), static_cast<float>(height(random)));
    for (std::size_t node = 1; node < nodes; ++node) {
        const std::size_t parents = 1 + random() % 2;
        for (std::size_t parent = 0; parent < parents; ++parent) {
            const std::size_t window = std::min<std::size_t>(node, 40);
            const std::size_t from = node - 1 - random() % window;
            input.add_edge(from, node);
        }
    }
    for (std::size_t back = 0; back < std::max<std::size_t>(1, nodes / 100); ++back) {
        const std::size_t to = random() % nodes, from = to + random() % std::min<std::size_t>(40, nodes - to);
        input.add_edge(from, to);
    }
    return input;
}

void report_shape(benchmark::State& state, const LayoutInput& input) {
    PreparedGraph prepared = prepare_graph(input, false);
    std::uint64_t before = 0, after = 0;
    for (std::size_t layer = 0; layer < prepared.graph.layers.size(); ++layer) before += count_crossings(prepared.graph, layer);
    order_layers(prepared.graph);
    for (std::size_t layer = 0; layer < prepared.graph.layers.size(); ++layer) after += count_crossings(prepared.graph, layer);
    state.counters["edges"] = static_cast<double>(input.edges.size());
    state.counters["layers"] = static_cast<double>(prepared.graph.layers.size());
    state.counters["dummies"] = static_cast<double>(prepared.graph.node_count() - prepared.real_count);
    state.counters["crossings_before"] = static_cast<double>(before);
    state.counters["crossings"] = static_cast<double>(after);
}

void BM_LayeredLayout(benchmark::State& state) {
    const LayoutInput input = random_dag(static_cast<std::size_t>(state.range(0)));
    const LayoutSpacing spacing;
    for (auto _ : state) benchmark::DoNotOptimize(layered_layout(input, spacing));
    report_shape(state, input);
}

void BM_PrepareGraph(benchmark::State& state) {
    const LayoutInput input = random_dag(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(prepare_graph(input, false));
}

void BM_OrderLayers(benchmark::State& state) {
    const PreparedGraph prepared = prepare_graph(random_dag(static_cast<std::size_t>(state.range(0))), false);
    for (auto _ : state) {
        state.PauseTiming();
        LayeredGraph graph = prepared.graph;
        state.ResumeTiming();
        order_layers(graph);
        benchmark::DoNotOptimize(graph.index_in_layer.data());
    }
}

void BM_PlaceAndRoute(benchmark::State& state) {
    PreparedGraph prepared = prepare_graph(random_dag(static_cast<std::size_t>(state.range(0))), false);
    order_layers(prepared.graph);
    const LayoutSpacing spacing;
    for (auto _ : state) {
        const auto positions = place_nodes(prepared.graph, prepared.breadth, prepared.real_count, spacing);
        benchmark::DoNotOptimize(route_tracks(prepared.graph, positions, prepared.breadth));
    }
}

BENCHMARK(BM_LayeredLayout)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareGraph)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderLayers)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceAndRoute)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
