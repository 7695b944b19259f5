/*
 * Checks how a catalogue body becomes ToolEntry values, from the error texts for unusable bodies
 * down to nested parameters. parse_tool_catalogue gives either an error or a catalogue holding the
 * kept entries next to excerpts of the rows it dropped, and tool_detail turns an entry into label
 * and value facts. Raw JSON text feeds the parsing cases, while equality and the nesting limit
 * work on values built in code. The cases share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "explorer/velmar_explorer/tool_catalogue.hpp"

namespace velmar::velmar_explorer {
namespace {

TEST(ToolCatalogue, BodyErrors) {
    EXPECT_EQ(parse_tool_catalogue("{").error(), "mcp catalogue body is not JSON");
    EXPECT_EQ(parse_tool_catalogue("{}").error(), "mcp catalogue body has no tools array");
    // A top-level array is valid JSON, so it gets the error for the missing tools array and not
    // the one for unreadable text.
    EXPECT_EQ(parse_tool_catalogue("[]").error(), "mcp catalogue body has no tools array");
    EXPECT_EQ(parse_tool_catalogue(R"({"tools":{}})").error(), "mcp catalogue body has no tools array");
    // An empty tools array is a success with nothing in it, unlike an absent one.
    auto empty = parse_tool_catalogue(R"({"tools":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
    EXPECT_TRUE(empty->dropped_rows.empty());
}

TEST(ToolCatalogue, RowsWithoutANameAreDroppedWithAnExcerpt) {
    std::string long_name;
    for (int at = 0; at < 130; ++at) long_name += "\u00E9";  // 2 bytes, 1 character each
    const std::string body = R"({"tools":[{"name":""},{"name":3,"z":1},{"group":"g"},"bare",{"name":"ok"},)"
                             R"({"description":")" + long_name + R"("}]})";
    auto catalogue = parse_tool_catalogue(body);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->entries.size(), 1u);
    EXPECT_EQ(catalogue->entries[0].name, "ok");
    const std::string prefix = "catalogue row without a name: ";
    // A bad row costs only itself: five of six rows are dropped in input order and "ok" still
    // arrives.
    ASSERT_EQ(catalogue->dropped_rows.size(), 5u);
    EXPECT_EQ(catalogue->dropped_rows[0], prefix + R"({"name":""})");
    EXPECT_EQ(catalogue->dropped_rows[1], prefix + R"({"name":3,"z":1})");
    EXPECT_EQ(catalogue->dropped_rows[2], prefix + R"({"group":"g"})");
    EXPECT_EQ(catalogue->dropped_rows[3], prefix + R"("bare")");
    std::string cut = R"({"description":")";
    // The excerpt is cut by characters, not bytes. The opening {"description":" takes 16 of the
    // 120, leaving 104 two-byte letters: 120 characters, but 224 bytes.
    for (int at = 0; at < 120 - 16; ++at) cut += "\u00E9";
    EXPECT_EQ(catalogue->dropped_rows[4], prefix + cut);
}

TEST(ToolCatalogue, EntriesAndParameters) {
    auto catalogue = parse_tool_catalogue(R"({"tools":[{
        "name":"data/query","group":"data","description":"Runs a query",
        "requiredGrantTypes":["WRITE",7,"READ","READ_ALL","READ"],
        "properties":[
          {"name":"sql","type":"string","format":"sql","required":true,"enum":["a",1,"b"]},
          {"name":"ids","type":"array","items":{"type":"integer"}},
          {"name":"rows","type":"array"},
          {"name":"cols","type":"array","items":{"type":""},"required":"true"},
          {"type":"string"},
          {"name":"","type":7,"properties":[{"name":"inner","type":"object","properties":[{"name":"leaf"}]}]}
        ]},
        {"name":"plain","group":5,"requiredGrantTypes":"READ","properties":{}}]})");
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->entries.size(), 2u);
    const ToolEntry& query = catalogue->entries[0];
    // The number 7 is skipped and the strings are sorted, but the repeated READ stays.
    EXPECT_EQ(query.required_grant_types, (std::vector<std::string>{"READ", "READ", "READ_ALL", "WRITE"}));
    // Six parameters go in and five come out: the one with no name key is dropped, while the one
    // whose name is an empty string is kept, unlike a tool row with an empty name.
    ASSERT_EQ(query.properties.size(), 5u);
    EXPECT_EQ(query.properties[0], (ToolProperty{"sql", "string (sql)", "", {"a", "b"}, {}, true}));
    EXPECT_EQ(query.properties[1].type_text, "integer[]");
    EXPECT_EQ(query.properties[2].type_text, "array");
    // An empty item type adds nothing, so the text stays "array" instead of becoming "[]".
    EXPECT_EQ(query.properties[3].type_text, "array");
    // Only a JSON boolean can set the flag here; the string "true" leaves it false.
    EXPECT_FALSE(query.properties[3].required);
    EXPECT_EQ(query.properties[4].type_text, "");
    ASSERT_EQ(query.properties[4].properties.size(), 1u);
    EXPECT_EQ(query.properties[4].properties[0].properties[0].name, "leaf");

    EXPECT_EQ(tool_detail(query).facts, (std::vector<std::pair<std::string, std::string>>{
                                            {"Group", "data"}, {"Requires", "READ, READ, READ_ALL, WRITE"}}));
    const ToolEntry& plain = catalogue->entries[1];
    EXPECT_EQ(plain.group, "");
    EXPECT_TRUE(plain.required_grant_types.empty());
    EXPECT_TRUE(plain.properties.empty());
    // The stored group stays empty, and "tool" is filled in only for display. With no grants there
    // is no "Requires" fact at all.
    EXPECT_EQ(tool_detail(plain).facts, (std::vector<std::pair<std::string, std::string>>{{"Group", "tool"}}));
    // The fallback is for an empty group; two spaces count as a value and are shown unchanged.
    EXPECT_EQ(tool_detail(ToolEntry{"x", "  "}).facts[0].second, "  ");
}

TEST(ToolCatalogue, EqualityFollowsOrderAndNesting) {
    const ToolEntry a{"a", "", "", {}, {ToolProperty{"p", "", "", {}, {ToolProperty{"q"}}, false}}};
    const ToolEntry b{"b"};
    ToolEntry a_deeper = a;
    // The change sits two levels down, so the last check fails if comparison stops at the outer
    // parameter.
    a_deeper.properties[0].properties[0].required = true;
    EXPECT_EQ((std::vector<ToolEntry>{a, b}), (std::vector<ToolEntry>{a, b}));
    EXPECT_NE((std::vector<ToolEntry>{a, b}), (std::vector<ToolEntry>{b, a}));
    EXPECT_NE((std::vector<ToolEntry>{a}), (std::vector<ToolEntry>{a_deeper}));
}

TEST(ToolCatalogue, ParametersNestedPastTheLimitAreLeftOut) {
    // Built in code, so no reader limited it: 5000 levels of {"name":"p","properties":[...]}.
    json::Value item;
    for (int level = 0; level < 5000; ++level) {
        json::Object object;
        object.insert("name", "p");
        if (level > 0) {
            json::Array nested;
            nested.push_back(std::move(item));  // an initializer list would copy the whole chain
            object.insert("properties", json::Value(std::move(nested)));
        }
        item = json::Value(std::move(object));
    }
    const auto property = parse_tool_property(item);
    ASSERT_TRUE(property);
    // Counting starts at 1 for the outermost parameter, so 127 means 126 steps inward. The deeper
    // levels are cut off without failing the parse.
    int depth = 1;
    for (const ToolProperty* at = &*property; !at->properties.empty(); at = &at->properties[0]) ++depth;
    EXPECT_EQ(depth, 127);
    EXPECT_FALSE(parse_tool_property(json::Value("x")));
}

}  // namespace
}  // namespace velmar::velmar_explorer
