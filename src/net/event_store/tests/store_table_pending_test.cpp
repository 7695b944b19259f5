// A table's pending writes: each put keeps a copy of its row and the changed columns its writer
// named, each removal of a row its key, in the order of the calls, until the commit drains them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/event_store/store_table.hpp"

namespace velmar::event_store {
namespace {

using Table = StoreTable<std::string, int>;

TEST(StoreTablePending, PutsAndRemovalsQueueInCallOrderUntilTheCommit) {
    Table table;
    table.upsert("A", 1);
    table.upsert("B", 2, {"value"});
    table.remove("A");
    table.remove("missing");  // no row, no pending write
    table.upsert("B", 3);
    const std::vector<Table::PendingWrite> expected = {
        Table::Put{"A", 1, {}}, Table::Put{"B", 2, {"value"}}, Table::Removed{"A"}, Table::Put{"B", 3, {}}};
    EXPECT_EQ(table.pending_writes(), expected);
    EXPECT_EQ(table.pending(), 4u);

    ASSERT_TRUE(table.commit());
    EXPECT_TRUE(table.pending_writes().empty());
    EXPECT_FALSE(table.commit()) << "a drained table has nothing to commit";
    EXPECT_EQ(table.lookup_all(), (std::vector<std::pair<std::string, int>>{{"B", 3}}));
}

}  // namespace
}  // namespace velmar::event_store
