/*
 * Reads JSON texts into typed records with read_document and checks what is accepted, what is
 * refused and with which words. A record may be written as an object or as an array of its fields
 * in order, and undeclared keys of an object are skipped. Absent fields take their defaults where
 * they have one, but one wrong value refuses the whole document. The refusal tables look for a
 * part of the message, so a change of wording there has to be made here too.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/records/answer_records.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {
namespace {

// The depth counts the innermost empty array too: nested_arrays(3) gives "[[[]]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(AnswerRecords, ReadsBothFormsWithDefaults) {
    // Key names are compared with their case, so "Tree" is an undeclared key and its 1 is skipped,
    // not refused. In the array form the last two fields, errors and metadata, may be left off.
    for (const char* text : {"{}", "[null,null,null]", " {\"Tree\": 1, \"other\": [{\"x\": null}]} \n"}) {
        SCOPED_TRACE(text);
        auto answer = read_document<DataServiceResponseDto>(text);
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_FALSE(answer->data_view_spec || answer->tree || answer->pivot);
        EXPECT_TRUE(answer->errors.empty() && answer->metadata.info_messages.empty());
    }

    auto tree = read_document<DataServiceResponseDto>(R"({"tree": {"columns": [{"id": "a"}, {"id": "b"}],
        "root": {"aggregates": [1.50, null, "x", true, [1], {"z": 1, "a": 2}],
                 "children": {"B": [[1, 2]], "A": {}, "B": {"leaves": [[], {"values": [3]}]}}}},
        "metadata": {"warningMessages": ["w"]}})");
    ASSERT_TRUE(tree) << tree.error().message;
    ASSERT_EQ(tree->tree->columns.size(), 2u);
    EXPECT_EQ(tree->tree->columns[1].id, "b");
    const NodeDto& root = tree->tree->root;
    ASSERT_EQ(root.aggregates.size(), 6u);
    // Cell values are kept as JSON and not converted: 1.50 keeps its last zero, and the object
    // keeps z before a.
    EXPECT_EQ(json::write(root.aggregates[0]), "1.50");
    EXPECT_EQ(json::write(root.aggregates[5]), R"({"z":1,"a":2})");
    // Grouping values may repeat, so B, A and B all survive. A repeated field of a record is
    // another matter: two "tree" keys are refused in the test below.
    ASSERT_EQ(root.children.size(), 3u);  // document order, the repeated key kept
    EXPECT_EQ(root.children[0].key, "B");
    EXPECT_EQ(root.children[0].node.aggregates.size(), 2u);  // a node as an array of one array
    EXPECT_EQ(root.children[1].key, "A");
    EXPECT_EQ(root.children[2].key, "B");
    ASSERT_EQ(root.children[2].node.leaves.size(), 2u);
    EXPECT_TRUE(root.children[2].node.leaves[0].values.empty());
    EXPECT_EQ(tree->metadata.warning_messages, std::vector<std::string>{"w"});

    // The array gives the view spec, a null for the tree, the pivot and the errors. The metadata
    // is left off and takes its default.
    auto pivot = read_document<DataServiceResponseDto>(
        R"([{"dataSpec": {"type": "Position"}}, null, {"pivotColumns": [{"id": "m"}], "rowTree": {}}, ["e"]])");
    ASSERT_TRUE(pivot) << pivot.error().message;
    EXPECT_EQ(pivot->data_view_spec->data_spec.type, "Position");
    EXPECT_EQ(pivot->pivot->pivot_columns[0].id, "m");
    EXPECT_EQ(pivot->errors, std::vector<std::string>{"e"});
}

// Null is not the same as absent here: "errors": null is refused, while a document without errors
// gets an empty list.
TEST(AnswerRecords, RefusesTheWholeDocument) {
    // In the array form two elements are too few and a sixth is left over as trailing. The nesting
    // case puts 125 arrays inside three objects, which makes 128 levels and is refused; the 124
    // arrays further down make 127 and pass.
    const std::tuple<std::string, const char*> kCases[] = {
        {"[null,null]", "struct DataServiceResponseDto with 5 elements"},
        {R"({"errors": null})", "a sequence"},
        {R"({"metadata": null})", "struct ResponseMetadataDto"},
        {R"({"tree": {"root": null}})", "struct NodeDto"},
        {R"({"tree": {"root": {"leaves": null}}})", "a sequence"},
        {R"({"tree": {"root": {"children": []}}})", "a map of grouping value to node"},
        {R"({"tree": {}, "tree": {}})", "tree"},
        {R"({"tree": {"columns": [{"name": "no id"}]}})", "id"},
        {R"({"dataViewSpecDTO": {"dataSpec": {}}})", "type"},
        {R"({"errors": [1]})", "string"},
        {"[null,null,null,[],{},1]", "trailing"},
        {"{} x", "trailing"},
        {R"({"tree": {"root": {"aggregates": )" + nested_arrays(125) + "}}}", "recursion"},
    };
    for (const auto& [text, needle] : kCases) {
        SCOPED_TRACE(text);
        auto answer = read_document<DataServiceResponseDto>(text);
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.error().message.find(needle), std::string::npos) << answer.error().message;
    }
    // Nesting inside an undeclared key does not count.
    EXPECT_TRUE(read_document<DataServiceResponseDto>(R"({"skip": )" + nested_arrays(200) + "}"));
    EXPECT_TRUE(read_document<DataServiceResponseDto>(R"({"tree": {"root": {"aggregates": )" +
                                                      nested_arrays(124) + "}}}"));
}

// When several fields are set, a fixed order decides: a true timeout first, then failed, then the
// text of the response. A false or null timeout does not count, but an empty failed text does,
// because its presence decides and not its content.
TEST(CatalogueRecords, EnvelopeMeaning) {
    struct Case {
        const char* text;
        // 0 is a timeout, 1 a failure, 2 a document and 3 none of these. Reordering the
        // alternatives of ToolMeaning changes these numbers.
        int meaning;  // index into ToolMeaning
        const char* payload = "";
    };
    const Case kCases[] = {
        {"{}", 3},
        {R"({"timeout": true, "failed": "f", "response": {"text": "t"}})", 0},
        {R"({"timeout": false, "failed": "broke"})", 1, "broke"},
        {R"({"failed": ""})", 1, ""},
        {R"({"response": null})", 3},
        {R"({"response": {}})", 3},
        {R"({"response": {"text": null, "extra": [1, {"a": null}]}})", 3},
        {R"({"timeout": null, "response": {"text": "{\"dataTypes\": []}"}})", 2, R"({"dataTypes": []})"},
        {"[true, null, null]", 0},
        {R"([null, null, ["doc"]])", 2, "doc"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto envelope = read_document<CallMcpToolResponseRest>(c.text);
        ASSERT_TRUE(envelope) << envelope.error().message;
        const ToolMeaning meaning = envelope->meaning();
        EXPECT_EQ(static_cast<int>(meaning.index()), c.meaning);
        // The payload is compared only for the two meanings that carry a text. For 0 and 3 it
        // keeps its default and is not looked at.
        if (const auto* failed = std::get_if<ToolFailed>(&meaning)) {
            EXPECT_EQ(failed->message, c.payload);
        }
        if (const auto* document = std::get_if<ToolDocument>(&meaning)) {
            EXPECT_EQ(document->text, c.payload);
        }
    }
    // The array form needs exactly three elements here: two are refused and so are four. A
    // repeated key and text after the document are refused as well.
    for (const char* refused : {R"({"timeout": "yes"})", R"({"failed": 3})", R"({"failed": "a", "failed": "b"})",
                                "[true, null]", "[true, null, null, null]", "{} ,"}) {
        EXPECT_FALSE(read_document<CallMcpToolResponseRest>(refused)) << refused;
    }
}

TEST(CatalogueRecords, CatalogueAnswers) {
    // One list mixes both forms: the first type is an object without its optional fields, the
    // second an array whose third element is the description.
    auto types = read_document<AvailableTypesResponseDto>(R"({"dataTypes": [{"type": "T"}, ["a", "b", "c"]]})");
    ASSERT_TRUE(types) << types.error().message;
    EXPECT_EQ(types->data_types[0], (DataTypeDto{"T", std::nullopt, std::nullopt}));
    EXPECT_EQ(types->data_types[1].description, "c");
    // An empty array is accepted because the only field has a default, so nothing is missing.
    EXPECT_TRUE(read_document<AvailableTypesResponseDto>("[]")->data_types.empty());
    EXPECT_TRUE(read_document<AvailableTypesResponseDto>("{}")->data_types.empty());

    // The first property is an array of four elements, with its values left off. One of three is
    // refused in the table below.
    auto properties = read_document<AvailablePropertiesResponseDto>(
        R"({"properties": [["id", "n", "d", "t"], {"id": "p", "values": [0.10, "s", null, {"b": 1, "a": 2}]}]})");
    ASSERT_TRUE(properties) << properties.error().message;
    EXPECT_TRUE(properties->properties[0].values.empty());
    ASSERT_EQ(properties->properties[1].values.size(), 4u);
    EXPECT_EQ(json::write(properties->properties[1].values[0]), "0.10");
    EXPECT_EQ(json::write(properties->properties[1].values[3]), R"({"b":1,"a":2})");

    const std::tuple<std::string, const char*> kRefused[] = {
        {R"({"dataTypes": null})", "a sequence"},
        {R"({"dataTypes": [["a", "b"]]})", "struct DataTypeDto with 3 elements"},
        {R"({"properties": [{"values": null}]})", "a sequence"},
        {R"({"properties": [["a", "b", "c"]]})", "struct PropertySpecDto with 5 elements"},
        {R"({"properties": [{"values": )" + nested_arrays(126) + "}]}", "recursion"},
    };
    for (const auto& [text, needle] : kRefused) {
        SCOPED_TRACE(text);
        auto refused = read_document<AvailablePropertiesResponseDto>(text);
        // The table holds texts for two kinds of answer, and the key inside the text picks the
        // reader that is judged. For "dataTypes" the properties result above is ignored.
        if (text.find("dataTypes") != std::string::npos) {
            auto as_types = read_document<AvailableTypesResponseDto>(text);
            ASSERT_FALSE(as_types);
            EXPECT_NE(as_types.error().message.find(needle), std::string::npos) << as_types.error().message;
            continue;
        }
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message.find(needle), std::string::npos) << refused.error().message;
    }
    // Nesting under a skipped key is not counted here either, so 200 levels pass where 126 inside
    // values were refused.
    EXPECT_TRUE(read_document<AvailablePropertiesResponseDto>(R"({"properties": [{"skip": )" +
                                                              nested_arrays(200) + "}]}"));
    // A field must have an id, whereas the property just above was accepted without one.
    EXPECT_FALSE(read_document<AvailableFieldsResponseDto>(R"({"fields": [{"name": "no id"}]})"));
    auto roles = read_document<AvailableRolesResponseDto>(R"({"roles": [{"id": "PM", "description": null}]})");
    ASSERT_TRUE(roles);
    // An explicit null for the optional description reads the same as leaving it out.
    EXPECT_FALSE(roles->roles[0].description);
    auto views = read_document<DefaultDataViewSpecsResponseDto>(R"({"dataViewSpecs": [{"name": "v"}]})");
    ASSERT_TRUE(views) << views.error().message;
    EXPECT_EQ(views->data_view_specs[0].name, "v");
}

}  // namespace
}  // namespace velmar::velmar_dataview
