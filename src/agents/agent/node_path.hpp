#pragma once
// Behaviour-tree node paths ("Repeat/0:WaitForEvent/1:LLM": the root by name, every other node as
// "{position}:{name}" among its parent's children) and the status a node reports.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::agent {

enum class NodeStatus : std::uint8_t { kSuccess = 0, kFailure = 1, kRunning = 2, kNone = 3 };
std::string_view node_status_name(NodeStatus status);  // "Success", "Failure", "Running", "None"

// (name, position) from the root down; the root's position is 0. None for a malformed path.
std::optional<std::vector<std::pair<std::string, std::uint64_t>>> parse_node_path(std::string_view text);
// The child positions below the root, one a level; the root alone gives an empty list.
std::optional<std::vector<std::uint64_t>> node_child_positions(std::string_view text);

}  // namespace velmar::agent
