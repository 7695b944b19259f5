#include <gtest/gtest.h>

#include "src/ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

// Revision steps of storing widths: only real changes count.
TEST(ColumnWidths, StoreOnlyWhatChanges) {
    Table table;
    table.set_view(TableView{nullptr, testing_header::pivot_columns()});
    const HeaderTree& tree = table.header();
    const HeaderNodeId book = tree.node(kHeaderRoot).children[1];
    const HeaderNodeId year = tree.node(kHeaderRoot).children[2];
    const HeaderNodeId amt = tree.node(year).children[0];
    TableState& state = table.state();

    const auto steps = [&](auto&& change) {
        const std::uint64_t before = state.revision();
        change();
        return state.revision() - before;
    };
    EXPECT_EQ(steps([&] { table.store_column_width(book, 90.0f); }), 1u);
    EXPECT_EQ(steps([&] { table.store_column_width(book, 90.0f); }), 0u);
    EXPECT_EQ(state.column_width("book"), 90.0f);

    // A measure's width goes under its own key and clears the widths stored path by path.
    state.set_column_width("amt\x1f" "x", 1.0f);
    state.set_column_width("amt\x1f" "y", 2.0f);
    state.set_column_width("amt", 3.0f);  // no separator: never a path under the measure
    EXPECT_EQ(steps([&] { table.store_column_width(amt, 70.0f); }), 3u);
    EXPECT_EQ(state.pivot_width("amt"), 70.0f);
    EXPECT_FALSE(state.column_width("amt\x1f" "x"));
    EXPECT_EQ(state.column_width("amt"), 3.0f);
    EXPECT_EQ(steps([&] { table.store_column_width(amt, 70.0f); }), 0u);

    EXPECT_EQ(steps([&] { state.clear_column_width("nothing"); }), 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(steps([&] { table.store_column_width(book, nan); }), 1u);
    EXPECT_EQ(steps([&] { table.store_column_width(book, nan); }), 1u);  // NaN never equals
}

}  // namespace
}  // namespace velmar::table
