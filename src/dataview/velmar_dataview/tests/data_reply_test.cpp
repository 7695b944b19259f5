/*
 * Checks the reading of a data service's answer into a reply: a tree, a pivot or a failure. The
 * same answer can be read by more than one route, a single pass over the text or the slower
 * readers, and the routes must agree. Several tests therefore write the same rows twice, once in
 * the usual object form and once in a form left to a slower reader (positional nodes, or the root
 * before its columns), and compare the results. Calling read_tree_stream directly shows that the
 * single pass did the work, which read_data_reply does not tell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/machine/tree_stream.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::CellMap;
using dataview::CellValue;
using dataview::RowNode;

constexpr RequestId kId{7};

// The failed form of a reply, or a failed expectation and an empty one. The reference points into
// the reply, so the reply has to outlive its use; the fallback is static for the same reason.
const DataReply::Failed& failed_of(const DataReply& reply) {
    EXPECT_TRUE(reply.failed());
    static const DataReply::Failed kNone;
    return reply.failed() ? std::get<DataReply::Failed>(reply.form) : kNone;
}

TEST(DataReply, OutcomeByPrecedence) {
    using Strings = std::vector<std::string>;
    struct Case {
        const char* text;
        int form;  // 0 tree, 1 pivot, 2 failed
        Strings errors;
        Strings error_messages;
        Strings warnings;
    };
    // Errors or error messages win over data that is also there; a pivot wins over a tree; with
    // neither, the reply fails with a text of its own. Warnings go along with a failure and with a
    // pivot.
    const Case kCases[] = {
        {R"({"errors": ["e"], "tree": {"root": {}}, "metadata": {"errorMessages": ["m"], "warningMessages": ["w"]}})",
         2, {"e"}, {"m"}, {"w"}},
        {R"({"tree": {"root": {}}, "metadata": {"errorMessages": ["m"]}})", 2, {}, {"m"}, {}},
        {R"({"metadata": {"warningMessages": ["w"]}})", 2,
         {"the data service answered with neither data nor errors"}, {}, {"w"}},
        {R"({"tree": {"root": {}}, "pivot": {"rowTree": {}}, "metadata": {"warningMessages": ["w"]}})", 1, {}, {}, {"w"}},
        {R"({"tree": {"root": {}}})", 0, {}, {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const DataReply reply = read_data_reply(kId, c.text);
        EXPECT_EQ(reply.id, kId);
        // The numbers in the table follow the order of the form's alternatives, so reordering
        // those would break them.
        ASSERT_EQ(static_cast<int>(reply.form.index()), c.form);
        if (const auto* failed = std::get_if<DataReply::Failed>(&reply.form)) {
            EXPECT_EQ(failed->errors, c.errors);
            EXPECT_EQ(failed->error_messages, c.error_messages);
            EXPECT_EQ(failed->warnings, c.warnings);
        } else if (const auto* pivot = std::get_if<DataReply::Pivot>(&reply.form)) {
            EXPECT_EQ(pivot->warnings, c.warnings);
        }
    }
    const DataReply broken = read_data_reply(kId, "{");
    const auto& unreadable = failed_of(broken);
    ASSERT_EQ(unreadable.errors.size(), 1u);
    // Only the start is compared, as what follows is the parser's own text.
    EXPECT_TRUE(unreadable.errors[0].starts_with("unreadable data response: ")) << unreadable.errors[0];
}

TEST(DataReply, InfoMessagesReachOnlyTheLog) {
    test_support::LogCapture log;
    const DataReply reply = read_data_reply(kId, R"({"errors": ["e"], "metadata": {"infoMessages": ["one", "two"]}})");
    // The failure holds the error alone; each info message is a log line of its own, in the
    // answer's order.
    EXPECT_EQ(failed_of(reply).errors, std::vector<std::string>{"e"});
    const auto lines = log.matching("[velmar-dataview] server info: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "[velmar-dataview] server info: one");
    EXPECT_EQ(lines[1].message, "[velmar-dataview] server info: two");
    EXPECT_EQ(lines[0].level, log::Level::kInfo);
}

TEST(DataReply, CellsFollowTheValueAndTheColumnsReturnType) {
    std::vector<FieldSpec> columns;
    // Return types of c0 to c8; an empty text leaves a column without one.
    for (const char* type : {"DOUBLE", "DOUBLE", "STRING", "", "INT", "LONG", "", "", ""}) {
        // The id is made before the column is added, so the first is c0.
        FieldSpec& column = columns.emplace_back(FieldSpec::from_id(fmt::format("c{}", columns.size())));
        if (*type != '\0') column.return_type = dataview::ValueType::from_wire(type);
    }
    columns.push_back(FieldSpec::from_id("c1"));  // a repeated id keeps its later column's cell
    // By column: DOUBLE reads "12.5" as 12.5 but keeps "n/a" as text; STRING keeps 1.50 as
    // written; an untyped 3 is a number; INT and LONG take "+4" and "1e3"; true and the object
    // become text; null for c7 leaves no cell. The tenth value goes to the second c1 and replaces
    // "n/a".
    auto values = json::parse(R"(["12.5", "n/a", 1.50, 3, "+4", "1e3", true, null, {"a": [1]}, "later"])");
    ASSERT_TRUE(values);
    std::vector<json::Value> cells(values->as_array()->begin(), values->as_array()->end());
    const CellMap row = build_row(cells, columns);
    const CellMap expected{
        {"c0", 12.5},      {"c1", std::string("later")}, {"c2", std::string("1.50")}, {"c3", 3.0},
        {"c4", 4.0},       {"c5", 1000.0},               {"c6", std::string("true")},
        {"c8", std::string(R"({"a":[1]})")},
    };
    EXPECT_EQ(row, expected);

    // One value for ten columns gives one cell.
    std::vector<json::Value> short_values{json::Value(1)};
    EXPECT_EQ(build_row(short_values, columns).size(), 1u);  // columns beyond the values are ignored
}

TEST(DataReply, TreeWithTotalsGroupsAndLeaves) {
    // The root's aggregates are the totals and its children the rows; a node's aggregates and a
    // leaf's values go to the columns by position.
    const DataReply reply = read_data_reply(kId, R"({"tree": {
        "columns": [{"id": "qty", "returnType": "DOUBLE"}, {"id": "book"}],
        "root": {"aggregates": [30, "all"], "children": {
            "B1": {"aggregates": [20, "B1"], "leaves": [{"values": [12.0, "x"]}, {"values": [null, "y"]}],
                   "children": {"deep": {"aggregates": [1]}}},
            "B2": {"aggregates": [10]}}}}})");
    ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(reply.form));
    const dataview::TreeAnswer& tree = std::get<DataReply::Tree>(reply.form).answer;
    ASSERT_TRUE(tree.totals);
    EXPECT_EQ(tree.totals->at("book"), CellValue(std::string("all")));
    ASSERT_EQ(tree.rows.size(), 2u);
    const RowNode b1 = tree.rows.to_nodes()[0];
    EXPECT_EQ(b1.label, "B1");
    ASSERT_EQ(b1.children.size(), 3u);  // sub-groups first, then leaves
    EXPECT_EQ(b1.children[0].label, "deep");
    // A leaf is labelled by the text of its first column, so 12.0 gives "12" and the null of the
    // next leaf gives an empty label.
    EXPECT_EQ(b1.children[1].label, "12");
    EXPECT_EQ(b1.children[1].cells.at("book"), CellValue(std::string("x")));
    EXPECT_EQ(b1.children[2].label, "");
    // B2 has one aggregate for two columns, so book has no cell.
    EXPECT_EQ(tree.rows.to_nodes()[1].cells, (CellMap{{"qty", 10.0}}));

    // Null makes no cell, and aggregates without a cell count as no totals.
    const DataReply bare = read_data_reply(kId, R"({"tree": {"columns": [{"id": "a"}], "root": {"aggregates": [null]}}})");
    EXPECT_FALSE(std::get<DataReply::Tree>(bare.form).answer.totals);
}

TEST(DataReply, PivotKeysAndFan) {
    // Two row columns, two measures; the column tree A/B, A/C, D gives three keys.
    const std::string head = R"({"pivot": {"columns": [{"id": "r1"}, {"id": "r2"}],
        "pivotColumns": [{"id": "m1"}, {"id": "m2"}],
        "columnTree": {"children": {"A": {"children": {"B": {}, "C": {}}}, "D": {}}},
        "rowTree": {"children": {"G": {"aggregates": )";
    test_support::LogCapture log;
    // Two row cells come first, then two measures for each key in turn: "g" and 1, then 10, 11 for
    // A / B, 20, 21 for A / C and 30, 31 for D.
    const DataReply full = read_data_reply(kId, head + R"(["g", 1, 10, 11, 20, 21, 30, 31]}}}}})");
    ASSERT_TRUE(std::holds_alternative<DataReply::Pivot>(full.form));
    const dataview::PivotAnswer& pivot = std::get<DataReply::Pivot>(full.form).answer;
    // A key is the path to a leaf of the column tree, so A alone is none.
    EXPECT_EQ(pivot.pivot_keys, (std::vector<std::string>{"A / B", "A / C", "D"}));
    EXPECT_FALSE(pivot.totals);  // the root has neither aggregates nor cells
    ASSERT_EQ(pivot.rows.size(), 1u);
    EXPECT_EQ(pivot.rows.to_nodes()[0].label, "G");
    EXPECT_EQ(pivot.rows.to_nodes()[0].cells, (CellMap{{"r1", std::string("g")}, {"r2", 1.0}}));
    EXPECT_EQ(pivot.rows.to_nodes()[0].pivot_cells.at("D"), (CellMap{{"m1", 30.0}, {"m2", 31.0}}));
    EXPECT_FALSE(log.contains("pivot fan"));

    // After the row cells come five values where 3 x 2 = 6 are due. They are dealt out by
    // position: null leaves m2 of A / C out, and D gets m1 alone. The mismatch is logged and the
    // row kept.
    const DataReply short_fan = read_data_reply(kId, head + R"(["g", 1, 10, 11, 20, null, 30]}}}}})");
    const RowNode row = std::get<DataReply::Pivot>(short_fan.form).answer.rows.to_nodes()[0];
    EXPECT_EQ(row.pivot_cells.at("A / C"), (CellMap{{"m1", 20.0}}));
    EXPECT_EQ(row.pivot_cells.at("D"), (CellMap{{"m1", 30.0}}));  // the third key gets one measure
    EXPECT_TRUE(log.contains("[velmar-dataview] pivot fan of 5 cells for 3 keys x 2 measures on 'G'"));

    // The root's null gives no cell for r, but the 5 for K is enough for a totals row.
    const DataReply with_total = read_data_reply(kId, R"({"pivot": {"columns": [{"id": "r"}],
        "pivotColumns": [{"id": "m"}], "columnTree": {"children": {"K": {}}},
        "rowTree": {"aggregates": [null, 5]}}})");
    const auto& total = std::get<DataReply::Pivot>(with_total.form).answer.totals;
    ASSERT_TRUE(total);
    EXPECT_EQ(total->label, "Total");
    EXPECT_TRUE(total->cells.empty());
    EXPECT_EQ(total->pivot_cells.at("K"), (CellMap{{"m", 5.0}}));
}

// Rows as one text: labels, cells and children, depth first.
std::string rows_text(const std::vector<RowNode>& rows) {
    std::string out;
    for (const RowNode& row : rows) {
        out += row.label + "{";
        // Cells come out by id and not by column order, so two readers' rows can be compared as
        // text; children follow inside the braces.
        for (const auto& [id, cell] : row.cells) out += id + "=" + cell_text(cell) + ";";
        out += rows_text(row.children) + "}";
    }
    return out;
}

// The common shape is read straight from the parsed document; any other shape the records allow
// (positional nodes and leaves) reads to the same rows, and what they refuse keeps their texts.
TEST(DataReply, EveryShapeReadsAsTheRecordsSay) {
    const std::string columns = R"("columns": [{"id": "a", "returnType": "DOUBLE"}, {"id": "b"}])";
    // The member "extra" is unknown and passed over, its repeated key included.
    const std::string plain = R"({"tree": {)" + columns + R"(, "root": {"aggregates": [3, "all"], "children": {
        "G": {"leaves": [{"values": [1, "x"]}, {"values": [2, "y"]}], "extra": {"k": 1, "k": 2}}}}}})";
    // Positional nodes are aggregates, leaves, children, with the last left out for G; a leaf is a
    // list holding its values.
    const std::string positional = R"({"tree": {)" + columns + R"(, "root": [[3, "all"], [], {
        "G": [[], [[[1, "x"]], [[2, "y"]]]]}]}})";
    const std::string expected = "G{1{a=1;b=x;}2{a=2;b=y;}}";
    for (const std::string& text : {plain, positional}) {
        const DataReply reply = read_data_reply(kId, text);
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(reply.form)) << text;
        const dataview::TreeAnswer& tree = std::get<DataReply::Tree>(reply.form).answer;
        EXPECT_EQ(rows_text(tree.rows.to_nodes()), expected);
        EXPECT_EQ(tree.totals, (CellMap{{"a", 3.0}, {"b", std::string("all")}}));
    }

    // A grouping value given twice is two groups, as the records read it.
    const DataReply twice = read_data_reply(kId, R"({"tree": {"root": {"children": {"G": {}, "G": {"aggregates": [1]}}}}})");
    EXPECT_EQ(std::get<DataReply::Tree>(twice.form).answer.rows.size(), 2u);

    struct Refused {
        const char* text;
        const char* error;
    };
    // The texts are compared whole, position included. The column is one past the text at fault:
    // in the first case the second "aggregates" fills columns 39 to 50 and the message says 51.
    const Refused kRefused[] = {
        {R"({"tree": {"root": {"aggregates": [1], "aggregates": [2]}}})",
         "unreadable data response: duplicate field `aggregates` at line 1 column 51"},
        {R"({"tree": {"root": {"leaves": null}}})",
         "unreadable data response: invalid type: null, expected a sequence at line 1 column 34"},
        {R"({"tree": {"root": {"children": {"x": {"leaves": [{"values": 1}]}}}}})",
         "unreadable data response: invalid type: integer `1`, expected a sequence at line 1 column 62"},
        {R"({"tree": {"root": {"children": null}}})",
         "unreadable data response: invalid type: null, expected a map of grouping value to node at line 1 column 36"},
        {R"({"tree": {"columns": [{"id": "a", "id": "b"}]}})",
         "unreadable data response: duplicate field `id` at line 1 column 39"},
        {R"({"pivot": {"rowTree": {"leaves": [{"values": []}, 5]}}})",
         "unreadable data response: invalid type: integer `5`, expected struct LeafDto at line 1 column 52"},
        {R"({"tree": {"root": {}}, "tree": {"root": {}}})",
         "unreadable data response: duplicate field `tree` at line 1 column 30"},
    };
    for (const Refused& refused : kRefused) {
        EXPECT_EQ(failed_of(read_data_reply(kId, refused.text)).errors, std::vector<std::string>{refused.error})
            << refused.text;
    }
}

// The fast readers take only what the document's reader takes: nesting stops at 127 levels on
// every path (the object, "tree" and "root" are three of them).
TEST(DataReply, NestingPastTheLimitIsRefusedOnEveryPath) {
    // Two levels give "[[]]".
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string kColumns[] = {"", R"("columns": [{"id": "a"}], )"};  // cells skipped, or read
    for (const bool positional : {false, true}) {
        for (const std::string& columns : kColumns) {
            const auto document = [&](int depth) {
                // A depth of 127 leaves 124 levels for the value, a depth of 128 leaves 125.
                const std::string value = nested(depth - 3);
                return positional ? R"({"tree": {)" + columns + R"("root": [)" + value + "]}}"
                                  : R"({"tree": {)" + columns + R"("root": {"aggregates": )" + value + "}}}";
            };
            // The trace shows a short document of the same shape, not one with 127 levels.
            SCOPED_TRACE(document(5));
            // Both sides of the limit are tried: 127 levels are read, 128 are not.
            EXPECT_TRUE(std::holds_alternative<DataReply::Tree>(read_data_reply(kId, document(127)).form));
            const DataReply deeper = read_data_reply(kId, document(128));
            ASSERT_TRUE(std::holds_alternative<DataReply::Failed>(deeper.form));
            EXPECT_NE(failed_of(deeper).errors.front().find("recursion limit"), std::string::npos);
        }
    }
}

// A cell of every kind reads in the one pass over a plain answer as the records read it from the
// same answer in positional form; numbers to the bit (a whole number past 64 bits, overflow,
// "-0"), and in a text column as their written text.
// Leaves in the usual form are read straight from the text; any other form, and any fault, is
// read by the reader's steps or left to the document's reader. Each comes out as the document's
// reader reads it (the root before its columns is always left to it).
TEST(DataReply, LeavesInEveryFormReadAsTheDocumentReadsThem) {
    const std::string columns = R"("columns": [{"id": "t", "returnType": "STRING"},
        {"id": "d", "returnType": "DOUBLE"}, {"id": "x"}])";
    const char* kLeaves[] = {
        R"({"values":["a",1,2.5]},{"values":["b",-0,-12.25]})",
        R"( { "values" : [ "a" , 1 , 2.5 ] } , {"values":["b"]})",
        R"({"values":["a",1],"extra":true})",
        R"({"extra":[1],"values":["a",1]})",
        R"({"val\u0075es":["a",1]})",
        R"({"values":["a\"b",1]},{"values":["\u00e9t\u00e9",2]})",
        "{\"values\":[\"\xC3\xA9\",1]}",
        R"({"values":["a",1e3,1E-2]})",
        R"({"values":["a",123456789012345678,1234567890123456789]})",
        R"({"values":["a",12345678901234567890]})",
        R"({"values":["a",1,2,"beyond"]})",
        R"({"values":[]},{"values":["after"]})",
        R"({"values":["1.5","2.5","x"]})",
        R"({"values":[12,"12","12abc"]})",
        R"({"values":[null,true,false]})",
        R"({"values":[[1],{"k":"v"},"n"]})",
        R"({"values":["a",1.0000000000000002,0.1234567890123456]})",
        // Plain leaves around one read the usual way, and texts past sixteen bytes:
        R"({"values":["a",1]},{"values":["a\"b",2]},{"values":["c",3]} ,{"values":["d",4]})",
        R"({"values":["a",1]} , {"values":["b",2]},{"extra":1,"values":["c",3]},{"values":["d",4]})",
        R"({"values":["a text longer than sixteen bytes, and some",1]},{"values":["0123456789abcdef\n",2]})",
        "{\"values\":[\"0123456789abcdefgh\xC3\xA9\",1]},{\"values\":[\"0123456789abcdefgh\",2]}",
        // Faults, which both read as unreadable answers:
        R"({"values":["a",1,]})",
        R"({"values":["a",1]},{"values":["b",2]},)",
        R"({"values":["a",1]},{"values":["b",2]}{"values":["c",3]})",
        R"({"values":["a",01]})",
        R"({"values":["a",-]})",
        R"({"values":["a",1.]})",
        R"({"values":["a",1]},{"values":["b",2]} x)",
        R"({"values":["a"],"values":["b"]})",
        R"({"values":["a",1})",
        R"({"values":["a",1])",  // the leaf's brace missing, the text's count of them right
        "{\"values\":[\"a\x01\",1]}",
    };
    for (const char* leaves : kLeaves) {
        SCOPED_TRACE(leaves);
        const std::string plain = R"({"tree": {)" + columns + R"(, "root": {"leaves": [)" + leaves + "]}}}";
        // The same leaves with the columns last take the document's reader, whose result is the
        // expected one.
        const std::string late = R"({"tree": {"root": {"leaves": [)" + std::string(leaves) + "]}, " + columns + "}}";
        const DataReply read = read_data_reply(kId, plain);
        const DataReply expected = read_data_reply(kId, late);
        ASSERT_EQ(read.form.index(), expected.form.index());
        // A fault must fail on both sides; there are no rows to compare then.
        if (!std::holds_alternative<DataReply::Tree>(expected.form)) continue;
        EXPECT_EQ(rows_text(std::get<DataReply::Tree>(read.form).answer.rows.to_nodes()),
                  rows_text(std::get<DataReply::Tree>(expected.form).answer.rows.to_nodes()));
    }
}

// A node's members in any order give the same rows, its groups before its leaves, as the
// document's reader reads them (the root before its columns is left to it).
TEST(DataReply, ANodesMembersInAnyOrderGiveTheSameRows) {
    const std::string columns = R"("columns": [{"id": "a", "returnType": "DOUBLE"}, {"id": "b"}])";
    std::vector<std::string> members = {
        R"("aggregates": [1, "g"])",
        R"("leaves": [{"values": [2, "x"]}, {"values": [3, "y"]}])",
        R"("children": {"C": {"leaves": [{"values": [4, "z"]}], "children": {"D": {}}}, "E": {"aggregates": [5]}})",
    };
    // next_permutation goes on from the current order and stops after the last, so it covers all
    // six orders only when it starts from the sorted one.
    std::sort(members.begin(), members.end());
    do {
        const std::string node = "{" + members[0] + ", " + members[1] + ", " + members[2] + "}";
        SCOPED_TRACE(node);
        // H follows G, so anything an order of G's members left behind would show in H's row.
        const std::string root = R"("root": {"children": {"G": )" + node + R"(, "H": {"leaves": [{"values": [6]}]}}})";
        // Read in the one pass, not left to the other readers.
        const auto streamed = read_tree_stream(R"({"tree": {)" + columns + ", " + root + "}}");
        const DataReply expected = read_data_reply(kId, R"({"tree": {)" + root + ", " + columns + "}}");
        // An empty result would mean that the pass gave up; read_data_reply would hide that by
        // using another reader.
        ASSERT_TRUE(streamed && streamed->tree);
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(expected.form));
        EXPECT_EQ(rows_text(streamed->tree->rows.to_nodes()),
                  rows_text(std::get<DataReply::Tree>(expected.form).answer.rows.to_nodes()));
        // Also compared with a fixed text, so that an error shared by both readers shows: G's own
        // cells, then groups C (with D before its leaf) and E, then leaves 2 and 3.
        EXPECT_EQ(rows_text(streamed->tree->rows.to_nodes()),
                  "G{a=1;b=g;C{D{}4{a=4;b=z;}}E{a=5;}2{a=2;b=x;}3{a=3;b=y;}}H{6{a=6;}}");
    } while (std::next_permutation(members.begin(), members.end()));
}

TEST(DataReply, EveryCellReadsInOnePassAsTheRecordsReadIt) {
    const std::string columns = R"("columns": [{"id": "t", "returnType": "STRING"},
        {"id": "d", "returnType": "DOUBLE"}, {"id": "x"}])";
    // Each list goes to a text, a number and an untyped column. Among them are numbers written as
    // text and text that only starts like a number, both ends of the signed 64-bit range and one
    // past them, fractions that need correct rounding (9007199254740993.5 is past 2^53 =
    // 9007199254740992), exponents beyond a double, nested values, and lists longer or shorter
    // than the columns.
    const char* kValues[] = {
        R"(["a", 1, 2])",
        R"([12, "1.5", "12abc"])",
        R"([-0, -0, -0.0])",
        R"([1.25e2, 9223372036854775807, -9223372036854775808])",
        R"([0.1, 123456789.012345, -0.000000000000001])",
        R"([9007199254740993.5, 1234567890.1234567, 0.30000000000000004])",
        R"([9223372036854775808, 18446744073709551616, -9223372036854775809])",
        R"([1e400, -1e400, 1e-400])",
        R"([true, false, null])",
        R"([[1, {"k": "v"}], {"a": [true]}, "\u00e9\n\""])",
        R"([null, null, null, "beyond the columns"])",
        R"(["kept before", 2.5e1, "a cell read the usual way"])",
        R"([])",
    };
    // Compares numbers by their bytes, as == would take 0.0 and -0.0 as equal and NaN as unequal
    // to itself. The size check comes first, since the loop tests only the end of a.
    const auto bits_equal = [](const CellMap& a, const CellMap& b) {
        if (a.size() != b.size()) return false;
        for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
            // The same index means the same kind, so the std::get below cannot throw.
            if (left->first != right->first || left->second.index() != right->second.index()) return false;
            if (const double* number = std::get_if<double>(&left->second)) {
                if (std::memcmp(number, &std::get<double>(right->second), sizeof(double)) != 0) return false;
            } else if (left->second != right->second) {
                return false;
            }
        }
        return true;
    };
    for (const char* values : kValues) {
        SCOPED_TRACE(values);
        const std::string plain = R"({"tree": {)" + columns + R"(, "root": {"leaves": [{"values": )" + values + "}]}}}";
        // The root is a list here, with no aggregates and one leaf, itself a list holding the
        // values.
        const std::string positional = R"({"tree": {)" + columns + R"(, "root": [[], [[)" + values + "]]]}}";
        const DataReply one_pass = read_data_reply(kId, plain);
        const DataReply exact = read_data_reply(kId, positional);
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(one_pass.form));
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(exact.form));
        const auto read = std::get<DataReply::Tree>(one_pass.form).answer.rows.to_nodes();
        const auto expected = std::get<DataReply::Tree>(exact.form).answer.rows.to_nodes();
        // An empty list of values still makes a row.
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(read[0].label, expected[0].label);
        EXPECT_TRUE(bits_equal(read[0].cells, expected[0].cells)) << rows_text(read) << " vs " << rows_text(expected);
    }
    // The root before its columns is left to the document's reader, with the same rows.
    const DataReply late = read_data_reply(
        kId, R"({"tree": {"root": {"leaves": [{"values": ["a", "1.5"]}]}, )" + columns + "}}");
    ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(late.form));
    // The text "1.5" becomes a number in the DOUBLE column; d is printed before t because it sorts
    // first.
    EXPECT_EQ(rows_text(std::get<DataReply::Tree>(late.form).answer.rows.to_nodes()), "a{d=1.5;t=a;}");
}

// Short texts are found by their bytes as a word before the store's table: texts of every length
// up to the word's and past it, sharing their first bytes, many more than that lookup has room
// for, each still gets its own text, as the exact reader gives it.
TEST(DataReply, ShortTextsReadInOnePassAsTheRecordsReadThem) {
    const std::string columns = R"("columns": [{"id": "t", "returnType": "STRING"}, {"id": "u", "returnType": "STRING"}])";
    std::string leaves, positional_leaves;
    for (int leaf = 0; leaf < 12'000; ++leaf) {
        // The first text is a prefix of 0 to 9 characters. The second steps through 0 to 8999 in
        // scattered order: 7919 and 9000 share no factor, so the first 9,000 leaves give 9,000
        // different texts (0, 7919, 6838 and so on) and the last 3,000 repeat some of them.
        const std::string values = "[\"" + std::string("B1234567x").substr(0, static_cast<std::size_t>(leaf % 10)) +
                                   "\", \"" + std::to_string((leaf * 7919) % 9000) + "\"]";
        leaves += std::string(leaf > 0 ? "," : "") + R"({"values": )" + values + "}";
        positional_leaves += std::string(leaf > 0 ? "," : "") + "[" + values + "]";
    }
    // Read by the single pass directly, so another reader's result cannot be taken for its own.
    const auto streamed = read_tree_stream(R"({"tree": {)" + columns + R"(, "root": {"leaves": [)" + leaves + "]}}}");
    const DataReply exact =
        read_data_reply(kId, R"({"tree": {)" + columns + R"(, "root": [[], [)" + positional_leaves + "]]}}");
    ASSERT_TRUE(streamed && streamed->tree);
    ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(exact.form));
    EXPECT_EQ(rows_text(streamed->tree->rows.to_nodes()),
              rows_text(std::get<DataReply::Tree>(exact.form).answer.rows.to_nodes()));
}

// Answers of several megabytes have their rows made by a few threads: the rows are those of the
// exact reader (positional nodes go through it), in order, and a bad leaf anywhere still gets
// the exact reader's text.
TEST(DataReply, LargeAnswersReadAsSmallOnes) {
    // The same rows in object form (read from the document, split) and positional form (the
    // exact reader), under columns with distinct ids and with a repeated one (its later
    // non-empty cell wins).
    const auto answers = [](const std::string& columns) {
        std::string plain = R"({"tree": {)" + columns + R"(, "root": {"aggregates": [null, 1, "t"], "children": {)";
        std::string positional = R"({"tree": {)" + columns + R"(, "root": [[null, 1, "t"], [], {)";
        for (int group = 0; group < 40; ++group) {
            const std::string name = std::string(group > 0 ? "," : "") + "\"G" + std::to_string(group) + "\"";
            // Each group has one sub-group and 3,000 leaves; the object form gives the children
            // first, while the positional form has to give the leaves first.
            plain += name + R"(:{"children": {"sub": {"aggregates": [)" + std::to_string(group) + R"(]}}, "leaves": [)";
            positional += name + R"(:[[], [)";
            for (int leaf = 0; leaf < 3000; ++leaf) {
                // Leaf 1 of group 39 is ["L1", 1.5, "x39"]; when the leaf's number divides by
                // three, the last value is null.
                const std::string values = "[\"L" + std::to_string(leaf) + "\", " + std::to_string(leaf) + ".5, " +
                                           (leaf % 3 == 0 ? std::string("null") : "\"x" + std::to_string(group) + "\"") +
                                           "]";
                plain += std::string(leaf > 0 ? "," : "") + R"({"values": )" + values + "}";
                positional += std::string(leaf > 0 ? ",[" : "[") + values + "]";
            }
            plain += "]}";
            positional += R"(], {"sub": [[)" + std::to_string(group) + "]]}]";
        }
        return std::pair{plain + "}}}}", positional + "}]}}"};
    };
    struct Case {
        const char* columns;
        CellMap second_leaf;
        const char* second_label;
    };
    // With b repeated, leaf 1 has "L1" and then "x39" for it; the later one wins and is also the
    // label, as b is the first column.
    const Case kCases[] = {
        {R"("columns": [{"id": "b", "returnType": "STRING"}, {"id": "a", "returnType": "DOUBLE"}, {"id": "c"}])",
         CellMap{{"a", 1.5}, {"b", std::string("L1")}, {"c", std::string("x39")}}, "L1"},
        {R"("columns": [{"id": "b", "returnType": "STRING"}, {"id": "a", "returnType": "DOUBLE"}, {"id": "b"}])",
         CellMap{{"a", 1.5}, {"b", std::string("x39")}}, "x39"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.columns);
        const auto [plain, positional] = answers(c.columns);
        // 120,000 leaves of about 36 bytes make some 4.3 million, just over 4 MiB (4,194,304), so
        // cutting the groups or leaves much would fail here.
        ASSERT_GT(plain.size(), std::size_t{4} << 20);  // large enough to be split
        const DataReply fast = read_data_reply(kId, plain);
        const DataReply exact = read_data_reply(kId, positional);
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(fast.form));
        ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(exact.form));
        const dataview::TreeAnswer& rows = std::get<DataReply::Tree>(fast.form).answer;
        ASSERT_EQ(rows.rows.size(), 40u);
        // One sub-group and 3,000 leaves.
        ASSERT_EQ(rows.rows.to_nodes()[39].children.size(), 3001u);
        EXPECT_EQ(rows.rows.to_nodes()[39].children[0].label, "sub");
        // Leaf 0 ends in null, which does not replace "L0" under the repeated b and makes no cell
        // for c, so both cases expect the same.
        EXPECT_EQ(rows.rows.to_nodes()[39].children[1].cells, (CellMap{{"a", 0.5}, {"b", std::string("L0")}}));
        EXPECT_EQ(rows.rows.to_nodes()[39].children[2].cells, c.second_leaf);
        EXPECT_EQ(rows.rows.to_nodes()[39].children[2].label, c.second_label);
        EXPECT_EQ(rows_text(rows.rows.to_nodes()), rows_text(std::get<DataReply::Tree>(exact.form).answer.rows.to_nodes()));
        EXPECT_EQ(rows.totals, std::get<DataReply::Tree>(exact.form).answer.totals);

        std::string bad = plain;
        // The last leaf is spoiled, so the fault lies at the far end of the text. "values" becomes
        // 7 and the old list moves to "v", which keeps the JSON well formed: only the type is
        // wrong.
        const std::size_t last_leaf = bad.rfind(R"({"values": )");
        bad.replace(last_leaf, std::string_view(R"({"values": )").size(), R"({"values": 7, "v": )");
        // The errors are copied, as the reply they come from is gone after this statement.
        const auto errors = failed_of(read_data_reply(kId, bad)).errors;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("unreadable data response: invalid type: integer `7`, expected a sequence"))
            << errors[0];
    }
}

TEST(DataReply, DocumentsNeedTheirSpecificationAndData) {
    const char* tree = R"("tree": {"columns": [{"id": "a"}], "root": {"children": {"x": {}}}})";
    // Doubled braces are single ones in a fmt format; tree goes in as a bare member without braces
    // of its own.
    auto document = read_data_document(fmt::format(R"({{"dataViewSpecDTO": {{"name": "v", "dataSpec": {{"type": "T"}}}},
        "metadata": {{"warningMessages": ["w"]}}, {}}})", tree));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->spec.name, "v");
    EXPECT_EQ(document->warnings, std::vector<std::string>{"w"});
    EXPECT_EQ(std::get<dataview::TreeAnswer>(document->data).rows.to_nodes().at(0).label, "x");

    // Refused in turn: no specification, no data, errors beside the data, and text that is not
    // JSON.
    EXPECT_FALSE(read_data_document(fmt::format("{{{}}}", tree)));
    EXPECT_FALSE(read_data_document(R"({"dataViewSpecDTO": {"name": "v", "dataSpec": {"type": "T"}}})"));
    EXPECT_FALSE(read_data_document(R"({"dataViewSpecDTO": {"name": "v", "dataSpec": {"type": "T"}}, "errors": ["e"],
        "tree": {"root": {}}})"));
    EXPECT_FALSE(read_data_document("{"));
}

TEST(DataReply, DistinctValuesMostRowsFirst) {
    const DataViewSpec spec = values_spec(DataSpec{.type = "Trade", .user_id = "u1", .properties = {}}, "Trade.book");
    // The whole text is compared, so the order of members counts; the empty properties write
    // nothing.
    EXPECT_EQ(json::write(spec.to_json()),
              R"({"name":"Distinct values of Trade.book","description":"Value discovery for Trade.book",)"
              R"("category":"discovery","dataSpec":{"type":"Trade","userId":"u1"},)"
              R"("rowGroupings":[{"id":"Trade.book"}],"columnGroupings":[],)"
              R"("columns":[{"id":"Trade.book","aggregationType":"COUNT"}],"pivotColumns":[]})");

    dataview::TreeAnswer tree;
    const auto group = [](const char* label, std::optional<CellValue> count) {
        RowNode node{.label = label};
        if (count) node.cells.emplace("f", *count);
        return node;
    };
    // The text "5" is read as a number and puts b first; a and c tie at 2 and keep their order; d
    // without a count and e with an unreadable one come last, again in order.
    tree.rows = {group("a", 2.0), group("b", std::string("5")), group("c", 2.0), group("d", std::nullopt),
                 group("e", std::string("n/a"))};
    EXPECT_EQ(distinct_values_from_tree(tree, "f"), (std::vector<std::string>{"b", "a", "c", "d", "e"}));
}

}  // namespace
}  // namespace velmar::velmar_dataview
