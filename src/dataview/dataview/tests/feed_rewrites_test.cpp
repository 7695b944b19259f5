/*
 * Checks the rewrites made to a specification that comes from a feed. A presentation holds
 * optional changes to hiding, order, sort and format; it can be applied to a base or derived from
 * a base and its edited form, and applying the derived one must give the edit back. Other tests
 * cover the ranking of column sorts, folding header sorts into the field lists, and switching the
 * view to another data type.
 */
#include <limits>

#include <gtest/gtest.h>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {
namespace {

using Known = SortOrder::Known;

FieldSpec rewrite_field(const char* id, std::optional<SortOrder> order = std::nullopt,
                        std::optional<std::int32_t> index = std::nullopt) {
    FieldSpec field = FieldSpec::from_id(id);
    field.sort_order = order;
    field.sort_idx = index;
    return field;
}

// A feed's specification: one sorted grouping, three columns, one of them formatted.
DataViewSpec feed_spec() {
    DataViewSpec spec;
    spec.name = "Risk";
    spec.data_spec.type = "Position";
    spec.row_groupings = {rewrite_field("desk", Known::kDescending, 0)};
    spec.columns = {rewrite_field("a"), rewrite_field("b", Known::kAscending, 0), rewrite_field("c")};
    spec.columns[2].format = "DP2";
    return spec;
}

// Joins the ids without a separator, which stays readable because the columns here have one-letter
// ids.
std::string column_order(const DataViewSpec& spec) {
    std::string ids;
    for (const FieldSpec& column : spec.columns) ids += column.id;
    return ids;
}

TEST(FeedRewrites, ApplyingAPresentation) {
    const DataViewSpec base = feed_spec();
    EXPECT_EQ(Presentation{}.apply(base), base);

    DataViewSpec all_hidden = base;
    all_hidden.row_groupings[0].hidden = true;
    all_hidden.columns[1].hidden = true;
    // A hidden list that is set but empty means "hide nothing" and so shows the groupings and
    // columns again. Leaving it unset would change nothing, as the first check shows.
    const DataViewSpec shown = Presentation{.hidden = std::vector<std::string>{}}.apply(all_hidden);
    EXPECT_FALSE(shown.row_groupings[0].hidden);
    EXPECT_FALSE(shown.columns[1].hidden);

    // An unknown id is skipped, a second mention moves nothing, the unnamed follow in order.
    Presentation ordered{.order = std::vector<std::string>{"c", "zz", "c", "a"}};
    // Traced: c goes first, zz and the second c are skipped, a follows, and b, not named, comes
    // last.
    EXPECT_EQ(column_order(ordered.apply(base)), "cab");

    // Place in this list becomes the sort index, so c gets 0 and a gets 1. Column b is not named
    // and loses both its order and its index.
    Presentation sorted{.sort = std::vector<SortKey>{{"c", Known::kDescending}, {"a", Known::kAscending}}};
    const DataViewSpec resorted = sorted.apply(base);
    EXPECT_EQ(resorted.columns[0].sort_order, SortOrder(Known::kAscending));
    EXPECT_EQ(resorted.columns[0].sort_idx, 1);
    EXPECT_FALSE(resorted.columns[1].sort_order);
    EXPECT_FALSE(resorted.columns[1].sort_idx);
    EXPECT_EQ(resorted.columns[2].sort_idx, 0);
    EXPECT_EQ(resorted.row_groupings[0].sort_order, SortOrder(Known::kDescending));  // groupings keep theirs

    Presentation formats;
    // An entry without a value clears the format, whereas a field missing from the map keeps its
    // own. Formats reach groupings too, unlike the sort above.
    formats.format = {{"c", std::nullopt}, {"desk", "Monthly"}};
    const DataViewSpec reformatted = formats.apply(base);
    EXPECT_FALSE(reformatted.columns[2].format);
    EXPECT_EQ(reformatted.row_groupings[0].format, "Monthly");
}

TEST(FeedRewrites, DerivedPresentationReproducesTheEdit) {
    const DataViewSpec base = feed_spec();
    const Presentation none = Presentation::derive(base, base);
    EXPECT_FALSE(none.is_set());
    EXPECT_EQ(none.apply(base), base);

    DataViewSpec reformatted = base;
    reformatted.columns[0].format = "PC1";
    reformatted.columns[2].format.reset();
    const Presentation formats = Presentation::derive(base, reformatted);
    // Parts that did not change stay unset, so applying the result later leaves them to whatever
    // the base says.
    EXPECT_FALSE(formats.hidden || formats.order || formats.sort);
    EXPECT_EQ(formats.format, (std::map<std::string, std::optional<std::string>>{{"a", "PC1"}, {"c", std::nullopt}}));

    DataViewSpec edited = base;
    std::swap(edited.columns[0], edited.columns[2]);
    edited.columns[1].hidden = true;
    edited.columns[1].sort_order = SortOrder(Known::kDescending);
    const Presentation derived = Presentation::derive(base, edited);
    EXPECT_EQ(derived.hidden, std::vector<std::string>{"b"});
    EXPECT_EQ(derived.order, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(derived.sort, (std::vector<SortKey>{{"b", Known::kDescending}}));
    // The match is exact because b has sort index 0 in the base, the same number it gets as the
    // single key in the derived sort list.
    EXPECT_EQ(derived.apply(base), edited);
}

TEST(FeedRewrites, SortKeysBySortIndexThenPlace) {
    // Keys rank by index, then by place: f has -2, c and e tie at 3 and keep list order, and a,
    // with no index, goes last. b and d drop out because kNone and an unset order are no sorts,
    // even with an index. An unknown word such as "sideways" still counts as one.
    const std::vector<FieldSpec> columns{
        rewrite_field("a", Known::kAscending),
        rewrite_field("b", Known::kNone, 0),
        rewrite_field("c", SortOrder::from_wire("sideways"), 3),
        rewrite_field("d", std::nullopt, 1),
        rewrite_field("e", Known::kDescending, 3),
        rewrite_field("f", Known::kDescending, -2),
    };
    std::string ids;
    const auto keys = column_sort_keys(columns);
    for (const SortKey& key : keys) ids += key.id;
    EXPECT_EQ(ids, "fcea");
    EXPECT_EQ(keys[1].order.word(), "sideways");
    // The records behind them: position in the list, sortIdx or the largest index.
    const auto ordered = ordered_column_sort_keys(columns);
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0], (ColumnSortKey{5, -2, "f", SortOrder(Known::kDescending)}));
    // A missing index is replaced by the largest 32-bit value, which is what puts such columns
    // behind the indexed ones.
    EXPECT_EQ(ordered[3], (ColumnSortKey{0, std::numeric_limits<std::int32_t>::max(), "a", SortOrder(Known::kAscending)}));
    EXPECT_FALSE(column_sort_key(columns[1], 1)) << "NONE";
    EXPECT_FALSE(column_sort_key(columns[3], 3)) << "unset";
    EXPECT_TRUE(column_sort_keys({columns[1], columns[3]}).empty());
}

