// Layered layout of random DAGs with a few cycles (fixed seed): whole-layout time, the time of the
// phases, the time per node of the layered graph, and the edge crossings left after ordering,
// from 50 to 10,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/layout.hpp"
#include "ui/diagram/ordering.hpp"
#include "ui/diagram/placement.hpp"
#include "ui/diagram/routing.hpp"
#include "ui/diagram/tests/reference_order.hpp"

namespace {

using namespace velmar::diagram;

enum Shape : std::int64_t {
    kLocal = 0,    // parents among the 40 nodes before: short edges, deep and narrow layers
    kUniform = 1,  // parents anywhere before: long edges, wide layers full of dummies
};

// Each node gets one or two parents among the nodes before it; one edge in a hundred runs
// backwards and closes a cycle. The seed is fixed, so every run lays out the same graphs.
LayoutInput random_dag(std::size_t nodes, std::int64_t shape) {
    std::mt19937 random(20261216);
    LayoutInput input;
    std::uniform_int_distribution<int> width(60, 200), height(24, 48);
    for (std::size_t node = 0; node < nodes; ++node)
        input.add_size(static_cast<float>(width(random)), static_cast<float>(height(random)));
    for (std::size_t node = 1; node < nodes; ++node) {
        const std::size_t parents = 1 + random() % 2;
        const std::size_t window = shape == kLocal ? std::min<std::size_t>(node, 40) : node;
        for (std::size_t parent = 0; parent < parents; ++parent) input.add_edge(node - 1 - random() % window, node);
    }
    for (std::size_t back = 0; back < std::max<std::size_t>(1, nodes / 100); ++back) {
        const std::size_t to = random() % (nodes - 1);
        const std::size_t span = shape == kLocal ? std::min<std::size_t>(40, nodes - 1 - to) : nodes - 1 - to;
        input.add_edge(to + 1 + random() % span, to);
    }
    return input;
}

LayoutInput bench_input(const benchmark::State& state) {
    return random_dag(static_cast<std::size_t>(state.range(0)), state.range(1));
}

// Seconds per node of the layered graph (dummies included): the size the ordering works on.
void report_time_per_layered_node(benchmark::State& state, std::size_t layered_nodes) {
    state.counters["per_layered_node"] = benchmark::Counter(
        static_cast<double>(layered_nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void report_shape(benchmark::State& state, const LayoutInput& input) {
    PreparedGraph prepared = prepare_graph(input, false);
    report_time_per_layered_node(state, prepared.graph.node_count());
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
    const LayoutInput input = bench_input(state);
    const LayoutSpacing spacing;
    for (auto _ : state) benchmark::DoNotOptimize(layered_layout(input, spacing));
    report_shape(state, input);
}

void BM_PrepareGraph(benchmark::State& state) {
    const LayoutInput input = bench_input(state);
    for (auto _ : state) benchmark::DoNotOptimize(prepare_graph(input, false));
}

void BM_OrderLayers(benchmark::State& state) {
    const PreparedGraph prepared = prepare_graph(bench_input(state), false);
    for (auto _ : state) {
        state.PauseTiming();
        LayeredGraph graph = prepared.graph;
        state.ResumeTiming();
        order_layers(graph);
        benchmark::DoNotOptimize(graph.index_in_layer.data());
    }
    report_time_per_layered_node(state, prepared.graph.node_count());
}

void BM_Place(benchmark::State& state) {
    PreparedGraph prepared = prepare_graph(bench_input(state), false);
    order_layers(prepared.graph);
    const LayoutSpacing spacing;
    for (auto _ : state) benchmark::DoNotOptimize(place_nodes(prepared.graph, prepared.breadth, prepared.real_count, spacing));
}

void BM_Route(benchmark::State& state) {
    PreparedGraph prepared = prepare_graph(bench_input(state), false);
    order_layers(prepared.graph);
    const auto positions = place_nodes(prepared.graph, prepared.breadth, prepared.real_count, LayoutSpacing{});
    std::size_t tracks = 0;
    for (auto _ : state) {
        const auto gaps = route_tracks(prepared.graph, positions, prepared.breadth);
        tracks = 0;
        for (const GapRouting& gap : gaps) tracks += gap.track_count;
        benchmark::DoNotOptimize(tracks);
    }
    state.counters["tracks"] = static_cast<double>(tracks);
}

// The ordering with every crossing count done pairwise, as the tests' reference has it: same
// result, kept to show the gain.
void BM_OrderLayersPairwise(benchmark::State& state) {
    const PreparedGraph prepared = prepare_graph(bench_input(state), false);
    for (auto _ : state) {
        state.PauseTiming();
        LayeredGraph graph = prepared.graph;
        state.ResumeTiming();
        testing::reference_order(graph);
        benchmark::DoNotOptimize(graph.index_in_layer.data());
    }
}

void sizes_and_shapes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"nodes", "uniform"});
    for (const std::int64_t shape : {kLocal, kUniform})
        for (const std::int64_t nodes : {50, 500, 2000, 5000, 10000}) bench->Args({nodes, shape});
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LayeredLayout)->Apply(sizes_and_shapes);
BENCHMARK(BM_PrepareGraph)->Apply(sizes_and_shapes);
BENCHMARK(BM_OrderLayers)->Apply(sizes_and_shapes);
BENCHMARK(BM_Place)->Apply(sizes_and_shapes);
BENCHMARK(BM_Route)->Apply(sizes_and_shapes);
BENCHMARK(BM_OrderLayersPairwise)->ArgNames({"nodes", "uniform"})->Args({50, kLocal})->Args({500, kLocal})->Args({5000, kLocal})
    ->Args({50, kUniform})->Args({500, kUniform})->Unit(benchmark::kMillisecond);

}  // namespace
