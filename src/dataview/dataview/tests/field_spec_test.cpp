/*
 * Reads field records from JSON text and from parsed JSON trees, pins the error each route gives,
 * and checks that writing settles on one canonical text. The helpers send the same input down both
 * routes, so the tables show where the routes agree and where their wording or strictness differs.
 * The round-trip test chains read, write and read again, comparing records as well as texts. The
 * closing tests cover the display name, the delimiter and wildcard expressions, which must
 * reproduce their source text even when they cannot be split into terms.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::dataview {
namespace {

// The error message from text ("" when the field reads), without its position.
std::string field_text_error(std::string_view text) {
    auto field = FieldSpec::from_json(text);
    return field ? std::string() : field.error().message;
}

// The same text parsed into a tree first, then read.
std::string field_tree_error(std::string_view text) {
    auto tree = json::parse(text);
    // A fatal assertion needs a void function, so this one records the failure and carries on.
    // Each text in the table must therefore be valid JSON, including those that expect an error.
    EXPECT_TRUE(tree) << text;
    auto field = FieldSpec::from_value(*tree);
    return field ? std::string() : field.error().message;
}

std::string field_written(const FieldSpec& field) { return json::write(field.to_json()); }

// A cell type that fits no accepted shape gives this one message whatever the cause, be it a
// number, a wrongly typed member or an array of the wrong length.
constexpr std::string_view kUntagged =
    "data did not match any variant of untagged enum WireCellTypeIn";

TEST(FieldSpecRead, ErrorsFromTextAndTree) {
    struct Case {
        std::string_view json;
        std::string_view from_text;  // "" reads
        std::string_view from_tree;
    };
    // The tree route says "unit value" and "number" where the text route says "null" and "integer
    // `5`". Repeated keys are refused in text but read from a tree. An array that is too long is
    // "trailing characters" in text and a length error from a tree. Numbers are tested at their
    // edges: 2147483648 is one past the i32 maximum and fails, while -2147483648 is the minimum
    // and reads. A field given as an array may leave off its last two of 17 elements, so 15 and 16
    // read while 14 and 18 fail; a filter array needs exactly 5.
    const Case cases[] = {
        {R"({"name":"n"})", "missing field `id`", "missing field `id`"},
        {R"({"ID":"x"})", "missing field `id`", "missing field `id`"},
        {R"({"id":null})", "invalid type: null, expected a string",
         "invalid type: unit value, expected a string"},
        {R"({"id":"a","hidden":null})", "invalid type: null, expected a boolean",
         "invalid type: unit value, expected a boolean"},
        {R"({"id":"a","name":5})", "invalid type: integer `5`, expected a string",
         "invalid type: number, expected a string"},
        {R"({"id":"a","sortIdx":2147483648})", "invalid number", "invalid number"},
        {R"({"id":"a","sortIdx":1.0})", "invalid number", "invalid number"},
        {R"({"id":"a","sortIdx":"1"})", "invalid type: string \"1\", expected i32",
         "invalid type: string \"1\", expected i32"},
        {R"({"id":"a","sortIdx":{}})", "invalid type: map, expected i32",
         "invalid type: map, expected i32"},
        {R"({"id":"a","aggregationType":1})", "invalid type: integer `1`, expected a string",
         "invalid type: number, expected a string"},
        {R"({"id":"a","delimiter":""})", "invalid value: string \"\", expected a character",
         "invalid value: string \"\", expected a character"},
        {R"({"id":"a","delimiter":"ab"})", "invalid value: string \"ab\", expected a character",
         "invalid value: string \"ab\", expected a character"},
        {R"({"id":"a","cellType":3})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":2.5})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":true})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":{"type":1}})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":{"valueColorAliases":{"x":1}}})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":["t",null,null,null]})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":["t",null,null,null,null,null]})", kUntagged, kUntagged},
        {R"({"id":"a","cellType":{"type":"a","type":"b"}})", kUntagged, ""},
        {R"({"id":"a","filterSpec":"x"})", "invalid type: string \"x\", expected struct WireFilter",
         "invalid type: string \"x\", expected struct WireFilter"},
        {R"({"id":"a","filterSpec":[null,null,null,null]})",
         "invalid length 4, expected struct WireFilter with 5 elements",
         "invalid length 4, expected struct WireFilter with 5 elements"},
        {R"({"id":"a","filterSpec":[null,null,null,null,null,null]})", "trailing characters",
         "invalid length 6, expected fewer elements in array"},
        {R"({"id":"a","filterSpec":{"limit":1e3}})", "invalid number", "invalid number"},
        {R"({"id":"a","filterSpec":{"limit":9223372036854775808}})", "invalid number",
         "invalid number"},
        {R"({"id":"a","filterSpec":{"limit":"3"}})", "invalid type: string \"3\", expected i64",
         "invalid type: string \"3\", expected i64"},
        {R"({"id":"a","filterSpec":{"values":"A"}})",
         "invalid type: string \"A\", expected a sequence",
         "invalid type: string \"A\", expected a sequence"},
        {R"({"id":"a","filterSpec":{"limit":1,"limit":2}})", "duplicate field `limit`", ""},
        {R"({"id":"a","id":"b"})", "duplicate field `id`", ""},
        {R"("a")", "invalid type: string \"a\", expected struct FieldSpec",
         "invalid type: string \"a\", expected struct FieldSpec"},
        {R"([null,null,null,null,null,null,null,null,null,null,null,false,null,null,null])",
         "invalid type: null, expected a string", "invalid type: unit value, expected a string"},
        {R"(["a",null,null,null,null,null,null,null,null,null,null,false,null,null])",
         "invalid length 14, expected struct FieldSpec with 17 elements",
         "invalid length 14, expected struct FieldSpec with 17 elements"},
        {R"(["a",null,null,null,null,null,null,null,null,null,null])",
         "invalid length 12, expected struct FieldSpec with 17 elements",
         "invalid length 12, expected struct FieldSpec with 17 elements"},
        {R"(["a",null,null,null,null,null,null,null,null,null,null,false,null,null,null,null,false,1])",
         "trailing characters", "invalid length 18, expected fewer elements in array"},
        // Accepted shapes.
        {R"({"id":"a","sortIdx":-2147483648,"delimiter":"\u00e9","extra":{"deep":[1,2]}})", "", ""},
        {R"({"id":"a","filterSpec":[null,null,null,null,null]})", "", ""},
        {R"(["a",null,null,null,null,null,null,null,null,null,null,false,null,null,null])", "",
         ""},
        {R"(["a",null,null,null,null,null,null,null,null,null,null,false,null,null,null,null])",
         "", ""},
    };
    for (const Case& c : cases) {
        // Many cases expect the same message, so the input is attached to a failure to tell them
        // apart.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(field_text_error(c.json), c.from_text);
        EXPECT_EQ(field_tree_error(c.json), c.from_tree);
    }
}

TEST(FieldSpecRead, TextErrorsCarryTheirPosition) {
    auto field = FieldSpec::from_json("{\"id\":\"a\",\n \"hidden\":null}");
    ASSERT_FALSE(field);
    // Columns count from 1 and restart on each line. On the second line null fills columns 11 to
    // 14, so the reported 15 is the character just after the refused value.
    EXPECT_EQ(field.error().text(), "invalid type: null, expected a boolean at line 2 column 15");
}

// Reading, writing and reading again gives the same record and the same canonical text.
TEST(FieldSpecWrite, CanonicalRoundTrips) {
    struct Case {
        std::string_view input;
        std::string_view canonical;
    };
    // Nulls, false flags, unknown keys and filters that filter nothing disappear from the
    // canonical text, and keys take a fixed order whatever the input order. An empty name, a sort
    // index of 0, a limit of 0 and empty wildcards do carry meaning and stay. Shorthand is
    // expanded: the cell type "bar" becomes an object with a type, and an array becomes an object
    // with its nulls left out. Alias keys are sorted, so z, a is written a, z. The boundary word
    // "inclusive" in lower case is dropped, while "Inclusive" is kept.
    const Case cases[] = {
        {R"({"id":"a"})", R"({"id":"a"})"},
        {R"({"id":"a","sortParents":false,"hidden":false,"name":null})", R"({"id":"a"})"},
        {R"({"hidden":true,"sortParents":true,"delimiter":"|","sortIdx":0,"id":"a","name":""})",
         R"({"id":"a","name":"","sortIdx":0,"sortParents":true,"delimiter":"|","hidden":true})"},
        {R"({"id":"a","aggregationType":"sum","sortOrder":"ASCENDING","returnType":""})",
         R"({"id":"a","aggregationType":"sum","sortOrder":"ASCENDING","returnType":""})"},
        {R"({"id":"a","sortIdx":-1,"delimiter":"\u00e9"})",
         "{\"id\":\"a\",\"sortIdx\":-1,\"delimiter\":\"\xc3\xa9\"}"},
        {R"({"id":"a","cellType":"bar"})", R"({"id":"a","cellType":{"type":"bar"}})"},
        {R"({"id":"a","cellType":""})", R"({"id":"a","cellType":{"type":""}})"},
        {R"({"id":"a","cellType":{}})", R"({"id":"a","cellType":{}})"},
        {R"({"id":"a","cellType":{"textColor":null,"shade":4}})", R"({"id":"a","cellType":{}})"},
        {R"({"id":"a","cellType":{"color":"red","type":"pill"}})",
         R"({"id":"a","cellType":{"type":"pill","color":"red"}})"},
        {R"({"id":"a","cellType":["t",null,null,null,null]})",
         R"({"id":"a","cellType":{"type":"t"}})"},
        {R"({"id":"a","cellType":{"valueColorAliases":{"z":"red","a":"blue"}}})",
         R"({"id":"a","cellType":{"valueColorAliases":{"a":"blue","z":"red"}}})"},
        {R"({"id":"a","filterSpec":{}})", R"({"id":"a"})"},
        {R"({"id":"a","filterSpec":{"values":[],"logical":"and"}})", R"({"id":"a"})"},
        {R"({"id":"a","filterSpec":{"later":1}})", R"({"id":"a"})"},
        {R"({"id":"a","filterSpec":[null,null,null,null,null]})", R"({"id":"a"})"},
        {R"({"id":"a","filterSpec":{"wildcards":""}})",
         R"({"id":"a","filterSpec":{"wildcards":""}})"},
        {R"({"id":"a","filterSpec":{"limit":-1,"values":["x"],"logical":"Or"}})",
         R"({"id":"a","filterSpec":{"logical":"Or","values":["x"],"limit":-1}})"},
        {R"({"id":"a","filterSpec":{"limit":0}})", R"({"id":"a","filterSpec":{"limit":0}})"},
        {R"({"id":"a","filterSpec":["!^ab$|cd","Or","Inclusive",["A","B"],3]})",
         R"({"id":"a","filterSpec":{"wildcards":"!^ab$|cd","logical":"Or","valuesBoundary":"Inclusive","values":["A","B"],"limit":3}})"},
        {R"({"id":"a","filterSpec":{"wildcards":"a|b&c","valuesBoundary":"inclusive"}})",
         R"({"id":"a","filterSpec":{"wildcards":"a|b&c"}})"},
        {R"(["a",null,null,null,null,null,null,null,null,null,null,false,null,null,null])",
         R"({"id":"a"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto first = FieldSpec::from_json(c.input);
        // Fatal, because the result is dereferenced below; one unreadable case ends the whole
        // test.
        ASSERT_TRUE(first) << first.error().text();
        const std::string text = field_written(*first);
        EXPECT_EQ(text, c.canonical);
        // Writing and reading back gives the same record: a filter that filters nothing reads
        // as absent, as it is written, so a saved view never shows a false change.
        auto again = FieldSpec::from_json(text);
        ASSERT_TRUE(again) << again.error().text();
        EXPECT_EQ(*again, *first);
        EXPECT_EQ(field_written(*again), text);
        // No input in this table repeats a key, the one thing text refuses and a tree accepts, so
        // both routes must give equal records.
        auto first_from_tree = FieldSpec::from_value(*json::parse(c.input));
        ASSERT_TRUE(first_from_tree) << first_from_tree.error().text();
        EXPECT_EQ(*first_from_tree, *first);
        // A further pass shows that the record has settled and does not drift with each save.
        auto third = FieldSpec::from_json(field_written(*again));
        ASSERT_TRUE(third);
        EXPECT_EQ(*third, *again);
        // Reads the written tree directly, without going through text, so the writer's tree must
        // itself be in a form the tree reader takes.
        auto from_tree = FieldSpec::from_value(again->to_json());
        ASSERT_TRUE(from_tree);
        EXPECT_EQ(*from_tree, *again);
    }
}

TEST(FieldSpecRead, WordsAndDuplicatesInTrees) {
    auto field = FieldSpec::from_json(
        R"({"id":"a","aggregationType":"SUM","sortOrder":"ascending","cellType":{"type":"a","type":"b"}})");
    ASSERT_FALSE(field);  // a repeated cell-type key in text refuses the cell type
    // Parsing to a tree folds the repeated key into one and the later value wins, which is why the
    // type below is "b".
    auto tree = json::parse(
        R"({"id":"a","aggregationType":"SUM","sortOrder":"ascending","cellType":{"type":"a","type":"b"}})");
    ASSERT_TRUE(tree);
    auto from_tree = FieldSpec::from_value(*tree);
    ASSERT_TRUE(from_tree) << from_tree.error().text();
    EXPECT_TRUE(from_tree->aggregation_type->is(AggregationWords::Known::kSum));
    // A sort word that is not recognised is no error. It is kept as written, so saving the field
    // again does not lose it.
    EXPECT_FALSE(from_tree->sort_order->known());
    EXPECT_EQ(from_tree->sort_order->word(), "ascending");
    EXPECT_EQ(from_tree->cell_type->type, "b");
}

TEST(FieldSpec, DisplayNameFallsBackToId) {
    FieldSpec field;
    field.id = "Position.qty";
    EXPECT_EQ(field.display_name(), "Position.qty");
    // An empty name counts as no name for display, although the writer keeps it apart from an
    // absent one.
    field.name = "";
    EXPECT_EQ(field.display_name(), "Position.qty");
    field.name = "Quantity";
    EXPECT_EQ(field.display_name(), "Quantity");
}

TEST(FieldSpec, DelimiterValue) {
    EXPECT_EQ(json::write(delimiter_to_value(std::nullopt)), "null");
    // Characters are written as raw UTF-8, not as escapes: U+20AC takes three bytes and U+1F600
    // takes four. The delimiter holds a whole code point, so even the latter is a single value.
    EXPECT_EQ(json::write(delimiter_to_value(U'\u20ac')), "\"\xe2\x82\xac\"");
    EXPECT_EQ(json::write(delimiter_to_value(U'\U0001F600')), "\"\xf0\x9f\x98\x80\"");
}

TEST(WildcardExpr, ParsesTermsOrKeepsPlainText) {
    struct Case {
        std::string_view text;
        bool plain;
        std::size_t terms;
    };
    // A term is an optional !, an optional ^, some text and an optional $, in that order, and
    // spaces belong to the text. The whole expression stays plain when it mixes | with &, has an
    // empty term as in "a||b" or "|a", has marks without text as in "^$", or has a mark inside the
    // text as in "a$b". Terms are all or nothing: "a|b&c" yields none, not the part that could be
    // read.
    const Case cases[] = {
        {"!^ab$|cd", false, 2}, {"a|b&c", true, 0}, {"a||b", true, 0}, {"", true, 0},
        {"|a", true, 0},        {"a&b&c", false, 3}, {"!", true, 0},  {"a!b", true, 0},
        {"x y", false, 1},      {"^$", true, 0},     {"a$b", true, 0}, {"!^a b$", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WildcardExpr pattern = WildcardExpr::parse(c.text);
        EXPECT_EQ(pattern.is_plain(), c.plain);
        // The term list is looked at just for parsed expressions; a plain one has no terms to
        // count.
        if (!c.plain) {
            EXPECT_EQ(pattern.terms()->terms.size(), c.terms);
        }
        EXPECT_EQ(pattern.to_text(), c.text);  // reading and writing reproduce the text
    }
    // The expression is held in a variable because the reference to its first term points into it.
    const WildcardExpr parsed = WildcardExpr::parse("!^ab$|cd");
    const WildcardTerm& first = parsed.terms()->terms[0];
    EXPECT_TRUE(first.negated && first.anchored_start && first.anchored_end);
    EXPECT_EQ(first.text, "ab");
    // The joiner is stored once for the whole list, not for each term, so a list is joined either
    // by | throughout or by & throughout.
    EXPECT_EQ(parsed.terms()->joiner, WildcardJoiner::kAny);
    EXPECT_EQ(WildcardExpr::parse("a&b").terms()->joiner, WildcardJoiner::kAll);
}

TEST(WildcardExpr, TermListsDifferInNegation) {
    // The two lists agree in length and text and differ solely in the negation of the second term,
    // so a comparison of texts alone would wrongly call them equal.
    const WildcardExpr a = WildcardExpr::parse("x|y");
    const WildcardExpr b = WildcardExpr::parse("x|!y");
    EXPECT_FALSE(wildcard_terms_equal(a.terms()->terms, b.terms()->terms));
    // The second list comes from a separate parse, so equality rests on content, not identity.
    EXPECT_TRUE(wildcard_terms_equal(a.terms()->terms, WildcardExpr::parse("x|y").terms()->terms));
    EXPECT_TRUE(wildcard_terms_equal({}, {}));
}

}  // namespace
}  // namespace velmar::dataview
