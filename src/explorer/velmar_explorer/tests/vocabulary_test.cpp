/*
 * Pins the configuration built by capability_explorer_config: the order of node and edge kinds,
 * some of their traits, the lint rules and the context menu. The kind constants and edge_kind_id
 * index straight into the config's lists, so the order checks underpin the lookups that follow
 * them. The menu test offers each action a target and collects the id and enabled state of those
 * that return an item.
 */
#include <gtest/gtest.h>

#include "explorer/velmar_explorer/vocabulary.hpp"

namespace velmar::velmar_explorer {
namespace {

using enum CapabilityRelation;

TEST(CapabilityVocabulary, PositionsAreTheVocabulary) {
    const explorer::ExplorerConfig config = capability_explorer_config();
    std::vector<std::string> kinds, edges;
    for (const auto& kind : config.kinds) kinds.push_back(kind.key);
    for (const auto& edge : config.edge_kinds) edges.push_back(edge.key);
    // Order matters as much as content: inserting or moving a key shifts the positions that the
    // constants refer to.
    EXPECT_EQ(kinds, (std::vector<std::string>{"AGENT", "SPECIALIST", "ROLE", "SKILL", "PROMPT", "RECORD_SPEC",
                                               "CONFIGURATION", "TEMPLATE", "TOOL", "DATA_SCHEMA"}));
    EXPECT_EQ(edges, (std::vector<std::string>{"COMPOSES", "DRAWS_ON", "MAY_LOAD", "USES_PROMPT", "USES_CONFIG",
                                               "INHERITS_CONFIG", "USES_TEMPLATE", "GRANTS_TOOL", "CAN_DELEGATE",
                                               "REFERENCES"}));
    EXPECT_EQ(config.edge_kinds[edge_kind_id(kUsesPrompt)].deep_from, kConfigurationKind);
    EXPECT_EQ(config.edge_kinds[edge_kind_id(kUsesTemplate)].deep_from, kConfigurationKind);
    EXPECT_FALSE(config.edge_kinds[edge_kind_id(kComposes)].deep_from);
    EXPECT_TRUE(config.edge_kinds[edge_kind_id(kMayLoad)].dashed && config.edge_kinds[edge_kind_id(kMayLoad)].deep && config.edge_kinds[edge_kind_id(kMayLoad)].spine);
    EXPECT_EQ(config.edge_kinds[edge_kind_id(kInheritsConfig)].outgoing, "Inherits configuration (default)");
    EXPECT_EQ(config.kinds[kSkillKind].ink.light.fill_hover, config.kinds[kSkillKind].ink.dark.ink);
    EXPECT_EQ(config.kinds[kTemplateKind].ink, config.kinds[kToolKind].ink);
    EXPECT_EQ(config.kinds[kAgentKind].ink.light.fill, (explorer::Rgba{0xEE, 0xED, 0xFE, 1.0f}));
    EXPECT_EQ(config.kinds[kRecordSpecKind].payload, explorer::PayloadKind::kData);
    EXPECT_EQ(config.kinds[kTemplateKind].payload, explorer::PayloadKind::kTree);
    ASSERT_EQ(config.lint.size(), 2u);
    EXPECT_EQ(config.lint[0].heading, "Orphaned knowledge");
    EXPECT_EQ(config.lint[0].any_of, (std::vector<explorer::EdgeKindId>{edge_kind_id(kDrawsOn), edge_kind_id(kMayLoad)}));
    EXPECT_EQ(config.lint[1].node_kind, kRoleKind);
    EXPECT_EQ(config.menu[3].label, "Share\u2026");
    EXPECT_EQ(config.skeleton.size(), 12u);
    EXPECT_EQ(config.spine_label, "Composition only");
    EXPECT_TRUE(config.auto_fit);
    // Two separately built configurations must have the same fingerprint, so it cannot depend on
    // anything that differs between calls.
    EXPECT_EQ(config.fingerprint(), capability_explorer_config().fingerprint());
}

TEST(CapabilityVocabulary, MenuByRowAndPath) {
    const explorer::ExplorerConfig config = capability_explorer_config();
    struct Case {
        explorer::MenuTarget target;
        std::vector<std::pair<std::string, bool>> items;
    };
    // An action that does not apply is missing from the list, as launch is for a role, while one
    // that applies but is barred stays with false. Under System/Roles, new and delete are barred
    // but edit and share are not.
    const Case cases[] = {
        {{false, kAgentKind, "Library/Agents"},
         {{"launch", true}, {"new", true}, {"edit", true}, {"share", true}, {"delete", true}}},
        {{false, kRoleKind, "System/Roles"}, {{"new", false}, {"edit", true}, {"share", true}, {"delete", false}}},
        {{true, std::nullopt, "System/Default"}, {{"new", false}, {"edit", false}, {"share", false}, {"delete", false}}},
        {{true, std::nullopt, "Users/Skills"}, {{"new", true}, {"edit", false}, {"share", false}, {"delete", false}}},
        {{true, std::nullopt, "Syst"}, {{"new", true}, {"edit", false}, {"share", false}, {"delete", false}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.target.path));
        std::vector<std::pair<std::string, bool>> got;
        for (const auto& action : config.menu) {
            // An empty result means the action has no entry for this target, so it is skipped and
            // not recorded as disabled.
            if (auto item = action.menu_item(test.target)) got.emplace_back(item->id, item->enabled);
        }
        EXPECT_EQ(got, test.items);
    }
    // The test looks at leading characters with case respected, not at whole path segments:
    // "Systematic" counts as a system path, while "system/x" and the shorter "Syst" above do not.
    EXPECT_FALSE(not_system_path("Systematic"));
    EXPECT_TRUE(not_system_path("system/x"));
    EXPECT_TRUE(not_system_path(""));
}

}  // namespace
}  // namespace velmar::velmar_explorer
