/*
 * Checks that the queries over field marks count a field once per flag: flag 0 marks (2, 1) three
 * times and (0, 4) once, which makes two fields.
 */
#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/chips.hpp"

namespace velmar::velmar_dataview {
namespace {

TEST(FilterChips, FlagQueriesCountFieldsOnce) {
    const FieldSummary marks[] = {{0, 2, 1}, {0, 2, 1}, {1, 2, 1}, {0, 0, 4}, {0, 2, 1}};
    using Places = std::vector<std::pair<std::uint8_t, std::uint64_t>>;
    EXPECT_EQ(fields_with_flag(marks, 0), (Places{{2, 1}, {0, 4}}));
    EXPECT_EQ(count_fields_with_flag(marks, 0), 2u);
    EXPECT_EQ(count_fields_with_flag(marks, 2), 0u);
}

}  // namespace
}  // namespace velmar::velmar_dataview
