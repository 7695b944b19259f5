#pragma once
// The neighbourhood of one node that the canvas shows, and the request it is turned into: the
// chosen nodes as cards (id, title, subtitle, kind) and the chosen edges as pairs of card
// positions. Pure data; the canvas measures and places it off the frame thread.
//
//   const EgoGraph ego = ego_graph(model, *focus, config.edge_kinds, spine_only);
//   LayoutRequest request = layout_request(model, config, ego);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/model.hpp"

namespace velmar::explorer {

struct EgoGraph {
    std::vector<std::uint32_t> nodes;  // id indices, in discovery order; the focus first
    std::vector<std::uint32_t> edges;  // edge positions in the model, in model order
    friend bool operator==(const EgoGraph&, const EgoGraph&) = default;
};

struct RequestNode {
    std::string id;
    std::string title;
    std::string subtitle;
    KindId kind = 0;
    friend bool operator==(const RequestNode&, const RequestNode&) = default;
};

struct RequestEdge {
    std::uint64_t from = 0;  // positions in the request's nodes
    std::uint64_t to = 0;
    bool dashed = false;
    friend bool operator==(const RequestEdge&, const RequestEdge&) = default;
};

struct LayoutRequest {
    std::vector<RequestNode> nodes;
    std::vector<RequestEdge> edges;
};

// The focus, its direct neighbours both ways, and what deep edge kinds reach forward from them;
// with `spine_only` only spine edges count. Empty when the focus has no node.
EgoGraph ego_graph(const ExplorerModel& model, std::uint32_t focus, std::span<const EdgeKindSpec> edge_kinds,
                   bool spine_only);

// The model edge at `edge` as a canvas edge between two request nodes, or nothing when an end is
// not among them. `position` maps each id index to its node's place in the request, all ones
// for one not in it, so an end is found without searching the nodes by id.
std::optional<RequestEdge> canvas_edge(const ExplorerConfig& config, const ExplorerModel& model,
                                       std::span<const std::uint32_t> position, std::size_t edge);

// The ego graph as the canvas's cards and edges.
LayoutRequest layout_request(const ExplorerModel& model, const ExplorerConfig& config, const EgoGraph& ego);

}  // namespace velmar::explorer
