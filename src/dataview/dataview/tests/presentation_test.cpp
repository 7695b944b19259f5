/*
 * Checks the JSON form of Presentation in both directions, comparing literal texts so that key
 * order and number spelling count. Both tests read through read_presentation. Accepted inputs are
 * written out and read a second time, and refused ones must give an exact message.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dataview/dataview/spec/presentation.hpp"

namespace velmar::dataview {
namespace {

// Malformed JSON is recorded as a failure of its own and a default value is read instead, so the
// missing tree is not dereferenced and a syntax slip in a case is not mistaken for a refusal by
// Presentation.
json::Result<Presentation> read_presentation(std::string_view text) {
    auto tree = json::parse(text);
    EXPECT_TRUE(tree) << text;
    return Presentation::from_value(tree ? *tree : json::Value());
}

TEST(Presentation, ReadsAndWritesBack) {
    struct Case {
        std::string_view input;
        std::string_view written;
    };
    // Known keys are written in a fixed order, then unknown ones in input order with their number
    // spelling, as in 1.50. Key case matters, so ShowChanges is an unknown key. A null known key
    // vanishes, an empty hidden list stays and an empty format map is dropped.
    const Case cases[] = {
        {"{}", "{}"},
        {R"({"order":["b","a"],"z":22})", R"({"order":["b","a"],"z":22})"},
        {R"({"z":1.50,"order":["b"],"a":null})", R"({"order":["b"],"z":1.50,"a":null})"},
        {R"({"ShowChanges":true})", R"({"ShowChanges":true})"},
        {R"({"showChanges":null,"hidden":null,"sort":null,"expandTo":null})", "{}"},
        {R"({"hidden":[],"format":{}})", R"({"hidden":[]})"},
        {R"({"format":{"qty":null,"pnl":"DP2"}})", R"({"format":{"pnl":"DP2","qty":null}})"},
        {R"({"expandTo":3,"showChanges":false})", R"({"showChanges":false,"expandTo":3})"},
        {R"({"sort":[["pnl","DESCENDING"],{"order":"ASCENDING","id":"qty","x":1}]})",
         R"({"sort":[{"id":"pnl","order":"DESCENDING"},{"id":"qty","order":"ASCENDING"}]})"},
        {R"({"sort":[["pnl","descending"]]})", R"({"sort":[{"id":"pnl","order":"descending"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto presentation = read_presentation(c.input);
        ASSERT_TRUE(presentation) << presentation.error().text();
        const std::string text = json::write(presentation->to_json());
        EXPECT_EQ(text, c.written);
        // Writing must settle after one pass: the pair form of a sort key becomes an object, and
        // reading that object must give an equal value.
        auto again = read_presentation(text);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *presentation);
    }
    auto empty_hidden = read_presentation(R"({"hidden":[]})");
    EXPECT_TRUE(empty_hidden->hidden && empty_hidden->hidden->empty());
    EXPECT_TRUE(empty_hidden->is_set());
    EXPECT_FALSE(read_presentation("{}")->is_set());
    // Tests that the optional holds nothing, not that it holds false; an explicit false is written
    // back, as a case above shows.
    EXPECT_FALSE(read_presentation(R"({"showChanges":null})")->show_changes);
    EXPECT_EQ(json::write(Presentation{}.to_json()), "{}");
}

TEST(Presentation, Errors) {
    struct Case {
        std::string_view input;
        std::string_view error;
    };
    // A null format is an error although null is accepted for showChanges, hidden, sort and
    // expandTo. For expandTo, 4294967296 is one past the largest u32, and 2.0 is refused although
    // it is whole.
    const Case cases[] = {
        {"null", "invalid type: unit value, expected struct Presentation"},
        {"[]", "invalid type: sequence, expected struct Presentation"},
        {R"({"format":null})", "invalid type: unit value, expected a map"},
        {R"({"format":{"a":1}})", "invalid type: number, expected a string"},
        {R"({"expandTo":2.0})", "invalid number"},
        {R"({"expandTo":-1})", "invalid number"},
        {R"({"expandTo":4294967296})", "invalid number"},
        {R"({"expandTo":"2"})", "invalid type: string \"2\", expected u32"},
        {R"({"showChanges":1})", "invalid type: number, expected a boolean"},
        {R"({"hidden":"a"})", "invalid type: string \"a\", expected a sequence"},
        {R"({"order":[1]})", "invalid type: number, expected a string"},
        {R"({"sort":[{"id":"qty"}]})", "missing field `order`"},
        {R"({"sort":[{"order":"NONE"}]})", "missing field `id`"},
        {R"({"sort":[[]]})", "invalid length 0, expected struct SortKey with 2 elements"},
        {R"({"sort":[["a"]]})", "invalid length 1, expected struct SortKey with 2 elements"},
        {R"({"sort":[["a","NONE",1]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"sort":["a"]})", "invalid type: string \"a\", expected struct SortKey"},
        {R"({"sort":[{"id":null,"order":"NONE"}]})", "invalid type: unit value, expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto presentation = read_presentation(c.input);
        ASSERT_FALSE(presentation);
        EXPECT_EQ(presentation.error().text(), c.error);
    }
}

}  // namespace
}  // namespace velmar::dataview
