/*
 * Pins the content and order of the built-in catalogue, so a change to an entry or relation that
 * breaks a count, position or naming rule fails here. All tests but the first read one shared,
 * constant catalogue and look entries up by position or by exact id. The early tests cover entries
 * alone: independence of copies, order, kinds, ids and summaries. The later ones walk the
 * relations and join them back to the entries by id, ending with two rules about entries that
 * nothing feeds. Expected counts are written out by hand, so adding an asset means updating
 * several of them together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "explorer/catalogue/catalogue.hpp"

namespace velmar::catalogue {
namespace {

// Built on first use and kept for the rest of the run. It is const, so no test can alter what
// another one sees and the tests may run in any order; a test that needs to change a catalogue
// must build its own.
const BuiltinCatalogue& shared() {
    static const BuiltinCatalogue catalogue = builtin_catalogue();
    return catalogue;
}

// Compares whole ids byte for byte and returns the first match, or null when there is none. The
// pointer leads into the catalogue's own vector, so it must not outlive that catalogue; do not
// pass a temporary. Returning the first match is enough because another test requires ids to be
// unique.
const CatalogueEntry* find(const BuiltinCatalogue& catalogue, std::string_view id) {
    for (const CatalogueEntry& entry : catalogue.entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

TEST(BuiltinCatalogue, TwoCallsAreEqualButIndependent) {
    BuiltinCatalogue first = builtin_catalogue();
    const BuiltinCatalogue second = builtin_catalogue();
    // Compares every field of every entry and relation, in order, through the defaulted operators.
    // It must come before the edits below, which make the two values differ.
    ASSERT_EQ(first, second);
    // Holds the builder to an exact reservation. Growing by doubling from one would instead leave
    // room for 256 entries and 512 relations.
    EXPECT_EQ(first.entries.capacity(), kEntryCount);
    EXPECT_EQ(first.relations.capacity(), kRelationCount);
    // On character pointers this macro compares addresses, not text, so it shows that two equal
    // ids sit in separate storage.
    EXPECT_NE(first.entries[0].id.data(), second.entries[0].id.data());
    // One edit for each sort of change: a text, a flag and a list length. The second catalogue
    // must still show the built values afterwards.
    first.entries[0].title = "changed";
    first.entries[5].editable = false;
    first.relations.pop_back();
    EXPECT_EQ(second.entries[0].title, "Wiring");
    EXPECT_TRUE(second.entries[5].editable);
    EXPECT_EQ(second.relations.size(), kRelationCount);
}

TEST(BuiltinCatalogue, EntriesStandInBuildOrder) {
    const auto& entries = shared().entries;
    // Stops the test on a wrong size, since the lookups below index without a bounds check, up to
    // position 136.
    ASSERT_EQ(entries.size(), 136u);
    // Positions count from 1, so 136 is the last entry and reads index 135. Many pairs mark where
    // one group ends and the next begins, such as 70 for the last template and 71 for the first
    // tool, so an entry put into the wrong group shifts a boundary.
    const std::pair<std::size_t, std::string_view> kAt[] = {
        {1, "agent/SYSTEM/wiring"},           {12, "agent/SYSTEM/demo/hello-world"},
        {13, "system/role/dataview-headless"}, {22, "system/role/handover-test"},
        {23, "system/orientation"},            {53, "system/framework/mapping-domain-knowledge"},
        {54, "system/user-guide-exercises-draft"}, {59, "Library/Dravolt/organisation"},
        {64, "Library/Dravolt/Data/pnl"},
        {70, "template/System/Default/Single Action"}, {71, "tool/Brix:dataview:availableFields"},
        {130, "tool/whoAmI"},                  {131, "tool/*all*"},
        {132, "recordspec/Dravolt/Data/trades"}, {135, "system/demo/unused-role"},
        {136, "system/demo/orphan-notes"},
    };
    for (auto [position, id] : kAt) EXPECT_EQ(entries[position - 1].id, id) << "position " << position;
    // Indices 70 to 130 are positions 71 to 131, which makes 61 entries. The kind counts in the
    // next test also give 61 tools, so together they prove that the tools form one unbroken run.
    for (std::size_t at = 70; at < 131; ++at) EXPECT_EQ(entries[at].kind, kKindTool) << entries[at].id;
}

TEST(BuiltinCatalogue, KindsFoldersTagsAndBadges) {
    const auto& entries = shared().entries;
    std::map<std::uint64_t, int> by_kind;
    std::map<std::string, int> by_folder, by_tag;
    std::set<std::string> ids;
    int badges = 0;
    for (const CatalogueEntry& entry : entries) {
        SCOPED_TRACE(entry.id);
        // Insertion reports false for an id already in the set, so a duplicate fails here under
        // its own name.
        EXPECT_TRUE(ids.insert(entry.id).second);
        ++by_kind[entry.kind];
        ++by_folder[entry.folder];
        if (entry.tag) ++by_tag[*entry.tag];
        // Works in both directions: a skill without a tag fails, and so does a tag on anything
        // else. The badge check below does the same for agents and specialists.
        EXPECT_EQ(entry.tag.has_value(), entry.kind == kKindSkill);
        const bool agent = entry.kind == kKindAgent || entry.kind == kKindSpecialist;
        EXPECT_EQ(entry.badge.has_value(), agent);
        if (entry.badge) {
            EXPECT_EQ(*entry.badge, "SYSTEM");
        }
        badges += entry.badge.has_value();
        EXPECT_TRUE(entry.editable);
        // Compares two truth values, so it fails if that one entry gains a summary or if some
        // other entry loses its own.
        EXPECT_EQ(entry.summary.empty(), entry.id == "agent/SYSTEM/agent-creator-base");
        // A tool's title is its id without the "tool/" prefix, so "tool/whoAmI" is titled
        // "whoAmI". The entry for all tools has its own title and summary, checked further down.
        if (entry.kind == kKindTool && entry.id != "tool/*all*") {
            EXPECT_EQ(entry.id, "tool/" + entry.title);
            EXPECT_EQ(entry.summary, "tool");
        }
    }
    EXPECT_EQ(badges, 12);
    // Map equality also rejects kinds that are not listed, so an entry of kind 9 would fail. The
    // counts add up to 136, and the 43 skills equal the tag counts below: 19 + 20 + 4.
    EXPECT_EQ(by_kind, (std::map<std::uint64_t, int>{{0, 1}, {1, 11}, {2, 11}, {3, 43}, {4, 1}, {5, 3}, {6, 3}, {7, 2}, {8, 61}}));
    EXPECT_EQ(by_tag, (std::map<std::string, int>{{"framework", 19}, {"knowledge", 20}, {"spec-contract", 4}}));
    // Must come before the subscripts below, because subscripting a map with an absent folder
    // inserts it with a zero count and would raise the size.
    EXPECT_EQ(by_folder.size(), 19u);
    EXPECT_EQ(by_folder["System/Skills/framework"], 13);
    EXPECT_EQ(by_folder["System/Skills"], 3);
    EXPECT_EQ(by_folder["System/Skills/dataview"], 9);
    EXPECT_EQ(by_folder["Library/Skills/Dravolt/Data"], 5);

    const CatalogueEntry* hello = find(shared(), "agent/SYSTEM/demo/hello-world");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->kind, kKindAgent);
    EXPECT_EQ(hello->summary, "worker");
    EXPECT_EQ(hello->folder, "System/Agents");
    const CatalogueEntry* all = find(shared(), "tool/*all*");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->title, "All tools");
    EXPECT_EQ(all->summary, "unrestricted grant");
    // Three title shapes: the full path with spaced slashes, the path without its leading
    // "system", and the last segment alone for a role.
    EXPECT_EQ(find(shared(), "Library/Dravolt/Data/pnl")->title, "Library / Dravolt / Data / pnl");
    EXPECT_EQ(find(shared(), "system/dataview/knowledge")->title, "dataview / knowledge");
    EXPECT_EQ(find(shared(), "system/role/orchestrator")->title, "orchestrator");
}

TEST(BuiltinCatalogue, IdsMatchByteForByte) {
    EXPECT_NE(find(shared(), "config/System/Default/Hub Agent"), nullptr);
    // Each is a near miss of a real id: an underscore for a blank, lost asterisks, a capital
    // letter, a trailing slash. None may exist as an entry in its own right.
    for (std::string_view near : {"config/System/Default/Hub_Agent", "tool/all", "Tool/*all*", "system/glossary/"})
        EXPECT_EQ(find(shared(), near), nullptr) << near;
    // A configuration and a template share this title, so a title cannot serve as a key; only the
    // id tells them apart.
    EXPECT_EQ(find(shared(), "config/System/Default/Multi Action")->title,
              find(shared(), "template/System/Default/Multi Action")->title);
}

TEST(BuiltinCatalogue, SummariesAreOneLineOfTheirKindsScale) {
    // The long summaries run from 52 to 546 bytes; a rewording stays within that scale.
    constexpr std::size_t kShortest = 52, kLongest = 546;
    // Holds 10 roles, 42 skills and the one prompt. The two demo entries at the end of the
    // catalogue are left out, so the length limits do not apply to them, though the check on
    // openings does. A new entry gets no length check until its id is added here.
    const std::string_view kLongSummaries[] = {
        "system/role/dataview-headless", "system/role/dataview-handover", "system/role/dataview-analyst",
        "system/role/chart-designer-headless", "system/role/agent-creator-interactive",
        "system/role/agent-creator-review", "system/role/agent-creator-handover", "system/role/orchestrator",
        "system/role/wiring-headless", "system/role/handover-test", "system/orientation", "system/glossary",
        "system/dataview/knowledge", "system/dataview/guidance", "system/dataview/spec-contract",
        "system/dataview/workflows", "system/dataview/pivoting", "system/dataview/custom-code-columns",
        "system/dataview/charts", "system/dataview/examples", "system/dataview/validation", "system/seam/knowledge",
        "system/seam/spec-contract", "system/seam/design", "system/platform/model", "system/platform/integrations",
        "system/platform/python-integrations", "system/agent/knowledge", "system/agent/flow-control",
        "system/agent/spec-contract", "system/agent/authoring-roles-skills", "system/orchestration/knowledge",
        "system/framework/operating-model", "system/framework/composition-model", "system/framework/prompt-model",
        "system/framework/execution-model", "system/framework/sub-tasks", "system/framework/handover",
        "system/framework/agent-spec", "system/framework/asset-versioning-and-locks",
        "system/framework/mapping-domain-knowledge", "system/user-guide-exercises-draft",
        "system/framework/capability-graph", "system/framework/hard-and-soft-links",
        "system/framework/response-envelope", "system/framework/mcp-tool-contract", "Library/Dravolt/organisation",
        "Library/Dravolt/Data/business-context", "Library/Dravolt/Data/index", "Library/Dravolt/Data/positions",
        "Library/Dravolt/Data/trades", "Library/Dravolt/Data/pnl", "prompt/System/Default/Empty",
    };
    for (std::string_view id : kLongSummaries) {
        const CatalogueEntry* entry = find(shared(), id);
        // Ends the whole test at the first unknown id, because the lines below dereference the
        // pointer.
        ASSERT_NE(entry, nullptr) << id;
        // The size is in bytes, so a character outside ASCII counts more than once in UTF-8.
        EXPECT_GE(entry->summary.size(), kShortest) << id;
        EXPECT_LE(entry->summary.size(), kLongest) << id;
        EXPECT_EQ(entry->summary.find('\n'), std::string::npos) << id;
    }
    // The trailing blank is part of each opening. No opening is a prefix of another: the first two
    // part right after "context", at a colon and a blank, so a summary matches at most one.
    constexpr std::string_view kOpenings[] = {"Agentic context: ", "Agentic context (framework): ", "Firm reference data: ",
                                              "Firm data guidance: ", "Demo-authored: "};
    for (const CatalogueEntry& entry : shared().entries) {
        if (entry.kind != kKindRole && entry.kind != kKindSkill) continue;
        EXPECT_TRUE(std::any_of(std::begin(kOpenings), std::end(kOpenings),
                                [&](std::string_view opening) { return entry.summary.starts_with(opening); }))
            << entry.id;
        // A framework tag alone does not demand the framework opening: skills directly in
        // "System/Skills" and the two integration skills are exempt. The comparison is on the
        // exact folder, so "System/Skills/framework" is not exempt. The rule runs one way only; an
        // exempt skill may still use that opening.
        const bool framework = entry.tag && *entry.tag == "framework" && entry.folder != "System/Skills" &&
                               entry.id != "system/platform/integrations" &&
                               entry.id != "system/platform/python-integrations";
        if (framework) {
            EXPECT_TRUE(entry.summary.starts_with("Agentic context (framework): ")) << entry.id;
        }
    }
}

TEST(BuiltinRelations, RunsStandInBuildOrder) {
    const auto& relations = shared().relations;
    ASSERT_EQ(relations.size(), 261u);
    struct Case { std::size_t position; std::string_view from; RelationKind kind; std::string_view to; };
    // Positions count from 1. For wiring, 3, 4, 15 and 16 pin its role, two of its grants and its
    // configuration. If one relation were added and another dropped, the total would stay 261 but
    // those between would shift by one, which these cases can catch.
    const Case kAt[] = {
        {1, "recordspec/Dravolt/Data/pnl", RelationKind::kReferences, "recordspec/Dravolt/Data/positions"},
        {3, "agent/SYSTEM/wiring", RelationKind::kComposes, "system/role/wiring-headless"},
        {4, "agent/SYSTEM/wiring", RelationKind::kGrantsTool, "tool/subAgentResult"},
        {15, "agent/SYSTEM/wiring", RelationKind::kGrantsTool, "tool/listSpecialists"},
        {16, "agent/SYSTEM/wiring", RelationKind::kInheritsConfig, "config/System/Default/Multi Action"},
        {37, "agent/SYSTEM/dataview", RelationKind::kGrantsTool, "tool/listSpecialists"},
        {77, "agent/SYSTEM/dataview-handover", RelationKind::kGrantsTool, "tool/listSpecialists"},
        {81, "agent/SYSTEM/dataview-handover", RelationKind::kCanDelegate, "agent/SYSTEM/chart-designer"},
        {139, "agent/SYSTEM/agent-creator-base", RelationKind::kGrantsTool, "tool/whoAmI"},
        {142, "agent/SYSTEM/agent-creator", RelationKind::kGrantsTool, "tool/*all*"},
        {168, "agent/SYSTEM/orchestrator", RelationKind::kGrantsTool, "tool/pythonExecute"},
        {177, "agent/SYSTEM/agent-creator-dialog-create", RelationKind::kGrantsTool, "tool/*all*"},
        {200, "agent/SYSTEM/chart-designer", RelationKind::kGrantsTool, "tool/loadSkill"},
        {210, "agent/SYSTEM/demo/hello-world", RelationKind::kInheritsConfig, "config/System/Default/Multi Action"},
        {211, "system/role/dataview-headless", RelationKind::kDrawsOn, "system/dataview/knowledge"},
        {227, "system/role/orchestrator", RelationKind::kDrawsOn, "system/orchestration/knowledge"},
        {231, "system/agent/knowledge", RelationKind::kDrawsOn, "system/agent/flow-control"},
        {235, "system/dataview/knowledge", RelationKind::kMayLoad, "system/dataview/charts"},
        {254, "system/role/agent-creator-interactive", RelationKind::kMayLoad, "Library/Dravolt/organisation"},
        {255, "config/System/Default/Hub Agent", RelationKind::kUsesTemplate, "template/System/Default/Multi Action"},
        {260, "config/System/Default/Single Action", RelationKind::kUsesPrompt, "prompt/System/Default/Empty"},
        {261, "system/role/orchestrator", RelationKind::kDrawsOn, "system/demo/missing-skill"},
    };
    for (const Case& c : kAt) {
        // Attaches the position to each of the three checks below, so a failure tells which case
        // it belongs to.
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        const CatalogueRelation& got = relations[c.position - 1];
        EXPECT_EQ(got.from, c.from);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.to, c.to);
    }
}

TEST(BuiltinRelations, CountsAndEndpoints) {
    const BuiltinCatalogue& catalogue = shared();
    std::map<RelationKind, int> by_kind;
    std::map<std::string, int> grants;
    std::set<std::string> sources, touched;
    for (const CatalogueRelation& relation : catalogue.relations) {
        ++by_kind[relation.kind];
        sources.insert(relation.from);
        touched.insert(relation.from);
        touched.insert(relation.to);
        // The source of a relation must always be an entry. Only the target may be absent, and
        // only for the one id excepted below, so a mistyped target fails.
        EXPECT_NE(find(catalogue, relation.from), nullptr) << relation.from;
        if (relation.to != "system/demo/missing-skill") {
            EXPECT_NE(find(catalogue, relation.to), nullptr) << relation.to;
        }
        if (relation.kind == RelationKind::kGrantsTool) ++grants[relation.to];
    }
    EXPECT_EQ(sources.size(), 35u);
    using K = RelationKind;
    // The counts add up to 261. A kind with no relations must be missing from the map altogether,
    // so a single relation of kind kUsesConfig would fail this check.
    EXPECT_EQ(by_kind, (std::map<K, int>{{K::kComposes, 10}, {K::kDrawsOn, 22}, {K::kMayLoad, 23},
                                          {K::kUsesPrompt, 3}, {K::kInheritsConfig, 12}, {K::kUsesTemplate, 3},
                                          {K::kGrantsTool, 148}, {K::kCanDelegate, 38}, {K::kReferences, 2}}));
    // Grants are counted by target id as written. A grant of all tools counts under its own key
    // and adds nothing to the individual tools, so the limit of 8 below covers explicit grants
    // only.
    EXPECT_EQ(grants["tool/*all*"], 4);
    EXPECT_EQ(grants["tool/listSkills"], 8);
    EXPECT_EQ(grants["tool/loadSkill"], 8);
    for (const auto& [tool, count] : grants) EXPECT_LE(count, 8) << tool;

    // Filled in entry order, so the expected list must follow that order too. An entry counts as
    // touched at either end of a relation, whatever its kind.
    std::vector<std::string> untouched;
    for (const CatalogueEntry& entry : catalogue.entries)
        if (!touched.contains(entry.id) && !(entry.tag && *entry.tag == "framework")) untouched.push_back(entry.id);
    // Besides the framework skills: two load-on-demand skills nothing points at yet, three tools no
    // agent is granted, and the two demo entries.
    EXPECT_EQ(untouched, (std::vector<std::string>{"system/dataview/workflows", "system/dataview/examples",
                                                   "tool/describeCollection", "tool/queryDataView", "tool/renderChart",
                                                   "system/demo/unused-role", "system/demo/orphan-notes"}));
}

// The explorer's two required-incoming lint rules, worked out on the raw lists.
TEST(BuiltinRelations, LintFindsTheDemoGaps) {
    const BuiltinCatalogue& catalogue = shared();
    // Returns, in entry order, the ids of the given kind that no relation of the listed kinds
    // points at. It walks entries rather than relation targets, so a target without an entry, such
    // as "system/demo/missing-skill", never appears in the result.
    auto without_incoming = [&](std::uint64_t kind, std::initializer_list<RelationKind> kinds,
                                std::optional<std::string_view> exempt) {
        std::vector<std::string> found;
        for (const CatalogueEntry& entry : catalogue.entries) {
            // An absent tag never equals the exempt text, so an entry without a tag is still
            // checked.
            if (entry.kind != kind || (exempt && entry.tag == *exempt)) continue;
            // Both the target and the kind must match: an outgoing relation, or an incoming one of
            // another kind, does not count as feeding the entry.
            const bool fed = std::any_of(catalogue.relations.begin(), catalogue.relations.end(), [&](const auto& r) {
                return r.to == entry.id && std::find(kinds.begin(), kinds.end(), r.kind) != kinds.end();
            });
            if (!fed) found.push_back(entry.id);
        }
        return found;
    };
    // Ten of the 11 roles must therefore be composed, and there are exactly 10 relations of that
    // kind, so each of those roles is composed once.
    EXPECT_EQ(without_incoming(kKindRole, {RelationKind::kComposes}, std::nullopt),
              std::vector<std::string>{"system/demo/unused-role"});
    // Stricter than the untouched list in the previous test. "system/agent/authoring-roles-skills"
    // is missing there because some relation touches it, yet it shows up here because none of the
    // two loading kinds points at it.
    EXPECT_EQ(without_incoming(kKindSkill, {RelationKind::kDrawsOn, RelationKind::kMayLoad}, "framework"),
              (std::vector<std::string>{"system/dataview/workflows", "system/dataview/examples",
                                        "system/agent/authoring-roles-skills", "system/demo/orphan-notes"}));
}

}  // namespace
}  // namespace velmar::catalogue
