/*
 * Builds the explorer configuration as a plain value, from tables written out in
 * capability_explorer_config. The small helpers turn positional arguments and packed colours into
 * the spec structs, so that each table entry is one call. Lint rules and menu actions point into
 * the kind and relation tables by number, not by key string, which ties them to the enums in the
 * header. No state is shared: each call builds a new configuration.
 */
#include "explorer/velmar_explorer/vocabulary.hpp"

#include <cstdint>

namespace velmar::velmar_explorer {
namespace {

using enum CapabilityRelation;

using explorer::AppliesBoth;
using explorer::AppliesLeaf;
using explorer::InkTriple;
using explorer::KindSpec;
using explorer::PayloadKind;
using explorer::Rgba;

// Unpacks 0xRRGGBB into an opaque colour. Each cast keeps the low eight bits of the shifted value:
// 0xF1EFE8 shifted by 8 is 0xF1EF, cut to 0xEF, so the result is 241, 239, 232. Bits above the
// lowest 24 are ignored.
constexpr Rgba hex(std::uint32_t rgb) {
    return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 1.0f};
}

InkTriple triple(std::uint32_t fill, std::uint32_t hover, std::uint32_t ink) {
    return InkTriple{hex(fill), hex(hover), hex(ink)};
}

// The two adjacent flags are both bool, so swapping entry_point and editable in a table row still
// compiles. The colour pair is stored light first, then dark.
KindSpec kind(std::string key, std::string display, std::string icon, InkTriple light, InkTriple dark,
              bool entry_point, bool editable, PayloadKind payload) {
    return KindSpec{std::move(key), std::move(display), std::move(icon), {light, dark}, entry_point, editable, payload};
}

}  // namespace

// Compares bytes and needs no separator after the word: "System/Roles" and "Systems" give false,
// "system/Roles" and an empty path give true.
bool not_system_path(std::string_view path) { return !path.starts_with("System"); }

explorer::EdgeKindSpec edge_kind(std::string_view key, std::string_view outgoing, std::string_view incoming,
                                 bool dashed, bool deep, bool from_configuration, bool spine) {
    explorer::EdgeKindSpec spec;
    spec.key = key;
    spec.outgoing = outgoing;
    spec.incoming = incoming;
    spec.dashed = dashed;
    spec.deep = deep;
    // Only relations flagged from_configuration name a starting kind; for the others deep_from
    // keeps the default of EdgeKindSpec.
    if (from_configuration) spec.deep_from = kConfigurationKind;
    spec.spine = spine;
    return spec;
}

