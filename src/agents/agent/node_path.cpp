/*
 * Parses behaviour-tree node paths and names node states. parse_node_path checks the whole text
 * and gives either every node or nothing, and node_child_positions builds on it, so both accept
 * exactly the same paths.
 */
#include "agents/agent/node_path.hpp"

#include <charconv>

#include "base/decimal.hpp"
#include "base/unicode.hpp"

namespace velmar::agent {
namespace {

// Only ASCII letters, digits and underscores. Refusing the empty text is what rejects an empty
// path and a piece such as "0:".
bool is_name(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = unicode::is_ascii_alnum(c) || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::uint64_t> parse_position(std::string_view text) { return parse_decimal<std::uint64_t>(text); }

}  // namespace

// A value outside the enumerators also ends at "None".
std::string_view node_status_name(NodeStatus status) {
    switch (status) {
        case NodeStatus::kSuccess: return "Success";
        case NodeStatus::kFailure: return "Failure";
        case NodeStatus::kRunning: return "Running";
        case NodeStatus::kNone: break;
    }
    return "None";
}

// "Repeat/0:WaitForEvent/1:LLM" gives ("Repeat", 0), ("WaitForEvent", 0), ("LLM", 1).
std::optional<std::vector<std::pair<std::string, std::uint64_t>>> parse_node_path(std::string_view text) {
    std::vector<std::pair<std::string, std::uint64_t>> nodes;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        const std::string_view piece = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Every accepted piece adds a node, so an empty list marks the root. A root with a
        // position, "0:Repeat", fails because a colon is not a name character.
        if (nodes.empty()) {
            if (!is_name(piece)) return std::nullopt;
            nodes.emplace_back(std::string(piece), 0);
        } else {
            // Splits at the first colon; a second one ends up in the name and fails is_name.
            const std::size_t colon = piece.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            const auto position = parse_position(piece.substr(0, colon));
            const std::string_view name = piece.substr(colon + 1);
            if (!position || !is_name(name)) return std::nullopt;
            nodes.emplace_back(std::string(name), *position);
        }
        if (slash == std::string_view::npos) return nodes;
        // May equal text.size() after a trailing slash; substr then gives an empty piece, which is
        // refused for lacking a colon.
        start = slash + 1;
    }
}

std::optional<std::vector<std::uint64_t>> node_child_positions(std::string_view text) {
    auto nodes = parse_node_path(text);
    if (!nodes) return std::nullopt;
    std::vector<std::uint64_t> positions;
    // Starts at 1 to skip the root: the path above gives {0, 1}.
    for (std::size_t level = 1; level < nodes->size(); ++level) positions.push_back((*nodes)[level].second);
    return positions;
}

}  // namespace velmar::agent
