/*
 * Checks the part of a table that its user changes: collapsed paths, selection or cell range,
 * column widths and orders. The tests read a revision before and after a call to see whether it
 * counted as a change. Collapse changes have a revision of their own and are also written to a
 * log, which a caller takes as a whole. Taking the log empties it and arms it again, so what a
 * later take returns depends on the one before.
 */
#include <gtest/gtest.h>

#include "ui/table_model/table_state.hpp"

namespace velmar::table {
namespace {

// Joins the parts of a path, so that the tests can name nested rows.
const std::string kSep(1, kPathSeparator);

TEST(TableState, FreshStateIsExpandedAndArmed) {
    TableState state = TableState::empty();
    EXPECT_TRUE(state.is_expanded("anything"));
    const auto log = state.take_armed_list();
    ASSERT_TRUE(log.has_value());
    EXPECT_TRUE(log->empty());
}

TEST(TableState, RevisionsStartApartPerState) {
    const TableState first = TableState::empty();
    const TableState second = TableState::empty();
    // The wide spacing keeps the revisions of two states from meeting until one has counted 2^32
    // changes. The exact distance holds only if no other state is made between the two.
    EXPECT_EQ(second.revision() - first.revision(), std::uint64_t{1} << 32);
    EXPECT_EQ(first.revision() % (std::uint64_t{1} << 32), 1u);  // the counter starts at 1
    EXPECT_EQ(first.collapse_revision(), first.revision());
}

TEST(TableState, CollapseChangesAreCountedAndLogged) {
    TableState state = TableState::empty();
    const std::uint64_t start = state.collapse_revision();
    state.set_expanded("A", false);
    state.set_expanded("A", false);  // already collapsed: nothing at all
    EXPECT_EQ(state.collapse_revision(), start + 1);
    // Toggling returns the new state, true for expanded.
    EXPECT_TRUE(state.toggle("A"));  // now expanded again
    state.toggle("B");
    state.set_expanded("B", true);
    // Four changes count: A closed, A opened, B closed, B opened. The repeated collapse of A adds
    // neither a revision nor a log entry.
    EXPECT_EQ(state.collapse_revision(), start + 4);
    EXPECT_EQ(state.revision(), start + 4);
    EXPECT_TRUE(state.collapsed()->empty());
    const auto log = state.take_armed_list();
    ASSERT_TRUE(log.has_value());
    // The flag in an entry is true for a collapse, the opposite of the argument to set_expanded.
    EXPECT_EQ(*log, (std::vector<ToggleEntry>{{"A", true}, {"A", false}, {"B", true}, {"B", false}}));
    EXPECT_TRUE(state.take_armed_list()->empty());
}

TEST(TableState, CollapsedSetIsCopiedOnWrite) {
    TableState state = TableState::empty();
    state.toggle("A");
    // The snapshot is held while B is added and A removed, and must still show A alone.
    const auto snapshot = state.collapsed();
    state.toggle("B");
    state.toggle("A");
    EXPECT_EQ(*snapshot, (PathSet{"A"}));
    EXPECT_EQ(*state.collapsed(), (PathSet{"B"}));
}

TEST(TableState, SelectionAndRangeExcludeEachOther) {
    TableState state = TableState::empty();
    state.select_cell("r1", "c1");
    ASSERT_TRUE(state.cell_range().has_value());
    const std::uint64_t before = state.revision();
    state.extend_cell_selection("r1", "c1");  // already the focus
    EXPECT_EQ(state.revision(), before);
    // Extending moves the focus and leaves the anchor at r1, c1.
    state.extend_cell_selection("r2", "c3");
    EXPECT_EQ(*state.cell_range(), (CellRange{"r1", "c1", "r2", "c3"}));
    state.set_selection("r1");
    EXPECT_FALSE(state.cell_range().has_value());
    const std::uint64_t selected_at = state.revision();
    state.set_selection("r1");  // the same selection still counts as a change
    EXPECT_EQ(state.revision(), selected_at + 1);
    state.extend_cell_selection("r5", "c5");  // no range: starts one, clearing the selection
    EXPECT_FALSE(state.selected().has_value());
    EXPECT_EQ(*state.cell_range(), (CellRange{"r5", "c5", "r5", "c5"}));
}

TEST(TableState, ColumnWidthsAndOrders) {
    TableState state = TableState::empty();
    const std::uint64_t start = state.revision();
    state.set_column_width("price", 80.0f);
    state.set_column_width("price", 90.0f);
    state.clear_column_width("missing");  // nothing removed: no revision
    EXPECT_EQ(state.revision(), start + 2);
    EXPECT_EQ(state.column_width("price"), 90.0f);
    state.clear_column_width("price");
    EXPECT_EQ(state.revision(), start + 3);
    EXPECT_EQ(state.column_width("price"), std::nullopt);
    state.set_order("Group", {"b", "a"});
    EXPECT_EQ(state.order_of("Group"), (std::vector<std::string>{"b", "a"}));
    state.set_pivot_order(std::vector<std::string>{"x"});
    // Setting the group order and the pivot order adds one revision each to the three from the
    // widths.
    EXPECT_EQ(state.revision(), start + 5);

    // The first argument is the set of collapsed paths, so A starts out closed.
    TableState restored = TableState({"A"}, "A", {}, {}, std::nullopt).with_pivot_widths({{"p", 40.0f}});
    EXPECT_EQ(restored.pivot_width("p"), 40.0f);
    EXPECT_FALSE(restored.is_expanded("A"));
}

TEST(TableState, RenameRewritesPathsAndDisarmsTheLog) {
    TableState state({"A", "A" + kSep + "x", "AB", "B"}, std::nullopt, {}, {}, std::nullopt);
    state.select_cell("A" + kSep + "x" + kSep + "1", "c");
    state.toggle("C");
    const auto snapshot = state.collapsed();
    const std::uint64_t before = state.collapse_revision();

    // Renaming rewrites three stored paths, two collapsed ones and the anchor row of the range,
    // but counts as one collapse change.
    state.rename_path("A", "Z");
    EXPECT_EQ(state.collapse_revision(), before + 1);
    EXPECT_EQ(*state.collapsed(), (PathSet{"Z", "Z" + kSep + "x", "AB", "B", "C"}));  // "AB" is not under "A"
    EXPECT_EQ(snapshot->count("A"), 1u);
    EXPECT_EQ(state.cell_range()->anchor_row, "Z" + kSep + "x" + kSep + "1");
    // No list at all differs from an empty one: it says that the changes cannot be replayed, not
    // that there were none. This take also arms the log again, so the toggle of D is recorded.
    EXPECT_EQ(state.take_armed_list(), std::nullopt);
    state.toggle("D");
    EXPECT_EQ(state.take_armed_list(), (std::vector<ToggleEntry>{{"D", true}}));

    const std::uint64_t unchanged = state.revision();
    state.rename_path("B", "B");
    EXPECT_EQ(state.revision(), unchanged);
}

}  // namespace
}  // namespace velmar::table
