/*
 * Runs tables of small inputs through the asset id helpers and compares the exact strings that
 * come back: ids built from kind words, payload type complaints, editable texts and user labels. A
 * parse helper turns the JSON literals into values, and a builder makes array chains of a chosen
 * depth for the nesting limit. A missing result is part of the contract, so many rows expect an
 * empty optional rather than a text.
 */
#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "explorer/velmar_explorer/asset_ids.hpp"

namespace velmar::velmar_explorer {
namespace {

// A literal that fails to parse marks the test as failed but still yields a default value, so the
// remaining rows of a table run.
json::Value parse(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : json::Value{};
}

// Depth counts every array including the innermost empty one: 1 gives [], 3 gives [[[]]]. The loop
// wraps from the inside out, so building a deep chain needs no recursion.
json::Value nested_arrays(int depth) {
    json::Value value = json::Array{};
    for (int level = 1; level < depth; ++level) {
        json::Array outer;
        outer.push_back(std::move(value));  // an initializer list would copy the whole chain
        value = json::Value(std::move(outer));
    }
    return value;
}

TEST(AssetIds, FormsByKindWord) {
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"ROLE", "system/role/analyst", "system/role/analyst"},
        {"SKILL", "system/dataview/pivoting", "system/dataview/pivoting"},
        {"AGENT", "wiring", "agent/SYSTEM/wiring"},
        {"SPECIALIST", "wiring", "agent/SYSTEM/wiring"},
        {"PROMPT", "Library/p", "prompt/Library/p"},
        {"TEMPLATE", "t", "template/t"},
        {"RECORD_SPEC", "r", "recordspec/r"},
        {"DATA_SCHEMA", "d", "dataschema/d"},
        {"SESSION_CONFIGURATION", "System/Default/Multi Action", "config/System/Default/Multi Action"},
        {"role", "x", std::nullopt},
        {"DASHBOARD", "x", std::nullopt},
    };
    // Kind words match by exact case, so "role" has no id. AGENT and SPECIALIST share one prefix,
    // which means an agent and a specialist of the same name collide on one id.
    for (const auto& [kind, name, id] : cases) EXPECT_EQ(asset_id_path(kind, name), id) << kind;

    // Three entries give two keys because "a/b" occurs twice, and the later entry replaces the
    // earlier one.
    const auto index = tool_index({ToolEntry{"a/b", "g1", "first"}, ToolEntry{"c"}, ToolEntry{"a/b", "", "second"}});
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("tool/a/b").description, "second");
}

TEST(AssetIds, PayloadTypeComplaints) {
    // A payloadType that is not a string, and a payload that is not an object, get the same
    // complaint as a missing member.
    const std::tuple<const char*, std::optional<std::string>> cases[] = {
        {R"({"payloadType":"ROLE"})", std::nullopt},
        {R"({"payloadType":"role"})", "payloadType 'role' is not ROLE"},
        {R"({"payloadType":5})", "payload without payloadType"},
        {R"({})", "payload without payloadType"},
        {R"(["ROLE"])", "payload without payloadType"},
    };
    for (const auto& [payload, complaint] : cases) EXPECT_EQ(payload_type_check(parse(payload), "ROLE"), complaint) << payload;
}

TEST(AssetIds, EditableTexts) {
    // Kinds with a text member return that string unquoted, or nothing if it is absent or not a
    // string. The others are written as indented JSON, with numbers kept as spelled (1.50). An
    // object RECORD_SPEC loses payloadType and leads with summary, shape and projections, where a
    // missing or null projections becomes [], and other members follow.
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"ROLE", R"({"payloadType":"ROLE","text":"line \"one\"\nline two"})", "line \"one\"\nline two"},
        {"PROMPT", R"({"content":""})", ""},
        {"PROMPT", R"({"content":5})", std::nullopt},
        {"SKILL", R"("text")", std::nullopt},
        {"TEMPLATE", R"("a \"b\"")", R"("a \"b\"")"},
        {"AGENT", R"({"payloadType":"AGENT","rate":1.50,"tools":[],"x":{}})",
         "{\n  \"payloadType\": \"AGENT\",\n  \"rate\": 1.50,\n  \"tools\": [],\n  \"x\": {}\n}"},
        {"RECORD_SPEC", R"({})", "{\n  \"summary\": null,\n  \"shape\": null,\n  \"projections\": []\n}"},
        {"RECORD_SPEC", R"({"payloadType":"RECORD_SPEC","shape":{"kind":"table"},"extra":1})",
         "{\n  \"summary\": null,\n  \"shape\": {\n    \"kind\": \"table\"\n  },\n  \"projections\": [],\n"
         "  \"extra\": 1\n}"},
        {"RECORD_SPEC", R"({"projections":null,"summary":"s","shape":[1]})",
         "{\n  \"summary\": \"s\",\n  \"shape\": [\n    1\n  ],\n  \"projections\": []\n}"},
        {"RECORD_SPEC", R"([1])", "[\n  1\n]"},
    };
    for (const auto& [kind, payload, text] : cases) EXPECT_EQ(editable_text(kind, parse(payload)), text) << payload;
}

TEST(AssetIds, PayloadsNestedPastTheLimitAreRefused) {
    // The boundary is exact: 127 nested arrays are still written, 128 are refused.
    EXPECT_TRUE(editable_text("AGENT", nested_arrays(127)));
    EXPECT_FALSE(editable_text("AGENT", nested_arrays(128)));
    json::Object record;
    record.insert("shape", nested_arrays(5000));  // would overflow the writer's stack unchecked
    EXPECT_FALSE(editable_text("RECORD_SPEC", json::Value(std::move(record))));
}

TEST(AssetIds, UserLabels) {
    const std::unordered_map<std::uint64_t, std::string> directory{{7, "Ana Ruiz"}};
    EXPECT_EQ(user_label(directory, 7), "Ana Ruiz");
    // A user id absent from the directory still gets a readable label built from the number.
    EXPECT_EQ(user_label(directory, 42), "user:42");
    EXPECT_EQ(text_member("PROMPT"), "content");
    EXPECT_FALSE(text_member("AGENT"));
}

}  // namespace
}  // namespace velmar::velmar_explorer
