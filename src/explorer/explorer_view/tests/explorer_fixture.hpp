/*
 * Builds the explorer's test input in layers: config() fills the kind, edge and menu tables with
 * the help of kind() and ink(), and prepared() joins nodes and edges into a PreparedView under the
 * config it is given. Nodes and edges point at kinds by position in those tables, so reordering a
 * table changes what the graph means. An explorer refuses a view prepared under another kind
 * table, so tests pass the same config to both.
 */
#pragma once
// A small asset graph for the explorer's tests: an agent composed of two roles, one drawing on a
// skill, a broken reference, and a tool in no folder; the agent kind is editable.
#include "explorer/explorer/prepared_view.hpp"
#include "explorer/explorer_view/navigator.hpp"

namespace velmar::explorer_view::testing_explorer {

inline explorer::Rgba ink(std::uint32_t rgb) {
    // Each narrowing cast keeps the low byte, so no masks are needed: 0xEEEDFE gives 238, 237 and
    // 254.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), 1.0f};
}

inline explorer::KindSpec kind(const char* key, const char* display, const char* icon, std::uint32_t fill,
                               std::uint32_t hover, std::uint32_t text, bool editable) {
    explorer::KindSpec out;
    out.key = key;
    out.display = display;
    out.icon = icon;
    out.ink.light = {ink(fill), ink(hover), ink(text)};
    out.ink.dark = {ink(0x2A2545), ink(0x353052), ink(0xC9C2F5)};
    out.editable = editable;
    // Tied to editable, so in config() the agent alone is an entry point, and adopting the graph
    // focuses the desk.
    out.entry_point = editable;
    return out;
}

inline explorer::ExplorerConfig config() {
    explorer::ExplorerConfig config;
    // Positions serve as kind ids: 0 agent, 1 role, 2 skill.
    config.kinds = {kind("AGENT", "Agent", "robot", 0xEEEDFE, 0xCECBF6, 0x3C3489, true),
                    kind("ROLE", "Role", "git-branch", 0xFAECE7, 0xF5C4B3, 0x712B13, false),
                    kind("SKILL", "Skill", "magic-wand", 0xE1F5EE, 0x9FE1CB, 0x085041, false)};
    config.edge_kinds.resize(2);
    config.edge_kinds[0].key = "COMPOSES";
    config.edge_kinds[0].outgoing = "Composes";
    config.edge_kinds[0].incoming = "Composed by";
    // With spine only on, the DRAWS_ON edge is left out and the desk's graph shrinks from four
    // cards to three.
    config.edge_kinds[0].spine = true;
    config.edge_kinds[1].key = "DRAWS_ON";
    config.edge_kinds[1].outgoing = "Draws on";
    config.edge_kinds[1].incoming = "Drawn on by";
    config.edge_kinds[1].deep = true;
    config.edge_kinds[1].dashed = true;
    config.menu = {explorer::MenuAction{"edit", "Edit", explorer::AppliesLeaf{}, "pencil-simple", {}, false},
                   explorer::MenuAction{"new", "New", explorer::AppliesBoth{}, "plus", {}, false}};
    config.skeleton = {"Library/Agents"};
    config.spine_label = "Composition only";
    return config;
}

inline explorer::ExplorerNode node(const char* id, const char* title, const char* folder, explorer::KindId kind,
                                   bool writable = false, const char* subtitle = "") {
    explorer::ExplorerNode out;
    out.id = id;
    out.title = title;
    out.folder = folder;
    out.kind = kind;
    out.writable = writable;
    out.subtitle = subtitle;
    return out;
}

inline explorer::PreparedView prepared(const explorer::ExplorerConfig& config, bool with_desk = true) {
    // The tool's kind, 9, lies past the three-entry kind table, so the graph also holds a node of
    // an unconfigured kind.
    std::vector<explorer::ExplorerNode> nodes{
        node("role/pricer", "Pricer", "Library/Roles", 1, true),
        node("role/risk", "Risk officer", "Library/Roles", 1),
        node("skill/curves", "Curve building", "Library/Skills", 2),
        node("tool/fx", "FX rates", "", 9),
    };
    if (with_desk) nodes.insert(nodes.begin(), node("agent/desk", "Trading desk", "Library/Agents", 0, true, "Answers the desk"));
    // The last number indexes edge_kinds. Without the desk, its two edges stay in the list and
    // name a source that has no node.
    std::vector<explorer::ExplorerEdge> edges{{"agent/desk", "role/pricer", 0},
                                              {"agent/desk", "role/risk", 0},
                                              {"role/pricer", "skill/curves", 1},
                                              {"role/risk", "role/ghost", 0}};
    return explorer::PreparedView::build(explorer::ExplorerModel::build(std::move(nodes), std::move(edges)), config);
}

// The labels of the navigator's rows, top to bottom.
inline std::vector<std::string> nav_labels(const Navigator& navigator) {
    std::vector<std::string> out;
    for (const NavRow& row : navigator.rows()) out.push_back(row.label);
    return out;
}

}  // namespace velmar::explorer_view::testing_explorer
