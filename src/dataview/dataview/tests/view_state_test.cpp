/*
 * Checks the stored state of a view: its JSON form, its conversion to and from the live table
 * state, and the keys it carries without knowing them. A record is read whole or refused with a
 * position, and its written form has to read back equal and write out the same. Unknown keys stay
 * in the record through reading and writing, but the live table state has no place for them, so
 * PersonalCarry takes them from a restored record and puts them back into a later capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "dataview/dataview/spec/table_record.hpp"
#include "dataview/dataview/spec/view_state.hpp"

namespace velmar::dataview {
namespace {

std::string state_written(const DataViewViewState& state) {
    std::string out;
    state.to_text(out);
    return out;
}

TEST(ViewState, ReadsAndWritesCanonically) {
    struct Case {
        std::string_view input;
        std::string_view written;
    };
    // "tree" and "pivot" are written even when empty, known keys follow in a fixed order, and
    // unknown ones come last, sorted by name; inside an unknown value the order stays as given. An
    // empty view or a null mode is dropped, but an empty pivot_order list is kept. Of two equal
    // unknown keys or widths the later wins, so {"a":1,"a":2} gives 2.0. The pinnedColumns value
    // 18446744073709551615 is the largest 64-bit unsigned number and has to survive exactly.
    const Case cases[] = {
        {"{}", R"({"tree":{},"pivot":{}})"},
        {R"( {"view":"","tree":{},"pivot":{}} )", R"({"tree":{},"pivot":{}})"},
        {R"({"x":1,"zebra":true,"splitFraction":0.6,"mode":"split"})",
         R"({"tree":{},"pivot":{},"mode":"split","splitFraction":0.6,"zebra":true,"x":1})"},
        {R"({"foo":{"b":1,"a":[1.50]},"abc":"s","mode":null})",
         R"({"tree":{},"pivot":{},"abc":"s","foo":{"b":1,"a":[1.50]}})"},
        {R"({"mode":{"chart":null},"messagesPx":132,"scale":1.5,"pinnedColumns":0})",
         R"({"tree":{},"pivot":{},"mode":"chart","messagesPx":132.0,"scale":1.5,"pinnedColumns":0})"},
        {R"({"fitTreeColumn":false,"colLines":true,"rowLines":false,"pinnedColumns":18446744073709551615})",
         R"({"tree":{},"pivot":{},"rowLines":false,"colLines":true,"pinnedColumns":18446744073709551615,"fitTreeColumn":false})"},
        {R"({"view":"v1","splitFraction":1})", R"({"view":"v1","tree":{},"pivot":{},"splitFraction":1.0})"},
        {R"({"dup":1,"dup":2})", R"({"tree":{},"pivot":{},"dup":2})"},
        {R"({"tree":{"pivotWidths":{"p":80},"pivot_order":[],"order":{"g":["b","a"]},"widths":{"b":120,"a":90.5},"selected":"","collapsed":["x\u001fy","x\u001fy"],"later":[1],"early":true}})",
         R"({"tree":{"collapsed":["x\u001fy","x\u001fy"],"selected":"","widths":{"a":90.5,"b":120.0},"order":{"g":["b","a"]},"pivot_order":[],"pivotWidths":{"p":80.0},"early":true,"later":[1]},"pivot":{}})"},
        {R"({"pivot":{"pivot_order":null,"selected":null,"widths":{"a":1,"a":2}}})",
         R"({"tree":{},"pivot":{"widths":{"a":2.0}}})"},
        {R"({"tree":{"selected":"tab\t\"q\""}})",
         R"({"tree":{"selected":"tab\t\"q\""},"pivot":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto state = DataViewViewState::from_text(c.input);
        ASSERT_TRUE(state) << state.error().text();
        const std::string text = state_written(*state);
        EXPECT_EQ(text, c.written);
        // Reading the written text again must give an equal record and the same text, so storing a
        // state repeatedly doesn't alter it.
        auto again = DataViewViewState::from_text(text);
        ASSERT_TRUE(again) << again.error().text();
        EXPECT_EQ(*again, *state);
        EXPECT_EQ(state_written(*again), text);
    }
}

TEST(ViewState, RefusesTheWholeRecord) {
    struct Case {
        std::string_view input;
        std::string_view error;
    };
    // A refused scalar is reported one column past its end: in {"view":null} the null fills
    // columns 9 to 12 and the error says 13. An unknown mode word or a sequence in place of a map
    // points at its first character instead. Where "selected" is both mistyped and repeated, the
    // type error wins because the first value is read before the second key is met.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
        {"[]", "invalid type: sequence, expected struct DataViewViewState at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {R"({"mode":"Table"})",
         "unknown variant `Table`, expected one of `table`, `split`, `chart` at line 1 column 9"},
        {R"({"mode":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 10"},
        {R"({"pinnedColumns":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 20"},
        {R"({"pinnedColumns":1.5})",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 21"},
        {R"({"tree":null})",
         "invalid type: null, expected struct TableStateRecord at line 1 column 13"},
        {R"({"scale":1,"scale":2})", "duplicate field `scale` at line 1 column 20"},
        {R"({"view":null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"zebra":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 15"},
        {R"({"tree":{"widths":{"a":"wide"}}})",
         "invalid type: string \"wide\", expected f64 at line 1 column 30"},
        {R"({"tree":{"widths":{"a":null}}})",
         "invalid type: null, expected f64 at line 1 column 28"},
        {R"({"tree":{"collapsed":null}})",
         "invalid type: null, expected a sequence at line 1 column 26"},
        {R"({"tree":{"order":["a"]}})", "invalid type: sequence, expected a map at line 1 column 18"},
        {R"({"pivot":{"order":{"g":"a"}}})",
         "invalid type: string \"a\", expected a sequence at line 1 column 27"},
        {R"({"tree":{"selected":1,"selected":2}})",
         "invalid type: integer `1`, expected a string at line 1 column 22"},
        {R"({"tree":{"selected":"a","selected":"b"}})",
         "duplicate field `selected` at line 1 column 36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto state = DataViewViewState::from_text(c.input);
        ASSERT_FALSE(state);
        EXPECT_EQ(state.error().text(), c.error);
    }
}

TEST(ViewState, DefaultRecordAndExample) {
    auto empty = DataViewViewState::from_text("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_default());
    // An unknown key with a null value still has to be stored, so the record no longer counts as
    // default. The same holds for an empty selected path below, which is a selection and not the
    // lack of one.
    EXPECT_FALSE(DataViewViewState::from_text(R"({"x":null})")->is_default());
    EXPECT_FALSE(DataViewViewState::from_text(R"({"tree":{"selected":""}})")->is_default());

    DataViewViewState state;
    state.mode = ViewMode::kSplit;
    state.split_fraction = 0.6f;
    state.zebra = true;
    state.carried.emplace("x", json::Value(1));
    EXPECT_EQ(state_written(state),
              R"({"tree":{},"pivot":{},"mode":"split","splitFraction":0.6,"zebra":true,"x":1})");
    // JSON has no infinity, so the writer puts null in its place and the text stays valid JSON.
    state.scale = std::numeric_limits<float>::infinity();
    EXPECT_NE(state_written(state).find(R"("scale":null)"), std::string::npos);
}

TEST(ViewState, LegacyZoomBecomesTheScale) {
    struct Case {
        std::string_view input;
        std::optional<float> adopted;
        std::string_view rebuilt;
    };
    // A numeric zoom moves into scale only if no scale is set, and the return value is the adopted
    // number. With both 1.5 and 2 given, scale stays 2.0 and zoom is still removed. A zoom that
    // isn't a number stays among the carried keys.
    const Case cases[] = {
        {R"({"zoom":1.5})", 1.5f, R"({"tree":{},"pivot":{},"scale":1.5})"},
        {R"({"zoom":1.5,"scale":2})", std::nullopt, R"({"tree":{},"pivot":{},"scale":2.0})"},
        {R"({"zoom":"big"})", std::nullopt, R"({"tree":{},"pivot":{},"zoom":"big"})"},
        {"{}", std::nullopt, R"({"tree":{},"pivot":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto state = DataViewViewState::from_text(c.input);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->migrate_legacy_zoom(), c.adopted);
        EXPECT_EQ(state_written(*state), c.rebuilt);
    }
}

// What a restore keeps comes back at every rebuild: unknown keys at the top and inside both
// table records, and a stored view, which a capture never sets.
TEST(PersonalCarry, RebuildWritesKeptKeysBack) {
    auto restored = DataViewViewState::from_text(
        R"({"view":"v2","foo":1,"abc":[true],"tree":{"newer":{"a":1},"collapsed":["g"]},"pivot":{"p":null}})");
    ASSERT_TRUE(restored);
    // The carry is const, and put_back only changes the capture passed to it, so one carry can
    // serve repeated rebuilds.
    const PersonalCarry carry = PersonalCarry::take(*restored);

    DataViewViewState captured;  // the pane at its defaults, with one collapsed group
    captured.tree.collapsed = {"g"};
    // "foo" is 1 in the restored record and 2 in the capture; the expected text has 2, so put_back
    // fills in just the keys the capture lacks.
    captured.carried.emplace("foo", json::Value(2));  // a capture's own key wins
    carry.put_back(captured);
    std::string text;
    captured.to_text(text);
    EXPECT_EQ(text,
              R"({"view":"v2","tree":{"collapsed":["g"],"newer":{"a":1}},"pivot":{"p":null},"abc":[true],"foo":2})");

    // A default capture with nothing kept stores no personal value.
    DataViewViewState untouched;
    PersonalCarry::take(*DataViewViewState::from_text("{}")).put_back(untouched);
    EXPECT_TRUE(untouched.is_default());
}

TEST(TableRecord, BridgesTheLiveState) {
    TableStateRecord record;
    // Out of order and with "b" repeated on purpose: the record keeps the list as given, while the
    // live state holds a set of paths, so the way back yields {"a", "b"}.
    record.collapsed = {"b", "a", "b"};
    record.selected = "";
    // NaN stands for a width that can't be written as a JSON number. It is dropped on the way into
    // the live state, which is why "bad" is also absent from the record built back from it.
    record.widths = {{"qty", 120.0f}, {"bad", std::numeric_limits<float>::quiet_NaN()}};
    record.order = {{"Group", {"y", "x"}}};
    record.pivot_order = std::vector<std::string>{};
    record.pivot_widths = {{"p", 80.0f}};
    record.carried.emplace("kept", json::Value(1));

    const table::TableState state = to_table_state(record);
    EXPECT_FALSE(state.is_expanded("a"));
    EXPECT_FALSE(state.is_expanded("b"));
    EXPECT_EQ(state.collapsed()->size(), 2u);  // repeated paths fold into one
    EXPECT_EQ(state.selected(), std::optional<std::string>(""));
    EXPECT_EQ(state.column_width("qty"), 120.0f);
    EXPECT_FALSE(state.column_width("bad"));
    EXPECT_EQ(state.pivot_width("p"), 80.0f);
    EXPECT_EQ(state.order_of("Group"), (std::vector<std::string>{"y", "x"}));
    // An empty pivot order differs from none at all, so the optional has to be engaged and its
    // list empty.
    EXPECT_TRUE(state.pivot_order() && state.pivot_order()->empty());

    const TableStateRecord back = record_of(state);
    EXPECT_EQ(back.collapsed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back.selected, record.selected);
    EXPECT_EQ(back.widths, (std::map<std::string, float>{{"qty", 120.0f}}));
    EXPECT_EQ(back.order, record.order);
    EXPECT_EQ(back.pivot_order, record.pivot_order);
    EXPECT_EQ(back.pivot_widths, record.pivot_widths);
    EXPECT_TRUE(back.carried.empty());  // carried keys never enter the live state

    // A width that is not finite is left out, so the written record stays readable.
    std::string text;
    // This writes the first record, which still holds the NaN width, so the writer has to leave it
    // out by itself. A null there would be refused on reading, as widths accept numbers only.
    record.to_text(text);
    EXPECT_EQ(text.find("bad"), std::string::npos);
    json::Reader in(text);
    EXPECT_TRUE(TableStateRecord::from_text(in));
}

TEST(FormatF32, ShortestTextThatReadsBack) {
    // The shortest digits are chosen for float precision: widened to double, 0.6f would print as
    // 0.6000000238418579. The sum 0.1f + 0.2f rounds to the same float as 0.3f and so gives "0.3".
    // Whole numbers keep ".0", and a value that isn't a number becomes null.
    EXPECT_EQ(format_f32(0.6f), "0.6");
    EXPECT_EQ(format_f32(132.0f), "132.0");
    EXPECT_EQ(format_f32(0.1f + 0.2f), "0.3");
    EXPECT_EQ(format_f32(-2.5f), "-2.5");
    EXPECT_EQ(format_f32(std::nanf("")), "null");
}

}  // namespace
}  // namespace velmar::dataview
