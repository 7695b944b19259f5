/*
 * Builds views from small hand-made answers and checks what comes back: the adopted tree, derived
 * bar ranges, shape signature, path lookups, initial sort, resolved table state, diff and change
 * marks. A test fills a BuildInputs with a spec and an answer, runs build_view (or tree_build for
 * the tree alone) and reads cells by node id and column index. Children keep the order in which
 * their labels first appear in the answer, so the tests address nodes by position. The performance
 * recorder is state shared by the whole process, so a test that uses it empties it first and
 * switches it off again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/build/decorate.hpp"
#include "dataview/dataview/tests/rows.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dataview {
namespace {

using testing_rows::row;

using table::kRootNode;
using table::NodeId;
using table::TableValue;

// Leaving totals out gives an answer without a totals map, and then no Total row is built; passing
// a map adds Total as the last child of the root. The result is shared and const, so one answer
// can serve as both current and previous input.
SharedViewData answer(std::vector<RowNode> rows, std::optional<CellMap> totals = std::nullopt) {
    return std::make_shared<const ViewData>(ViewData{TreeAnswer{std::move(totals), std::move(rows)}});
}

// Sets a single row grouping, yet the answers below may nest deeper than one level: the tree
// follows the nesting of the rows, not the number of groupings. Tests that depend on the groupings
// replace or clear them afterwards.
DataViewSpec spec_of(std::vector<FieldSpec> columns) {
    DataViewSpec spec;
    spec.name = "Book";
    spec.row_groupings = {FieldSpec::from_id("desk")};
    spec.columns = std::move(columns);
    return spec;
}

// No display name is set, so names derived from the field fall back to its id: a "size" bar yields
// "size#MaxPositive", while a field named "Exposure" yields "Exposure#MaxPositive" from that name.
FieldSpec column(std::string id, std::optional<std::string> cell_type = std::nullopt) {
    FieldSpec field = FieldSpec::from_id(id);
    if (cell_type) field.cell_type = WireCellType{.type = *cell_type};
    return field;
}

TEST(TreeBuild, AdoptsTheAnswerWithTotals) {
    const DataViewSpec spec = spec_of({column("pnl"), column("name")});
    BuildInputs inputs;
    inputs.spec = spec;
    // "other" on row B matches no column of the spec, so the build has to accept a cell that has
    // nowhere to go. Column 0 is "pnl" and column 1 is "name", following the order of the spec.
    inputs.answer = answer({row("A", {{"pnl", 1.0}}, {row("x", {{"pnl", 2.0}, {"name", std::string("n")}})}),
                            row("B", {{"pnl", 3.0}, {"other", 9.0}}),
                            row("A", {{"name", std::string("second")}})},
                           CellMap{{"pnl", 6.0}});
    const BuiltView view = build_view(inputs);
    const AnswerTree& tree = view.data->tree;
    ASSERT_EQ(tree.children(kRootNode).size(), 3u);  // A (twice in the answer), B, Total
    const NodeId a = tree.children(kRootNode)[0];
    const NodeId total = tree.children(kRootNode)[2];
    EXPECT_EQ(tree.path_of(total), "Total");
    EXPECT_EQ(tree.node_cell_value(total, 0), TableValue::real(6.0));
    // The repeated label lands on one node: the second row overwrites the values it names.
    EXPECT_EQ(tree.node_cell_value(a, 0), TableValue::real(1.0));
    EXPECT_EQ(tree.node_cell_value(a, 1), TableValue::text("second"));
    // Paths join the labels with the 0x1f separator. The hex escape ends before the x because x is
    // not a hex digit; a child label starting with a digit or a to f would be swallowed by the
    // escape and need a split literal.
    EXPECT_EQ(tree.path_of(tree.children(a)[0]), "A\x1fx");
    EXPECT_FALSE(view.empty);
    EXPECT_EQ(view.leaf_count, 3u);  // x, B and Total
    EXPECT_FALSE(view.diff);
    EXPECT_EQ(view.kind, ViewKind::kTree);

    // The Total row is an ordinary leaf for counting purposes, so totals without any rows still
    // make a view that is not empty, with one leaf. Only when rows and totals are both missing, as
    // in the next step, does the view count as empty.
    inputs.answer = answer({}, CellMap{{"pnl", 1.0}});
    const BuiltView totals_only = build_view(inputs);
    EXPECT_FALSE(totals_only.empty);
    EXPECT_EQ(totals_only.leaf_count, 1u);
    inputs.answer = answer({});
    const BuiltView nothing = build_view(inputs);
    EXPECT_TRUE(nothing.empty);
    EXPECT_EQ(nothing.leaf_count, 0u);
}

// Repeated labels meet at every level, also below a repeated parent, and the built tree's
// group lookups (a few siblings read, or the index rebuilt for many) find the adopted groups.
TEST(TreeBuild, RepeatedLabelsMeetBelowRepeatedParents) {
    // B gets 600 distinct labels and then "m7" once more. The repeat must not add a 601st child:
    // it writes its name into the existing child at position 7, which keeps its place.
    std::vector<RowNode> many;
    for (int at = 0; at < 600; ++at) many.push_back(row("m" + std::to_string(at), {{"pnl", double(at)}}));
    many.push_back(row("m7", {{"name", std::string("again")}}));
    // The first "deep" carries no cells and the second carries 4.0, so finding 4.0 on x's first
    // child proves that the merge reached the third level. A's children come out as x, y, z: x
    // merges, z is appended after what the first A brought. This local hides the helper of the
    // same name.
    const TreeAnswer answer{std::nullopt,
                            {row("A", {}, {row("x", {{"pnl", 1.0}}, {row("deep", {})}), row("y", {})}),
                             row("B", {}, std::move(many)),
                             row("A", {}, {row("x", {}, {row("deep", {{"pnl", 4.0}}), row("other", {})}), row("z", {})})}};
    TableData data = tree_build(spec_of({column("pnl"), column("name")}), answer, false);
    AnswerTree& tree = data.tree;
    ASSERT_EQ(tree.children(kRootNode).size(), 2u);
    const NodeId a = tree.children(kRootNode)[0];
    ASSERT_EQ(tree.children(a).size(), 3u);  // x, y, z
    const NodeId x = tree.children(a)[0];
    ASSERT_EQ(tree.children(x).size(), 2u);  // deep, other
    EXPECT_EQ(tree.node_cell_value(tree.children(x)[0], 0), TableValue::real(4.0));
    const NodeId b = tree.children(kRootNode)[1];
    ASSERT_EQ(tree.children(b).size(), 600u);
    EXPECT_EQ(tree.node_cell_value(tree.children(b)[7], 1), TableValue::text("again"));

    // insert_group_path returns the existing node when the whole path is present. Comparing with
    // the ids read through children() shows that its lookup knows groups made by adoption, not
    // just ones it inserted itself.
    const TableValue path[] = {TableValue::text("A"), TableValue::text("x"), TableValue::text("deep")};
    EXPECT_EQ(tree.insert_group_path(kRootNode, path), tree.children(x)[0]);
    const TableValue wide[] = {TableValue::text("B"), TableValue::text("m599")};
    EXPECT_EQ(tree.insert_group_path(kRootNode, wide), tree.children(b)[599]);
    // Taken before the insertion because node ids are handed out densely: a new group gets the old
    // node count as its id. That makes the count both the expected id for "m600" and the proof
    // that a node was really added.
    const std::size_t before = tree.node_count();
    const TableValue fresh[] = {TableValue::text("B"), TableValue::text("m600")};
    EXPECT_EQ(tree.insert_group_path(kRootNode, fresh), before);
    EXPECT_EQ(tree.children(b).size(), 601u);
}

// Past 100,000 answer nodes the rows are made first and their cells placed after, by two threads
// that share out the groups: the cells come out as placed in one pass, a repeated label's later
// values over its earlier ones, one id's value in each of its columns.
TEST(TreeBuild, ALargeAnswerPlacesItsCellsAsOnePassDoes) {
    // The sizes are chosen around the threshold: 400 desks with 260 books give 104,000 leaves,
    // above 100,000 before the desks are even counted. Shrinking either number can take the test
    // below it, which the node count assertion then reports.
    std::vector<RowNode> desks{row("A", {{"pnl", 1.0}, {"name", std::string("first")}})};
    for (int desk = 0; desk < 400; ++desk) {
        std::vector<RowNode> books;
        // The value encodes the position: desk 2, book 5 holds 2005. Books stay below 1000, so no
        // two leaves share a value and a cell placed on the wrong row shows up as a mismatch.
        for (int book = 0; book < 260; ++book) books.push_back(row("Book " + std::to_string(book), {{"pnl", desk * 1000.0 + book}}));
        desks.push_back(row("Desk " + std::to_string(desk), {{"name", "desk " + std::to_string(desk)}}, std::move(books)));
    }
    desks.push_back(row("A", {{"pnl", 5.0}, {"name", std::string("last")}}));
    // This repeat gives no name, so the earlier "desk 399" text has to survive while pnl becomes
    // -1. Its nested Book 0 replaces 399000 with -2, which exercises overwriting below the top
    // level as well.
    desks.push_back(row("Desk 399", {{"pnl", -1.0}}, {row("Book 0", {{"pnl", -2.0}})}));
    // "pnl" is listed twice on purpose, as columns 0 and 2; a single id in the answer has to fill
    // both.
    const TableData data =
        tree_build(spec_of({column("pnl"), column("name"), column("pnl")}), TreeAnswer{std::nullopt, std::move(desks)}, false);
    const AnswerTree& tree = data.tree;
    ASSERT_GT(tree.node_count(), 100'000u);
    ASSERT_EQ(tree.children(kRootNode).size(), 401u);  // A and the desks
    const NodeId a = tree.children(kRootNode)[0];
    EXPECT_EQ(tree.node_cell_value(a, 0), TableValue::real(5.0));
    EXPECT_EQ(tree.node_cell_value(a, 1), TableValue::text("last"));
    EXPECT_EQ(tree.node_cell_value(a, 2), TableValue::real(5.0));
    for (int desk = 0; desk < 400; ++desk) {
        // Child 0 is A, which comes first in the answer, so desk n sits at position n + 1. The
        // later repeats of A and Desk 399 shift nothing.
        const NodeId group = tree.children(kRootNode)[desk + 1];
        ASSERT_EQ(tree.children(group).size(), 260u);
        // A desk's own pnl stays empty although its books have values, since these columns name no
        // aggregation. Desk 399 is the exception because the answer itself supplies a number for
        // it.
        EXPECT_EQ(tree.node_cell_value(group, 0), desk == 399 ? TableValue::real(-1.0) : TableValue::empty()) << desk;
        EXPECT_EQ(tree.node_cell_value(group, 1), TableValue::text("desk " + std::to_string(desk))) << desk;
        for (int book = 0; book < 260; ++book) {
            const NodeId leaf = tree.children(group)[book];
            const TableValue want = TableValue::real(desk == 399 && book == 0 ? -2.0 : desk * 1000.0 + book);
            // Both pnl columns are compared in one plain condition, and the first mismatch ends
            // the test. Otherwise a systematic misplacement could print a failure for each of
            // 104,000 leaves.
            if (tree.node_cell_value(leaf, 0) != want || tree.node_cell_value(leaf, 2) != want) {
                ADD_FAILURE() << "desk " << desk << " book " << book;
                return;
            }
        }
    }
}

TEST(TreeBuild, ColumnsRollUpsAndBarRanges) {
    struct Case {
        std::optional<std::string> word;
        table::TotalKind total;
    };
    // Matching is case sensitive: "SUM" rolls up but "sum" does not. Several words share one kind,
    // such as SUM with SUM_ABS and CONCAT with DISTINCT, and a running sum, like a missing word,
    // has no total.
    const Case cases[] = {
        {"SUM", table::TotalKind::kSum},      {"SUM_ABS", table::TotalKind::kSum},
        {"COUNT", table::TotalKind::kCount},  {"AVG", table::TotalKind::kMean},
        {"MIN", table::TotalKind::kMin},      {"MAX", table::TotalKind::kMax},
        {"CONCAT", table::TotalKind::kDistinct}, {"DISTINCT", table::TotalKind::kDistinct},
        {"CUM_SUM", table::TotalKind::kNone}, {"sum", table::TotalKind::kNone},
        {std::nullopt, table::TotalKind::kNone},
    };
    for (const Case& c : cases) {
        std::optional<AggregationType> word;
        if (c.word) word = AggregationType::from_wire(*c.word);
        EXPECT_EQ(total_kind_of(word), c.total) << c.word.value_or("(none)");
    }

    // The name differs from the id to show which one is used where: the column itself is keyed by
    // the id "exp", its range columns by the display name. A signed bar gets two range columns, a
    // plain bar one.
    FieldSpec exposure = column("exp", "SignedBar");
    exposure.name = "Exposure";
    const DataViewSpec spec = spec_of({exposure, column("size", "Bar")});
    const FieldColumns columns = columns_for_fields(spec.columns);
    std::vector<std::string> keys;
    for (const ViewColumn& view_column : columns.columns) keys.push_back(view_column.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"exp", "Exposure#MaxPositive", "Exposure#MinNegative",
                                              "size", "size#MaxPositive"}));
    EXPECT_EQ(columns.columns[0].cell_kind, 3);
    EXPECT_TRUE(columns.columns[1].hidden);
    // A placement pairs a field id with the index of its column. The derived range columns take up
    // indexes without having placements of their own: exp is at 0 with its ranges at 1 and 2, so
    // size lands at 3 and its range at 4.
    EXPECT_EQ(columns.placements[1], (std::pair<std::string, std::size_t>{"size", 3}));

    BuildInputs inputs;
    inputs.spec = spec;
    // Ranges are derived from the children of a group. For exp the values 5, -3 and 2 give a
    // largest positive of 5 and a smallest negative of -3; for size only 4 and 7 count, because
    // the text "n/a" is skipped, which gives 7.
    inputs.answer = answer({row("G", {}, {row("a", {{"exp", 5.0}, {"size", 4.0}}),
                                          row("b", {{"exp", -3.0}, {"size", 7.0}}),
                                          row("c", {{"exp", 2.0}, {"size", std::string("n/a")}})})});
    const BuiltView view = build_view(inputs);
    const NodeId group = view.data->tree.children(kRootNode)[0];
    EXPECT_EQ(view.data->tree.node_cell_value(group, 1), TableValue::real(5.0));
    EXPECT_EQ(view.data->tree.node_cell_value(group, 2), TableValue::real(-3.0));
    EXPECT_EQ(view.data->tree.node_cell_value(group, 4), TableValue::real(7.0));
}

TEST(BuiltView, ShapeSignature) {
    const DataViewSpec spec = spec_of({column("pnl")});
    // Runs a complete build per answer under one unchanged spec, so a difference between two
    // signatures can come only from the rows. The signature covers labels and nesting: moving x
    // from A to B changes it even though the set of labels stays the same.
    const auto shape = [&](SharedViewData data) {
        BuildInputs inputs;
        inputs.spec = spec;
        inputs.answer = std::move(data);
        return build_view(inputs).shape;
    };
    const std::uint64_t base = shape(answer({row("A", {{"pnl", 1.0}}, {row("x", {})}), row("B", {})}));
    EXPECT_EQ(base, shape(answer({row("A", {{"pnl", 1.0}}, {row("x", {})}), row("B", {})})));
    EXPECT_EQ(base, shape(answer({row("A", {{"pnl", 99.0}}, {row("x", {})}), row("B", {})})));  // values only
    EXPECT_NE(base, shape(answer({row("A", {}, {row("x", {})}), row("C", {})})));                // renamed
    EXPECT_NE(base, shape(answer({row("A", {}, {row("x", {})})})));                             // removed
    EXPECT_NE(base, shape(answer({row("A", {}), row("B", {}, {row("x", {})})})));                // moved
}

TEST(BuiltView, ALargeTreeReadsItsShapeBesideItsPaths) {
    // Past 100,000 nodes the shape, the rank order and the path index are made side by side, the
    // index by two threads; a small tree has them made in turn. Both find the same groups: where
    // a top-level label holding the separator spells the path of a nested group, the group met
    // last by one walk (the nested one) wins.
    const std::string shared = std::string("Desk 0") + table::kPathSeparator + "Book 1";
    // The same checks run on both sides of the threshold: 3 books a desk make 1,200 books, 260
    // make 104,000. Expectations inside the loop must therefore hold for either size or be
    // computed from books_a_desk.
    for (const int books_a_desk : {3, 260}) {
        SCOPED_TRACE(testing::Message() << "books a desk: " << books_a_desk);
        std::vector<RowNode> desks;
        for (int desk = 0; desk < 400; ++desk) {
            std::vector<RowNode> books;
            for (int book = 0; book < books_a_desk; ++book) {
                std::vector<RowNode> below;
                // Gives a single book a child, at the very path that the extra top-level label
                // spells. Both groups then own an x, so the two x rows collide on their path too.
                if (desk == 0 && book == 1) below.push_back(row("x", {}));
                books.push_back(row("Book " + std::to_string(book), {{"pnl", 1.0}}, std::move(below)));
            }
            desks.push_back(row("Desk " + std::to_string(desk), {}, std::move(books)));
        }
        desks.push_back(row(shared, {}, {row("x", {})}));
        BuildInputs inputs;
        inputs.spec = spec_of({column("pnl")});
        inputs.answer = answer(std::move(desks));
        // Discards spans left over from earlier work in the process, so that the set read below
        // holds this build's stages alone. Recording is switched off before the spans are read.
        ui_shell::perf_take_spans();
        ui_shell::perf_set_recording(true);
        const BuiltView view = build_view(inputs);
        ui_shell::perf_set_recording(false);
        std::set<std::string> spans;
        for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans()) spans.emplace(span.name);
        const table::TreeArena& tree = view.data->tree;
        EXPECT_EQ(tree.node_count() > 100'000u, books_a_desk == 260);
        EXPECT_EQ(view.shape, tree.fingerprint());
        EXPECT_TRUE(spans.contains("build.shape"));
        // With 3 books a desk this is 1200 + 1: Desk 0's Book 1 stops being a leaf because of its
        // x, and two x rows are added, so 1200 - 1 + 2 = 1201.
        EXPECT_EQ(view.leaf_count, 400u * books_a_desk + 1);  // the books but the one above an x, and both x
        for (const std::string& path : {std::string("Desk 399"), std::string("Desk 0") + table::kPathSeparator + "Book 2",
                                        std::string("Desk 200") + table::kPathSeparator + "Book 0"}) {
            ASSERT_TRUE(tree.group_by_path(path).has_value()) << path;
            EXPECT_EQ(tree.path_of(*tree.group_by_path(path)), path);
        }
        // The two x lie below different top-level groups, which a large tree indexes on different
        // threads: Desk 0's x is met last, as in one walk.
        const std::string nested = shared + table::kPathSeparator + "x";
        ASSERT_TRUE(tree.group_by_path(nested).has_value());
        EXPECT_EQ(tree.group_by_path(nested), tree.row_by_path(nested));  // Desk 0, Book 1, x
        // The nested group has Desk 0 as its parent while the colliding top-level group hangs from
        // the root, so the parent tells which of the two the index returned.
        EXPECT_NE(tree.parent(*tree.group_by_path(shared)), table::kRootNode);
    }
}

TEST(BuiltView, InitialSort) {
    const auto sorted = [](std::string id, std::string order, std::optional<std::int32_t> index,
                           bool hidden = false) {
        FieldSpec field = FieldSpec::from_id(id);
        field.sort_order = SortOrder::from_wire(order);
        field.sort_idx = index;
        field.hidden = hidden;
        return field;
    };
    struct Case {
        std::vector<FieldSpec> columns;
        std::optional<InitialSort> expected;
    };
    FieldSpec named = sorted("n", "DESCENDING", 1);
    named.name = "Named";
    // The flag in the expected value is true for descending. On equal indexes the earlier column
    // wins, a column with an index beats one without, and a hidden column is passed over even at
    // index 0. Lower-case "ascending" and "NONE" do not sort, and a named field is reported by its
    // name rather than its id.
    const Case cases[] = {
        {{sorted("a", "ASCENDING", 2), sorted("b", "DESCENDING", 2)}, InitialSort{"a", false}},
        {{sorted("a", "ASCENDING", std::nullopt), sorted("b", "DESCENDING", 5)}, InitialSort{"b", true}},
        {{sorted("h", "ASCENDING", 0, true), sorted("b", "ASCENDING", 3)}, InitialSort{"b", false}},
        {{sorted("a", "ascending", 0), sorted("b", "NONE", 0)}, std::nullopt},
        {{named}, InitialSort{"Named", true}},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        DataViewSpec spec;
        spec.columns = c.columns;
        EXPECT_EQ(initial_sort(spec), c.expected);
    }
}

TEST(BuiltView, DiffAndResolvedState) {
    const DataViewSpec spec = spec_of({column("pnl")});
    auto persisted = std::make_shared<TableStateRecord>();
    // "gone" stands for a row that has left the answer since the state was stored. Resolving
    // against the built tree drops it from both the collapsed set and the selection, while A stays
    // collapsed.
    persisted->collapsed = {"A", "gone"};
    persisted->selected = "gone";
    BuildInputs inputs;
    inputs.spec = spec;
    inputs.answer = answer({row("A", {{"pnl", 2.0}}, {row("x", {})})});
    inputs.persisted = persisted;
    inputs.show_changes = true;
    const BuiltView first = build_view(inputs);
    EXPECT_FALSE(first.diff);  // no previous answer: no diff, the switch is still recorded
    EXPECT_TRUE(first.show_changes);
    ASSERT_TRUE(first.table_state);
    EXPECT_FALSE(first.table_state->is_expanded("A"));
    EXPECT_EQ(first.table_state->collapsed()->size(), 1u);  // "gone" names no row
    EXPECT_FALSE(first.table_state->selected());

    // The answer just shown becomes the previous one. Only A's pnl moves, from 2.0 to 2.5, so the
    // diff lists one row and x is absent. These values are exact in binary, which is why the delta
    // can be compared with plain equality.
    inputs.previous = inputs.answer;
    inputs.answer = answer({row("A", {{"pnl", 2.5}}, {row("x", {})})});
    const BuiltView second = build_view(inputs);
    ASSERT_TRUE(second.diff);
    ASSERT_EQ(second.diff->rows.size(), 1u);
    EXPECT_EQ(second.diff->rows.at({"A"}).cells.at({"pnl", std::nullopt}).delta, 0.5);
}

// The spans and counts one build recorded, by name.
struct Recorded {
    std::set<std::string> spans;
    std::map<std::string, std::uint64_t> counts;
};
// Both stores are emptied before the build, because whatever an earlier test recorded would
// otherwise be reported as this build's. Durations are dropped and only names and count totals
// kept, so the results compare the same on any machine.
Recorded record_build(const BuildInputs& inputs, bool recording) {
    ui_shell::perf_take_spans();
    ui_shell::perf_take_counts();
    ui_shell::perf_set_recording(recording);
    build_view(inputs);
    ui_shell::perf_set_recording(false);
    Recorded out;
    for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans()) out.spans.emplace(span.name);
    for (const ui_shell::PerfCount& count : ui_shell::perf_take_counts()) out.counts[std::string(count.name)] = count.total;
    return out;
}

TEST(BuiltView, StagesAreTimedOnlyWhenTheyRun) {
    BuildInputs inputs;
    inputs.spec = spec_of({column("pnl"), column("size", "Bar")});
    inputs.answer = answer({row("A", {{"pnl", 1.0}}, {row("x", {{"pnl", 1.0}})})}, CellMap{{"pnl", 1.0}});
    // An empty previous answer and an empty state record are enough to make the diff and resolve
    // stages run: what matters is that they are present, not what they contain. Setting them to
    // null further down removes both stages.
    inputs.previous = answer({});
    inputs.persisted = std::make_shared<TableStateRecord>();

    const Recorded full = record_build(inputs, true);
    // The whole set is compared, so a new or renamed stage fails here too and has to be added to
    // this list.
    EXPECT_EQ(full.spans, (std::set<std::string>{"build.tree", "build.tree.adopt", "build.tree.derive",
                                                  "build.shape", "build.paths", "build.rank",
                                                  "build.resolve", "build.diff"}));
    // Root, A, x and Total, times the two placed fields (a range column is not placed).
    EXPECT_EQ(full.counts.at("build.nodes"), 4u);
    EXPECT_EQ(full.counts.at("build.cells"), 8u);

    inputs.previous = nullptr;
    inputs.persisted = nullptr;
    // Without paths the path index stage is skipped, but ranking still runs, so the two do not
    // depend on each other.
    inputs.with_paths = false;
    const Recorded lean = record_build(inputs, true);
    for (const char* skipped : {"build.diff", "build.resolve", "build.paths"}) {
        EXPECT_FALSE(lean.spans.contains(skipped)) << skipped;
    }
    EXPECT_TRUE(lean.spans.contains("build.rank"));

    const Recorded off = record_build(inputs, false);
    EXPECT_TRUE(off.spans.empty());
    EXPECT_TRUE(off.counts.empty());
}

TEST(ChangeDecoration, DeltaColumnsAndEmphasis) {
    // Each field covers one rule for companion columns. pnl and pnl2 share a display name, so the
    // second companion gets " [2]"; note holds text and gets none; qty has no values but its LONG
    // return type marks it as numeric; secret is hidden and gets none although its value changes.
    FieldSpec pnl = column("pnl");
    pnl.name = "P&L";
    pnl.format = "DP1";
    FieldSpec same_label = column("pnl2");
    same_label.name = "P&L";
    FieldSpec text = column("note");
    FieldSpec typed = column("qty");
    typed.return_type = ValueType::from_wire("LONG");
    FieldSpec hidden = column("secret");
    hidden.hidden = true;
    const DataViewSpec spec = spec_of({pnl, same_label, text, typed, hidden});

    BuildInputs inputs;
    inputs.spec = spec;
    inputs.show_changes = true;
    inputs.previous = answer({row("A", {{"pnl", 1.0}, {"pnl2", 5.0}, {"note", std::string("x")}, {"secret", 1.0}}),
                              row("Gone", {{"pnl", 1.0}})});
    inputs.answer = answer({row("A", {{"pnl", 3.5}, {"pnl2", 5.0}, {"note", std::string("y")}, {"secret", 2.0}}),
                            row("New", {{"pnl", 2.0}})},
                           CellMap{{"pnl", 5.5}});
    const BuiltView view = build_view(inputs);
    const TableData& data = *view.data;
    std::vector<std::string> keys;
    for (const ViewColumn& view_column : data.columns) keys.push_back(view_column.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pnl", "pnl2", "note", "qty", "secret", "P&L · Δ prev",
                                              "P&L · Δ prev [2]", "qty · Δ prev"}));
    EXPECT_EQ(data.columns[5].cell_kind, 4);
    // The companion takes over the format of the column it belongs to, so a change is printed like
    // the value.
    EXPECT_EQ(data.columns[5].format, "DP1");

    const auto children = data.tree.children(kRootNode);
    ASSERT_EQ(children.size(), 3u);  // A, New, Total; the removed row leaves no trace
    const NodeId a = children[0];
    const NodeId fresh = children[1];
    const NodeId total = children[2];
    // 3.5 - 1.0 = 2.5. An unchanged value leaves the companion cell empty rather than 0, and an
    // added row shows its full value, as if compared with nothing.
    EXPECT_EQ(data.cell(a, 5), TableValue::real(2.5));
    EXPECT_EQ(data.cell(a, 6), TableValue::empty());  // unchanged column
    EXPECT_EQ(data.cell(fresh, 5), TableValue::real(2.0));  // an added row's value
    EXPECT_EQ(data.cell(total, 5), TableValue::empty());    // totals are not compared
    // Emphasis marks added rows only: A has changed cells but is not emphasised, since its change
    // already shows in the companion column.
    EXPECT_FALSE(data.emphasised[a]);
    EXPECT_TRUE(data.emphasised[fresh]);
    EXPECT_FALSE(data.emphasised[total]);

    inputs.show_changes = false;
    EXPECT_EQ(build_view(inputs).data->columns.size(), 5u);  // the switch off: no marks
}

TEST(ChangeDecoration, NoGroupingsOnlyEmphasis) {
    DataViewSpec spec = spec_of({column("pnl")});
    // Without groupings no companion column is added, so the column count stays at 1. The row is
    // still emphasised, because the previous answer has no rows and A therefore counts as added.
    spec.row_groupings.clear();
    BuildInputs inputs;
    inputs.spec = spec;
    inputs.show_changes = true;
    inputs.previous = answer({});
    inputs.answer = answer({row("A", {{"pnl", 1.0}})});
    const BuiltView view = build_view(inputs);
    EXPECT_EQ(view.data->columns.size(), 1u);
    EXPECT_TRUE(view.data->emphasised[view.data->tree.children(kRootNode)[0]]);
}

// The tree column's key is taken by the groupings' keys (ids), not their display names.
TEST(ChangeDecoration, CompanionKeysAvoidTheTreeColumn) {
    DataViewSpec spec = spec_of({column("pnl")});
    // The grouping's id is spelled exactly like the companion key that pnl would get. The tree
    // column holds that key first, so the companion has to move on to " [2]".
    FieldSpec desk = FieldSpec::from_id("pnl · Δ prev");
    desk.name = "Desk";
    spec.row_groupings = {desk};
    BuildInputs inputs;
    inputs.spec = spec;
    inputs.show_changes = true;
    inputs.previous = answer({});
    inputs.answer = answer({row("A", {{"pnl", 1.0}})});
    const BuiltView view = build_view(inputs);
    EXPECT_EQ(tree_column_label(*view.data), "pnl · Δ prev");
    ASSERT_EQ(view.data->columns.size(), 2u);
    EXPECT_EQ(view.data->columns[1].key, "pnl · Δ prev [2]");

    spec.row_groupings = {FieldSpec::from_id("desk"), FieldSpec::from_id("book")};
    // The inputs hold their own copy of the spec, so the changed groupings reach the build only
    // after this assignment.
    inputs.spec = spec;
    EXPECT_EQ(tree_column_label(*build_view(inputs).data), "desk / book");
}

}  // namespace
}  // namespace velmar::dataview
