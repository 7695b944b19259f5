#pragma once
// The capability graph that the Define section's explorer draws: a node a capability asset and a
// tool, and an edge a relation that an asset's current payload states. Pure: reads no clock,
// logs nothing, keeps nothing between calls.
//
//   explorer::ExplorerModel graph = build_capability_graph(world.sorted_listing(), catalogue, writable);
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/json/value.hpp"
#include "explorer/explorer/model.hpp"
#include "explorer/velmar_explorer/tool_catalogue.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::velmar_explorer {

// The explorer's node and edge records; the builder sets `badge` to the owner ("SYSTEM") of
// agent and specialist nodes.
using CapabilityNode = explorer::ExplorerNode;
using CapabilityEdge = explorer::ExplorerEdge;

struct CapabilityLists {
    std::vector<CapabilityNode> nodes;  // asset nodes by kind pass, catalogue tools, granted tools
    std::vector<CapabilityEdge> edges;  // in the order the rules added them
};

// `assets` in listing order (kind word, then name); `writable` holds asset keys.
CapabilityLists capability_graph_lists(std::span<const protocol::CapabilityAsset> assets,
                                       std::span<const ToolEntry> tools,
                                       const std::unordered_set<std::int64_t>& writable);
explorer::ExplorerModel build_capability_graph(std::span<const protocol::CapabilityAsset> assets,
                                               std::span<const ToolEntry> tools,
                                               const std::unordered_set<std::int64_t>& writable);

// The role and skill paths a text loads, distinct, in order of first appearance.
std::vector<std::string> find_skill_loads(std::string_view text);
// Appends the record spec names a schema refers to ("ref", "$ref": "asset:<name>", through
// "properties" and "items"); schemas nested deeper than the JSON nesting limit add nothing.
void collect_schema_refs(const json::Value& schema, std::vector<std::string>& refs);
// "System/Tools", plus "/" and the name's directory when it has one.
std::string tool_folder(std::string_view name);
// The card title of a non-role, non-skill asset: its last segment's "-" pieces capitalised.
std::string title_words(std::string_view name);

}  // namespace velmar::velmar_explorer
