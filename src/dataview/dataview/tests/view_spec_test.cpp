/*
 * Checks how a data view spec, with the property values and chart values inside it, is read from
 * JSON and written back. Many cases run one document twice, once through the text reader and once
 * through a parsed tree, because error wording and the handling of repeated keys differ between
 * the two paths. The writing tests feed their output back in and expect the same spec and the same
 * text. Small helpers turn a read into a plain string, so one comparison covers both success and
 * refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {
namespace {

// An empty result means the text was read, which is why "" in a case table stands for success. The
// bare message is returned, without the position that error().text() adds, so that it can be set
// beside the result of a tree read.
std::string spec_text_error(std::string_view text) {
    auto spec = DataViewSpec::from_json(text);
    return spec ? std::string() : spec.error().message;
}

// Text that doesn't parse is recorded as a failure and yields "unparsable". Returning there keeps
// the empty result from being dereferenced, and the word can't be confused with the "" of a
// successful read.
std::string spec_tree_error(std::string_view text) {
    auto tree = json::parse(text);
    EXPECT_TRUE(tree) << text;
    if (!tree) return "unparsable";
    auto spec = DataViewSpec::from_value(*tree);
    return spec ? std::string() : spec.error().message;
}

std::string spec_written(const DataViewSpec& spec) {
    std::string out;
    spec.to_text(out);
    return out;
}

// A refused text is a non-fatal failure and gives a default spec, so the calling test runs on. The
// streamed part is evaluated only when the check fails, so spec.error() is touched only when there
// is an error.
DataViewSpec read_spec(std::string_view text) {
    auto spec = DataViewSpec::from_json(text);
    EXPECT_TRUE(spec) << text << ": " << spec.error().text();
    return spec ? std::move(*spec) : DataViewSpec{};
}

TEST(DataViewSpecRead, EmptyObjectTakesEveryDefault) {
    for (std::string_view text : {"{}", " \n\t{} \r\n"}) {
        const DataViewSpec spec = read_spec(text);
        EXPECT_EQ(spec, DataViewSpec{});
        // The members are also spelled out because the comparison above would still pass if a
        // default in the struct changed: both sides would change together.
        EXPECT_EQ(spec.name, "");
        EXPECT_FALSE(spec.description || spec.category || spec.chart_spec);
        EXPECT_EQ(spec.data_spec.type, "");
        EXPECT_FALSE(spec.data_spec.user_id);
        EXPECT_TRUE(spec.data_spec.properties.empty());
    }
}

TEST(DataViewSpecRead, ExampleDocument) {
    // "version" is no member of the spec, so its nested value has to be skipped whole without
    // disturbing the keys around it.
    const DataViewSpec spec = read_spec(R"({
        "name": "Positions by strategy",
        "dataSpec": {"type": "Position", "properties": {"fundIds": {"values": ["F1", "F2"]}}},
        "rowGroupings": [{"id": "Position.strategy"}],
        "columns": [{"id": "Position.marketValue", "aggregationType": "SUM"}],
        "version": {"any": [1, 2, {"deep": null}]}
    })");
    EXPECT_EQ(spec.name, "Positions by strategy");
    EXPECT_EQ(spec.data_spec.type, "Position");
    // at() throws if the key is absent, and get() gives null if the value was read as another
    // form, so the fatal check has to come before funds is dereferenced.
    const auto* funds = spec.data_spec.properties.at("fundIds").get<PropertyValue::List>();
    ASSERT_NE(funds, nullptr);
    EXPECT_EQ(funds->values, (std::vector<std::string>{"F1", "F2"}));
    ASSERT_EQ(spec.row_groupings.size(), 1u);
    ASSERT_EQ(spec.columns.size(), 1u);
    EXPECT_TRUE(spec.columns[0].aggregation_type->is(AggregationWords::Known::kSum));
    EXPECT_TRUE(spec.column_groupings.empty() && spec.pivot_columns.empty());
    EXPECT_FALSE(spec.include_leaves || spec.show_totals);
}

// A field of a list may be an object or the positional array, and a tree reads each the way
// the text does; a bad element fails the whole spec with the field's own error.
TEST(DataViewSpecRead, ListFieldsFromTextAndTreeAgree) {
    // The first column is positional: slot 0 is the id, slot 1 the name and slot 8 the aggregation
    // type, with nulls holding the places of unset members.
    const std::string_view text = R"({"name":"v","columns":[["Position.pnl","PnL",null,null,null,null,null,null,"SUM",null,null,false,null,null,null],
                                                               {"id":"Position.qty"}]})";
    const auto from_text = DataViewSpec::from_json(text);
    const auto tree = json::parse(text);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().text();
    ASSERT_TRUE(tree.has_value());
    const auto from_tree = DataViewSpec::from_value(*tree);
    ASSERT_TRUE(from_tree.has_value()) << from_tree.error().text();
    EXPECT_EQ(*from_text, *from_tree);
    ASSERT_EQ(from_tree->columns.size(), 2u);
    EXPECT_EQ(from_tree->columns[0].name, "PnL");
    EXPECT_EQ(from_tree->columns[1].id, "Position.qty");

    const auto bad = json::parse(R"({"name":"v","rowGroupings":[{"name":"no id"}]})");
    ASSERT_TRUE(bad.has_value());
    const auto refused = DataViewSpec::from_value(*bad);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("missing field `id`"), std::string::npos) << refused.error().text();
}

TEST(DataViewSpecRead, ErrorsFromTextAndTree) {
    // Ends after the ninth slot, chartSpec, with the bracket left open so that each case adds its
    // own ending: "]" makes nine elements and ",true,true,1]" makes twelve. Nine are enough, as
    // includeLeaves and showTotals may be left off the end.
    constexpr std::string_view kNine = R"(["n",null,null,{"type":"T"},[],[],[],[],null)";
    struct Case {
        std::string json;
        std::string_view from_text;  // "" reads
        // Kept apart from the text wording because a tree describes values differently: a null is
        // "unit value" rather than "null", and 5 is "number" rather than "integer `5`".
        std::string_view from_tree;
    };
    // For a short array, "invalid length" gives the index of the first slot that can't be left
    // out, not the element count. "[]" gives 1, since name has a default but description at index
    // 1 must be present; ["n",null,null] gives 8, since dataSpec and the four lists have defaults
    // but chartSpec doesn't. With surplus elements the text reader reports trailing characters,
    // while the tree reader reports the real count, such as 12.
    const Case cases[] = {
        {R"({"includeLeaves":null})", "invalid type: null, expected a boolean",
         "invalid type: unit value, expected a boolean"},
        {R"({"showTotals":"yes"})", "invalid type: string \"yes\", expected a boolean",
         "invalid type: string \"yes\", expected a boolean"},
        {R"({"name":null})", "invalid type: null, expected a string",
         "invalid type: unit value, expected a string"},
        {R"({"rowGroupings":null})", "invalid type: null, expected a sequence",
         "invalid type: unit value, expected a sequence"},
        {R"({"dataSpec":null})", "invalid type: null, expected struct DataSpec",
         "invalid type: unit value, expected struct DataSpec"},
        {R"({"dataSpec":{}})", "missing field `type`", "missing field `type`"},
        {R"({"dataSpec":{"properties":{}}})", "missing field `type`", "missing field `type`"},
        {R"({"dataSpec":{"type":"T","properties":null}})", "invalid type: null, expected a map",
         "invalid type: unit value, expected a map"},
        {R"({"dataSpec":{"type":"T","userId":5}})", "invalid type: integer `5`, expected a string",
         "invalid type: number, expected a string"},
        {R"({"dataSpec":{"type":"T","userId":"a","userId":"b"}})", "duplicate field `userId`", ""},
        {R"({"dataSpec":[]})", "invalid length 0, expected struct DataSpec with 3 elements",
         "invalid length 0, expected struct DataSpec with 3 elements"},
        {R"({"dataSpec":["T"]})", "invalid length 1, expected struct DataSpec with 3 elements",
         "invalid length 1, expected struct DataSpec with 3 elements"},
        {R"({"dataSpec":["T",null]})", "", ""},
        {R"({"dataSpec":["T",null,{},1]})", "trailing characters",
         "invalid length 4, expected fewer elements in array"},
        {R"({"columns":[{"id":"a"},null]})", "invalid type: null, expected struct FieldSpec",
         "invalid type: unit value, expected struct FieldSpec"},
        {R"({"columns":[],"columns":[{"id":"a"}]})", "duplicate field `columns`", ""},
        {R"({"name":"a","name":"b"})", "duplicate field `name`", ""},
        {R"({"Name":null,"version":[1,{"x":null}]})", "", ""},
        {R"({"chartSpec":"pie"})", "", ""},
        {R"({"chartSpec":{"chartType":"bar"}})", "", ""},
        {R"("view")", "invalid type: string \"view\", expected struct DataViewSpec",
         "invalid type: string \"view\", expected struct DataViewSpec"},
        {"12", "invalid type: integer `12`, expected struct DataViewSpec",
         "invalid type: number, expected struct DataViewSpec"},
        {"[]", "invalid length 1, expected struct DataViewSpec with 11 elements",
         "invalid length 1, expected struct DataViewSpec with 11 elements"},
        {R"(["n"])", "invalid length 1, expected struct DataViewSpec with 11 elements",
         "invalid length 1, expected struct DataViewSpec with 11 elements"},
        {R"(["n",null])", "invalid length 2, expected struct DataViewSpec with 11 elements",
         "invalid length 2, expected struct DataViewSpec with 11 elements"},
        {R"(["n",null,null])", "invalid length 8, expected struct DataViewSpec with 11 elements",
         "invalid length 8, expected struct DataViewSpec with 11 elements"},
        {R"(["n",null,null,{"type":"T"},[],[],[],[]])",
         "invalid length 8, expected struct DataViewSpec with 11 elements",
         "invalid length 8, expected struct DataViewSpec with 11 elements"},
        {std::string(kNine) + "]", "", ""},
        {std::string(kNine) + ",true]", "", ""},
        {std::string(kNine) + ",true,true]", "", ""},
        {std::string(kNine) + ",true,true,1]", "trailing characters",
         "invalid length 12, expected fewer elements in array"},
    };
    // A repeated known key is refused from text but reads from a tree, hence the rows where only
    // the last column is "". Keys match by case, so "Name" counts as unknown and its null does no
    // harm.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(spec_text_error(c.json), c.from_text);
        EXPECT_EQ(spec_tree_error(c.json), c.from_tree);
    }
}

TEST(DataViewSpecRead, TextOnlyErrorsWithPosition) {
    struct Case {
        std::string_view json;
        std::string_view error;
    };
    const Case cases[] = {
        {"{} {}", "trailing characters at line 1 column 4"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{\"name\":\"a\",\n\"name\":\"b\"}", "duplicate field `name` at line 2 column 7"},
        {"{\n  \"includeLeaves\": null}", "invalid type: null, expected a boolean at line 2 column 24"},
        {"{\"columns\":[{\"name\":\"x\"}]}", "missing field `id` at line 1 column 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto spec = DataViewSpec::from_json(c.json);
        ASSERT_FALSE(spec);
        EXPECT_EQ(spec.error().text(), c.error);
    }
    // Unknown keys may nest deep, up to the reader's limit of 127 levels.
    const auto nested = [](int depth) {
        // The object itself is one level, so nested(127) is the object plus 126 arrays. A depth
        // below 1 would turn into a huge unsigned count for std::string.
        return "{\"x\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_EQ(spec_text_error(nested(127)), "");
    EXPECT_NE(spec_text_error(nested(128)), "");
}

// A value takes the first form whose keys are present with the right types.
// {"values":["a","b"],"value":"c"} would fit forms 3 and 4, becomes form 3 and loses "value" when
// written. {"values":["a",1]} fails form 3 because 1 isn't text, and ends in form 5, which keeps
// it whole.
TEST(PropertyValue, FormsAreTriedInOrder) {
    struct Case {
        std::string_view json;
        // Reordering the alternatives of Form changes these numbers, so such a change shows up
        // here.
        std::size_t form;  // index in PropertyValue::Form
        // Forms 0 to 4 write back only their own keys. Form 5 keeps a number's digits as given, so
        // 1.50 keeps its zero and a 30-digit integer, too large for 64 bits, survives.
        std::string_view written;
    };
    const Case cases[] = {
        {R"({"dateFrom":"2024-01-01","dateTo":"today","asOfDate":"x"})", 0,
         R"({"dateFrom":"2024-01-01","dateTo":"today"})"},
        {R"({"dateFrom":"2024-01-01"})", 5, R"({"dateFrom":"2024-01-01"})"},
        {R"({"asOfDate":"today","year":7})", 1, R"({"asOfDate":"today"})"},
        {R"({"year":"2024"})", 2, R"({"year":"2024"})"},
        {R"({"year":2024})", 5, R"({"year":2024})"},
        {R"({"values":["a","b"],"value":"c"})", 3, R"({"values":["a","b"]})"},
        {R"({"values":["a",1]})", 5, R"({"values":["a",1]})"},
        {R"({"value":"x"})", 4, R"({"value":"x"})"},
        {R"({"value":1.50})", 5, R"({"value":1.50})"},
        {R"("text")", 5, R"("text")"},
        {"1.50", 5, "1.50"},
        {"123456789012345678901234567890", 5, "123456789012345678901234567890"},
        {R"(["a","b"])", 5, R"(["a","b"])"},
        {"true", 5, "true"},
        {"null", 5, "null"},
        {R"([{"asOfDate":"x"}])", 5, R"([{"asOfDate":"x"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto from_text = PropertyValue::from_json(c.json);
        ASSERT_TRUE(from_text) << from_text.error().text();
        EXPECT_EQ(from_text->form().index(), c.form);
        EXPECT_EQ(json::write(from_text->to_json()), c.written);
        auto tree = json::parse(c.json);
        ASSERT_TRUE(tree);
        // The result is a plain PropertyValue with no error to check, because the last form takes
        // whatever the earlier ones refuse.
        const PropertyValue from_tree = PropertyValue::from_value(*tree);
        EXPECT_EQ(from_tree.form().index(), c.form);
        EXPECT_EQ(from_tree, *from_text);
    }
}

TEST(PropertyValue, RepeatedKeyDecidesOnlyInText) {
    constexpr std::string_view kText = R"({"asOfDate":"a","asOfDate":"b"})";
    auto from_text = PropertyValue::from_json(kText);
    ASSERT_TRUE(from_text);
    const auto* other = from_text->get<PropertyValue::Other>();
    ASSERT_NE(other, nullptr);  // refused as a date, kept whole with its later value
    EXPECT_EQ(json::write(other->value), R"({"asOfDate":"b"})");
    // Parsing has already folded the two keys into the later one, so the tree holds just "b" and
    // the date form matches.
    const PropertyValue from_tree = PropertyValue::from_value(*json::parse(kText));
    ASSERT_NE(from_tree.get<PropertyValue::Date>(), nullptr);
    EXPECT_EQ(from_tree.get<PropertyValue::Date>()->as_of_date, "b");
}

TEST(ChartCarry, ReadsAChartOrKeepsTheValue) {
    struct Case {
        std::string_view json;
        bool spec;
        std::string_view written;
    };
    // A value read as a chart is written canonically: known keys in a fixed order, then unknown
    // ones by name, so "zeta" and "alpha" come out as "alpha", "zeta"; colorOverrides is sorted
    // and "series":null is dropped. A value refused as a chart, for a lower-case "bar" or a
    // showChart that isn't a boolean, keeps its key order and its nulls.
    const Case cases[] = {
        {R"({"chartType":"BAR"})", true, R"({"chartType":"BAR"})"},
        {R"({"title":"T","zeta":1.50,"chartType":"LINE","alpha":[1],"series":null})", true,
         R"({"chartType":"LINE","title":"T","alpha":[1],"zeta":1.50})"},
        {R"({"chartType":"PIE","style":"stacked","categories":"COLUMNS","colorBy":"","value":"COLUMN"})",
         true, R"({"chartType":"PIE","categories":"COLUMNS","style":"stacked","colorBy":"","value":"COLUMN"})"},
        {R"({"chartType":"AREA","colorOverrides":{}})", true,
         R"({"chartType":"AREA","colorOverrides":{}})"},
        {R"({"colorOverrides":{"b":"red","a":"blue"},"chartType":"HEATMAP","showChart":false})",
         true, R"({"chartType":"HEATMAP","colorOverrides":{"a":"blue","b":"red"},"showChart":false})"},
        {R"({"b":1,"chartType":"bar"})", false, R"({"b":1,"chartType":"bar"})"},
        {R"({"chartType":"DONUT"})", false, R"({"chartType":"DONUT"})"},
        {R"({"chartType":null,"z":1})", false, R"({"chartType":null,"z":1})"},
        {R"({"title":"no type"})", false, R"({"title":"no type"})"},
        {R"({"chartType":"BAR","showChart":"yes"})", false, R"({"chartType":"BAR","showChart":"yes"})"},
        {R"({"chartType":"BAR","colorOverrides":{"a":1}})", false,
         R"({"chartType":"BAR","colorOverrides":{"a":1}})"},
        {R"("pie")", false, R"("pie")"},
        {"2.50", false, "2.50"},
        {R"(["BAR",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
         false, R"(["BAR",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto from_text = ChartCarry::from_json(c.json);
        ASSERT_TRUE(from_text) << from_text.error().text();
        EXPECT_EQ(from_text->spec() != nullptr, c.spec);
        EXPECT_EQ(json::write(from_text->to_json()), c.written);
        const ChartCarry from_tree = ChartCarry::from_value(*json::parse(c.json));
        EXPECT_EQ(from_tree, *from_text);
    }
    // A repeated chart key refuses the chart in text only; the value is kept either way.
    auto repeated = ChartCarry::from_json(R"({"chartType":"BAR","chartType":"LINE"})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->spec(), nullptr);
    EXPECT_EQ(json::write(repeated->to_json()), R"({"chartType":"LINE"})");
    EXPECT_NE(ChartCarry::from_value(*json::parse(R"({"chartType":"BAR","chartType":"LINE"})")).spec(),
              nullptr);
    // Only text that is not JSON fails.
    EXPECT_FALSE(ChartCarry::from_json("{\"chartType\":"));
    // Chart words match by case, so "bar" is unknown although "BAR" reads.
    EXPECT_EQ(chart_type_from_json_word("bar").error().message, "unknown chartType bar");
}

TEST(DataViewSpecWrite, CanonicalForm) {
    struct Case {
        std::string_view input;
        std::string_view canonical;
    };
    // The name, the dataSpec type and the four lists are written even when empty; unset optionals,
    // false flags and an empty property map are left out. "category":"" counts as set and is
    // written, unlike "description":null. Properties z, a, m come out as a, m, z, and "note",
    // which the date form doesn't own, is gone.
    const Case cases[] = {
        {R"({"dataSpec":{"type":"T"},"name":"N"})",
         R"({"name":"N","dataSpec":{"type":"T"},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[]})"},
        {R"({"includeLeaves":false,"showTotals":true,"description":null,"category":""})",
         R"({"name":"","category":"","dataSpec":{"type":""},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[],"showTotals":true})"},
        {R"({"dataSpec":{"type":"T","properties":{}}})",
         R"({"name":"","dataSpec":{"type":"T"},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[]})"},
        {R"({"dataSpec":{"userId":"u","type":"T","properties":{"z":{"year":"2024"},"a":{"asOfDate":"today","note":1},"m":1.50}}})",
         R"({"name":"","dataSpec":{"type":"T","userId":"u","properties":{"a":{"asOfDate":"today"},"m":1.50,"z":{"year":"2024"}}},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[]})"},
        {R"({"chartSpec":{"chartType":"bar","b":2.0,"a":1},"includeLeaves":true,"chartSpec2":1})",
         R"({"name":"","dataSpec":{"type":""},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[],"chartSpec":{"chartType":"bar","b":2.0,"a":1},"includeLeaves":true})"},
        {R"(["n","d",null,["T",null,{"p":{"value":"v"}}],[{"id":"g"}],[],[["c",null,null,null,null,null,null,null,"SUM",null,null,false,null,null,null]],[],{"chartType":"PIE"},false])",
         R"({"name":"n","description":"d","dataSpec":{"type":"T","properties":{"p":{"value":"v"}}},"rowGroupings":[{"id":"g"}],"columnGroupings":[],"columns":[{"id":"c","aggregationType":"SUM"}],"pivotColumns":[],"chartSpec":{"chartType":"PIE"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const DataViewSpec first = read_spec(c.input);
        const std::string text = spec_written(first);
        EXPECT_EQ(text, c.canonical);
        EXPECT_EQ(json::write(first.to_json()), text);  // tree and text writers agree
        // Canonical text has to read back to an equal spec and write out identically, otherwise a
        // stored view would change with each load and save.
        const DataViewSpec again = read_spec(text);
        EXPECT_EQ(again, first);
        EXPECT_EQ(spec_written(again), text);
        auto from_tree = DataViewSpec::from_value(first.to_json());
        ASSERT_TRUE(from_tree);
        EXPECT_EQ(*from_tree, first);
    }
}

TEST(DataViewSpecWrite, TextAndTreeWritersAgreeOnEveryFieldMember) {
    // The two writers are compared member by member, so a new member of a field should be added to
    // this input or a difference in it goes unseen. The id comes last in the first column so that
    // the output order can't simply follow the input, and the quote in "y\"z" exercises escaping.
    const DataViewSpec spec = read_spec(R"({"name":"N","dataSpec":{"type":"T","properties":{"d":{"dateFrom":"a","dateTo":"b"}}},
        "columns":[{"hidden":true,"filterSpec":{"limit":5,"values":["x","y\"z"],"logical":"And","wildcards":"^a|b$","valuesBoundary":"Inclusive"},
                    "returnType":"STRING","delimIdx":"1","delimiter":",","sortParents":true,"sortIdx":2,"sortOrder":"DESCENDING",
                    "aggregationType":"CUSTOM","cellType":{"type":"Bar","color":"Red"},"format":"0.00","code":"c","type":"t",
                    "category":"k","description":"about f","name":"F","id":"f"},
                   {"id":"g","filterSpec":{}}],
        "chartSpec":[1,{"raw":true}]})");
    const std::string text = spec_written(spec);
    EXPECT_EQ(text, json::write(spec.to_json()));
    // The input gives wildcards fourth in its filterSpec, yet it has to be written first.
    EXPECT_NE(text.find(R"("filterSpec":{"wildcards":"^a|b$")"), std::string::npos) << text;
    EXPECT_EQ(read_spec(text), spec);
}

TEST(DataViewSpec, Equality) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    // Object keys compare in any order, list elements by position. Set but empty differs from
    // unset, so "description":"" doesn't equal {}. Kept numbers compare as written, so 2 and 2.0
    // differ.
    const Case cases[] = {
        {R"({"dataSpec":{"type":"T","properties":{"a":{"value":"1"},"b":{"value":"2"}}}})",
         R"({"dataSpec":{"type":"T","properties":{"b":{"value":"2"},"a":{"value":"1"}}}})", true},
        {R"({"columns":[{"id":"a"},{"id":"b"}]})", R"({"columns":[{"id":"b"},{"id":"a"}]})", false},
        {R"({"description":""})", "{}", false},
        {R"({"chartSpec":{"x":1,"y":[1,2]}})", R"({"chartSpec":{"y":[1,2],"x":1}})", true},
        {R"({"chartSpec":[2]})", R"({"chartSpec":[2.0]})", false},
        {R"({"chartSpec":{"chartType":"BAR"}})", R"({"chartSpec":{"chartType":"bar"}})", false},
        {R"({"dataSpec":{"type":"T","properties":{"p":{"k":1,"j":2}}}})",
         R"({"dataSpec":{"type":"T","properties":{"p":{"j":2,"k":1}}}})", true},
        {R"({"columns":[{"id":"a","filterSpec":{"wildcards":"x|y"}}]})",
         R"({"columns":[{"id":"a","filterSpec":{"wildcards":"x|!y"}}]})", false},
        {R"({"showTotals":true})", "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        // read_spec reports a text it can't read, so a mistyped row fails instead of passing as
        // two equal default specs.
        EXPECT_EQ(read_spec(c.a) == read_spec(c.b), c.equal);
    }
}

TEST(FeedAddress, KeepsTextsUnchanged) {
    // An empty channel is accepted, and make returns the address itself rather than a result to
    // check.
    const FeedAddress address = FeedAddress::make("", "topic");
    EXPECT_EQ(address.channel, "");
    EXPECT_EQ(address.topic, "topic");
}

}  // namespace
}  // namespace velmar::dataview
