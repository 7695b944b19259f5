#pragma once
// The capability vocabulary: the explorer configuration of the Define section (ten asset kinds,
// ten relation kinds, lint rules, menu actions, folder skeleton) and the node styles of
// behaviour-tree templates. Both are pure; the graph builder refers to kinds and relation kinds
// by their positions, so the order of the lists is part of the vocabulary.
#include <string>
#include <string_view>
#include <vector>

#include "explorer/catalogue/catalogue.hpp"
#include "explorer/explorer/config.hpp"
#include "ui/tree_template/node_style.hpp"

namespace velmar::velmar_explorer {

// Node kinds, by position in capability_explorer_config().kinds.
enum CapabilityKind : explorer::KindId {
    kAgentKind = 0,
    kSpecialistKind = 1,
    kRoleKind = 2,
    kSkillKind = 3,
    kPromptKind = 4,
    kRecordSpecKind = 5,
    kConfigurationKind = 6,  // assets of the kind word "SESSION_CONFIGURATION"
    kTemplateKind = 7,
    kToolKind = 8,
    kDataSchemaKind = 9,
};

// Relation kinds are the catalogue's; each is its position in capability_explorer_config().edge_kinds.
using CapabilityRelation = catalogue::RelationKind;
constexpr explorer::EdgeKindId edge_kind_id(CapabilityRelation relation) noexcept {
    return static_cast<explorer::EdgeKindId>(relation);
}

explorer::ExplorerConfig capability_explorer_config();

// False when the path's first six bytes are "System"; the New and Delete actions' path test.
bool not_system_path(std::string_view path);

explorer::EdgeKindSpec edge_kind(std::string_view key, std::string_view outgoing, std::string_view incoming,
                                 bool dashed, bool deep, bool from_configuration, bool spine);

}  // namespace velmar::velmar_explorer
