#pragma once
// The platform's own capability assets, compiled in: 136 entries and the 261 relations between
// them. The builder makes a fresh value on every call; the caller owns it and may change it
// (hosts that show the catalogue read-only clear `editable`). Nothing is cached.
//
//   BuiltinCatalogue catalogue = builtin_catalogue();
//   for (const CatalogueEntry& entry : catalogue.entries) ...
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::catalogue {

// Node-kind indices: positions in the capability explorer configuration's `kinds` list.
inline constexpr std::uint64_t kKindAgent = 0;
inline constexpr std::uint64_t kKindSpecialist = 1;
inline constexpr std::uint64_t kKindRole = 2;
inline constexpr std::uint64_t kKindSkill = 3;
inline constexpr std::uint64_t kKindPrompt = 4;
inline constexpr std::uint64_t kKindRecordSpec = 5;
inline constexpr std::uint64_t kKindConfiguration = 6;
inline constexpr std::uint64_t kKindTemplate = 7;
inline constexpr std::uint64_t kKindTool = 8;
inline constexpr std::uint64_t kKindDataSchema = 9;

// Relation-kind indices: positions in the configuration's `edge_kinds` list.
enum class RelationKind : std::uint64_t {
    kComposes = 0,
    kDrawsOn = 1,
    kMayLoad = 2,
    kUsesPrompt = 3,
    kUsesConfig = 4,
    kInheritsConfig = 5,
    kUsesTemplate = 6,
    kGrantsTool = 7,
    kCanDelegate = 8,
    kReferences = 9,
};

struct CatalogueEntry {
    std::string id;       // "agent/SYSTEM/wiring"; case-sensitive, may hold blanks, colons, '*'
    std::string title;
    std::string summary;  // one line; may be empty
    std::uint64_t kind = 0;
    std::string folder;   // "System/Specialists"
    std::optional<std::string> tag;    // a skill's layer: "framework", "knowledge", "spec-contract"
    std::optional<std::string> badge;  // "SYSTEM" on agents and specialists
    bool editable = true;

    // Copies every text; an absent tag or badge stays absent; `editable` starts true.
    static CatalogueEntry make(std::string_view id, std::string_view title, std::string_view summary,
                               std::uint64_t kind, std::string_view folder,
                               std::optional<std::string_view> tag,
                               std::optional<std::string_view> badge);

    friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

struct CatalogueRelation {
    std::string from;
    std::string to;  // may name an id that no entry has
    RelationKind kind = RelationKind::kComposes;
    friend bool operator==(const CatalogueRelation&, const CatalogueRelation&) = default;
};

struct BuiltinCatalogue {
    std::vector<CatalogueEntry> entries;      // 136, in build order
    std::vector<CatalogueRelation> relations;  // 261, in build order
    friend bool operator==(const BuiltinCatalogue&, const BuiltinCatalogue&) = default;
};

inline constexpr std::size_t kEntryCount = 136;
inline constexpr std::size_t kRelationCount = 261;

// A fresh catalogue in the fixed order; the explorer numbers nodes and edges by list position, so
// the order is part of the result.
BuiltinCatalogue builtin_catalogue();

}  // namespace velmar::catalogue
