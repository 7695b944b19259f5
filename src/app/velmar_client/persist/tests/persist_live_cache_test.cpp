// The walk describes a stored dashboard's tabs through the host's live cache under that
// dashboard's key; a dashboard still being created goes without it, as what its tabs pass on
// lands in a scratch view only.
#include <gtest/gtest.h>

#include "app/velmar_client/persist/list_helpers.hpp"
#include "app/velmar_client/tests/persist_host_fixture.hpp"

namespace velmar::velmar_client {
namespace {

TEST_F(PersistHostTest, TheWalkDescribesStoredDashboardsThroughTheLiveCache) {
    boot();
    open({"d-1", "d-2"});
    host_->reconcile_all(stage_.stage(), true);
    for (const char* doc : {"d-1", "d-2"}) {
        SCOPED_TRACE(doc);
        const auto& panel = stage_.panel(panel_of(doc));
        EXPECT_NE(panel.last_cache, nullptr);
        EXPECT_EQ(panel.last_owner_key, live_owner_key(doc));
    }
    EXPECT_EQ(stage_.panel(panel_of("d-1")).last_cache, stage_.panel(panel_of("d-2")).last_cache)
        << "one cache, kept by the host";
}

}  // namespace
}  // namespace velmar::velmar_client
