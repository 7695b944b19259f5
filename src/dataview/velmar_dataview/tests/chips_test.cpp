#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/chips.hpp"
#include "dataview/velmar_dataview/mock/sort_keys.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::FieldSpec;
using dataview::SortOrder;
using dataview::WireFilter;

TEST(FilterChips, KindsSourcesAndTexts) {
    WireFilter values_and_limit;
    values_and_limit.values = {"A", "B"};
    values_and_limit.values_boundary = dataview::ValuesBoundary::kInclusive;
    values_and_limit.limit = 5;
    EXPECT_EQ(filter_chips(values_and_limit, FieldRole::kRowGrouping),
              (std::vector<FilterChip>{{ChipKind::kFilter, ChipSource::kValues, "keep 2 values"},
                                       {ChipKind::kLimit, ChipSource::kLimit, "Top 5"}}));
    EXPECT_EQ(filter_chips(values_and_limit, FieldRole::kColumn)[1].text, "cap 5");

    WireFilter everything;
    everything.wildcards = dataview::WildcardPattern::parse("a|b&c");  // uninterpretable, as written
    everything.values = {"x"};
    everything.values_boundary = dataview::ValuesBoundary::kExclusive;
    const auto chips = filter_chips(everything, FieldRole::kColumnGrouping);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0], (FilterChip{ChipKind::kFilter, ChipSource::kWildcards, "filter: a|b&c"}));
    EXPECT_EQ(chips[1].text, "drop 1 values");

    WireFilter zero;
    zero.limit = 0;
    EXPECT_EQ(filter_chips(zero, FieldRole::kColumn)[0].text, "cap 0");
    WireFilter negative;
    negative.limit = -1;
    EXPECT_TRUE(filter_chips(negative, FieldRole::kRowGrouping).empty());
    EXPECT_TRUE(filter_chips(std::nullopt, FieldRole::kRowGrouping).empty());
}

TEST(FilterChips, FlagQueriesCountFieldsOnce) {
    const FieldFlagMark marks[] = {{0, 2, 1}, {0, 2, 1}, {1, 2, 1}, {0, 0, 4}, {0, 2, 1}};
    using Places = std::vector<std::pair<std::uint8_t, std::uint64_t>>;
    EXPECT_EQ(fields_with_flag(marks, 0), (Places{{2, 1}, {0, 4}}));
    EXPECT_EQ(count_fields_with_flag(marks, 0), 2u);
    EXPECT_EQ(count_fields_with_flag(marks, 2), 0u);
}

TEST(ColumnSortKeys, OrderBySortIndexThenPosition) {
    auto column = [](const char* id, std::optional<SortOrder> order, std::optional<std::int32_t> index) {
        FieldSpec field = FieldSpec::from_id(id);
        field.sort_order = order;
        field.sort_idx = index;
        return field;
    };
    const std::vector<FieldSpec> columns{
        column("a", SortOrder::Known::kAscending, std::nullopt),
        column("b", SortOrder::Known::kNone, 0),
        column("c", SortOrder::from_wire("sideways"), 3),
        column("d", std::nullopt, 1),
        column("e", SortOrder::Known::kDescending, 3),
        column("f", SortOrder::Known::kDescending, -2),
    };
    EXPECT_FALSE(column_sort_key(columns[1], 1));
    EXPECT_EQ(column_sort_key(columns[0], 0)->sort_index, 2147483647);
    const auto keys = column_sort_keys(columns);
    std::string ids;
    for (const auto& [id, order] : keys) ids += id;
    EXPECT_EQ(ids, "fcea");
    EXPECT_EQ(keys[1].second.word(), "sideways");
    EXPECT_TRUE(column_sort_keys({column("x", SortOrder::Known::kNone, 1)}).empty());
}

}  // namespace
}  // namespace velmar::velmar_dataview
