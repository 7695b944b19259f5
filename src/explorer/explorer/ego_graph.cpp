/*
 * Picks the nodes and edges around one focus and turns them into a request of cards and links.
 * Everything in ego_graph runs on id indices, which address the visited flags and the model's
 * slots alike; layout_request then renumbers them into card positions, and canvas_edge translates
 * each edge. An EgoGraph holds only indices, so it must be laid out with the model it was built
 * from.
 */
#include "explorer/explorer/ego_graph.hpp"

namespace velmar::explorer {

namespace {

constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

bool has_node(const ExplorerModel& model, std::uint32_t index) {
    return index < model.slots().size() && model.slots()[index].present &&
           model.slots()[index].node < model.nodes().size();
}

}  // namespace

EgoGraph ego_graph(const ExplorerModel& model, std::uint32_t focus, std::span<const EdgeKindSpec> edge_kinds,
                   bool spine_only) {
    EgoGraph ego;
    if (!has_node(model, focus)) return ego;
    const auto& edges = model.edges();
    // Both ends need a node, so broken references never enter the graph. An edge kind beyond the
    // table passes here unless only spine edges count.
    auto usable = [&](const ModelEdge& edge) {
        if (!has_node(model, edge.from) || !has_node(model, edge.to)) return false;
        return !spine_only || (edge.kind < edge_kinds.size() && edge_kinds[edge.kind].spine);
    };
    std::vector<bool> visited(model.ids().size(), false);
    // True only on the first visit, which keeps the nodes free of duplicates and lets the growth
    // loop end.
    auto add = [&](std::uint32_t index) {
        if (visited[index]) return false;
        visited[index] = true;
        ego.nodes.push_back(index);
        return true;
    };
    add(focus);
    for (const ModelEdge& edge : edges)
        if (edge.from == focus && usable(edge)) add(edge.to);
    for (const ModelEdge& edge : edges)
        if (edge.to == focus && usable(edge)) add(edge.from);

    // A deep_from kind is followed only out of nodes of that kind, and not at all in spine-only
    // mode.
    auto followed = [&](const ModelEdge& edge) {
        if (!usable(edge) || edge.kind >= edge_kinds.size()) return false;
        const EdgeKindSpec& kind = edge_kinds[edge.kind];
        if (kind.deep) return true;
        if (spine_only || !kind.deep_from) return false;
        return model.nodes()[model.slots()[edge.from].node].kind == *kind.deep_from;
    };
    // Repeats until a pass adds nothing, as edges come in any order. With A visited and edges B→C,
    // A→B, the first pass adds B and the second adds C.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ModelEdge& edge : edges)
            if (visited[edge.from] && !visited[edge.to] && followed(edge)) grew = add(edge.to) || grew;
    }
    for (std::uint32_t position = 0; position < edges.size(); ++position) {
        const ModelEdge& edge = edges[position];
        if (usable(edge) && visited[edge.from] && visited[edge.to]) ego.edges.push_back(position);
    }
    return ego;
}

std::optional<RequestEdge> canvas_edge(const ExplorerConfig& config, const ExplorerModel& model,
                                       std::span<const std::uint32_t> position, std::size_t edge) {
    const ModelEdge& link = model.edges()[edge];
    if (link.from >= position.size() || link.to >= position.size()) return std::nullopt;
    if (position[link.from] == kAbsent || position[link.to] == kAbsent) return std::nullopt;
    const bool dashed = link.kind < config.edge_kinds.size() && config.edge_kinds[link.kind].dashed;
    return RequestEdge{position[link.from], position[link.to], dashed};
}

LayoutRequest layout_request(const ExplorerModel& model, const ExplorerConfig& config, const EgoGraph& ego) {
    LayoutRequest request;
    request.nodes.reserve(ego.nodes.size());
    for (std::uint32_t index : ego.nodes) {
        const ExplorerNode& node = *model.node_at(index);
        request.nodes.push_back(RequestNode{node.id, node.title, node.subtitle, node.kind});
    }
    // The ego graph's nodes are id indices already, so a position table maps an edge's ends to
    // cards without searching the request's nodes by id for every edge.
    std::vector<std::uint32_t> position(model.ids().size(), kAbsent);
    // Ego nodes {5, 2} give position[5] = 0 and position[2] = 1, so a model edge 5→2 is drawn as
    // 0→1.
    for (std::uint32_t at = 0; at < ego.nodes.size(); ++at) position[ego.nodes[at]] = at;
    request.edges.reserve(ego.edges.size());
    for (std::uint32_t edge : ego.edges)
        if (const std::optional<RequestEdge> drawn = canvas_edge(config, model, position, edge)) request.edges.push_back(*drawn);
    return request;
}

}  // namespace velmar::explorer