TEST(FeedRewrites, HeaderSortsFoldIntoEveryList) {
    DataViewSpec spec = feed_spec();
    spec.pivot_columns = {rewrite_field("b")};
    const auto sorted = spec.with_sort({{"b", Known::kDescending, 4}, {"ghost", Known::kAscending, 1},
                                        {"desk", Known::kNone, std::nullopt}});
    // Field b sits in both the columns and the pivot columns and is updated in both, but it is
    // reported once. An order of kNone counts as a match, while the unknown "ghost" is left out.
    EXPECT_EQ(sorted.matched, (std::vector<std::string>{"b", "desk"}));
    EXPECT_EQ(sorted.spec.columns[1].sort_idx, 4);
    EXPECT_EQ(sorted.spec.pivot_columns[0].sort_order, SortOrder(Known::kDescending));
    EXPECT_EQ(sorted.spec.row_groupings[0].sort_order, SortOrder(Known::kNone));
    EXPECT_EQ(sorted.spec.row_groupings[0].sort_idx, 0);  // no position: the index stays

    const auto unmatched = feed_spec().with_sort({{"ghost", Known::kAscending, 1}});
    EXPECT_EQ(unmatched.spec, feed_spec());
    EXPECT_TRUE(unmatched.matched.empty());
}

TEST(FeedRewrites, RetypeKeepsTheViewButNotItsFields) {
    DataViewSpec spec = feed_spec();
    spec.description = "desk risk";
    spec.chart_spec = ChartCarry(ChartSpec{});
    spec.show_totals = true;
    spec.data_spec.user_id = "u1";
    spec.data_spec.properties.emplace("book", PropertyValue(PropertyValue::Vanilla{"B1"}));
    // Works on a copy, since the expected value below still reads the chart from `spec`.
    const DataViewSpec retyped = DataViewSpec(spec).retype("Trade");
    // Starts from an empty spec and fills in just what must survive. Comparing the whole then also
    // proves that the field lists, the user id and the properties are gone.
    DataViewSpec expected;
    expected.name = "Risk";
    expected.description = "desk risk";
    expected.data_spec.type = "Trade";
    expected.chart_spec = spec.chart_spec;
    expected.show_totals = true;
    EXPECT_EQ(retyped, expected);
}

}  // namespace
}  // namespace velmar::dataview
