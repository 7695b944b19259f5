/*
 * Builds a small world of assets, each chosen to hit a particular rule, and compares the whole
 * node and edge lists of the capability graph in order. The fixtures become protocol assets, which
 * go with a tool catalogue and a set of writable keys into the list builder, and then into the
 * model and the prepared view. Separate tests cover the text scan for skill loads, the schema
 * reference walk and the title and folder helpers. Because full lists are compared, changing one
 * fixture usually changes several expected rows.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "explorer/explorer/prepared_view.hpp"
#include "explorer/velmar_explorer/capability_graph.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"

namespace velmar::velmar_explorer {
namespace {

// Compact form of one asset. The initializers are positional, so a new field belongs at the end
// with a default, or the rows below shift their values.
struct Fixture {
    std::int64_t key;
    const char* kind;
    const char* name;
    std::vector<std::pair<std::uint32_t, std::int64_t>> versions;  // (number, version id)
    const char* payload;  // JSON of the held payload, or nullptr
    // The version whose payload is held, which may lag behind the newest one listed. "stale" lists
    // versions 1 and 2 but holds the payload of 1, and its node has neither subtitle nor outgoing
    // edges.
    std::uint32_t payload_version = 1;
    const char* description = "";
};

// Without a payload literal the slot stays as constructed, which stands for an asset whose content
// is not held; such an asset still gets a node.
protocol::CapabilityAsset make_asset(const Fixture& fixture) {
    protocol::CapabilityAsset asset;
    asset.id = fixture.key;
    asset.type = fixture.kind;
    asset.name = fixture.name;
    asset.description = fixture.description;
    for (auto [number, id] : fixture.versions) asset.versions.push_back({number, id, 0, 0, ""});
    if (fixture.payload != nullptr) {
        auto value = json::parse(fixture.payload);
        EXPECT_TRUE(value) << fixture.payload;
        asset.payload.content = protocol::PayloadSlot::Filled{fixture.payload_version, value ? *value : json::Value{}};
    }
    return asset;
}

// In listing order (kind word, then name), as the world hands them over.
std::vector<protocol::CapabilityAsset> world_assets() {
    // Malformed entries sit beside good ones: the 5 in roleChain, the 3 in tools and the 1 in
    // links must be skipped without losing their neighbours. Version ids link assets, so
    // promptVersionId 301 finds Library/brief through its second version. The agent and the
    // specialist named "wiring" share an id and must merge into one node. "trades" names itself,
    // "positions" and "unknown", of which just "positions" becomes an edge. DASHBOARD has no id
    // form and yields no node.
    const Fixture fixtures[] = {
        {1, "AGENT", "demo/hello-world", {{1, 101}},
         R"({"instructions":{"roleChain":["system/role/analyst",5],"promptVersionId":301},
             "tools":["data/query","runSpecialist",3],"configuration":"  "})"},
        {3, "AGENT", "stale", {{1, 102}, {2, 103}}, R"({"delivery":"x"})", 1},
        {2, "AGENT", "wiring", {{1, 104}}, R"({"configuration":"Library/Fast"})"},
        {14, "DASHBOARD", "x", {{1, 1}}, R"({})"},
        {13, "DATA_SCHEMA", "Users/ana/sales", {{1, 105}}, R"({"ref":"trades"})"},
        {4, "PROMPT", "Library/brief", {{1, 300}, {2, 301}}, nullptr},
        {6, "RECORD_SPEC", "positions", {{1, 106}}, nullptr},
        {5, "RECORD_SPEC", "trades", {{1, 107}},
         R"({"shape":{"ref":"trades","properties":{"a":{"$ref":"asset:positions"},
             "b":{"items":{"ref":"positions"}},"c":{"ref":"unknown"},"d":{"$ref":"positions"}}}})"},
        {7, "ROLE", "system/role/analyst", {{1, 108}},
         R"({"links":["system/dataview/knowledge",1],
             "text":"Use loadSkill system/dataview/knowledge. Also loadSkill system/role/analyst and Library/none."})",
         1, "Reads data"},
        {8, "SESSION_CONFIGURATION", "Library/Fast", {{1, 109}},
         R"({"templateVersionId":500,"properties":{"p":" 301 ","q":"+500","r":"x","s":"99999999999999999999","t":7}})"},
        {9, "SKILL", "system/dataview/knowledge", {{1, 110}},
         R"({"layer":"framework","text":"loadSkill system/dataview/knowledge"})"},
        {10, "SPECIALIST", "headless-one", {{1, 111}}, R"({"delivery":"headless","tools":[]})"},
        {11, "SPECIALIST", "wiring", {{1, 112}}, R"({"delivery":"handover","tools":["handOverToSpecialist"]})"},
        {12, "TEMPLATE", "tree", {{1, 500}}, nullptr},
    };
    std::vector<protocol::CapabilityAsset> assets;
    for (const Fixture& fixture : fixtures) assets.push_back(make_asset(fixture));
    return assets;
}

// The blank group of "plain" counts as no group, so its node shows the fallback subtitle "tool".
std::vector<ToolEntry> catalogue() { return {ToolEntry{"data/query", "data"}, ToolEntry{"plain", "  "}}; }

TEST(CapabilityGraph, NodesAndEdgesOfAWorld) {
    const auto assets = world_assets();
    const auto tools = catalogue();
    // The last argument holds the asset keys that count as writable; key 7 is the role
    // "system/role/analyst".
    const CapabilityLists lists = capability_graph_lists(assets, tools, {7});

    std::vector<std::string> nodes;
    for (const CapabilityNode& node : lists.nodes) {
        nodes.push_back(fmt::format("{}|{}|{}|{}|{}", node.id, node.title, node.subtitle, node.folder, node.kind));
    }
    // Nodes come grouped by kind, not in listing order: specialists lead, and the merged "wiring"
    // appears among them with the specialist's subtitle. Tools close the list, first the
    // catalogue's, then those met only through grants, in order of first use: runSpecialist,
    // *all*, handOverToSpecialist.
    EXPECT_EQ(nodes, (std::vector<std::string>{
                         "agent/SYSTEM/headless-one|Headless One|headless|System/Specialists|1",
                         "agent/SYSTEM/wiring|Wiring|handover|System/Specialists|1",
                         "agent/SYSTEM/demo/hello-world|Hello World|worker|System/Agents/demo|0",
                         "agent/SYSTEM/stale|Stale||System/Agents|0",
                         "system/role/analyst|analyst|Reads data|System/Roles|2",
                         "system/dataview/knowledge|dataview / knowledge||System/Skills/dataview|3",
                         "prompt/Library/brief|Brief|playbook|Library/Playbooks|4",
                         "config/Library/Fast|Fast|configuration|Library/Configurations|6",
                         "template/tree|Tree|template|System/Templates|7",
                         "recordspec/positions|Positions|collection|System/Data|5",
                         "recordspec/trades|Trades|collection|System/Data|5",
                         "dataschema/Users/ana/sales|Sales|schema|Users/Data/ana|9",
                         "tool/data/query|data/query|data|System/Tools/data|8",
                         "tool/plain|plain|tool|System/Tools|8",
                         "tool/runSpecialist|runSpecialist|tool|System/Tools|8",
                         "tool/*all*|All tools|unrestricted grant|System/Tools|8",
                         "tool/handOverToSpecialist|handOverToSpecialist|tool|System/Tools|8",
                     }));
    EXPECT_EQ(lists.nodes[0].badge, "SYSTEM");
    EXPECT_FALSE(lists.nodes[4].badge);
    // The tag is the payload's "layer" member; the role has none and so no tag.
    EXPECT_EQ(lists.nodes[5].tag, "framework");
    EXPECT_FALSE(lists.nodes[4].tag);
    EXPECT_TRUE(lists.nodes[4].writable);
    EXPECT_FALSE(lists.nodes[5].writable);

    // Indexed by the numeric edge.kind, so the order here must follow the relation numbers of the
    // vocabulary.
    const char* relation[] = {"COMPOSES",      "DRAWS_ON",    "MAY_LOAD",     "USES_PROMPT",  "USES_CONFIG",
                              "INHERITS",      "USES_TMPL",   "GRANTS",       "DELEGATES",    "REFERENCES"};
    std::vector<std::string> edges;
    for (const CapabilityEdge& edge : lists.edges) {
        edges.push_back(fmt::format("{} {} {}", edge.from, relation[edge.kind], edge.to));
    }
    const std::string hello = "agent/SYSTEM/demo/hello-world", wiring = "agent/SYSTEM/wiring";
    EXPECT_EQ(edges, (std::vector<std::string>{
                         hello + " COMPOSES system/role/analyst",
                         hello + " GRANTS tool/data/query",
                         hello + " GRANTS tool/runSpecialist",
                         hello + " USES_PROMPT prompt/Library/brief",
                         hello + " INHERITS config/System/Default/Multi Action",
                         hello + " DELEGATES agent/SYSTEM/headless-one",
                         wiring + " GRANTS tool/*all*",
                         wiring + " USES_CONFIG config/Library/Fast",
                         wiring + " DELEGATES agent/SYSTEM/headless-one",
                         "recordspec/trades REFERENCES recordspec/positions",
                         "system/role/analyst DRAWS_ON system/dataview/knowledge",
                         "system/role/analyst MAY_LOAD system/dataview/knowledge",
                         "config/Library/Fast USES_TMPL template/tree",
                         "config/Library/Fast USES_PROMPT prompt/Library/brief",
                         "agent/SYSTEM/headless-one INHERITS config/System/Default/Multi Action",
                         wiring + " GRANTS tool/handOverToSpecialist",
                         wiring + " INHERITS config/System/Default/Multi Action",
                     }));

    const explorer::ExplorerModel model = build_capability_graph(assets, tools, {7});
    EXPECT_EQ(model.nodes().size(), lists.nodes.size());
    // The model keeps the edges as given, including those to the default configuration, which has
    // no node of its own.
    EXPECT_EQ(model.edge_inputs(), lists.edges);
    // Empty inputs give an empty model; the "All tools" node appears only once some agent needs
    // it.
    EXPECT_TRUE(build_capability_graph({}, {}, {}).ids().empty());
}

TEST(CapabilityGraph, ValidatedUnderTheVocabulary) {
    const auto assets = world_assets();
    const auto view = explorer::PreparedView::build(build_capability_graph(assets, catalogue(), {}),
                                                    capability_explorer_config());
    // The default configuration and the unknown-delegation targets are not listed assets.
    ASSERT_FALSE(view.groups.empty());
    EXPECT_EQ(view.groups[0].heading, "Broken references");
    EXPECT_EQ(view.default_focus, "agent/SYSTEM/demo/hello-world");  // the least entry point: kind AGENT
}

// The scan reports each reference once, in order of appearance, when it starts within 200 bytes of
// the start of a load word in any letter case. Trailing dots, commas and slashes are cut off, and
// a bare "system/" is no reference.
TEST(SkillLoads, FindsReferencesNearALoad) {
    // The load word itself counts toward the distance: 9 letters plus 191 spaces put the reference
    // at offset 200, the last one accepted.
    const std::string far_text = "loadskill" + std::string(191, ' ') + "system/a";  // starts 200 bytes after
    const std::string too_far = "LOADSKILL" + std::string(192, ' ') + "system/a";   // 201 bytes
    // The last row shows that a later load word opens a fresh window for what follows it, while
    // the text before it stays out of reach.
    const std::tuple<std::string, std::vector<std::string>> cases[] = {
        {"loadSkill system/dataview/pivoting.", {"system/dataview/pivoting"}},
        {"loadSkill system/ x", {}},
        {"loadSkill system/a/ and system/a again", {"system/a"}},
        {"system/a before any load", {}},
        {"LoadSkill Library/x-y_z, Users/q and system/", {"Library/x-y_z", "Users/q"}},
        {"loadskill system/systemx/ Library/", {"system/systemx"}},
        {far_text, {"system/a"}},
        {too_far, {}},
        {too_far + " loadSkill system/b", {"system/b"}},
    };
    for (const auto& [text, loads] : cases) EXPECT_EQ(find_skill_loads(text), loads) << text;
}

// Each schema gives its own ref and "$ref" first, then those of its properties, then of its items.
// A "$ref" counts only with the "asset:" prefix, so "e" is dropped, and the second "a" is not
// repeated. Names are appended to the caller's vector, which is why "pre" stays in front.
TEST(SchemaRefs, WalkPropertiesAndItems) {
    auto schema = json::parse(R"({"ref":"a","$ref":"asset:b","properties":{"x":{"ref":"a"},
        "y":{"items":{"items":{"$ref":"asset:c"}}},"z":"ref"},"items":{"ref":"d","$ref":"e"}})");
    ASSERT_TRUE(schema);
    std::vector<std::string> refs{"pre"};
    collect_schema_refs(*schema, refs);
    EXPECT_EQ(refs, (std::vector<std::string>{"pre", "a", "b", "c", "d"}));

    // The walk gives up on depth before it reaches "bottom", so the result is empty rather than a
    // stack overflow.
    json::Value deep = json::Object{{"ref", "bottom"}};  // an items chain longer than any reader allows
    for (int level = 0; level < 5000; ++level) {
        json::Object wrapper;
        wrapper.insert("items", std::move(deep));
        deep = json::Value(std::move(wrapper));
    }
    std::vector<std::string> none;
    collect_schema_refs(deep, none);
    EXPECT_TRUE(none.empty());
}

// A title uses the part after the last slash, splits it at hyphens, drops empty words and raises
// each first letter as Unicode. Raising can lengthen the text: "ß" becomes "SS". A name that ends
// in a slash has an empty title.
TEST(CapabilityGraph, TitlesAndToolFolders) {
    EXPECT_EQ(title_words("agent-creator-base"), "Agent Creator Base");
    EXPECT_EQ(title_words("x/--straße--ok"), "Straße Ok");
    EXPECT_EQ(title_words("ßig"), "SSig");
    EXPECT_EQ(title_words("ends/"), "");
    EXPECT_EQ(title_words("émile"), "Émile");
    // The last segment is the tool's own name, so only the segments before it become folders.
    EXPECT_EQ(tool_folder("a/b/c"), "System/Tools/a/b");
    EXPECT_EQ(tool_folder("plain"), "System/Tools");
}

}  // namespace
}  // namespace velmar::velmar_explorer