explorer::ExplorerConfig capability_explorer_config() {
    explorer::ExplorerConfig config;
    // These two palettes are shared: neutral by TEMPLATE and TOOL, data by RECORD_SPEC and
    // DATA_SCHEMA. Changing one recolours both of its kinds.
    const InkTriple neutral_light = triple(0xF1EFE8, 0xD3D1C7, 0x444441);
    const InkTriple neutral_dark = triple(0x28282A, 0x38383A, 0xC7C7C2);
    const InkTriple data_light = triple(0xFBF3E0, 0xF2DCA4, 0x6B4E0E);
    const InkTriple data_dark = triple(0x332B18, 0x403620, 0xEDD9A0);
    // Each entry must sit at the number its CapabilityKind has: "TEMPLATE" is eighth, hence
    // kTemplateKind = 7. An entry inserted in the middle shifts the later ones, and the enum must
    // shift with them.
    config.kinds = {
        kind("AGENT", "Agent", "robot", triple(0xEEEDFE, 0xCECBF6, 0x3C3489), triple(0x2A2545, 0x353052, 0xC9C2F5),
             true, true, PayloadKind::kPlainText),
        kind("SPECIALIST", "Specialist", "target", triple(0xE6F1FB, 0xB5D4F4, 0x0C447C),
             triple(0x1D2B3D, 0x263849, 0xA9CEF4), true, true, PayloadKind::kPlainText),
        kind("ROLE", "Role", "git-branch", triple(0xFAECE7, 0xF5C4B3, 0x712B13), triple(0x3A241C, 0x473026, 0xF0B49E),
             false, true, PayloadKind::kMarkdown),
        kind("SKILL", "Skill", "magic-wand", triple(0xE1F5EE, 0x9FE1CB, 0x085041),
             triple(0x15332B, 0x1E4237, 0x9FE1CB), false, true, PayloadKind::kMarkdown),
        kind("PROMPT", "Playbook", "book-open-text", triple(0xFBEAF0, 0xF4C0D1, 0x72243E),
             triple(0x38202B, 0x452B37, 0xF2B7CC), false, true, PayloadKind::kMarkdown),
        kind("RECORD_SPEC", "Record spec", "database", data_light, data_dark, false, false, PayloadKind::kData),
        kind("CONFIGURATION", "Config", "gear", triple(0xEAF3DE, 0xC0DD97, 0x27500A),
             triple(0x24301A, 0x2F3D23, 0xC4E39B), false, true, PayloadKind::kPlainText),
        kind("TEMPLATE", "Template", "code", neutral_light, neutral_dark, false, true, PayloadKind::kTree),
        kind("TOOL", "Tool", "wrench", neutral_light, neutral_dark, false, false, PayloadKind::kPlainText),
        kind("DATA_SCHEMA", "Data", "database", data_light, data_dark, false, false, PayloadKind::kPlainText),
    };
    // edge_kind_id is a bare cast, so an entry's place here must equal the value of its
    // catalogue::RelationKind. The trailing flags are dashed, deep, from_configuration and spine,
    // in that order: MAY_LOAD sets all but from_configuration, which only USES_PROMPT and
    // USES_TEMPLATE set.
    config.edge_kinds = {
        edge_kind("COMPOSES", "Composes", "Composed by", false, false, false, true),
        edge_kind("DRAWS_ON", "Draws on", "Drawn on by", false, true, false, true),
        edge_kind("MAY_LOAD", "May load", "May be loaded by", true, true, false, true),
        edge_kind("USES_PROMPT", "Uses playbook", "Playbook for", false, false, true, false),
        edge_kind("USES_CONFIG", "Uses configuration", "Configuration for", false, false, false, false),
        edge_kind("INHERITS_CONFIG", "Inherits configuration (default)", "Default configuration for", false, false,
                  false, false),
        edge_kind("USES_TEMPLATE", "Uses template", "Template for", false, false, true, false),
        edge_kind("GRANTS_TOOL", "Grants", "Granted to", false, false, false, false),
        edge_kind("CAN_DELEGATE", "Can delegate to", "Delegated to by", false, false, false, false),
        edge_kind("REFERENCES", "References", "Referenced by", false, false, false, false),
    };
    config.lint = {
        explorer::RequiredIncoming{kSkillKind, "framework", {edge_kind_id(kDrawsOn), edge_kind_id(kMayLoad)}, "Orphaned knowledge",
                                   explorer::Severity::kWarning},
        explorer::RequiredIncoming{kRoleKind, std::nullopt, {edge_kind_id(kComposes)}, "Unused roles", explorer::Severity::kWarning},
    };
    // Only Launch names a kind, kAgentKind. New and Delete carry the path test, while Edit and
    // Share have none and so are not held back by a "System" path here.
    config.menu = {
        explorer::MenuAction{"launch", "Launch", AppliesLeaf{{kAgentKind}}, "robot", {}, true},
        explorer::MenuAction{"new", "New", AppliesBoth{}, "plus", not_system_path, false},
        explorer::MenuAction{"edit", "Edit", AppliesLeaf{}, "pencil-simple", {}, false},
        explorer::MenuAction{"share", "Share\u2026", AppliesLeaf{}, "user", {}, false},
        explorer::MenuAction{"delete", "Delete", AppliesLeaf{}, "x", not_system_path, false},
    };
    config.auto_fit = true;
    // The same six folders under each of two roots; a folder added to one root needs its twin to
    // keep them alike. None starts with "System", so not_system_path holds for them all.
    config.skeleton = {"Library/Agents", "Library/Specialists", "Library/Roles", "Library/Skills",
                       "Library/Playbooks", "Library/Data", "Users/Agents", "Users/Specialists",
                       "Users/Roles", "Users/Skills", "Users/Playbooks", "Users/Data"};
    config.spine_label = "Composition only";
    return config;
}

}  // namespace velmar::velmar_explorer
