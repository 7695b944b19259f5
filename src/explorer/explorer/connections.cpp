/*
 * Lists a node's neighbours by scanning the model's edges once per edge kind, first the configured
 * kinds in order, then unknown ones as they turn up at the node. Both passes append through
 * collect_edge_kind, so the order of its calls is the order of the groups.
 */
#include "explorer/explorer/connections.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace velmar::explorer {

namespace {

ConnectionEntry entry_for(const ExplorerModel& model, std::uint32_t index) {
    const IdSlot& slot = model.slots()[index];
    // The slot's node index is used only when the slot is marked present; otherwise the id doubles
    // as the title.
    if (slot.present) return ConnectionEntry{model.id(index), model.nodes()[slot.node].title, false};
    return ConnectionEntry{model.id(index), model.id(index), true};
}

}  // namespace

void collect_edge_kind(const ExplorerModel& model, std::uint32_t node, EdgeKindId kind,
                       const std::string& outgoing_label, const std::string& incoming_label,
                       std::vector<ConnectionGroup>& groups) {
    ConnectionGroup outgoing{outgoing_label, {}}, incoming{incoming_label, {}};
    for (const ModelEdge& edge : model.edges()) {
        if (edge.kind != kind) continue;
        // Two separate tests, so an edge from the node to itself is listed in both directions.
        // Parallel edges give repeated entries.
        if (edge.from == node) outgoing.entries.push_back(entry_for(model, edge.to));
        if (edge.to == node) incoming.entries.push_back(entry_for(model, edge.from));
    }
    if (!outgoing.entries.empty()) groups.push_back(std::move(outgoing));
    if (!incoming.entries.empty()) groups.push_back(std::move(incoming));
}

std::vector<ConnectionGroup> build_connections(const ExplorerModel& model, std::uint32_t node,
                                               std::span<const EdgeKindSpec> edge_kinds) {
    std::vector<ConnectionGroup> groups;
    for (std::size_t kind = 0; kind < edge_kinds.size(); ++kind)
        collect_edge_kind(model, node, kind, edge_kinds[kind].outgoing, edge_kinds[kind].incoming, groups);
    std::vector<EdgeKindId> seen;
    for (const ModelEdge& edge : model.edges()) {
        if (edge.kind < edge_kinds.size() || (edge.from != node && edge.to != node)) continue;
        // The call below gathers every edge of the kind at once, so without this check a second
        // edge of kind 7 at the node would add the "edge#7" groups again.
        if (std::find(seen.begin(), seen.end(), edge.kind) != seen.end()) continue;
        seen.push_back(edge.kind);
        const std::string label = fmt::format("edge#{}", edge.kind);
        collect_edge_kind(model, node, edge.kind, label, label + " (incoming)", groups);
    }
    return groups;
}

}  // namespace velmar::explorer
